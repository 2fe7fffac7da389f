/*
 * Scales the controls of three windows together, with the main window's size as the driver.
 * Registering the main window installs an event filter on it, and each resize then runs the
 * layout; the entry and print windows join through callbacks when they are built. After scaling,
 * the pictures are brought to the new view sizes, and the entry window's views copy the sizes of
 * the main window's.
 */
#include "shell/LayoutController.h"

#include "catalogue/PictureCodec.h"
#include "documents/PrintWindow.h"
#include "kit/Resources.h"
#include "kit/Widgets.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"

#include <QEvent>
#include <QLabel>
#include <vector>

namespace {
constexpr int defaultCover = 3;
constexpr int defaultPortrait = 4;
} // namespace

LayoutController::LayoutController(MainWindow& main, Deferred<EntryWindow>& entry, Deferred<PrintWindow>& print)
    : m_main(main), m_entry(entry), m_print(print), m_layout(main)
{
    // Set before any window is registered, so the first layout already has the hook.
    m_layout.afterScaling = [this] { followViews(); };
}

void LayoutController::registerControls()
{
    if (m_registered)
        return;
    // Without this flag a second call would add the windows and the whenBuilt callbacks again.
    m_registered = true;
    // The loan filters keep their base geometry whatever the window size.
    addWindow(m_main, {QStringLiteral("loanFilterPanel")});
    m_main.setMinimumSize(ProportionalLayout::baseSize);
    m_main.installEventFilter(this);
    // A window built later is laid out at once for the main window's present size.
    m_entry.whenBuilt([this](EntryWindow& entry) {
        addWindow(entry, {});
        m_layout.layOut();
    });
    m_print.whenBuilt([this](PrintWindow& print) {
        addWindow(print, {QStringLiteral("hiddenButton")});
        m_layout.layOut();
    });
}

void LayoutController::addWindow(QWidget& window, QStringList kept)
{
    const QString small = QStringLiteral("smallLogo");
    const QString large = QStringLiteral("largeLogo");
    // kept is a copy, so the caller's list does not grow.
    kept << small << large;
    m_layout.registry().addWindow(&window, kept);
    m_layout.addLogos(window.findChild<QWidget*>(small), window.findChild<QWidget*>(large));
}

bool LayoutController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_main && event->type() == QEvent::Resize)
        m_layout.layOut();
    // The resize is passed on, so the main window still handles it itself.
    return QObject::eventFilter(watched, event);
}

void LayoutController::followViews()
{
    const QSize coverSize = m_main.coverView->size();
    const QSize portraitSize = m_main.portraitView->size();
    Resources::scalePicture(defaultCover, coverSize);
    Resources::scalePicture(defaultPortrait, portraitSize);
    std::vector<QLabel*> views{m_main.coverView, m_main.portraitView};
    // While the entry window is not built this is null and just the two main views are handled.
    if (EntryWindow* entry = m_entry.built()) {
        entry->coverView->resize(coverSize);
        entry->author.portraitView->resize(portraitSize);
        entry->coAuthor.portraitView->resize(portraitSize);
        views.insert(views.end(), {entry->coverView, entry->author.portraitView, entry->coAuthor.portraitView});
    }

    // A view that shows a default picture shows it again at its new size; a picture of its own stays,
    // decoded again for the view's new size.
    for (QLabel* view : views) {
        // A missing property also reads as 0 and leads to redraw, which returns when there are no
        // source bytes.
        const int picture = view->property("picture").toInt();
        if (picture == defaultCover || picture == defaultPortrait)
            ui::showPicture(view, picture);
        else if (picture == 0)
            redraw(view);
    }
}

void LayoutController::redraw(QLabel* view)
{
    const QByteArray source = view->property("pictureSource").toByteArray();
    if (source.isEmpty() || view->pixmap().size() == view->size())
        return;
    // Decoding starts from the source bytes, not the scaled pixmap, so repeated resizes do not add
    // up losses; a failed decoding keeps the old pixmap.
    const QImage image = PictureCodec::decode(source, view->size());
    if (!image.isNull())
        ui::showPicture(view, image, source);
}
