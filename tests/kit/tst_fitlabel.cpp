/*
 * Checks how a FitLabel shows a text wider than its room: within its shrink limit it takes a
 * smaller font, and past that it cuts the text and puts the whole of it in the tooltip. The fit is
 * settled when the label is painted, so the tests set a text, call grab() to force a paint and
 * only then read textElided(), shownFont() and the tooltip. The labels come from ui::label as
 * QLabel pointers and are cast to FitLabel for these queries. One test uses the real loan banner
 * of the main window, and the last checks that changes between two paints are noticed.
 */
#include "kit/FitLabel.h"
#include "kit/Resources.h"
#include "kit/Widgets.h"
#include "shell/MainWindow.h"

#include <QtTest>

// Labels filled with record data: a text too wide is cut at the right, never at its left, and is whole in the
// tooltip; a text that fits keeps the label's alignment and gets no tooltip.
class TestFitLabel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void longText_data();
    void longText();
    void tooltipOfOtherCodeKept();
    void shrinksBeforeCutting_data();
    void shrinksBeforeCutting();
    void loanBannerShowsItsDate();
    void fitFollowsTheLabel_data();
    void fitFollowsTheLabel();
};

void TestFitLabel::longText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sunken");
    QTest::addColumn<bool>("elided");
    const QString reference = QStringLiteral("1011-0002: ROMANS/Contemporains du siècle dernier");
    QTest::newRow("short, centred") << QStringLiteral("DUNE") << false << false;
    QTest::newRow("long, centred") << reference << false << true;
    QTest::newRow("long, sunken") << reference << true << true;
    QTest::newRow("empty") << QString() << false << false;
}

void TestFitLabel::longText()
{
    QFETCH(QString, text);
    QFETCH(bool, sunken);
    QFETCH(bool, elided);
    QWidget window;
    window.resize(300, 100);
    QLabel* label = ui::label(&window, "referenceLabel", QRect(10, 10, 150, 20), QString(), ui::Align::Centre);
    if (sunken)
        ui::setSunken(label);
    window.show();
    label->setText(text);
    // The image serves the ink scan below, and taking it is also the paint that makes the label
    // work out its fit.
    const QImage shown = label->grab().toImage();

    auto* fit = qobject_cast<FitLabel*>(label);
    QVERIFY(fit);
    QCOMPARE(fit->textElided(), elided);
    QCOMPARE(label->toolTip(), elided ? text : QString());
    // The alignment must still read as centred after a cut, so that the next short text is centred
    // again.
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    if (elided) {
        // Ink starts near the left edge: the beginning of the text is shown.
        int firstInk = -1;
        // The background is sampled at the right edge, halfway down. The scan goes column by
        // column from the left and stops at the first hit, so it finds the leftmost ink; a
        // lightness gap above 80 out of 255 is needed, which passes over faint antialiasing.
        const QColor back = shown.pixelColor(shown.width() - 1, shown.height() / 2);
        for (int x = 0; x < shown.width() && firstInk < 0; ++x) {
            for (int y = 0; y < shown.height(); ++y) {
                const QColor c = shown.pixelColor(x, y);
                // In a sunken label the two outer pixels at the left, top and bottom are skipped,
                // so that the frame is not taken for text.
                if (!sunken || (x > 1 && y > 1 && y < shown.height() - 2)) {
                    if (qAbs(c.lightness() - back.lightness()) > 80) {
                        firstInk = x;
                        break;
                    }
                }
            }
        }
        // A result of -1 means that no ink was found at all, which must fail too.
        QVERIFY2(firstInk >= 0 && firstInk <= 8, qPrintable(QString::number(firstInk)));
    }

    // The same label with a text that fits loses the tooltip it gave itself.
    label->setText(QStringLiteral("DUNE"));
    label->grab();
    QCOMPARE(label->toolTip(), QString());
}

void TestFitLabel::tooltipOfOtherCodeKept()
{
    QWidget window;
    QLabel* title = ui::label(&window, "bookTitleLabel", QRect(0, 0, 80, 20));
    window.show();
    title->setText(QStringLiteral("A LA RECHERCHE DU TEMPS PERDU"));
    // This tooltip is in place before the paint that finds the text too wide. The label must not
    // overwrite it, nor clear it once a text fits, as it does with a tooltip of its own.
    title->setToolTip(QStringLiteral("titre"));
    title->grab();
    QCOMPARE(title->toolTip(), QStringLiteral("titre"));
    title->setText(QStringLiteral("A"));
    title->grab();
    QCOMPARE(title->toolTip(), QStringLiteral("titre"));
}

void TestFitLabel::shrinksBeforeCutting_data()
{
    // Width the text needs in the label's own font, as a share of the room it has.
    QTest::addColumn<qreal>("need");
    // The test lets the font shrink to 0.7 of its size. A text needing 1.15 of the room fits at
    // about 1 / 1.15 = 0.87 and one needing 1.3 at 0.77, but 1.6 would take 0.63, below the limit,
    // so that text is both shrunk and cut.
    QTest::addColumn<bool>("shrunk");
    QTest::addColumn<bool>("elided");
    QTest::newRow("fits") << 0.9 << false << false;
    QTest::newRow("a little too wide: smaller") << 1.15 << true << false;
    QTest::newRow("fits near the limit") << 1.3 << true << false;
    QTest::newRow("too wide even at the limit: cut") << 1.6 << true << true;
}

