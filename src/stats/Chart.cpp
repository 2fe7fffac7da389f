/*
 * Turns a StatTable into a picture in two steps: layOut computes grid lines, marks, line points
 * and fitted texts from the target device's font metrics, then draw paints that Layout without
 * moving anything. Bars tables go through layOutBars, the other shapes through layOutSeries, and
 * both place text with addText. Where room runs out, texts or the whole plot are left out, so a
 * Layout may hold no marks at all.
 */
#include "stats/Chart.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace Chart {
namespace {

// Gaps, row heights and dot sizes are multiples of height(), so the chart scales with the font and
// the device's resolution.
struct Metrics {
    QFontMetricsF font;
    QFontMetricsF title;
    qreal height() const { return font.height(); }
};

// text cut to width; empty when not even the ellipsis fits.
QString cut(const QFontMetricsF& metrics, const QString& text, qreal width)
{
    if (width <= 0)
        return QString();
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString elided = metrics.elidedText(text, Qt::ElideRight, width);
    return metrics.horizontalAdvance(elided) <= width ? elided : QString();
}

void addText(Layout& layout, const QFontMetricsF& metrics, const QRectF& rect, const QString& text, bool bold = false,
             Qt::Alignment alignment = Qt::AlignLeft)
{
    // Text is clipped to the chart's bounds and dropped when less than a full line remains. The
    // 0.01 absorbs rounding, since the axis labels ask for exactly one line.
    const QRectF room = rect.intersected(layout.bounds);
    if (room.height() + 0.01 < metrics.height())
        return;
    const QString shown = cut(metrics, text, room.width());
    if (!shown.isEmpty())
        layout.texts.append({room, shown, bold, alignment});
}

// Ticks of a value axis from 0: steps of 1, 2 or 5 times a power of ten, at most maxTicks steps.
QList<qint64> ticks(qint64 maximum, int maxTicks)
{
    maxTicks = std::max(1, maxTicks);
    qint64 step = 1;
    // Tries 1, 2, 5, 10, 20 and so on until few enough steps cover maximum. For 37 and 5 steps: 1
    // needs 37, 2 needs 19, 5 needs 8, 10 needs 4, so the ticks are 0, 10, 20, 30, 40.
    for (qint64 power = 1;; power *= 10) {
        bool found = false;
        for (qint64 factor : {1, 2, 5}) {
            step = factor * power;
            if ((maximum + step - 1) / step <= maxTicks) {
                found = true;
                break;
            }
        }
        if (found || power > maximum)
            break;
    }
    QList<qint64> result;
    // At least one step is kept, so the last tick is above 0 and can serve as a divisor.
    const qint64 top = std::max<qint64>(1, (maximum + step - 1) / step) * step;
    for (qint64 value = 0; value <= top; value += step)
        result.append(value);
    return result;
}

// A column label short enough for a narrow column: "1950-1959" is shown as "1950".
QString shortLabel(const QString& label)
{
    // The part before the dash must be a number, so a hyphenated word keeps its whole label.
    const qsizetype dash = label.indexOf(QLatin1Char('-'));
    if (dash > 0) {
        bool number = false;
        label.left(dash).toLongLong(&number);
        if (number)
            return label.left(dash);
    }
    return label;
}

// Horizontal bars with the label on the left and the count after the bar's end. Labels get at most
// 40% of the width, the widest count is set aside, and the bars share what is left, the largest
// count filling it.
void layOutBars(Layout& layout, const StatTable& table, const Metrics& m, const QRectF& area)
{
    const qreal gap = m.height() * 0.5;
    const qreal rowHeight = m.height() * 1.4;
    // Only whole rows count: a line height of 10 gives rows of 14, so an area 100 high holds 7.
    const int room = static_cast<int>(area.height() / rowHeight);
    const QList<StatRow> rows = shownRows(table, room);
    if (rows.isEmpty())
        return;
    qint64 maximum = 1;
    qreal labelWidth = 0;
    qreal valueWidth = 0;
    for (const StatRow& row : rows) {
        maximum = std::max(maximum, row.count);
        labelWidth = std::max(labelWidth, m.font.horizontalAdvance(row.label));
        valueWidth = std::max(valueWidth, m.font.horizontalAdvance(number(row.count)));
    }
    labelWidth = std::min(labelWidth, area.width() * 0.4);
    const qreal barLeft = area.left() + labelWidth + gap;
    const qreal barRoom = std::max<qreal>(0, area.right() - barLeft - gap - valueWidth);
    // shownRows returns at least one row even when room is 0; this brings the number back to what
    // really fits.
    const qsizetype realRows = std::min(rows.size(), std::max<qsizetype>(room, 0));
    if (realRows == 0)
        return;
    layout.plot = QRectF(barLeft, area.top(), barRoom, realRows * rowHeight);
    layout.grid.append(QLineF(barLeft, area.top(), barLeft, area.top() + realRows * rowHeight));
    for (qsizetype i = 0; i < realRows; ++i) {
        const StatRow& row = rows[i];
        const qreal top = area.top() + i * rowHeight;
        // When the table was cut, its last shown row is "Autres".
        const bool other = rows.size() < table.rows.size() && i == rows.size() - 1;
        // These rows are recognised by their label text alone and take the same grey as "Autres".
        const bool none = row.label.startsWith(QStringLiteral("Sans ")) ||
                          row.label == Statistics::unknownYearLabel() || row.label == Statistics::noLanguageLabel();
        addText(layout, m.font, QRectF(area.left(), top, labelWidth, rowHeight), row.label);
        const qreal length = barRoom * static_cast<qreal>(row.count) / static_cast<qreal>(maximum);
        const qreal barHeight = rowHeight * 0.7;
        // A count above 0 stays visible: 1 out of 1000 in a room of 300 would be 0.3 wide and is
        // drawn 1 wide. A count of 0 gets its number but no bar.
        if (row.count > 0)
            layout.marks.append(
                {QRectF(barLeft, top + (rowHeight - barHeight) / 2, std::max<qreal>(1, length), barHeight),
                 other || none});
        // For the longest bar this box ends at area.right(), because barRoom left out one gap and
        // valueWidth.
        addText(layout, m.font, QRectF(barLeft + length + gap / 2, top, valueWidth + gap / 2, rowHeight),
                number(row.count));
    }
}

// Columns or a line over the rows in their order, with a value axis on the left and thinned labels below.
void layOutSeries(Layout& layout, const StatTable& table, const Metrics& m, const QRectF& area)
{
    const QList<StatRow>& rows = table.rows;
    if (rows.isEmpty())
        return;
    // Below the plot, the labels keep clear of the lowest value label, which reaches half a line down.
    const qreal gap = m.height() * 0.6;
    // Starting at 1 gives a table of zeros an axis from 0 to 1.
    qint64 maximum = 1;
    qreal labelWidth = 0;
    QStringList labels;
    for (const StatRow& row : rows) {
        maximum = std::max(maximum, row.count);
        labels.append(table.shape == StatTable::Shape::Columns ? shortLabel(row.label) : row.label);
        labelWidth = std::max(labelWidth, m.font.horizontalAdvance(labels.last()));
    }
    // The value axis: its labels in the upper and lower half height of the area.
    const qreal plotTop = area.top() + m.height() / 2;
    const qreal plotBottom = area.bottom() - m.height() - gap;
    if (plotBottom - plotTop < m.height())
        return;
    // One step per 1.5 line heights, from 1 to 5: a plot 60 high with lines of 10 gets 4.
    const int maxTicks = std::clamp(static_cast<int>((plotBottom - plotTop) / (m.height() * 1.5)), 1, 5);
    const QList<qint64> values = ticks(maximum, maxTicks);
    const qint64 top = values.last();
    qreal axisWidth = 0;
    for (qint64 value : values)
        axisWidth = std::max(axisWidth, m.font.horizontalAdvance(number(value)));
    const qreal plotLeft = area.left() + axisWidth + gap;
    const qreal plotRight = area.right() - gap;
    // With less than one unit of width per row, nothing is plotted.
    if (plotRight - plotLeft < rows.size())
        return;
    layout.plot = QRectF(plotLeft, plotTop, plotRight - plotLeft, plotBottom - plotTop);
    // Painter coordinates grow downwards, so 0 lies on plotBottom. The scale ends at the last
    // tick, not at the largest count: 37 on an axis to 40 reaches 92.5% of the height.
    const auto yOf = [&](qint64 value) {
        return plotBottom - (plotBottom - plotTop) * static_cast<qreal>(value) / static_cast<qreal>(top);
    };
    for (qint64 value : values) {
        const qreal y = yOf(value);
        layout.grid.append(QLineF(plotLeft, y, plotRight, y));
        addText(layout, m.font, QRectF(area.left(), y - m.height() / 2, axisWidth, m.height()), number(value), false,
                Qt::AlignRight);
    }

    const qreal slot = (plotRight - plotLeft) / rows.size();
    // Labels are thinned so that neighbours do not overlap: a widest label of 50 plus a gap of 6
    // over slots of 20 gives 2.8, so every third row is labelled.
    const int every = std::max(1, static_cast<int>(std::ceil((labelWidth + gap) / slot)));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qreal centre = plotLeft + slot * (i + 0.5);
        const qreal y = yOf(rows[i].count);
        const bool none = rows[i].label == Statistics::unknownYearLabel();
        if (table.shape == StatTable::Shape::Columns) {
            const qreal width = std::max<qreal>(1, slot * 0.8);
            if (rows[i].count > 0)
                layout.marks.append({QRectF(centre - width / 2, y, width, plotBottom - y), none});
        } else {
            // A row with count 0 still gets its point and dot, so the line drops to the axis
            // there.
            layout.series.append(QPointF(centre, y));
            // The upper limit is itself raised to 2 because std::clamp requires that it not be
            // below the lower one.
            const qreal dot = std::clamp<qreal>(slot * 0.4, 2, std::max<qreal>(2, m.height() * 0.4));
            layout.marks.append({QRectF(centre - dot / 2, y - dot / 2, dot, dot), false});
        }
        if (i % every == 0) {
            const qreal half = slot * every / 2;
            // The box is cut at the area's sides, so an outer label may be shortened.
            const QRectF room(std::max(area.left(), centre - half), plotBottom + gap,
                              std::min(area.right(), centre + half) - std::max(area.left(), centre - half), m.height());
            addText(layout, m.font, room, labels[i], false, Qt::AlignHCenter);
        }
    }
    layout.grid.append(QLineF(plotLeft, plotTop, plotLeft, plotBottom));
}

} // namespace

