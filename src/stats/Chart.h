#pragma once

#include "stats/Statistics.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

class QPaintDevice;
class QPainter;

// Bar, column and line charts of a StatTable, drawn with QPainter on any device (the window, an image, a PDF
// page, a printer) from one layout. Every text is cut with an ellipsis to the room it is given, never clipped.
namespace Chart {

// Colours that stay apart for readers with any common colour blindness (Okabe and Ito), then the grey of the
// rows that stand for several records or for none.
QColor barColour();
QColor lineColour();
QColor otherColour();

// Most bars of a bar chart; the rest are summed as "Autres (n)".
constexpr int maxBars = 15;

struct Text {
    QRectF rect;  // the room the text was given
    QString text; // as drawn, after cutting
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct Mark {
    QRectF rect;
    bool other = false; // drawn in otherColour()
};

struct Layout {
    QRectF bounds;
    QList<Text> texts;
    QList<Mark> marks;  // bars and columns, or the points of a line
    QRectF plot;        // the area of the bars or of the line
    QList<QLineF> grid; // axes and grid
    QPolygonF series;   // the points of a line chart, joined
    QFont font;
    QFont titleFont;
};

// The rows the chart shows: for bars, the largest first, cut to room and maxBars with the rest as "Autres".
QList<StatRow> shownRows(const StatTable& table, int room);

// The layout of table's chart in bounds (device units of device, whose resolution sizes the fonts).
Layout layOut(const StatTable& table, const QRectF& bounds, const QFont& font, const QPaintDevice* device);
void draw(QPainter& painter, const Layout& layout);
// layOut and draw on painter's device.
void draw(QPainter& painter, const StatTable& table, const QRectF& bounds, const QFont& font);

// The chart alone on a white image of that size.
QImage image(const StatTable& table, const QSize& size, const QFont& font);

// A count in French: "12 345".
QString number(qint64 count);

} // namespace Chart
