/*
 * Drives the information windows through their buttons and checks what the user ends up seeing:
 * texts, geometry, pictures and which window is visible. The window tests each build a Fixture,
 * which holds a main window, the button that opens the about window and an InfoController working
 * in a temporary folder. The path runs from that button to the about window, from there to the
 * history window, and back one step per close. While the history window is open, a donation page
 * lies in the folder, and its content is compared with what InfoTexts returns. Resources are
 * loaded once, before the first test.
 */
#include "info/AboutWindow.h"
#include "info/HistoryWindow.h"
#include "info/InfoController.h"
#include "info/InfoTexts.h"
#include "kit/Resources.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

namespace {

// The order of the members matters: the button needs main as its parent, and the controller takes
// references to both, so they come first. Destruction runs the other way: the controller goes
// before the widgets it refers to, and the folder is removed last. The button is a child of main,
// which deletes it.
struct Fixture {
    // A "#" and a space in the program's folder: the page's address still names the file.
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/ovidal #dossier-XXXXXX")};
    QWidget main;
    QPushButton* aboutButton = new QPushButton(&main);
    InfoController info{main, *aboutButton, folder.path()};

    // The main window starts visible, so that a test can see it hide when another window opens and
    // come back later.
    Fixture() { main.show(); }

    QString page() const { return folder.filePath(QStringLiteral("faireundon.html")); }
};

QString labelText(QWidget* window, const char* name)
{
    // A label that is not found gives "<missing>", so the comparison fails with a readable value
    // instead of a null pointer being dereferenced.
    auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

// Centred on the screen, give or take the window frame's few pixels.
bool centred(const QWidget* window)
{
    // The Manhattan length adds the distances across and down: 2 and 3 pixels give 5 and pass, 4
    // and 3 give 7 and fail. The available geometry leaves out areas such as a taskbar.
    const QPoint offset = window->geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    return offset.manhattanLength() <= 6;
}

} // namespace

class TestInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Resources::load(); }

    void releaseNotes();
    void donationPage();
    void aboutWindow_data();
    void aboutWindow();
    void historyWindow();
    void oneWindowAtATime();
};

void TestInfo::releaseNotes()
{
    const QString notes = InfoTexts::releaseNotes();
    QVERIFY(!notes.contains(QLatin1Char('\n')));
    // The separator includes the carriage returns on both sides, so the releases come out without
    // a break at either end.
    const QStringList releases = notes.split(QStringLiteral("\r----\r"));
    QCOMPARE(releases.size(), 7);
    QCOMPARE(releases.first(),
             QStringLiteral("Version 1.00-A du 21 juillet 2013:\r-Toutes les options sont opérationnelles"));
    QCOMPARE(releases.at(3), QStringLiteral("Version 1.04-D du 30 mars 2014\r- correctif de bugs\r-modification de "
                                            "l'interface\r-Fusion de l'interface Mac et PC"));
    QCOMPARE(
        releases.last(),
        QStringLiteral("Version 1.05-B du 31 janvier 2015\r-Correction de la liste des mises à jour\r-Correction du "
                       "bug de classement, si vous changer la catégorie d un livre, Ovidal recalcul désormais "
                       "correctement sa référence.\r- Correction de petit pb d'affichage sous windows\r- Gestion de "
                       "plus de standard d'image"));
    // Six separators hold two carriage returns each, which makes 12. The other terms are the
    // breaks inside each release, from 1 in the first (a version line and one item) to 4 in the
    // last: 18 more, 30 in all.
    QCOMPARE(notes.count(QLatin1Char('\r')), 6 * 2 + 1 + 2 + 2 + 3 + 3 + 3 + 4);
}

