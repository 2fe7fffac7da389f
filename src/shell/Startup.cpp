#include "shell/Startup.h"

#include "shell/App.h"
#include "dialogs/Dialogs.h"
#include "shell/LayoutController.h"
#include "shell/MainWindow.h"
#include "kit/Localisation.h"
#include "kit/Resources.h"
#include "kit/Widgets.h"
#include "store/Clock.h"
#include "store/StartupTrace.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace Startup {
namespace {

constexpr int enlargedWidth = 1086;
constexpr int enlargedHeight = 905;
constexpr int enlargeFrom = 911;

// Marks the main window's first paint in the start-up trace.
class PaintMark : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            StartupTrace::mark("first paint");
            watched->removeEventFilter(this);
        }
        return false;
    }
};

bool baseFileMissing(const QString& path)
{
    const QFileInfo info(path);
    return path.isEmpty() || !info.exists() || info.isDir();
}

// Makes sure a base exists and is open with its lists; false when the user cancelled or the creation failed.
// A file that cannot be used (a zero-byte one included) is reported by its opening, naming it, then the question
// says the base could not be opened.
bool openDefaultBase(App& app)
{
    BaseOperations::Asked asked = BaseOperations::Asked::NotFound;
    if (!baseFileMissing(app.settings().basePath)) {
        if (app.openCurrentBase())
            return true;
        asked = BaseOperations::Asked::NotOpened;
    }
    return app.baseOperations().askForBase(BaseOperations::OnFailure::EndProgram, asked) && !app.ended();
}

} // namespace

std::optional<int> run(App& app, const QSize& screenSize)
{
    // The base's book list is read by a helper while the pictures are loaded and the windows built.
    app.settings().read();
    app.readBookListAhead();
    Resources::load();
    QApplication::setWindowIcon(Resources::programIcon());
    StartupTrace::mark("pictures and fonts");
    app.buildWindows();
    StartupTrace::mark("windows built");

    // Opening the base fills its lists and the loans list under one read lock.
    if (!openDefaultBase(app) || app.ended())
        return 0;
    StartupTrace::mark("base open, lists filled");

    MainWindow& main = app.mainWindow();
    app.showBaseLabels();

    // The entry and print windows show them too once they are built.
    Resources::scalePicture(Resources::defaultCover, QSize(100, 135));
    Resources::scalePicture(Resources::defaultPortrait, QSize(100, 135));
    ui::showPicture(main.coverView, Resources::defaultCover);
    ui::showPicture(main.portraitView, Resources::defaultPortrait);

    StartupTrace::mark("default pictures shown");
    app.layoutController().registerControls();
    StartupTrace::mark("controls registered");

    if (screenSize.width() < minimumScreenWidth || screenSize.height() < minimumScreenHeight) {
        main.hide();
        app.dialogs().information(QStringLiteral("Ovidal Tesk:ifo"),
                                  QStringLiteral("Vous devez avoir une configuration d'écran d'au moins 850/750 pour "
                                                 "faire fonctionner Ovidal. Désolé..."));
        return 0;
    }
    if (screenSize.width() >= enlargeFrom && screenSize.height() >= enlargeFrom) {
        main.resize(enlargedWidth, enlargedHeight);
        // The enlarged window's frame is moved up and left as far as it needs to stay on the screen, once more when
        // the window manager has given it its title bar.
        const QScreen* screen = QGuiApplication::primaryScreen();
        ui::keepFramedInside(&main, screen && screen->size() == screenSize ? screen->availableGeometry()
                                                                      : QRect(QPoint(0, 0), screenSize));
    }

    app.baseOperations().listBases();
    // Shown once its lists are filled: its first frame already holds them.
    main.show();
    StartupTrace::mark("main window shown");
    return std::nullopt;
}

int runProgram(Dialogs& dialogs)
{
    Localisation::installFrench(*QCoreApplication::instance());
    StartupTrace::mark("translations");
    Clock clock;
    App app(dialogs, clock);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize();
    if (const std::optional<int> exitCode = run(app, screenSize))
        return *exitCode;
    if (StartupTrace::enabled()) {
        QTimer::singleShot(0, [] { StartupTrace::mark("event loop"); });
        app.mainWindow().installEventFilter(new PaintMark(&app.mainWindow()));
    }
    QApplication::exec();
    // Shutdown: the App releases windows and the connection; nothing is asked or saved.
    return 0;
}

} // namespace Startup
