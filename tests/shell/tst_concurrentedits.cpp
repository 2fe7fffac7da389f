// Saving a book while another program writes to the same base: nothing the other program stored is lost without
// the user being asked, nothing the user typed is lost, and a save rewrites only what the user changed.

#include "catalogue/EntrySave.h"
#include "shell/App.h"
#include "shell/EntryController.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "store/CatalogueBase.h"
#include "support/StartedApp.h"
#include "support/TestCatalogue.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace Qt::StringLiterals;

namespace {

// A base made by another tool: its own CREATE statements, lower-case and accented texts, NULL wherever a
// column may be NULL.
QString foreignBase(const QString& folder)
{
    const QString path = folder + QStringLiteral("/Ailleurs.ovd");
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The inserts leave out many columns on purpose: these stay NULL, and the tests check that a
    // save does not turn them into empty texts or zeros. The mixed-case title and the accents
    // serve the same end for text. Tables come before the rows that fill them.
    for (const char* statement : {
             "CREATE TABLE auteur (nom TEXT, prenom TEXT, naissance datetime, mort datetime, notes TEXT, id INTEGER "
             "PRIMARY KEY, image BLOB, lieudenaissance TEXT, nationalite TEXT, biographie TEXT)",
             "CREATE TABLE categories (idc INTEGER PRIMARY KEY NOT NULL, nomcate TEXT)",
             "CREATE TABLE editeur (nomediteur TEXT, adresse1 TEXT, adresse2 TEXT, codepostal NUMERIC, ville TEXT, "
             "notes TEXT, id INTEGER PRIMARY KEY, annefondation INTEGER, fondateur TEXT, pays TEXT, editeurnotes TEXT)",
             "CREATE TABLE rangement (id INTEGER PRIMARY KEY NOT NULL, nom TEXT)",
             "CREATE TABLE souscategorie (idsc INTEGER PRIMARY KEY NOT NULL, nomsouscat TEXT, refdanscat INTEGER, "
             "refmere INTEGER)",
             "CREATE TABLE livres (titre TEXT, auteur INTEGER, edition INTEGER, sortie NUMERIC, isbn TEXT, note TEXT, "
             "resume TEXT, id INTEGER PRIMARY KEY, image BLOB, rangement INTEGER, type TEXT, langue TEXT, categorie "
             "INTEGER, souscategorie INTEGER, classement INTEGER, coauteur INTEGER)",
             "CREATE TABLE donnees (ref INTEGER, texte TEXT, num INTEGER, info TEXT)",
             "INSERT INTO donnees (ref, num, info) VALUES (0, 2, 'Version base')",
             "CREATE TABLE pret (pretref INTEGER PRIMARY KEY NOT NULL, pretidlivre INTEGER, pretnom TEXT, pretdateA "
             "DATETIME, pretdateB DATETIME, pretdateC DATETIME)",
             "INSERT INTO categories VALUES (10, 'Romans')",
             "INSERT INTO souscategorie VALUES (1010, 'Classiques', 10, 10)",
             "INSERT INTO rangement VALUES (1, 'Salon')",
             "INSERT INTO auteur (nom, prenom, id) VALUES ('Camus', 'Albert', 1)",
             "INSERT INTO editeur (nomediteur, id) VALUES ('Gallimard', 1)",
             "INSERT INTO livres (titre, auteur, edition, id, rangement, type, langue, categorie, souscategorie, "
             "classement) VALUES ('L''Étranger', 1, 1, 1, 1, 'roman', 'français', 10, 1010, 1)",
         })
        db.exec(statement);
    return path;
}

// The base with a PNG stored as the book's and the author's picture, when asked.
QString withPictures(const QString& path, bool pictures)
{
    if (!pictures)
        return path;
    // The same PNG goes to book 1 and to author 1, so one pass covers the pictures of both tables.
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    for (const char* update : {"UPDATE livres SET image = ? WHERE id = 1", "UPDATE auteur SET image = ? WHERE id = 1"}) {
        SQLite::Statement statement(db, update);
        statement.bind(1, png.constData(), static_cast<int>(png.size()));
        statement.exec();
    }
    return path;
}

// Kinds and values of the columns a save may rewrite, one text.
QString stored(const QString& path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    // quote() writes NULL, numbers, texts and blobs differently, so NULL cannot pass for an empty
    // text nor '1' for 1. It also turns NULL into a word, without which a single NULL would make a
    // whole joined part NULL. The text holds ten book values, then four author values run
    // together, then three of the publisher.
    SQLite::Statement query(
        db, "SELECT quote(titre), quote(sortie), quote(isbn), quote(note), quote(resume), quote(image), quote(type), "
            "quote(langue), quote(classement), quote(coauteur), (SELECT quote(naissance) || quote(mort) || "
            "quote(image) || quote(biographie) FROM auteur WHERE id=1), (SELECT quote(codepostal) || "
            "quote(annefondation) || quote(adresse1) FROM editeur WHERE id=1) FROM livres WHERE id=1");
    QStringList values;
    if (query.executeStep())
        for (int column = 0; column < query.getColumnCount(); ++column)
            values << QString::fromUtf8(query.getColumn(column).getText());
    return values.join(u'|');
}

// Starts the application either on the base of the other tool or on an ordinary one whose book 1
// has the notes "premiere". The pictures flag counts only together with the foreign base. Both
// window pointers are borrowed from the application.
struct Fixture : StartedApp
{
    MainWindow* w = nullptr;
    EntryWindow* e = nullptr;