QColor barColour()
{
    return QColor(0x00, 0x72, 0xB2); // blue
}

QColor lineColour()
{
    return QColor(0xD5, 0x5E, 0x00); // vermilion
}

QColor otherColour()
{
    return QColor(0x99, 0x99, 0x99);
}

// Digits are grouped the French way whatever the system's locale.
QString number(qint64 count)
{
    return QLocale(QLocale::French, QLocale::France).toString(count);
}

// Only Bars tables are sorted and cut; the other shapes keep all rows in their order.
QList<StatRow> shownRows(const StatTable& table, int room)
{
    if (table.shape != StatTable::Shape::Bars)
        return table.rows;
    QList<StatRow> rows = table.rows;
    // Stable, so rows with equal counts keep the table's order.
    std::stable_sort(rows.begin(), rows.end(), [](const StatRow& a, const StatRow& b) { return a.count > b.count; });
    const int shown = std::min(maxBars, std::max(1, room));
    if (rows.size() <= shown)
        return rows;
    // The last place goes to the sum of the rest: 10 rows in 4 places give the 3 largest and
    // "Autres (7)".
    QList<StatRow> result = rows.mid(0, shown - 1);
    StatRow others{QStringLiteral("Autres (%1)").arg(rows.size() - (shown - 1)), 0};
    for (qsizetype i = shown - 1; i < rows.size(); ++i)
        others.count += rows[i].count;
    result.append(others);
    return result;
}

