/*
 * Deletes books from real catalogue files and checks what is removed, what is asked and what is
 * said. A table of cases gives the SQL that fills the base, the answers to the questions and the
 * outcome wanted. For each case a fixture opens the base, the answers are queued, the tables are
 * dumped and the deletion runs. The returned value, the messages in order and the difference with
 * a second dump are then compared. The answers and the first dump must come before the deletion. A
 * last test runs with the connection closed.
 */
#include "catalogue/BookDeletion.h"
#include "store/CatalogueBase.h"
#include "support/ScriptedDialogs.h"
#include "support/TestCatalogue.h"

#include <QMap>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

using namespace Qt::StringLiterals;

namespace {
// The string ends with a semicolon because the cases append further statements to it. Apostrophes
// are doubled for SQL and come back single in the expected questions.
const QString people = u"INSERT INTO auteur (nom, prenom, id) VALUES ('Hugo', 'Victor', 1), ('Dumas', 'Alexandre', 2),"
                       " ('Maquet', 'Auguste', 3), ('d''Ormesson', 'Jean', 4);"
                       "INSERT INTO editeur (nomediteur, id) VALUES ('Gallimard', 1), ('L''Harmattan', 2);"_s;

// Book 1 by Hugo at Gallimard; book 2 by d'Ormesson, alone at L'Harmattan.
const QString hugoAndOrmesson = people + u"INSERT INTO livres (titre, id, auteur, coauteur, edition) VALUES "
                                         "('Les Misérables', 1, 1, 0, 1), ('Au plaisir de Dieu', 2, 4, 0, 2);"_s;
// Book 2 by Dumas with Maquet as co-author, both without other books, alone at L'Harmattan.
const QString dumasAndMaquet = people + u"INSERT INTO livres (titre, id, auteur, coauteur, edition) VALUES "
                                        "('Les Misérables', 1, 1, 0, 1), ('Le Chevalier d''Harmental', 2, 2, 3, 2);"_s;
// Book 1 lent twice (once returned), book 2 lent once; same author and publisher.
const QString lentBook = people +
                         u"INSERT INTO livres (titre, id, auteur, coauteur, edition) VALUES "
                         "('L''Homme qui rit', 1, 1, 0, 1), ('Quatrevingt-treize', 2, 1, 0, 1);"
                         "INSERT INTO pret VALUES (1, 1, 'Paul', 100, 200, 100), (2, 1, 'Marie', 300, NULL, 300),"
                         " (3, 2, 'Paul', 400, NULL, 400);"_s;

QString confirmation(const QString& title)
{
    return u"Ovidal tesk:Demande|Etes-vous certain de vouloir supprimer le livre: '"_s + title +
           u"' ? Cette action est définitive !"_s;
}

// A trigger's refusal is told by its own text.
const QString refused = u"ovidal tesk:info|La suppression du livre a échoué, rien n'a été supprimé : refused"_s;
const QString vanished = u"ovidal tesk:info|La suppression du livre a échoué, rien n'a été supprimé : le livre "
                         "n'existe plus dans la base."_s;

QString authorQuestion(const QString& name)
{
    return u"ovidal tesk:Demande|il n'y a plus de livre écrit par "_s + name +
           u", voulez-vous supprimer cet auteur ?"_s;
}

// The prefix has a space after the colon and "voulez vous" no hyphen, unlike the author's
// question. Messages are compared exactly, so the two functions cannot share one wording.
QString publisherQuestion(const QString& name)
{
    return u"ovidal tesk: Demande|il n'y a plus de livre édité par "_s + name +
           u", voulez vous supprimer cet éditeur ?"_s;
}

// Every row of the catalogue tables, keyed "table rowid", NULL written as NULL. Missing tables are skipped.
QMap<QString, QString> dump(const QString& path)
{
    static const char* const tables[][2] = {
        {"livres", "SELECT rowid, * FROM livres"},         {"auteur", "SELECT rowid, * FROM auteur"},
        {"editeur", "SELECT rowid, * FROM editeur"},       {"pret", "SELECT rowid, * FROM pret"},
        {"categories", "SELECT rowid, * FROM categories"}, {"souscategorie", "SELECT rowid, * FROM souscategorie"},
        {"rangement", "SELECT rowid, * FROM rangement"},   {"donnees", "SELECT rowid, * FROM donnees"},
    };
    // A second connection sees what has been committed to the file, not what the connection under
    // test may still hold in an open transaction.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    QMap<QString, QString> rows;
    for (const auto& [table, query] : tables) {
        // Preparing a SELECT on an absent table throws, which would end the case that drops pret.
        if (!db.tableExists(table))
            continue;
        SQLite::Statement statement(db, query);
        while (statement.executeStep()) {
            QStringList values;
            for (int column = 1; column < statement.getColumnCount(); ++column) {
                const SQLite::Column value = statement.getColumn(column);
                values << (value.isNull() ? u"NULL"_s : QString::fromUtf8(value.getText()));
            }
            // Gives keys such as "livres 2". QMap sorts them as text, so auteur comes before
            // editeur, livres and pret, and the expected lists follow that order.
            rows.insert(QLatin1String(table) + u' ' + QString::number(statement.getColumn(0).getInt64()),
                        values.join(u'|'));
        }
    }
    return rows;
}

// Keys of the rows gone, in key order; a row added or changed is listed with "+" or "*".
QStringList changesBetween(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    QStringList changes;
    // With author 4 and book 2 deleted this gives "-auteur 4", "-livres 2". A row whose values
    // differ gives one "*" entry, not a removal and an addition.
    for (auto row = before.cbegin(); row != before.cend(); ++row) {
        if (!after.contains(row.key()))
            changes << u'-' + row.key();
        else if (after.value(row.key()) != row.value())
            changes << u'*' + row.key();
    }
    for (auto row = after.cbegin(); row != after.cend(); ++row)
        if (!before.contains(row.key()))
            changes << u'+' + row.key();
    return changes;
}

// A catalogue base made from setup and opened.
struct Fixture {
    // The deletion object is built by its member initializer before this body runs, so it receives
    // a base that is not open yet and must use its state at the time of the call.
    explicit Fixture(const QString& setup)
    {
        path = files.create(u"test"_s, {setup.toStdString()});
        base.open(path);
    }