void TestFitLabel::shrinksBeforeCutting()
{
    QFETCH(qreal, need);
    QFETCH(bool, shrunk);
    QFETCH(bool, elided);
    QWidget window;
    window.resize(500, 100);
    QLabel* label = ui::label(&window, "banner", QRect(10, 10, 300, 20), QString(), ui::Align::Centre);
    ui::setSunken(label);
    QFont font = label->font();
    font.setPointSizeF(12);
    label->setFont(font);
    auto* fit = qobject_cast<FitLabel*>(label);
    fit->setShrinkLimit(0.7);
    window.show();
    // Half the width of an "x" is left free beside the text. The check at the end takes off the
    // same margin, measured in the larger font.
    const int room = label->contentsRect().width() - label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    const QString end = QStringLiteral("15 Déc");
    QString text;
    // Each measure includes the ending, so the finished text stays within room * need and falls
    // short of it by less than one "ab ".
    while (label->fontMetrics().horizontalAdvance(text + QStringLiteral("ab ") + end) <= room * need)
        text += QStringLiteral("ab ");
    text += end;
    label->setText(text);
    label->grab();

    const QFont shown = fit->shownFont();
    QCOMPARE(fit->textElided(), elided);
    QCOMPARE(label->toolTip(), elided ? text : QString());
    QCOMPARE(shown.pointSizeF() < 12, shrunk);
    // The limit is 12 * 0.7 = 8.4 points, and the 0.01 absorbs rounding.
    QVERIFY(shown.pointSizeF() >= 12 * 0.7 - 0.01);
    // The label's own font is left as it was.
    QCOMPARE(label->font().pointSizeF(), 12.0);
    if (shrunk && !elided) {
        // The largest step that fits: one step larger would not.
        QFont larger = shown;
        // A step is 5% of the label's own 12 points, so 0.6 points. If the label settled on 10.2,
        // the text at 10.8 must be too wide.
        larger.setPointSizeF(shown.pointSizeF() + 12 * 0.05);
        const QFontMetrics metrics(larger, label);
        QVERIFY(metrics.horizontalAdvance(text) >
                label->contentsRect().width() - metrics.horizontalAdvance(QLatin1Char('x')) / 2);
    }
}

void TestFitLabel::loanBannerShowsItsDate()
{
    // The resources are loaded before the main window is built, in the same order as a program
    // start would need.
    Resources::load();
    MainWindow window;
    window.show();
    auto* banner = qobject_cast<FitLabel*>(window.loanBanner);
    QVERIFY(banner);
    banner->setText(QStringLiteral("Ce livre est actuellement prêté à Jean O'Brien depuis le Mardi 15 Décembre 2026"));
    banner->show();
    banner->grab();
    // The whole sentence, with the date at its end, must fit through the smaller font alone;
    // nothing is cut, so there is no tooltip.
    QVERIFY(!banner->textElided());
    QVERIFY(banner->shownFont().pointSizeF() < banner->font().pointSizeF());
    QCOMPARE(banner->toolTip(), QString());
}

// The one thing altered between two paints of the same label.
enum class Change { Text, Width, Font, Limit };

void TestFitLabel::fitFollowsTheLabel_data()
{
    // In each row the text goes from fitting to cut or from cut to fitting, so a fit wrongly kept
    // from the first paint fails the second check.
    QTest::addColumn<QString>("before");
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("elidedBefore");
    QTest::addColumn<bool>("elidedAfter");
    const QString reference = QStringLiteral("1011-0002: ROMANS/Contemporains du siècle dernier");
    QTest::newRow("a longer text") << QStringLiteral("DUNE") << Change::Text << false << true;
    QTest::newRow("a shorter text") << reference << Change::Text << true << false;
    QTest::newRow("a wider label") << reference << Change::Width << true << false;
    QTest::newRow("a smaller font") << reference << Change::Font << true << false;
    QTest::newRow("a lower shrink limit") << reference << Change::Limit << true << false;
}

// What a paint measured is kept for the next paints, never past a change of the text, the room or the font.
void TestFitLabel::fitFollowsTheLabel()
{
    QFETCH(QString, before);
    QFETCH(Change, change);
    QFETCH(bool, elidedBefore);
    QFETCH(bool, elidedAfter);
    QWidget window;
    window.resize(700, 100);
    QLabel* label = ui::label(&window, "referenceLabel", QRect(10, 10, 150, 20), QString(), ui::Align::Centre);
    auto* fit = qobject_cast<FitLabel*>(label);
    QVERIFY(fit);
    QFont font = label->font();
    font.setPointSizeF(10);
    label->setFont(font);
    window.show();
    label->setText(before);
    label->grab();
    QCOMPARE(fit->textElided(), elidedBefore);
    QCOMPARE(label->toolTip(), elidedBefore ? before : QString());

    // The text expected in the tooltip if the second paint cuts it; only the Text case changes it.
    QString after = before;
    switch (change) {
    case Change::Text:
        after = elidedBefore ? QStringLiteral("DUNE") : QStringLiteral("1011-0002: ROMANS/Contemporains du siècle");
        label->setText(after);
        break;
    case Change::Width:
        label->resize(650, 20);
        break;
    case Change::Font:
        font.setPointSizeF(3);
        label->setFont(font);
        break;
    case Change::Limit:
        // From 10 points, a limit of 0.1 lets the font go down to 1 point, which leaves room for
        // the whole text.
        fit->setShrinkLimit(0.1);
        break;
    }
    label->grab();
    QCOMPARE(fit->textElided(), elidedAfter);
    QCOMPARE(label->toolTip(), elidedAfter ? after : QString());
}

QTEST_MAIN(TestFitLabel)
#include "tst_fitlabel.moc"