void TestInfo::donationPage()
{
    const QString page = InfoTexts::donationPage();
    QVERIFY(!page.contains(QLatin1Char('\n')));
    QVERIFY(page.startsWith(QStringLiteral("<Center>")));
    QVERIFY(page.contains(QStringLiteral("</Center></BR><Center>CE LOGICIEL VOUS PLAIT?</Center></BR><Center>SOUTENEZ "
                                         "SON DEVELOPPEMENT EN FAISANT UN DON!</Center></BR><Center>MERCI</Center></BR>"
                                         "</BR><center><form ")));
    QVERIFY(page.contains(QStringLiteral("method='post' target='_top'><input type='hidden' name='cmd' "
                                         "value='_s-xclick'><input type='hidden' name='hosted_button_id' value='")));
    QVERIFY(page.endsWith(QStringLiteral("</form></center>")));
    // Neutral addresses only.
    QCOMPARE(page.count(QStringLiteral("://")), page.count(QStringLiteral("https://payments.example.org/")));
}

void TestInfo::aboutWindow_data()
{
    // The rows stack down the 500 by 600 window: the picture ends at 40 + 375 = 415, the buttons
    // take 420 to 440, the lower picture runs from 445 to 570 and the address line starts there.
    // An empty text marks a control whose text is not compared.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("title line") << "titleLine" << QRect(0, 0, 500, 20) << "Ovidal Tesk version:";
    QTest::newRow("version line") << "versionLine" << QRect(0, 20, 500, 20) << "1.05-B";
    QTest::newRow("picture") << "picture" << QRect(0, 40, 500, 375) << QString();
    QTest::newRow("close button") << "closeButton" << QRect(20, 420, 190, 20) << "Fermer";
    QTest::newRow("history button") << "historyButton" << QRect(290, 420, 190, 20) << "Détail des versions";
    QTest::newRow("lower picture") << "lowerPicture" << QRect(0, 445, 500, 125) << QString();
    QTest::newRow("web address") << "webAddressLine" << QRect(0, 570, 500, 20) << "https://www.example.org";
    QTest::newRow("credit 1") << "creditLine1" << QRect(280, 70, 190, 20) << "Programmation principale";
    QTest::newRow("credit 4") << "creditLine4" << QRect(280, 140, 190, 20) << "Tous droits réservés";
}