Layout layOut(const StatTable& table, const QRectF& bounds, const QFont& font, const QPaintDevice* device)
{
    Layout layout;
    layout.bounds = bounds;
    layout.font = font;
    layout.titleFont = font;
    layout.titleFont.setBold(true);
    // A font set in pixels reports a point size of -1; its title is then only bold.
    if (font.pointSizeF() > 0)
        layout.titleFont.setPointSizeF(font.pointSizeF() * 1.2);
    const Metrics m{QFontMetricsF(layout.font, device), QFontMetricsF(layout.titleFont, device)};
    const qreal margin = m.height() * 0.6;
    const QRectF inner = bounds.adjusted(margin, margin, -margin, -margin);
    if (inner.width() <= 0 || inner.height() <= 0)
        return layout;
    addText(layout, m.title, QRectF(inner.left(), inner.top(), inner.width(), m.title.height()), table.title, true);
    const QRectF area = inner.adjusted(0, m.title.height() + margin, 0, 0);
    if (area.height() <= 0)
        return layout;
    bool any = false;
    for (const StatRow& row : table.rows)
        any = any || row.count > 0;
    // Only bars get this message; the other shapes draw their axis over zeros, or just the title
    // when there are no rows.
    if (!any && table.shape == StatTable::Shape::Bars) {
        addText(layout, m.font, area, QStringLiteral("Aucun livre à compter."));
        return layout;
    }
    if (table.shape == StatTable::Shape::Bars)
        layOutBars(layout, table, m, area);
    else
        layOutSeries(layout, table, m, area);
    return layout;
}