    explicit Fixture(bool foreign = false, bool pictures = false)
    {
        start(foreign ? withPictures(foreignBase(catalogue.dir()), pictures)
                      : catalogue.create(
                            QStringLiteral("Partagee"),
                            {"INSERT INTO categories VALUES (10, 'ROMANS')",
                             "INSERT INTO souscategorie VALUES (1010, 'policiers', 10, 10)",
                             "INSERT INTO rangement VALUES (1, 'Salon')",
                             "INSERT INTO auteur (nom, prenom, id, image) VALUES ('Zola', 'Emile', 1, '0')",
                             "INSERT INTO editeur (nomediteur, id) VALUES ('Hachette', 1)",
                             "INSERT INTO livres (titre, auteur, edition, sortie, id, image, rangement, categorie, "
                             "souscategorie, classement, coauteur, note) VALUES ('GERMINAL', 1, 1, 1885, 1, '0', 1, "
                             "10, 1010, 1, 0, 'premiere')"}));
        w = &app.mainWindow();
        e = &app.entryWindow();
    }

    // Loads book 1 into the form; what is stored at this moment is what a later save compares the
    // base with. A failed QVERIFY leaves this helper, not the calling test.
    void open() { QVERIFY(app.entryController().openForModification(1)); }
    // Clicks the real button, so the path from the button to the save is tested too.
    void save() { QTest::mouseClick(e->saveButton, Qt::LeftButton); }
    // Writes by file path, past the application's own base object, as a second program would.
    void other(std::initializer_list<std::string> statements) { TestCatalogue::run(path, statements); }
    // Opens a new read-only connection for each call and therefore sees only what was committed.
    // NULL comes back as an empty text; stored() is the one to use where the difference matters.
    QString text(const char* query) const
    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        return QString::fromUtf8(db.execAndGet(query).getText());
    }
};

// What the user replies to the conflict. Overwrite is a Yes to the first question; Reload is a No
// and then a Yes to the second; Keep is a No to both.
enum class Answer { Overwrite, Reload, Keep };

} // namespace

// Each test starts its own application on its own base, so locks, deletions and scripted answers
// stay within one test.
class TestConcurrentEdits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void changedElsewhere_data();
    void changedElsewhere();
    void unchangedSaveWritesNothing_data();
    void unchangedSaveWritesNothing();
    void untouchedColumnsKeepTheirValues();
    void saveUnderLockWaitsOnce();
    void bookDeletedElsewhere_data();
    void bookDeletedElsewhere();
};

