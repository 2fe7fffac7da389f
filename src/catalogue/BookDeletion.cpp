/*
 * Deletes a book once the user has agreed, then offers to delete its author, co-author and
 * publisher when no remaining book names them. The book's row is read first, because its title
 * goes into the question and its linked ids are needed after the row is gone. The book and each
 * linked record are deleted in separate writes, so refusing or failing a later one leaves the book
 * deleted. SQLite errors caught on the way are shown in a dialog rather than passed to the caller.
 */
#include "catalogue/BookDeletion.h"

#include "dialogs/Dialogs.h"
#include "store/CatalogueBase.h"
#include "store/Sql.h"
#include "store/SqlErrors.h"

#include <QStringList>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// What must outlive the row: the ids drive the offers made after the deletion.
struct Book {
    QString title;
    qint64 author = 0;
    qint64 coAuthor = 0; // 0 when there is none
    qint64 publisher = 0;
};

// Throws SQLite::Exception when the query fails; nullopt when there is no such book.
std::optional<Book> readBook(SQLite::Database& db, qint64 id)
{
    SQLite::Statement query(db, "SELECT titre, auteur, coauteur, edition FROM livres WHERE id=?");
    query.bind(1, static_cast<int64_t>(id));
    if (!query.executeStep())
        return std::nullopt;
    // Column positions follow the SELECT list and the values follow the field order of Book. The
    // ids share one type, so a change of order in one place alone would swap them without a
    // compile error.
    return Book{sql::text(query, 0), sql::integer(query, 1), sql::integer(query, 2), sql::integer(query, 3)};
}

// The number of rows changed; throws SQLite::Exception when the statement fails.
int runWithId(SQLite::Database& db, const char* text, qint64 id)
{
    SQLite::Statement statement(db, text);
    statement.bind(1, static_cast<int64_t>(id));
    return statement.exec();
}

// Whether a book names the record, read by booksQuery (booksParameters times its id). Throws SQLite::Exception.
bool namedByABook(SQLite::Database& db, const char* booksQuery, int booksParameters, qint64 id)
{
    SQLite::Statement books(db, booksQuery);
    // Each plain "?" is a parameter of its own: for an author the same id is bound at 1 (auteur)
    // and at 2 (coauteur).
    for (int index = 1; index <= booksParameters; ++index)
        books.bind(index, static_cast<int64_t>(id));
    return books.executeStep();
}

// The record's text columns joined by a blank (nameQuery, one id parameter); nullopt when it does not exist.
// Throws SQLite::Exception.
std::optional<QString> recordName(SQLite::Database& db, const char* nameQuery, qint64 id)
{
    SQLite::Statement record(db, nameQuery);
    record.bind(1, static_cast<int64_t>(id));
    if (!record.executeStep())
        return std::nullopt;
    QStringList parts;
    for (int column = 0; column < record.getColumnCount(); ++column)
        parts << sql::text(record, column);
    return parts.join(u' ');
}
} // namespace

BookDeletion::BookDeletion(CatalogueBase& base, Dialogs& dialogs) : m_base(base), m_dialogs(dialogs) {}

// Returns true once the book is deleted, whatever becomes of the offers that follow. A refusal or
// a null database returns false without a message; the other failures are reported first.
bool BookDeletion::deleteBook(qint64 bookId)
{
    SQLite::Database* db = m_base.db();
    if (!db)
        return false;
    std::optional<Book> book;
    // Declared outside the block so that the shared wait has ended before the failure is shown or
    // the offers begin, each of which makes a wait of its own.
    QString failure;
    {
        // The reads and the deletion share one wait for another program's lock.
        const CatalogueBase::ActionWait wait(m_base);
        try {
            book = readBook(*db, bookId);
        } catch (const SQLite::Exception& error) {
            reportFailure(SqlErrors::cause(error));
            return false;
        }
        if (!book) {
            reportFailure(u"le livre n'existe plus dans la base."_s);
            return false;
        }

        if (!m_dialogs.question(u"Ovidal tesk:Demande"_s, u"Etes-vous certain de vouloir supprimer le livre: '"_s +
                                                              book->title + u"' ? Cette action est définitive !"_s))
            return false;

        try {
            m_base.write([&](SQLite::Database& writing) {
                // The book was there before the question, but another program may have deleted it
                // while the dialog was open. Zero rows changed shows this, and the loans and
                // alsoDelete are then left alone.
                if (runWithId(writing, "DELETE FROM livres WHERE id=?", bookId) == 0) {
                    failure = u"le livre n'existe plus dans la base."_s;
                    return;
                }
                // Bases older than version 2 have no loan table.
                if (writing.tableExists("pret"))
                    runWithId(writing, "DELETE FROM pret WHERE pretidlivre=?", bookId);
                // An optional addition by the caller, run in the same write after the book and its
                // loans. An SQLite exception from it ends in the catch below and counts as a
                // failed deletion.
                if (alsoDelete)
                    alsoDelete(writing, bookId);
            });
        } catch (const SQLite::Exception& error) {
            failure = SqlErrors::cause(error);
        }
    }
    // Filled either inside the write or by the catch; in both cases the linked records are not
    // offered, since the book was not deleted here.
    if (!failure.isEmpty()) {
        reportFailure(failure);
        return false;
    }

    // Each check runs after the book row is gone, so it looks only at the remaining books.
    offerAuthor(book->author);
    if (book->coAuthor != 0)
        offerAuthor(book->coAuthor);
    offerPublisher(book->publisher);
    return true;
}

