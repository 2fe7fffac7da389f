/*
 * Opens the statistics window of a started program on a small known base and checks its numbers,
 * its rereading after writes, its error report, and the saving and printing of charts. Each test
 * builds an Opened, which starts the program, clicks the button and keeps the window the
 * controller returns. The clock is set by hand, so the time in the state label tells whether the
 * numbers were read again. Dialog answers are queued before the click that needs them, and the
 * recorded calls are inspected afterwards.
 */
#include "shell/MainWindow.h"
#include "support/StartedApp.h"
#include "tools/ChartView.h"
#include "tools/StatisticsController.h"
#include "tools/StatisticsWindow.h"

#include <QDialog>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Three books by one author, two in French and one in English, and one loan whose return date is
// NULL, so it is still open. That gives 3 books, 1 author, 1 current loan and 2 books never lent.
// Changing a row here changes the numbers expected in the tests below.
const std::initializer_list<std::string> fixture = {
    "INSERT INTO categories VALUES (10, 'Romans')",
    "INSERT INTO rangement VALUES (1, 'Salon')",
    "INSERT INTO auteur (id, nom, prenom) VALUES (1, 'HUGO', 'Victor')",
    "INSERT INTO livres (id, titre, auteur, sortie, langue, categorie, rangement) VALUES "
    "(1, 'A', 1, 1862, 'FRANCAIS', 10, 1), (2, 'B', 1, 1866, 'FRANCAIS', 10, 1), (3, 'C', 1, 0, 'ANGLAIS', 0, 0)",
    "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA, pretdateB) VALUES "
    "(1, 1, 'Paul', strftime('%s', '2014-01-10'), NULL)",
};

QStringList summaryTexts(const StatisticsWindow& w)
{
    QStringList texts;
    // Each text is a caption, a line break and a number, such as "Livres\n3", in the order of the
    // labels.
    for (const QLabel* label : w.summaryLabels)
        texts << label->text();
    return texts;
}

// The window pointer is borrowed from the controller inside f, so it must not be used after the
// Opened is gone.
struct Opened {
    StartedApp f;
    StatisticsWindow* window = nullptr;

    Opened()
    {
        f.start(f.catalogue.create(u"Stats"_s, fixture));
        QTest::mouseClick(f.app.mainWindow().statisticsButton, Qt::LeftButton);
        // Asked for only after the click, because the click is what opens the window.
        window = f.app.statisticsController().window();
    }
};

} // namespace

// The statistics window opened from the Options tab of the started program.
class TestStatisticsWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensWithNumbers();
    void followsWrites_data();
    void followsWrites();
    void readErrorIsTold();
    void saveChart_data();
    void saveChart();
    void printsThroughPreview();
};

void TestStatisticsWindow::opensWithNumbers()
{
    Opened o;
    // The null check comes first, as QVERIFY leaves the test on failure and the lines below
    // dereference the pointer.
    QVERIFY(o.window && o.window->isVisible());
    VERIFY_SCRIPT(o.f.dialogs);
    QCOMPARE(o.window->windowTitle(), u"Ovidal tesk: Statistiques"_s);
    // FixedClock: 05/03/2014; the loan of 10/01 is 54 days old.
    QCOMPARE(summaryTexts(*o.window),
             QStringList({u"Livres\n3"_s, u"Auteurs\n1"_s, u"Editeurs\n0"_s, u"Prêts en cours\n1"_s,
                          u"Prêts en retard\n1"_s, u"Livres jamais prêtés\n2"_s}));
    QCOMPARE(o.window->chartList->count(), 9);

    // Each chart shows with the table of its numbers.
    o.window->chartList->setCurrentRow(3); // languages
    // Picking a row must change the chart and the table together, before setCurrentRow returns.
    // The key identifies the chart independently of its title, and row 3 depends on the order of
    // the list.
    QCOMPARE(o.window->chartView->table().key, u"langues"_s);
    QTableWidget* table = o.window->tableView;
    QCOMPARE(table->horizontalHeaderItem(0)->text(), u"Langue"_s);
    QCOMPARE(table->horizontalHeaderItem(1)->text(), u"Livres"_s);
    // One row per language, not per book: FRANCAIS counts books 1 and 2, ANGLAIS counts book 3.
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), u"FRANCAIS"_s);
    QCOMPARE(table->item(0, 1)->text(), u"2"_s);
    QCOMPARE(table->item(1, 0)->text(), u"ANGLAIS"_s);

    // Every control is named.
    for (const QWidget* child : o.window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(!child->objectName().isEmpty(), child->metaObject()->className());
}