void TestConcurrentEdits::changedElsewhere_data()
{
    // The saved column tells whether the first save goes through and closes the form. The shown
    // columns are the form's contents afterwards: empty once it has been saved, the stored values
    // after a reload, the user's own edits when kept.
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("storedTitle");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QString>("shownNotes");
    // The other program changed the notes; the user changed the title.
    QTest::newRow("overwrite: the title written, the other notes kept")
        << Answer::Overwrite << true << "GERMINAL (POCHE)" << "" << "";
    QTest::newRow("reload: nothing written, the stored book shown")
        << Answer::Reload << false << "GERMINAL" << "GERMINAL" << "changee ailleurs";
    // The notes stay "premiere", the value loaded at opening, because keeping the edits takes
    // nothing over from the base.
    QTest::newRow("keep: nothing written, the edits stay")
        << Answer::Keep << false << "GERMINAL" << "GERMINAL (POCHE)" << "premiere";
}

void TestConcurrentEdits::changedElsewhere()
{
    QFETCH(Answer, answer);
    QFETCH(bool, saved);
    QFETCH(QString, storedTitle);
    QFETCH(QString, shownTitle);
    QFETCH(QString, shownNotes);
    Fixture f;
    f.open();
    // Typed in small letters at the end of the title; the form turns the typed part into capitals,
    // giving "GERMINAL (POCHE)".
    QTest::keyClicks(f.e->titleField, " (poche)");
    // Has to come after the form is opened. Done earlier, the new notes would simply be loaded
    // with the book and there would be no conflict.
    f.other({"UPDATE livres SET note='changee ailleurs' WHERE id=1"});
    if (answer == Answer::Overwrite) {
        f.dialogs.answerYes();
    } else {
        // Refusing to overwrite leads to a second question, whether to reload, so this branch
        // needs two answers in this order.
        f.dialogs.answerNo();
        answer == Answer::Reload ? f.dialogs.answerYes() : f.dialogs.answerNo();
    }
    f.save();
    // Only the notes are named: the title differs from the base through the user's own typing,
    // which is no conflict. The text is compared once with the function that builds it and once
    // word for word, so a change in that function cannot go unnoticed.
    QCOMPARE(f.dialogs.calls().first().text,
             EntrySave::changedElsewhereQuestion(QStringLiteral("- le livre: notes\r")));
    QCOMPARE(f.dialogs.calls().first().text,
             QStringLiteral("Un autre programme a modifié cette fiche depuis que vous l'avez ouverte:\r- le livre: "
                            "notes\rSouhaitez-vous enregistrer votre saisie par-dessus ces changements (Yes) ? Sinon "
                            "rien n'est enregistré."));
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.e->isVisible(), !saved);
    // Overwriting writes the title alone. The notes were not touched in the form, so the other
    // program's text stays in the base even then.
    QCOMPARE(f.text("SELECT titre FROM livres WHERE id=1"), storedTitle);
    // The other program's notes are never lost.
    QCOMPARE(f.text("SELECT note FROM livres WHERE id=1"), QStringLiteral("changee ailleurs"));
    QCOMPARE(f.e->titleField->text(), shownTitle);
    QCOMPARE(f.e->notesEditor->toPlainText(), shownNotes);
    if (!saved) {
        // A second save after the answer: the form, reloaded or kept, is now compared with what is stored.
        f.dialogs.clear();
        // Keeping the edits leaves the conflict open, so the question comes back and needs a Yes.
        // After a reload the form matches the base and no answer is prepared.
        if (answer == Answer::Keep)
            f.dialogs.answerYes();
        f.save();
        VERIFY_SCRIPT(f.dialogs);
        QVERIFY(!f.e->isVisible());
    }
}

void TestConcurrentEdits::unchangedSaveWritesNothing_data()
{
    // A picture decoded and encoded again can give other bytes, so a save that wrote it back would
    // show in the comparison. Hence one run with pictures and one without.
    QTest::addColumn<bool>("pictures");
    QTest::newRow("no pictures stored") << false;
    QTest::newRow("pictures stored") << true;
}

