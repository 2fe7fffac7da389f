/*
 * Checks on real windows what a French user sees and how Tab behaves. initTestCase installs the
 * French localisation and loads the resources once, and the later tests rely on both. The
 * table-driven tests that look at controls build fresh windows for each row, choose one by a short
 * key and find the control by its object name, so a renamed control fails here even when it still
 * looks right.
 */
#include "kit/Localisation.h"
#include "kit/Resources.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

// What a French user reads and uses: Qt's own texts in French, described image buttons, fonts of the
// designed widths, Tab moving on from multi-line editors.
class TestFrenchUi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // If this fails, QVERIFY returns before the resources are loaded, and Qt Test runs none of
        // the test functions.
        QVERIFY(Localisation::installFrench(*QCoreApplication::instance()));
        Resources::load();
    }

    void qtTextsInFrench();
    void calendarsInFrench();
    void imageButtons_data();
    void imageButtons();
    void lendButtonFollowsTheLoan();
    void fonts_data();
    void fonts();
    void tabLeavesEditors_data();
    void tabLeavesEditors();
};

void TestFrenchUi::qtTextsInFrench()
{
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    // Button texts can carry an ampersand marking the keyboard mnemonic, so it is removed before
    // comparing.
    QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Oui"));
    QCOMPARE(box.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Non"));
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Annuler"));
    // A default-constructed QLocale is the process-wide default, so dates and numbers formatted
    // with it are French as well as the translated texts.
    QCOMPARE(QLocale().language(), QLocale::French);
}

void TestFrenchUi::calendarsInFrench()
{
    MainWindow main;
    for (QCalendarWidget* calendar : {main.startCalendar(), main.endCalendar()}) {
        QCOMPARE(calendar->locale().language(), QLocale::French);
        // QLocale counts months from 1, so 12 is December.
        QCOMPARE(calendar->locale().monthName(12), QStringLiteral("décembre"));
        QCOMPARE(calendar->locale().firstDayOfWeek(), Qt::Monday);
    }
}

void TestFrenchUi::imageButtons_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("new entry") << "main"
                               << "newEntryButton"
                               << "Nouveau livre";
    QTest::newRow("edit") << "main"
                          << "editButton"
                          << "Modifier le livre";
    QTest::newRow("lend") << "main"
                          << "lendButton"
                          << "Prêter ce livre";
    QTest::newRow("delete") << "main"
                            << "deleteButton"
                            << "Supprimer le livre";
    QTest::newRow("print") << "main"
                           << "printButton"
                           << "Imprimer des listes et des fiches";
    QTest::newRow("about") << "main"
                           << "aboutButton"
                           << "À propos d'Ovidal Tesk";
    QTest::newRow("save") << "entry"
                          << "saveButton"
                          << "Enregistrer le livre";
    QTest::newRow("inert 1") << "entry"
                             << "inertButton1"
                             << "Modifier (inactif ici)";
    QTest::newRow("inert 4") << "entry"
                             << "inertButton4"
                             << "Imprimer (inactif ici)";
}

// The button has no text, so the tooltip and the accessible name must both carry its description.
void TestFrenchUi::imageButtons()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, description);
    MainWindow main;
    EntryWindow entry;
    // The cast gives both branches the common type QWidget*. Any key other than "main" selects the
    // entry window.
    QWidget* w = window == QLatin1String("main") ? static_cast<QWidget*>(&main) : &entry;
    // findChild searches all levels and gives null when no QPushButton has that name, hence the
    // check before use.
    auto* button = w->findChild<QPushButton*>(name);
    QVERIFY(button);
    QVERIFY(button->text().isEmpty());
    QCOMPARE(button->toolTip(), description);
    QCOMPARE(button->accessibleName(), description);
}

// Switches the picture both ways, since the description has to change with it and come back.
void TestFrenchUi::lendButtonFollowsTheLoan()
{
    MainWindow main;
    main.setLendPicture(true);
    QCOMPARE(main.lendButton->toolTip(), QStringLiteral("Enregistrer le retour"));
    QCOMPARE(main.lendButton->accessibleName(), QStringLiteral("Enregistrer le retour"));
    main.setLendPicture(false);
    QCOMPARE(main.lendButton->toolTip(), QStringLiteral("Prêter ce livre"));
}

void TestFrenchUi::fonts_data()
{
    QTest::addColumn<int>("font");
    QTest::addColumn<QString>("family");
    QTest::newRow("Lucida Grande") << 2 << "DejaVu Sans Condensed";
    QTest::newRow("Lucida Bright") << 1 << "DejaVu Serif Condensed";
    QTest::newRow("Times New Roman") << 4 << "Liberation Serif";
}

void TestFrenchUi::fonts()
{
    QFETCH(int, font);
    QFETCH(QString, family);
    // QFontInfo reports the family really matched on this machine, not the one requested, so the
    // test needs these fonts to be installed.
    QCOMPARE(QFontInfo(Resources::font(font)).family(), family);
}

void TestFrenchUi::tabLeavesEditors_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::newRow("entry summary") << "entry"
                                   << "summaryEditor";
    QTest::newRow("entry notes") << "entry"
                                 << "notesEditor";
    QTest::newRow("entry biography") << "entry"
                                     << "author.biography";
    // The dot is simply part of the object name; findChild compares the whole string.
    QTest::newRow("entry co-author notes") << "entry"
                                           << "coAuthor.notes";
    QTest::newRow("entry publisher notes") << "entry"
                                           << "publisher.notes";
    QTest::newRow("main summary") << "main"
                                  << "summaryEditor";
}

void TestFrenchUi::tabLeavesEditors()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    MainWindow main;
    EntryWindow entry;
    QWidget* w = window == QLatin1String("main") ? static_cast<QWidget*>(&main) : &entry;
    w->show();
    // A widget has keyboard focus only while its window is active, so the window must be active
    // before the focus is set and tested.
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto* editor = w->findChild<QPlainTextEdit*>(name);
    QVERIFY(editor);
    editor->setFocus();
    QVERIFY(QTest::qWaitFor([editor] { return editor->hasFocus(); }));
    const QString before = editor->toPlainText();
    QTest::keyClick(editor, Qt::Key_Tab);
    // An editor that took Tab as input would have a tab character more in its text; unchanged text
    // and lost focus together show that the key moved on.
    QCOMPARE(editor->toPlainText(), before);
    QVERIFY(!editor->hasFocus());
}

QTEST_MAIN(TestFrenchUi)
#include "tst_frenchui.moc"