// The numbers follow what is written, here or by another program, and are not read again when nothing changed.
void TestStatisticsWindow::followsWrites_data()
{
    // The test reads this word in pieces: "own" must match whole, "other" is tested as a prefix
    // and "main" as a suffix, so "other, main" takes both branches.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("books");

    QTest::newRow("nothing written") << u"none"_s << u"Livres\n3"_s;
    QTest::newRow("this program") << u"own"_s << u"Livres\n4"_s;
    QTest::newRow("another program") << u"other"_s << u"Livres\n4"_s;
    QTest::newRow("another program, seen by the main window") << u"other, main"_s << u"Livres\n4"_s;
}

void TestStatisticsWindow::followsWrites()
{
    QFETCH(QString, writer);
    QFETCH(QString, books);
    Opened o;
    // Kept to compare later: with nothing written, the label must still show this first reading
    // time.
    const QString firstState = o.window->stateLabel->text();
    QCOMPARE(firstState, u"Chiffres du 05/03/2014 à 10:00"_s);
    // The clock moves before the write and the refresh, so a new reading shows 11:30 and a skipped
    // one still shows 10:00.
    o.f.clock.set(QDateTime(QDate(2014, 3, 5), QTime(11, 30)));
    // The program writes through its own open base, while the other writer goes through the file's
    // path, so the change must be noticed in two different ways.
    if (writer == u"own"_s)
        QVERIFY(o.f.app.base().exec("INSERT INTO livres (id, titre) VALUES (4, 'D')"));
    else if (writer.startsWith(u"other"_s))
        TestCatalogue::run(o.f.path, {"INSERT INTO livres (id, titre) VALUES (4, 'D')"});

    if (writer.endsWith(u"main"_s))
        QVERIFY(o.f.app.checkElsewhere()); // the statistics follow the main window's reread
    else
        o.f.app.statisticsController().refresh(); // what the window's activation and its periodic check call
    QCOMPARE(o.window->summaryLabels.first()->text(), books);
    // In the "none" case the clock already says 11:30, so a label still at 10:00 proves that the
    // refresh did not read again.
    QCOMPARE(o.window->stateLabel->text(), writer == u"none"_s ? firstState : u"Chiffres du 05/03/2014 à 11:30"_s);
    // Nothing is read again when nothing changed since.
    o.f.clock.set(QDateTime(QDate(2014, 3, 5), QTime(12, 0)));
    // The clock now says 12:00, which must not appear: the earlier reading already covers the
    // write.
    o.f.app.statisticsController().refresh();
    QCOMPARE(o.window->stateLabel->text(), writer == u"none"_s ? firstState : u"Chiffres du 05/03/2014 à 11:30"_s);
    VERIFY_SCRIPT(o.f.dialogs);
}

// A base that cannot be read any more is told once; the numbers on view stay.
void TestStatisticsWindow::readErrorIsTold()
{
    Opened o;
    // The table is dropped after the window has opened, so there are good numbers on view for the
    // failed reading to leave in place.
    TestCatalogue::run(o.f.path, {"DROP TABLE rangement"});
    o.f.app.statisticsController().refresh();
    // The second refresh fails like the first but must add no message, hence the single call
    // expected below.
    o.f.app.statisticsController().refresh();
    QCOMPARE(o.f.dialogs.calls().size(), 1);
    QCOMPARE(o.f.dialogs.calls().first().caption, u"Ovidal tesk:Statistiques"_s);
    // Only the beginning is compared, up to the base's path; whatever follows it in the message is
    // left free.
    QVERIFY2(o.f.dialogs.calls().first().text.startsWith(u"Les statistiques n'ont pas pu être lues dans la base "_s +
                                                         o.f.path),
             qPrintable(o.f.dialogs.calls().first().text));
    // The state label admits the failure while the book count keeps its last value, 3.
    QCOMPARE(o.window->stateLabel->text(), u"Chiffres non lus"_s);
    QCOMPARE(o.window->summaryLabels.first()->text(), u"Livres\n3"_s);
}