void TestConcurrentEdits::unchangedSaveWritesNothing()
{
    QFETCH(bool, pictures);
    // The foreign base is the harder case, as its NULLs and small letters are what a careless save
    // would rewrite.
    Fixture f(true, pictures);
    // Taken before the form is opened, so a write made by the opening would be noticed as well.
    const QByteArray before = TestCatalogue::bytes(f.path);
    f.open();
    // Stored texts keep their case in the form.
    QCOMPARE(f.e->titleField->text(), QStringLiteral("L'Étranger"));
    QCOMPARE(f.e->languageField->text(), QStringLiteral("français"));
    f.save();
    VERIFY_SCRIPT(f.dialogs);
    QVERIFY(!f.e->isVisible());
    // Compares the whole file and not just values. With a rollback journal SQLite raises a change
    // counter in the file header for each writing transaction, so even storing the same values
    // again would be seen.
    QCOMPARE(TestCatalogue::bytes(f.path), before);
}

void TestConcurrentEdits::untouchedColumnsKeepTheirValues()
{
    Fixture f(true);
    // Checks the starting point first, so that the comparison after the save is known to begin
    // from real NULLs.
    QCOMPARE(stored(f.path), QStringLiteral("'L''Étranger'|NULL|NULL|NULL|NULL|NULL|'roman'|'français'|1|NULL|"
                                            "NULLNULLNULLNULL|NULLNULLNULL"));
    f.open();
    QTest::keyClicks(f.e->titleField, " poche");
    // Set as a whole and not through a capitalising field, so the notes are stored in small
    // letters as given.
    f.e->notesEditor->setPlainText(QStringLiteral("relu"));
    f.save();
    VERIFY_SCRIPT(f.dialogs);
    // Capitals only on what was typed; every other column as it was stored, NULL included.
    QCOMPARE(stored(f.path), QStringLiteral("'L''Étranger POCHE'|NULL|NULL|'relu'|NULL|NULL|'roman'|'français'|1|NULL|"
                                            "NULLNULLNULLNULL|NULLNULLNULL"));
}