void TestInfo::aboutWindow()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    Fixture f;
    f.aboutButton->click();
    AboutWindow* about = f.info.aboutWindow();
    QVERIFY(about && about->isVisible());
    QCOMPARE(about->size(), QSize(500, 600));
    QVERIFY(centred(about));
    QCOMPARE(about->windowTitle(), QString());
    QVERIFY(!(about->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(about->palette().color(QPalette::Window), QColor(254, 255, 255));

    QWidget* control = about->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    // The control's type decides how its text is read, since buttons and labels share no text() in
    // QWidget. The picture rows stop at the geometry.
    if (auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->text(), text);
    else if (!text.isEmpty())
        QCOMPARE(labelText(about, qPrintable(name)), text);
    QCOMPARE(about->picture->pixmap().size(), QSize(500, 375));
    QCOMPARE(about->lowerPicture->pixmap().size(), QSize(500, 125));
}

void TestInfo::historyWindow()
{
    Fixture f;
    f.aboutButton->click();
    f.info.aboutWindow()->historyButton->click();
    HistoryWindow* history = f.info.historyWindow();
    QVERIFY(history && history->isVisible());
    QCOMPARE(history->size(), QSize(840, 700));
    QVERIFY(centred(history));
    QCOMPARE(history->windowTitle(), QString());
    QVERIFY(!(history->windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(history->heading->text(), QStringLiteral("HISTORIQUE DES MISE A JOUR"));
    QCOMPARE(history->heading->geometry(), QRect(0, 10, 840, 30));
    QCOMPARE(history->notesEditor->geometry(), QRect(10, 50, 820, 210));
    QVERIFY(history->notesEditor->isReadOnly());
    QCOMPARE(history->webView->geometry(), QRect(10, 260, 820, 280));
    QCOMPARE(history->picture->geometry(), QRect(20, 545, 200, 150));
    QCOMPARE(history->picture->pixmap().size(), QSize(200, 150));
    QCOMPARE(history->closeButton->text(), QStringLiteral("Femer"));
    QCOMPARE(history->closeButton->geometry(), QRect(600, 600, 170, 30));

    // One item per line, "----" between the releases.
    const QTextDocument* notes = history->notesEditor->document();
    QCOMPARE(notes->firstBlock().text(), QStringLiteral("Version 1.00-A du 21 juillet 2013:"));
    QCOMPARE(notes->firstBlock().next().text(), QStringLiteral("-Toutes les options sont opérationnelles"));
    QCOMPARE(notes->firstBlock().next().next().text(), QStringLiteral("----"));
    QCOMPARE(notes->lastBlock().text(), QStringLiteral("- Gestion de plus de standard d'image"));
    // The 18 breaks inside seven releases make 25 lines, and each of the six separators adds one
    // line: 31 blocks.
    QCOMPARE(notes->blockCount(), 25 + 6);

    // The donation page exists while the window is open and is what the view shows.
    QVERIFY(QFile::exists(f.page()));
    QFile page(f.page());
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(page.readAll()), InfoTexts::donationPage());
    // fromLocalFile treats the "#" in the folder's name as part of the path. In a plain URL string
    // it would start a fragment and cut the file name off.
    QCOMPARE(history->webView->source(), QUrl::fromLocalFile(f.page()));
    QVERIFY(history->webView->toPlainText().contains(QStringLiteral("CE LOGICIEL VOUS PLAIT?")));

    // By the time click() returns, the page is removed and the controller no longer gives out the
    // history window. Only one step is undone: the about window is back and the main window stays
    // hidden.
    history->closeButton->click();
    QVERIFY(!QFile::exists(f.page()));
    QVERIFY(!f.info.historyWindow());
    QVERIFY(f.info.aboutWindow()->isVisible());
    QVERIFY(!f.main.isVisible());
}

void TestInfo::oneWindowAtATime()
{
    Fixture f;
    // Three letters tell which windows are visible: M for main, A for about, H for history, and a
    // dash for one that is hidden or absent. The pointers are tested first because the controller
    // returns null for a window that is not there.
    auto shown = [&f] {
        QString result;
        result += f.main.isVisible() ? QLatin1Char('M') : QLatin1Char('-');
        result += f.info.aboutWindow() && f.info.aboutWindow()->isVisible() ? QLatin1Char('A') : QLatin1Char('-');
        result += f.info.historyWindow() && f.info.historyWindow()->isVisible() ? QLatin1Char('H') : QLatin1Char('-');
        return result;
    };
    QCOMPARE(shown(), QStringLiteral("M--"));
    f.aboutButton->click();
    QCOMPARE(shown(), QStringLiteral("-A-"));
    // Kept to show that the about window is only hidden behind the history window: the very same
    // object must come back.
    AboutWindow* first = f.info.aboutWindow();
    f.info.aboutWindow()->historyButton->click();
    QCOMPARE(shown(), QStringLiteral("--H"));
    f.info.historyWindow()->closeButton->click();
    QCOMPARE(shown(), QStringLiteral("-A-"));
    QCOMPARE(f.info.aboutWindow(), first);
    f.info.aboutWindow()->closeButton->click();
    QCOMPARE(shown(), QStringLiteral("M--"));
    QVERIFY(!f.info.aboutWindow());

    // Built anew at each opening.
    QPointer<AboutWindow> old = first;
    // The controller has already let go of the closed window, but the object lives on until its
    // posted deletion is run here. The QPointer was taken before that, so it turns null when the
    // object dies.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);
    f.aboutButton->click();
    QVERIFY(f.info.aboutWindow());
}

// QTEST_MAIN creates a QApplication, which widgets need. The moc output is included because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestInfo)
#include "tst_info.moc"