// The text says that nothing was deleted, so this suits only failures that come before or during
// the book's own write. The reason completes the sentence after the colon.
void BookDeletion::reportFailure(const QString& reason)
{
    m_dialogs.information(u"ovidal tesk:info"_s,
                          u"La suppression du livre a échoué, rien n'a été supprimé : "_s + reason);
}

void BookDeletion::offerAuthor(qint64 authorId)
{
    // Both columns are searched, because an author of the deleted book may still be the co-author
    // of another. The two placeholders are why the parameter count is 2.
    offerDeletion({"SELECT 1 FROM livres WHERE auteur=? OR coauteur=? LIMIT 1", 2,
                   "SELECT prenom, nom FROM auteur WHERE id=?", "DELETE FROM auteur WHERE id=?",
                   u"ovidal tesk:Demande"_s, u"il n'y a plus de livre écrit par "_s,
                   u", voulez-vous supprimer cet auteur ?"_s, u"L'auteur "_s, u"cet auteur"_s},
                  authorId);
}

void BookDeletion::offerPublisher(qint64 publisherId)
{
    // A book names its publisher in one column only, hence a single parameter.
    offerDeletion({"SELECT 1 FROM livres WHERE edition=? LIMIT 1", 1, "SELECT nomediteur FROM editeur WHERE id=?",
                   "DELETE FROM editeur WHERE id=?", u"ovidal tesk: Demande"_s, u"il n'y a plus de livre édité par "_s,
                   u", voulez vous supprimer cet éditeur ?"_s, u"L'éditeur "_s, u"cet éditeur"_s},
                  publisherId);
}

// Common path for authors and publishers; the offer carries the queries and the wording. It ends
// silently when a book still names the record, when the record does not exist or when the user
// declines.
void BookDeletion::offerDeletion(const Offer& offer, qint64 id)
{
    SQLite::Database* db = m_base.db();
    if (!db)
        return;
    // The lookup, the question and the deletion are one action: one wait for another program's lock.
    const CatalogueBase::ActionWait wait(m_base);
    std::optional<QString> name;
    try {
        if (namedByABook(*db, offer.booksQuery, offer.booksParameters, id))
            return;
        name = recordName(*db, offer.nameQuery, id);
    } catch (const SQLite::Exception& error) {
        // The book is already gone, so the message says so first. When the check fails the record
        // is kept, since a remaining book might name it.
        m_dialogs.information(u"ovidal tesk:info"_s, u"Le livre est supprimé, mais il n'a pas été possible de vérifier "
                                                     u"s'il reste des livres de "_s +
                                                         offer.thisOne + u", qui est conservé : "_s +
                                                         SqlErrors::cause(error));
        return;
    }
    // The name is tested first: without a record there is nothing to ask, and *name must not be
    // read.
    if (!name || !m_dialogs.question(offer.caption, offer.questionStart + *name + offer.questionEnd))
        return;

    // Set inside the write and reported after it, so that no dialog opens while the write is in
    // progress.
    enum class Outcome { Deleted, NamedMeanwhile, Vanished };
    Outcome outcome = Outcome::Deleted;
    try {
        m_base.write([&](SQLite::Database& writing) {
            // Another program may have recorded a book of it since the question.
            if (namedByABook(writing, offer.booksQuery, offer.booksParameters, id))
                outcome = Outcome::NamedMeanwhile;
            else if (runWithId(writing, offer.deletion, id) == 0)
                outcome = Outcome::Vanished;
        });
    } catch (const SQLite::Exception& error) {
        // Here the write itself failed, so outcome says nothing useful and the function returns
        // before it is looked at.
        m_dialogs.information(u"ovidal tesk:info"_s,
                              offer.record + *name + u" n'a pas été supprimé : "_s + SqlErrors::cause(error));
        return;
    }
    // A plain deletion shows no message; only the two cases that differ from what the user agreed
    // to are reported.
    if (outcome == Outcome::NamedMeanwhile)
        m_dialogs.information(u"ovidal tesk:info"_s, offer.record + *name +
                                                         u" n'a pas été supprimé : un autre programme vient "
                                                         u"d'enregistrer un livre qui le nomme."_s);
    else if (outcome == Outcome::Vanished)
        m_dialogs.information(u"ovidal tesk:info"_s, offer.record + *name + u" n'existe plus dans la base."_s);
}