void TestConcurrentEdits::saveUnderLockWaitsOnce()
{
    Fixture f;
    f.open();
    QTest::keyClicks(f.e->titleField, " (poche)");
    constexpr int timeout = 400;
    // Short enough to keep the test quick, and set after the form is opened so that it governs the
    // waits of the save.
    f.app.base().setBusyTimeout(timeout);
    SQLite::Database other(f.path.toStdString(), SQLite::OPEN_READWRITE);
    // The day's automatic copy may still be reading the base in the background: wait for it to end.
    other.setBusyTimeout(10000);
    // An exclusive lock keeps readers out as well as writers, so the very first read of the save
    // already has to wait.
    other.exec("BEGIN EXCLUSIVE");
    other.exec("UPDATE rangement SET nom='Cave'");
    QElapsedTimer clock;
    // Started once the lock is held, so time spent waiting for the background copy does not count
    // against the save.
    clock.start();
    // One wait takes about 400 ms. If a second statement waited too, the total would reach the
    // limit of 800; four separate waits would take 1600. The save therefore has to give up after
    // the first refusal.
    f.save();
    // Three reads and a write, one wait in all.
    QVERIFY2(clock.elapsed() < 2 * timeout, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(f.dialogs.messages(),
             QStringList{QStringLiteral("OVidal tesk:Info|L'enregistrement a échoué, rien n'a été enregistré: la base "
                                        "est utilisée par un autre programme (database is locked)")});
    // A failed save leaves the form open with the typed title, so the user can try again.
    QVERIFY(f.e->isVisible());
    QCOMPARE(f.e->titleField->text(), QStringLiteral("GERMINAL (POCHE)"));
    // Drops the uncommitted "Cave" and releases the lock.
    other.exec("ROLLBACK");
}

void TestConcurrentEdits::bookDeletedElsewhere_data()
{
    // The two flags are independent, which gives four rows: when the book disappears, and what the
    // user then chooses.
    QTest::addColumn<bool>("changedFirst"); // the other program changes the notes first, the user asks to reload
    QTest::addColumn<bool>("recordAsNew");
    QTest::newRow("deleted before the save, recorded as a new book") << false << true;
    QTest::newRow("deleted before the save, closed without saving") << false << false;
    QTest::newRow("deleted while the reload is asked, recorded as a new book") << true << true;
    QTest::newRow("deleted while the reload is asked, closed without saving") << true << false;
}

// The book being modified is deleted by another program: the user's edits stay in the form while the user is told
// and chooses between recording them as a new book and closing without saving; nothing is written without a Yes.
void TestConcurrentEdits::bookDeletedElsewhere()
{
    QFETCH(bool, changedFirst);
    QFETCH(bool, recordAsNew);
    Fixture f;
    f.open();
    QTest::keyClicks(f.e->titleField, " (poche)");
    // Used in two ways: called at once before the save, or handed to the scripted dialog to run
    // while the reload question is open.
    const auto deleteBook = [&f] { f.other({"DELETE FROM livres WHERE id=1"}); };
    QStringList expected;
    if (changedFirst) {
        f.other({"UPDATE livres SET note='changee ailleurs' WHERE id=1"});
        f.dialogs.answerNo();
        // The user agrees to reload, but the book is deleted during that very question. The reload
        // then finds nothing to show, and the question about the missing book follows as the
        // third.
        f.dialogs.answer(true, deleteBook);
        expected << QStringLiteral("Ovidal tesk: Info|") + EntrySave::changedElsewhereQuestion(u"- le livre: notes\r"_s)
                 << QStringLiteral("Ovidal tesk: Info|") + EntrySave::reloadQuestion();
    } else {
        deleteBook();
    }
    // Both choices end with the form closed, so what it showed has to be noted during the
    // question; afterwards it would be too late to tell whether the edits were still there.
    QString shownWhenAsked;
    f.dialogs.answer(recordAsNew, [&f, &shownWhenAsked] {
        shownWhenAsked = f.e->isVisible() ? f.e->titleField->text() + u'|' + f.e->notesEditor->toPlainText()
                                          : QStringLiteral("closed");
    });
    expected << QStringLiteral("Ovidal tesk: Info|Ce livre n'existe plus dans la base : un autre programme l'a supprimé "
                               "depuis que vous l'avez ouvert. Votre saisie est toujours affichée.\rSouhaitez-vous "
                               "l'enregistrer comme un nouveau livre (Yes) ? Sinon la fiche est fermée sans rien "
                               "enregistrer.");
    f.save();
    QCOMPARE(f.dialogs.messages(), expected);
    VERIFY_SCRIPT(f.dialogs);
    // The notes are still "premiere" in all four cases: the reload found no book, so it must not
    // have cleared or replaced the form.
    QCOMPARE(shownWhenAsked, QStringLiteral("GERMINAL (POCHE)|premiere"));
    QVERIFY(!f.e->isVisible());
    SQLite::Database db(f.path.toStdString(), SQLite::OPEN_READONLY);
    // Joining with || gives NULL as soon as one part is NULL, so a column lost on the way would
    // show as an empty entry. The id is left out, as a new record need not take the old one.
    SQLite::Statement books(db, "SELECT titre || '|' || note || '|' || auteur || '|' || edition || '|' || "
                                "souscategorie FROM livres");
    QStringList stored;
    while (books.executeStep())
        stored << QString::fromUtf8(books.getColumn(0).getText());
    // Recording as new gives exactly one book, with the edited title and the author, publisher and
    // sub-category of the deleted one. Closing leaves the table empty, so the deleted book is not
    // brought back.
    QCOMPARE(stored, recordAsNew ? QStringList{QStringLiteral("GERMINAL (POCHE)|premiere|1|1|1010")} : QStringList{});
}

// Provides the main function with the application object the widgets need.
QTEST_MAIN(TestConcurrentEdits)
#include "tst_concurrentedits.moc"