void TestStatisticsWindow::saveChart_data()
{
    QTest::addColumn<QString>("answer");   // the name given in the save dialog
    QTest::addColumn<QString>("written");  // the file written
    QTest::addColumn<bool>("exists");      // a file is there already
    QTest::addColumn<bool>("replace");     // the answer to the question
    QTest::addColumn<QString>("message");  // the last message, "" for none
    QTest::addColumn<QByteArray>("start"); // the file's first bytes after it all

    // These are the first four bytes of the PNG signature. The length is given explicitly, and the
    // hex escape ends at P, which is not a hex digit.
    const QByteArray png("\x89PNG", 4);
    QTest::newRow("png") << u"chart.png"_s << u"chart.png"_s << false << false
                         << u"Le graphique a été enregistré dans %1."_s << png;
    QTest::newRow("no extension") << u"chart"_s << u"chart.png"_s << false << false
                                  << u"Le graphique a été enregistré dans %1."_s << png;
    QTest::newRow("pdf of every chart") << u"all.pdf"_s << u"all.pdf"_s << false << false
                                        << u"Les graphiques ont été enregistrés dans %1."_s << QByteArray("%PDF");
    QTest::newRow("kept when not replaced")
        << u"chart.png"_s << u"chart.png"_s << true << false << QString() << QByteArray("mine");
    QTest::newRow("replaced") << u"chart.png"_s << u"chart.png"_s << true << true
                              << u"Le graphique a été enregistré dans %1."_s << png;
    // An empty start means that no file may exist afterwards. The expected message stops at the
    // opening bracket, so the reason given after it is not compared.
    QTest::newRow("missing folder") << u"nowhere/chart.png"_s << u"nowhere/chart.png"_s << false << false
                                    << u"Le fichier %1 n'a pas pu être écrit ("_s << QByteArray();
}

void TestStatisticsWindow::saveChart()
{
    QFETCH(QString, answer);
    QFETCH(QString, written);
    QFETCH(bool, exists);
    QFETCH(bool, replace);
    QFETCH(QString, message);
    QFETCH(QByteArray, start);
    Opened o;
    // The path expected on disk, which can differ from the name answered: "chart" must be written
    // as "chart.png".
    const QString path = o.f.catalogue.file(written);
    // The block closes the file so that "mine" is on disk before the save starts. Those bytes
    // later show whether the file was kept or replaced.
    if (exists) {
        QFile mine(path);
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
    }
    o.f.dialogs.answerText(o.f.catalogue.file(answer));
    // The replace question is expected only when the file exists, so its answer is queued only
    // then, after the file name.
    if (exists)
        replace ? o.f.dialogs.answerYes() : o.f.dialogs.answerNo();
    QTest::mouseClick(o.window->saveButton, Qt::LeftButton);
    VERIFY_SCRIPT(o.f.dialogs);
    const QList<ScriptedDialogs::Call>& calls = o.f.dialogs.calls();
    QCOMPARE(calls.first().caption, u"Enregistrer le graphique"_s);
    // The same name is proposed in every case, the PDF one included, since the test picks no chart
    // before saving.
    QCOMPARE(calls.first().extra, u"statistiques-categories.png"_s);
    if (exists)
        QCOMPARE(calls[1].text, u"Le fichier "_s + path + u" existe déjà. Voulez-vous le remplacer ?"_s);
    // With no message, the calls are just the name request and the replace question: refusing to
    // replace must end the save silently.
    if (message.isEmpty()) {
        QCOMPARE(calls.size(), 2);
    } else {
        QVERIFY2(calls.last().text.startsWith(message.arg(path)), qPrintable(calls.last().text));
        QCOMPARE(calls.last().caption, u"Ovidal tesk:Statistiques"_s);
    }
    QFile file(path);
    // Failed save: the check ends here, as there is no file to open.
    if (start.isEmpty()) {
        QVERIFY(!file.exists());
        return;
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(start.size()), start);
    // For PNG files the image size is checked too, so a file with the right signature but other
    // dimensions fails.
    if (start.startsWith("\x89PNG"))
        QCOMPARE(QImageReader(path).size(), QSize(1200, 800));
}

void TestStatisticsWindow::printsThroughPreview()
{
    Opened o;
    // The preview is rejected as soon as it opens, so nothing is printed and the preview must be
    // the only dialog recorded.
    o.f.dialogs.answerExec([](QDialog&) { return int(QDialog::Rejected); });
    QTest::mouseClick(o.window->printButton, Qt::LeftButton);
    VERIFY_SCRIPT(o.f.dialogs);
    QCOMPARE(o.f.dialogs.calls().size(), 1);
    QCOMPARE(o.f.dialogs.calls().first().extra, u"statisticsPreview"_s);
}

// This defines a main() of its own, so the file has to be built as a separate test program.
QTEST_MAIN(TestStatisticsWindow)
#include "tst_statisticswindow.moc"