// Paints from back to front: grid, line, marks, then text. The painter's state is saved and
// restored, so the caller's pen, brush and font survive.
void draw(QPainter& painter, const Layout& layout)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const qreal lineWidth = std::max<qreal>(1, QFontMetricsF(layout.font, painter.device()).height() / 12);
    painter.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), lineWidth / 2));
    painter.drawLines(layout.grid);
    painter.setPen(QPen(lineColour(), lineWidth * 2));
    painter.drawPolyline(layout.series);
    painter.setPen(Qt::NoPen);
    for (const Mark& mark : layout.marks) {
        // A Layout with series points is a line chart, and its dots take the line's colour.
        painter.setBrush(mark.other ? otherColour() : layout.series.isEmpty() ? barColour() : lineColour());
        painter.drawRect(mark.rect);
    }
    painter.setPen(Qt::black);
    for (const Text& text : layout.texts) {
        painter.setFont(text.bold ? layout.titleFont : layout.font);
        painter.drawText(text.rect, text.alignment | Qt::AlignVCenter | Qt::TextSingleLine, text.text);
    }
    painter.restore();
}

void draw(QPainter& painter, const StatTable& table, const QRectF& bounds, const QFont& font)
{
    // Measuring on the painter's own device keeps the fitted texts valid at its resolution.
    draw(painter, layOut(table, bounds, font, painter.device()));
}

QImage image(const StatTable& table, const QSize& size, const QFont& font)
{
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    // An empty size or a failed allocation gives a null image, which cannot be painted on and is
    // returned as it is.
    if (result.isNull())
        return result;
    // A new QImage holds uninitialised pixels, so the background must be filled first.
    result.fill(Qt::white);
    QPainter painter(&result);
    draw(painter, table, QRectF(QPointF(0, 0), QSizeF(size)), font);
    return result;
}

} // namespace Chart