    // Declaration order matters: deletion is built from base and dialogs, so it follows them.
    // Destruction runs in reverse and ends the connection before the files object.
    TestCatalogue files;
    QString path;
    CatalogueBase base;
    ScriptedDialogs dialogs;
    BookDeletion deletion{base, dialogs};
};
} // namespace

class TestBookDeletion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deleteBook_data();
    void deleteBook();
    void withoutConnection();
};

void TestBookDeletion::deleteBook_data()
{
    // The answers follow the order of the questions, the confirmation first. The messages also
    // hold the notices, which take no answer, so that list can be longer.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<qint64>("bookId");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("changes");

    // Maquet (3) is still co-author of book 2 and Gallimard still publishes it, so the
    // confirmation is the one question asked.
    QTest::newRow("author who co-wrote another book: no question about him")
        << people + u"INSERT INTO livres (titre, id, auteur, coauteur, edition) VALUES ('Le Vicomte', 1, 3, 0, 1),"
                    " ('Les Trois Mousquetaires', 2, 2, 3, 1);"_s
        << qint64(1) << QList<bool>{true} << true << QStringList{confirmation(u"Le Vicomte"_s)}
        << QStringList{u"-livres 1"_s};
    QTest::newRow("author and publisher without books: Yes to both")
        << hugoAndOrmesson << qint64(2) << QList<bool>{true, true, true} << true
        << QStringList{confirmation(u"Au plaisir de Dieu"_s), authorQuestion(u"Jean d'Ormesson"_s),
                       publisherQuestion(u"L'Harmattan"_s)}
        << QStringList{u"-auteur 4"_s, u"-editeur 2"_s, u"-livres 2"_s};
    QTest::newRow("No to the author keeps the author")
        << hugoAndOrmesson << qint64(2) << QList<bool>{true, false, true} << true
        << QStringList{confirmation(u"Au plaisir de Dieu"_s), authorQuestion(u"Jean d'Ormesson"_s),
                       publisherQuestion(u"L'Harmattan"_s)}
        << QStringList{u"-editeur 2"_s, u"-livres 2"_s};
    QTest::newRow("No to the publisher keeps the publisher")
        << hugoAndOrmesson << qint64(2) << QList<bool>{true, true, false} << true
        << QStringList{confirmation(u"Au plaisir de Dieu"_s), authorQuestion(u"Jean d'Ormesson"_s),
                       publisherQuestion(u"L'Harmattan"_s)}
        << QStringList{u"-auteur 4"_s, u"-livres 2"_s};
    QTest::newRow("co-author without other books: author, co-author, publisher")
        << dumasAndMaquet << qint64(2) << QList<bool>{true, true, true, true} << true
        << QStringList{confirmation(u"Le Chevalier d'Harmental"_s), authorQuestion(u"Alexandre Dumas"_s),
                       authorQuestion(u"Auguste Maquet"_s), publisherQuestion(u"L'Harmattan"_s)}
        << QStringList{u"-auteur 2"_s, u"-auteur 3"_s, u"-editeur 2"_s, u"-livres 2"_s};
    // Yes, No, Yes, No: the book goes, Dumas (2) stays, Maquet (3) goes and publisher 2 stays.
    QTest::newRow("co-author: only the Yes deletes")
        << dumasAndMaquet << qint64(2) << QList<bool>{true, false, true, false} << true
        << QStringList{confirmation(u"Le Chevalier d'Harmental"_s), authorQuestion(u"Alexandre Dumas"_s),
                       authorQuestion(u"Auguste Maquet"_s), publisherQuestion(u"L'Harmattan"_s)}
        << QStringList{u"-auteur 3"_s, u"-livres 2"_s};
    // A coauteur of 0 means no co-author; looked up like an ordinary id, it would find row 0 and
    // ask about Anonyme. Publisher 2 has no book either, but the deleted book was not his, so he
    // is not mentioned.
    QTest::newRow("book without co-author: no co-author question, even with a person numbered 0")
        << people + u"INSERT INTO auteur (nom, prenom, id) VALUES ('Anonyme', 'Auteur', 0);"
                    "INSERT INTO livres (titre, id, auteur, coauteur, edition) VALUES ('Les Misérables', 1, 1, 0, 1);"_s
        << qint64(1) << QList<bool>{true, false, false} << true
        << QStringList{confirmation(u"Les Misérables"_s), authorQuestion(u"Victor Hugo"_s),
                       publisherQuestion(u"Gallimard"_s)}
        << QStringList{u"-livres 1"_s};
    // Loans 1 and 2 are of book 1; loan 3 is of book 2 and must remain. Book 2 also keeps the
    // author and publisher in use.
    QTest::newRow("lent book: its loans go, open or returned")
        << lentBook << qint64(1) << QList<bool>{true} << true << QStringList{confirmation(u"L'Homme qui rit"_s)}
        << QStringList{u"-livres 1"_s, u"-pret 1"_s, u"-pret 2"_s};
    QTest::newRow("No to the confirmation: base unchanged")
        << lentBook << qint64(1) << QList<bool>{false} << false << QStringList{confirmation(u"L'Homme qui rit"_s)}
        << QStringList{};
    // RAISE(ABORT) makes the DELETE on pret fail with the text "refused", which ends the notice.
    // The book must then stay too, or its loans would point to nothing.
    QTest::newRow("loans cannot be removed: the book stays, said so")
        << lentBook + u"CREATE TRIGGER refuse BEFORE DELETE ON pret BEGIN SELECT RAISE(ABORT, 'refused'); END;"_s
        << qint64(1) << QList<bool>{true} << false << QStringList{confirmation(u"L'Homme qui rit"_s), refused}
        << QStringList{};
    // The failure now strikes the book itself. The empty list of changes also demands that loans 1
    // and 2 are still there, whichever was to be deleted first.
    QTest::newRow("book cannot be removed (read-only or full base): said so")
        << lentBook + u"CREATE TRIGGER refuse BEFORE DELETE ON livres BEGIN SELECT RAISE(ABORT, 'refused'); END;"_s
        << qint64(1) << QList<bool>{true} << false << QStringList{confirmation(u"L'Homme qui rit"_s), refused}
        << QStringList{};
    // RAISE(IGNORE) skips the row without an error, so the DELETE succeeds and removes nothing. A
    // statement that ran is therefore no proof that the book went.
    QTest::newRow("book gone when deleted: said so, loans and people kept")
        << lentBook + u"CREATE TRIGGER vanish BEFORE DELETE ON livres BEGIN SELECT RAISE(IGNORE); END;"_s << qint64(1)
        << QList<bool>{true} << false << QStringList{confirmation(u"L'Homme qui rit"_s), vanished} << QStringList{};
    QTest::newRow("base without loan table")
        << hugoAndOrmesson + u"DROP TABLE pret;"_s << qint64(1) << QList<bool>{true, false, false} << true
        << QStringList{confirmation(u"Les Misérables"_s), authorQuestion(u"Victor Hugo"_s),
                       publisherQuestion(u"Gallimard"_s)}
        << QStringList{u"-livres 1"_s};
    // The book is already gone when the author's deletion fails, so the call still returns true.
    // The notice comes between the two questions.
    QTest::newRow("author cannot be removed: said, the author kept, the publisher still offered")
        << hugoAndOrmesson +
               u"CREATE TRIGGER refuse BEFORE DELETE ON auteur BEGIN SELECT RAISE(ABORT, 'refused'); END;"_s
        << qint64(2) << QList<bool>{true, true, true} << true
        << QStringList{confirmation(u"Au plaisir de Dieu"_s), authorQuestion(u"Jean d'Ormesson"_s),
                       u"ovidal tesk:info|L'auteur Jean d'Ormesson n'a pas été supprimé : refused"_s,
                       publisherQuestion(u"L'Harmattan"_s)}
        << QStringList{u"-editeur 2"_s, u"-livres 2"_s};
    QTest::newRow("publisher cannot be removed: said, the publisher kept")
        << hugoAndOrmesson +
               u"CREATE TRIGGER refuse BEFORE DELETE ON editeur BEGIN SELECT RAISE(ABORT, 'refused'); END;"_s
        << qint64(2) << QList<bool>{true, true, true} << true
        << QStringList{confirmation(u"Au plaisir de Dieu"_s), authorQuestion(u"Jean d'Ormesson"_s),
                       publisherQuestion(u"L'Harmattan"_s),
                       u"ovidal tesk:info|L'éditeur L'Harmattan n'a pas été supprimé : refused"_s}
        << QStringList{u"-auteur 4"_s, u"-livres 2"_s};
    // The ids stop at 2, so book 9 is missing from the start. With no answer queued, even the
    // confirmation must not be asked.
    QTest::newRow("book deleted by another program: said, nothing asked")
        << hugoAndOrmesson << qint64(9) << QList<bool>{} << false << QStringList{vanished} << QStringList{};
}

void TestBookDeletion::deleteBook()
{
    QFETCH(QString, setup);
    QFETCH(qint64, bookId);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, deleted);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, changes);

    Fixture fixture(setup);
    for (const bool yes : answers)
        yes ? fixture.dialogs.answerYes() : fixture.dialogs.answerNo();
    const QMap<QString, QString> before = dump(fixture.path);

    QCOMPARE(fixture.deletion.deleteBook(bookId), deleted);

    QCOMPARE(fixture.dialogs.messages(), messages);
    VERIFY_SCRIPT(fixture.dialogs);
    // Dumped while the fixture's base is still open, so a deletion left uncommitted would be
    // absent from the changes.
    QCOMPARE(changesBetween(before, dump(fixture.path)), changes);
}

void TestBookDeletion::withoutConnection()
{
    Fixture fixture(hugoAndOrmesson);
    // Book 1 does exist in the file, so the closed connection is the reason for the false.
    fixture.base.close();

    QVERIFY(!fixture.deletion.deleteBook(1));
    QCOMPARE(fixture.dialogs.messages(), QStringList{});
}

// Runs without a GUI application, which is enough as the dialogs are scripted. The .moc include is
// needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestBookDeletion)
#include "tst_bookdeletion.moc"
