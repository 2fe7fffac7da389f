#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <optional>

class QByteArray;
class QCalendarWidget;
class QFrame;
class QImage;
class QLabel;
class QPixmap;
class QPushButton;
class QCalendarWidget;
class QWidget;

// Building controls at absolute base geometry. Every control gets an objectName and keeps its base
// geometry in the "baseGeometry" property, which the proportional layout scales later.
namespace ui {

inline const char* const baseGeometryProperty = "baseGeometry";

// Names and places a control created by the caller.
template <class W> W* place(W* widget, const char* name, const QRect& geometry);

template <class W> W* make(QWidget* parent, const char* name, const QRect& geometry)
{
    return place(new W(parent), name, geometry);
}

void placeWidget(QWidget* widget, const char* name, const QRect& geometry);

template <class W> W* place(W* widget, const char* name, const QRect& geometry)
{
    placeWidget(widget, name, geometry);
    return widget;
}

// Text and background colours; an empty optional keeps the system colour.
void setColours(QWidget* widget, std::optional<QColor> text, std::optional<QColor> back = std::nullopt);
// A sunken three-dimensional border (labels, lists, panels).
void setSunken(QFrame* frame);

enum class Align { Left, Centre, Right };
// A one-line label (a FitLabel: a text too wide for it is cut at the right with its tooltip showing it whole).
QLabel* label(QWidget* parent, const char* name, const QRect& geometry, const QString& text = QString(),
              Align align = Align::Left);
// A caption label: white text on a coloured band, centred.
QLabel* caption(QWidget* parent, const char* name, const QRect& geometry, const QString& text, const QColor& band,
                int font = -1);
// A plain panel that only carries a background colour.
QFrame* colourBar(QWidget* parent, const char* name, const QRect& geometry, const QColor& colour, bool sunken);
QFrame* frame(QWidget* parent, const char* name, const QRect& geometry);
QPushButton* button(QWidget* parent, const char* name, const QRect& geometry, const QString& text);
QPushButton* imageButton(QWidget* parent, const char* name, const QRect& geometry, int picture);
// A picture view: a label whose picture is stretched to its size. Its "picture" property names the
// built-in picture it shows, 0 for a picture of its own.
QLabel* pictureView(QWidget* parent, const char* name, const QRect& geometry, int picture);
void showPicture(QLabel* view, int picture);
// A picture view built hidden (a large logo): its picture is decoded when it is first shown, or when
// showPendingPicture asks for it (to measure it before showing it).
QLabel* pictureViewShownLater(QWidget* parent, const char* name, const QRect& geometry, int picture);
// The picture a view built by pictureViewShownLater waits for, shown now; nothing for any other view.
void showPendingPicture(QWidget* view);
// A picture of its own; source is the encoded picture it was decoded from, kept on the view (property
// "pictureSource") so that it can be decoded again when the view changes size.
void showPicture(QLabel* view, const QImage& image, const QByteArray& source = QByteArray());

// Tooltip and accessible name of a control that shows no text (image buttons).
void describe(QWidget* control, const QString& description);
// Moves a window so that its frame lies inside area, up and left first; a window larger than area keeps
// its top left corner inside it.
void keepInside(QWidget* window, const QRect& area);
// keepInside now and again once the window manager has framed the shown window: a frame measured before the first
// show has no title bar or borders yet. The later correction happens once, within a few seconds of the call.
void keepFramedInside(QWidget* window, const QRect& area);
// A calendar whose weekend days, red while it is enabled, are drawn in the disabled text colour while it is
// disabled, as every other day is.
void greyWeekendsWhenDisabled(QCalendarWidget* calendar);
// Centres a window of the given size on the primary screen.
void centreOnScreen(QWidget* window);

inline QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

} // namespace ui
