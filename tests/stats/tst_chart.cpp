/*
 * Checks the charts by geometry instead of against stored pictures. tableOf() builds a table of a
 * chosen shape and length, Chart::layOut() turns it into texts, marks, grid lines and points, and
 * the test measures these against the asked size, from a full window down to a few pixels. The
 * folding of long bar lists and the rendered image are checked apart, through Chart::shownRows()
 * and Chart::image(). The tests share no state, since each one builds its own table.
 */
#include "stats/Chart.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QtTest>

Q_DECLARE_METATYPE(StatTable::Shape)

namespace {

// Row i is labelled with 1900 + 10 * i and counts (i % 7) * 123457 + 1, one less for row 3. Counts
// thus run from 1 to 740743 and repeat, rows 0 and 7 both giving 1, so sorting meets ties and wide
// numbers.
StatTable tableOf(StatTable::Shape shape, int rows, const QString& label)
{
    StatTable table;
    table.key = QStringLiteral("t");
    table.title = QStringLiteral("Livres par sous-catégorie, avec un titre assez long pour être coupé");
    table.labelHeader = QStringLiteral("Libellé");
    table.countHeader = QStringLiteral("Livres");
    table.shape = shape;
    for (int i = 0; i < rows; ++i)
        table.rows.append({label.arg(1900 + 10 * i), qint64(i % 7) * 123457 + (i == 3 ? 0 : 1)});
    return table;
}

} // namespace

// The charts' layout: everything drawn stays inside the asked size, no text is wider than its room, texts do
// not cover each other, and a long table keeps its total.
class TestChart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void staysInBounds_data();
    void staysInBounds();
    void longTableKeepsTotal();
    void imageHasAskedSize();
};

void TestChart::staysInBounds_data()
{
    QTest::addColumn<StatTable::Shape>("shape");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QSize>("size");

    const QString longName = QStringLiteral("Littérature française du XIXe siècle, romans et nouvelles %1");
    const QList<QPair<const char*, QSize>> sizes = {
        {"window", {550, 340}}, {"picture", {1200, 800}}, {"small", {160, 120}}, {"tiny", {40, 30}}};
    for (const auto& [sizeName, size] : sizes) {
        QTest::addRow("bars, long names, %s", sizeName) << StatTable::Shape::Bars << 40 << longName << size;
        QTest::addRow("bars, three rows, %s", sizeName) << StatTable::Shape::Bars << 3 << QStringLiteral("%1") << size;
        // Both %1 take the same number: row 0 is labelled "1900-1900" and row 59 "2490-2490".
        QTest::addRow("decades, %s", sizeName) << StatTable::Shape::Columns << 60 << QStringLiteral("%1-%1") << size;
        QTest::addRow("months, %s", sizeName) << StatTable::Shape::Line << 24 << QStringLiteral("01/%1") << size;
        QTest::addRow("empty bars, %s", sizeName) << StatTable::Shape::Bars << 0 << QString() << size;
    }
}

void TestChart::staysInBounds()
{
    QFETCH(StatTable::Shape, shape);
    QFETCH(int, rows);
    QFETCH(QString, label);
    QFETCH(QSize, size);
    const StatTable table = tableOf(shape, rows, label);
    // Font metrics depend on the device's resolution, so the layout and the checks below must
    // measure with the same image.
    QImage device(size, QImage::Format_ARGB32_Premultiplied);
    const QFont font = QGuiApplication::font();
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    const Chart::Layout layout = Chart::layOut(table, bounds, font, &device);

    const qreal epsilon = 0.01;
    const QRectF allowed = bounds.adjusted(-epsilon, -epsilon, epsilon, epsilon);
    // QRectF::contains() is false for a rectangle without width or height, so a text or mark of no
    // extent fails here too.
    for (const Chart::Text& text : layout.texts) {
        QVERIFY2(allowed.contains(text.rect), qPrintable(text.text));
        const QFontMetricsF metrics(text.bold ? layout.titleFont : layout.font, &device);
        QVERIFY2(metrics.horizontalAdvance(text.text) <= text.rect.width() + epsilon, qPrintable(text.text));
        QVERIFY2(metrics.height() <= text.rect.height() + epsilon, qPrintable(text.text));
    }
    for (qsizetype i = 0; i < layout.texts.size(); ++i)
        for (qsizetype j = i + 1; j < layout.texts.size(); ++j) {
            const QRectF overlap = layout.texts[i].rect.intersected(layout.texts[j].rect);
            QVERIFY2(overlap.width() <= epsilon || overlap.height() <= epsilon,
                     qPrintable(layout.texts[i].text + QStringLiteral(" / ") + layout.texts[j].text));
        }
    for (const Chart::Mark& mark : layout.marks)
        QVERIFY(allowed.contains(mark.rect));
    // Grid lines are checked by their ends, because the rectangle around a horizontal or vertical
    // line has no area.
    for (const QLineF& line : layout.grid)
        QVERIFY(allowed.contains(line.p1()) && allowed.contains(line.p2()));
    for (const QPointF& point : layout.series)
        QVERIFY(allowed.contains(point));

    // At the window's size every chart shows its title and its numbers.
    if (size.width() >= 550) {
        // Must come first: first() below needs a list that is not empty.
        QVERIFY(!layout.texts.isEmpty());
        QVERIFY(layout.texts.first().bold);
        QVERIFY(layout.texts.first().text.startsWith(QStringLiteral("Livres par")));
        QVERIFY(rows == 0 || !layout.marks.isEmpty());
    }
}

// Bars beyond the room are summed in "Autres": the chart keeps the table's total.
void TestChart::longTableKeepsTotal()
{
    const StatTable table = tableOf(StatTable::Shape::Bars, 40, QStringLiteral("Rayon %1"));
    const QList<StatRow> shown = Chart::shownRows(table, 100);
    // The 26 rows folded into the last bar leave 14 of the 40 with a bar of their own.
    QCOMPARE(shown.size(), qsizetype(Chart::maxBars));
    QCOMPARE(shown.last().label, QStringLiteral("Autres (26)"));
    qint64 total = 0;
    qint64 shownTotal = 0;
    for (const StatRow& row : table.rows)
        total += row.count;
    for (const StatRow& row : shown)
        shownTotal += row.count;
    QCOMPARE(shownTotal, total);
    // The last row is left out of the order check, since the rest can exceed every bar: here
    // 5432133 against 740743.
    for (qsizetype i = 1; i + 1 < shown.size(); ++i)
        QVERIFY(shown[i - 1].count >= shown[i].count);
    // Three rows of room: two bars and the rest.
    QCOMPARE(Chart::shownRows(table, 3).size(), qsizetype(3));
}

void TestChart::imageHasAskedSize()
{
    const StatTable table = tableOf(StatTable::Shape::Line, 24, QStringLiteral("01/%1"));
    const QImage picture = Chart::image(table, QSize(640, 360), QGuiApplication::font());
    QCOMPARE(picture.size(), QSize(640, 360));
    // Something was drawn on the white ground.
    QVERIFY(picture.pixelColor(0, 0) == QColor(Qt::white));
    // Same size and format as the picture, so that only drawn pixels can make the two differ.
    QImage white(picture.size(), picture.format());
    white.fill(Qt::white);
    QVERIFY(picture != white);
}

// Fonts need a GUI application, which this main creates.
QTEST_MAIN(TestChart)
#include "tst_chart.moc"
