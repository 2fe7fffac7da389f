/*
 * Drives the running application through its widgets: a small catalogue is created, the entry
 * window is opened with a button click, and ISBNs are typed into it key by key. One test reads the
 * hint label after typing and again after clearing. The other fills in a whole book, scripts the
 * answer to a possible question, saves, and counts the rows of livres. Both build a new Fixture
 * for each data row, so a book added by one row is not there for the next.
 */
#include "shell/App.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "support/StartedApp.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Fixture : StartedApp {
    // The one seeded book stores its ISBN hyphenated and with 13 digits, which the typed forms
    // below differ from. The click must follow start(), as it needs the running main window.
    Fixture()
    {
        start(catalogue.create(u"Isbn"_s, {"INSERT INTO categories VALUES (10, 'ROMANS')",
                                           "INSERT INTO souscategorie VALUES (1010, 'classiques', 10, 10)",
                                           "INSERT INTO rangement VALUES (1, 'Salon')",
                                           "INSERT INTO auteur (id, nom, prenom) VALUES (1, 'CAMUS', 'ALBERT')",
                                           "INSERT INTO editeur (id, nomediteur) VALUES (1, 'GALLIMARD')",
                                           "INSERT INTO livres (titre, auteur, edition, isbn, categorie, souscategorie, "
                                           "classement, rangement, coauteur) VALUES ('L''ÉTRANGER', 1, 1, "
                                           "'978-2-07-036822-8', 10, 1010, 1, 1, 0)"}));
        QTest::mouseClick(app.mainWindow().newEntryButton, Qt::LeftButton);
    }
    EntryWindow& entry() { return app.entryWindow(); }
};

} // namespace

// The entry window's ISBN field: a hint that never blocks, and a question before a second copy is added.
class TestEntryIsbn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hint_data();
    void hint();
    void secondCopy_data();
    void secondCopy();
};

void TestEntryIsbn::hint_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("hint");
    QTest::newRow("isbn-10") << u"2-07-036822-x"_s << u"ISBN valide, ISBN-13 : 9782070368228"_s;
    QTest::newRow("isbn-13") << u"9780306406157"_s << u"ISBN valide, ISBN-10 : 0306406152"_s;
    // The weighted sum (1, 3, 1, 3...) of 978030640615 is 93, and 100 - 93 gives the expected 7.
    QTest::newRow("wrong check digit") << u"9780306406158"_s << u"Clé de contrôle fausse : 7 attendu"_s;
    QTest::newRow("too short") << u"978030"_s << u"Un ISBN a 10 ou 13 chiffres (6 lus)"_s;
}

void TestEntryIsbn::hint()
{
    QFETCH(QString, typed);
    QFETCH(QString, hint);
    Fixture f;
    QTest::keyClicks(f.entry().isbnField, typed);
    QCOMPARE(f.entry().isbnHintLabel->text(), hint);
    // clear() emits textChanged but not textEdited, so a hint that followed typing alone would
    // stay on screen here.
    f.entry().isbnField->clear();
    QCOMPARE(f.entry().isbnHintLabel->text(), QString());
}

void TestEntryIsbn::secondCopy_data()
{
    QTest::addColumn<QString>("isbn");
    QTest::addColumn<int>("answer"); // -1: no question
    // Counts the seeded book too: 2 means the entry was saved, 1 that it was refused.
    QTest::addColumn<int>("books");

    QTest::newRow("same number in its other form, another copy wanted") << u"207036822X"_s << 1 << 2;
    QTest::newRow("same number, no other copy") << u"978 2 07 036822 8"_s << 0 << 1;
    QTest::newRow("another number, wrong check digit: saved without a question") << u"9782070368229"_s << -1 << 2;
}

void TestEntryIsbn::secondCopy()
{
    QFETCH(QString, isbn);
    QFETCH(int, answer);
    QFETCH(int, books);
    Fixture f;
    EntryWindow& e = f.entry();
    QTest::keyClicks(e.titleField, u"l'etranger"_s);
    QTest::keyClicks(e.isbnField, isbn);
    e.storageCombo->setCurrentIndex(0);
    e.categoryCombo->setCurrentIndex(e.categoryCombo->findData(10));
    e.subCategoryCombo->setCurrentIndex(0);
    QTest::keyClicks(e.author.name, u"Camus"_s);
    QTest::keyClicks(e.author.firstName, u"Albert"_s);
    QTest::keyClicks(e.publisher.name, u"Folio"_s);
    // The answer has to be scripted before the click, because the save and its question run inside
    // it.
    if (answer == 1)
        f.dialogs.answerYes();
    else if (answer == 0)
        f.dialogs.answerNo();
    QTest::mouseClick(e.saveButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    if (answer >= 0)
        QCOMPARE(f.dialogs.messages().first(),
                 u"Ovidal tesk:Demande|Un livre de la base porte déjà cet ISBN : « L'ÉTRANGER ».\rAjouter un autre "
                 u"exemplaire ?"_s);
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM livres"), books);
    // Refused, the entry stays on screen as typed.
    QCOMPARE(e.isVisible(), books == 1);
    // The stored title has an accent that the typed one lacks, so this also shows that the field
    // was not filled from the existing book.
    if (books == 1)
        QCOMPARE(e.titleField->text(), u"L'ETRANGER"_s);
}

QTEST_MAIN(TestEntryIsbn)
#include "tst_entryisbn.moc"
