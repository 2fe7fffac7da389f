/*
 * Builds the controls of the windows, colours them, fills picture views and places windows on the
 * screen. The builders go through make(), which names a control, places it and records its base
 * geometry. Work that has to wait for an event, such as decoding a hidden view's picture,
 * correcting a window once it has a frame or greying a calendar, is done by small event filters
 * that are children of the widget they watch. Picture views carry what they show in dynamic
 * properties, which must change together with the pixmap.
 */
#include "kit/Widgets.h"

#include "kit/FitLabel.h"
#include "kit/Resources.h"

#include <QEvent>
#include <QCalendarWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTextCharFormat>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace ui {

void placeWidget(QWidget* widget, const char* name, const QRect& geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    widget->setProperty(baseGeometryProperty, geometry);
}

void setColours(QWidget* widget, std::optional<QColor> text, std::optional<QColor> back)
{
    QPalette palette = widget->palette();
    if (text) {
        // Labels draw with WindowText, entry fields with Text and buttons with ButtonText; setting
        // all three lets one call serve any of these controls.
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, *text);
    }
    if (back) {
        palette.setColor(QPalette::Window, *back);
        palette.setColor(QPalette::Base, *back);
        // A child widget such as a label does not paint its own background by default, so the
        // colour would not show without this.
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

void setSunken(QFrame* frame)
{
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(1);
}

QLabel* label(QWidget* parent, const char* name, const QRect& geometry, const QString& text, Align align)
{
    QLabel* l = make<FitLabel>(parent, name, geometry);
    l->setText(text);
    // Keeps QLabel from guessing: a title that contains tags is shown as typed, not rendered as
    // rich text.
    l->setTextFormat(Qt::PlainText);
    switch (align) {
    case Align::Left:
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case Align::Centre:
        l->setAlignment(Qt::AlignCenter);
        break;
    case Align::Right:
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return l;
}

QLabel* caption(QWidget* parent, const char* name, const QRect& geometry, const QString& text, const QColor& band,
                int font)
{
    auto* l = label(parent, name, geometry, text, Align::Centre);
    setColours(l, rgb(254, 255, 255), band);
    // Font 0 is a real font, so a negative number is what means "keep the label's own".
    if (font >= 0)
        l->setFont(Resources::font(font));
    return l;
}

QFrame* colourBar(QWidget* parent, const char* name, const QRect& geometry, const QColor& colour, bool sunken)
{
    auto* bar = make<QFrame>(parent, name, geometry);
    setColours(bar, std::nullopt, colour);
    if (sunken)
        setSunken(bar);
    return bar;
}

QFrame* frame(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* f = make<QFrame>(parent, name, geometry);
    f->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return f;
}

QPushButton* button(QWidget* parent, const char* name, const QRect& geometry, const QString& text)
{
    auto* b = make<QPushButton>(parent, name, geometry);
    b->setText(text);
    return b;
}

QPushButton* imageButton(QWidget* parent, const char* name, const QRect& geometry, int picture)
{
    auto* button = make<QPushButton>(parent, name, geometry);
    const QPixmap pixmap = Resources::picture(picture);
    button->setIcon(QIcon(pixmap));
    // The icon is square and never larger than the picture: a 32 by 32 picture on a button 30 high
    // is drawn at 24, which leaves 3 pixels above and below.
    const int side = std::min({pixmap.width(), pixmap.height(), geometry.height() - 6});
    button->setIconSize(QSize(side, side));
    button->setProperty("picture", picture);
    return button;
}

QLabel* pictureView(QWidget* parent, const char* name, const QRect& geometry, int picture)
{
    auto* view = make<QLabel>(parent, name, geometry);
    view->setScaledContents(true);
    showPicture(view, picture);
    return view;
}

namespace {
// Holds a picture number while a view waits for its picture; an invalid value means that nothing
// is pending.
constexpr char pendingPictureProperty[] = "pendingPicture";

// Shows a view's pending picture when the view is first shown.
class PictureOnShow : public QObject
{
public:
    using QObject::QObject;
    // A filter runs before the widget handles the event, so the picture is in place before the
    // first paint. Returning false lets the Show event go on to the label.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            showPendingPicture(static_cast<QWidget*>(watched));
        return false;
    }
};
} // namespace

QLabel* pictureViewShownLater(QWidget* parent, const char* name, const QRect& geometry, int picture)
{
    auto* view = make<QLabel>(parent, name, geometry);
    view->setScaledContents(true);
    // Hidden explicitly, otherwise showing the parent would show the view too and decode its
    // picture at once.
    view->hide();
    view->setProperty("picture", picture);
    view->setProperty(pendingPictureProperty, picture);
    // As a child of the view, the filter is destroyed with it, and showPendingPicture() can find
    // it among the children.
    view->installEventFilter(new PictureOnShow(view));
    return view;
}

void showPendingPicture(QWidget* view)
{
    auto* label = qobject_cast<QLabel*>(view);
    if (!label)
        return;
    const QVariant pending = label->property(pendingPictureProperty);
    if (!pending.isValid())
        return;
    // Cleared first, so that a later call finds nothing pending and does not overwrite a picture
    // set since.
    label->setProperty(pendingPictureProperty, QVariant());
    for (auto* filter : label->findChildren<QObject*>(Qt::FindDirectChildrenOnly)) {
        // PictureOnShow has no Q_OBJECT macro, so findChildren cannot select it by type and each
        // child is tested here.
        if (dynamic_cast<PictureOnShow*>(filter)) {
            label->removeEventFilter(filter);
            // This function may be running inside the filter's own eventFilter(), so the filter
            // must outlive the call.
            filter->deleteLater();
        }
    }
    showPicture(label, pending.toInt());
}

void showPicture(QLabel* view, int picture)
{
    view->setPixmap(Resources::picture(picture));
    view->setProperty("picture", picture);
    // Drops the encoded source of an earlier picture, which no longer matches what the view shows.
    view->setProperty("pictureSource", QVariant());
}

void showPicture(QLabel* view, const QImage& image, const QByteArray& source)
{
    view->setPixmap(QPixmap::fromImage(image));
    view->setProperty("picture", 0);
    view->setProperty("pictureSource", source);
}

void describe(QWidget* control, const QString& description)
{
    control->setToolTip(description);
    control->setAccessibleName(description);
}

// The right and bottom edges are corrected first and the left and top last, so the top left corner
// wins when the window is too large. With an area from 0 to 1023 and a frame 1100 wide at 0, the
// right edge at 1099 moves x to -76, and the clamp brings it back to 0.
void keepInside(QWidget* window, const QRect& area)
{
    const QRect frame = window->frameGeometry();
    QPoint topLeft = frame.topLeft();
    if (frame.right() > area.right())
        topLeft.rx() -= frame.right() - area.right();
    if (frame.bottom() > area.bottom())
        topLeft.ry() -= frame.bottom() - area.bottom();
    topLeft.setX(std::max(topLeft.x(), area.left()));
    topLeft.setY(std::max(topLeft.y(), area.top()));
    // move() positions a window by its frame, so the frame's corner can be passed as it is.
    if (topLeft != frame.topLeft())
        window->move(topLeft);
}

namespace {

// Watches a window until its frame is known, then keeps that frame inside the area once.
class FrameWatcher : public QObject
{
public:
    // The window is the parent, so the watcher and its timers never outlive it.
    FrameWatcher(QWidget* window, const QRect& area) : QObject(window), m_window(window), m_area(area)
    {
        window->installEventFilter(this);
        // A window manager that never frames it, or a frame that never changes: the watch ends anyway.
        QTimer::singleShot(watchMs, this, [this] { deleteLater(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && !m_done) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Paint:
            case QEvent::WindowActivate:
                // After the event: the frame is read once Qt has taken in what the window manager said.
                QTimer::singleShot(0, this, [this] { check(); });
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void check()
    {
        // Events close together can queue several checks; only the first to find a frame moves the
        // window.
        if (m_done || !m_window->isVisible())
            return;
        if (m_window->frameGeometry() == m_window->geometry())
            return; // not framed yet
        // Set before the move, because the Move event it causes passes through eventFilter() and
        // would queue another check.
        m_done = true;
        keepInside(m_window, m_area);
        deleteLater();
    }

    static constexpr int watchMs = 5000;
    QWidget* m_window;
    QRect m_area;
    bool m_done = false;
};

// Swaps a calendar's weekend formats for grey ones while it is disabled.
class WeekendGreyer : public QObject
{
public:
    // The weekend formats found now are kept as the enabled ones, so any custom format must be set
    // on the calendar before this.
    explicit WeekendGreyer(QCalendarWidget* calendar) : QObject(calendar), m_calendar(calendar)
    {
        for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
            m_enabled.push_back({day, calendar->weekdayTextFormat(day)});
        calendar->installEventFilter(this);
        follow();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The grey comes from the palette, so a palette change has to be followed as well as a
        // change of the enabled state.
        if (watched == m_calendar && (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange))
            follow();
        return QObject::eventFilter(watched, event);
    }

private:
    void follow()
    {
        for (const auto& [day, format] : m_enabled) {
            if (m_calendar->isEnabled()) {
                m_calendar->setWeekdayTextFormat(day, format);
            } else {
                // Starts from the saved format, so that everything but the text colour is kept.
                QTextCharFormat grey = format;
                grey.setForeground(m_calendar->palette().brush(QPalette::Disabled, QPalette::Text));
                m_calendar->setWeekdayTextFormat(day, grey);
            }
        }
    }

    QCalendarWidget* m_calendar;
    std::vector<std::pair<Qt::DayOfWeek, QTextCharFormat>> m_enabled;
};

} // namespace

void greyWeekendsWhenDisabled(QCalendarWidget* calendar)
{
    new WeekendGreyer(calendar);
}

void keepFramedInside(QWidget* window, const QRect& area)
{
    // Corrects the position with the frame known so far; the watcher repeats it once the real
    // frame is there.
    keepInside(window, area);
    new FrameWatcher(window, area);
}

void centreOnScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Uses the size without the frame, within the part of the screen that panels leave free. A
        // window of 800 by 600 in a free area of 1920 by 1040 at the origin goes to 560, 220. With
        // no screen it stays where it is.
        QRect placed(QPoint(0, 0), window->size());
        placed.moveCenter(screen->availableGeometry().center());
        window->move(placed.topLeft());
    }
}

} // namespace ui
