#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class CatalogueBase;
class Dialogs;
namespace SQLite {
class Database;
}

// Delete book of the "Livres" tab: the book with its loans, then the offer to delete its author, co-author
// and publisher when they are left without books.
class BookDeletion
{
public:
    BookDeletion(CatalogueBase& base, Dialogs& dialogs);

    // Asks for confirmation, deletes the book and its loans in one transaction, then asks, in this order,
    // about the author, the co-author (when there is one) and the publisher that no remaining book names;
    // each Yes deletes exactly that record, a failure being told. False when nothing changed: the book cannot be read,
    // the user answered No, or the deletion failed or found no row (told in a message). On true the caller reopens the
    // base, refreshes all lists, shows book 0 and clears the author's books, the publisher's books and authors and the
    // three lists of the "Catégorie" tab.
    bool deleteBook(qint64 bookId);

    // Runs in the deletion's transaction once the book and its loans are deleted, with the book's id: removes what
    // the program's own tables keep about them. What it throws rolls the whole deletion back.
    std::function<void(SQLite::Database&, qint64 bookId)> alsoDelete;

private:
    // A read or the deletion failed (the base locked by another program, a read error): says so.
    void reportFailure(const QString& reason);
    // What differs between the offer to delete an author and a publisher.
    struct Offer {
        const char* booksQuery; // a row when a book names the record; its parameters are all the record's id
        int booksParameters;
        const char* nameQuery; // the record's name parts, one id parameter
        const char* deletion;  // one id parameter
        QString caption;
        QString questionStart; // followed by the name
        QString questionEnd;
        QString record;  // "L'auteur ", followed by the name in messages
        QString thisOne; // "cet auteur"
    };
    void offerAuthor(qint64 authorId);
    void offerPublisher(qint64 publisherId);
    // Asks whether to delete the record when no book names it, and deletes it on Yes, in the base's write
    // transaction, checking again that no book names it. A failed lookup or deletion is told; the record stays.
    void offerDeletion(const Offer& offer, qint64 id);

    CatalogueBase& m_base;
    Dialogs& m_dialogs;
};
