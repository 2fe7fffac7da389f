#include "shell/LayoutController.h"

#include "catalogue/PictureCodec.h"
#include "documents/PrintWindow.h"
#include "kit/Resources.h"
#include "kit/Widgets.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"

#include <QEvent>
#include <QLabel>

namespace {
constexpr int defaultCover = 3;
constexpr int defaultPortrait = 4;
} // namespace

LayoutController::LayoutController(MainWindow& main, EntryWindow& entry, PrintWindow& print)
    : m_main(main), m_entry(entry), m_print(print), m_layout(main)
{
    m_layout.afterScaling = [this] { followViews(); };
}

void LayoutController::registerControls()
{
    if (m_registered)
        return;
    m_registered = true;
    const QString small = QStringLiteral("smallLogo");
    const QString large = QStringLiteral("largeLogo");
    LayoutRegistry& registry = m_layout.registry();
    // The loan filters keep their base geometry whatever the window size.
    registry.addWindow(&m_main, {small, large, QStringLiteral("loanFilterPanel")});
    registry.addWindow(&m_entry, {small, large});
    registry.addWindow(&m_print, {small, large, QStringLiteral("hiddenButton")});
    for (QWidget* window :
         {static_cast<QWidget*>(&m_main), static_cast<QWidget*>(&m_entry), static_cast<QWidget*>(&m_print)})
        m_layout.addLogos(window->findChild<QWidget*>(small), window->findChild<QWidget*>(large));
    m_main.setMinimumSize(ProportionalLayout::baseSize);
    m_main.installEventFilter(this);
}

bool LayoutController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_main && event->type() == QEvent::Resize)
        m_layout.layOut();
    return QObject::eventFilter(watched, event);
}

void LayoutController::followViews()
{
    const QSize coverSize = m_main.coverView->size();
    const QSize portraitSize = m_main.portraitView->size();
    Resources::scalePicture(defaultCover, coverSize);
    Resources::scalePicture(defaultPortrait, portraitSize);
    m_entry.coverView->resize(coverSize);
    m_entry.author.portraitView->resize(portraitSize);
    m_entry.coAuthor.portraitView->resize(portraitSize);

    // A view that shows a default picture shows it again at its new size; a picture of its own stays,
    // decoded again for the view's new size.
    for (QLabel* view : {m_main.coverView, m_main.portraitView, m_entry.coverView, m_entry.author.portraitView,
                         m_entry.coAuthor.portraitView}) {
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
    const QImage image = PictureCodec::decode(source, view->size());
    if (!image.isNull())
        ui::showPicture(view, image, source);
}
