#pragma once

#include "catalogue/EntryForm.h"
#include "catalogue/EntrySave.h"
#include "kit/Deferred.h"

#include <QObject>
#include <functional>

class Browser;
class CatalogueBase;
class CatalogueQueries;
class Clock;
class Dialogs;
class EntryWindow;
class MainWindow;
class QLabel;
class QWidget;
struct AuthorForm;
struct BookRecord;

// The entry window's operations: opening it empty or on a book, loading authors and publishers, the name
// searches, the sub-category choice, pictures, cancel and save.
class EntryController : public QObject
{
    Q_OBJECT
public:
    // The entry window is built when first opened.
    EntryController(MainWindow& main, Deferred<EntryWindow>& entry, CatalogueBase& base, CatalogueQueries& queries,
                    Browser& browser, Dialogs& dialogs, const Clock& clock);

    // After a save and the lists' update: whether every list could be read, and the saved book.
    std::function<void(bool listsRead, qint64 bookId)> saved;
    // Looks for another program's writes before a save.
    std::function<void()> checkElsewhere;

    void openForNew();
    // Opens the window on the book; false (window not opened) when the book cannot be read.
    bool openForModification(qint64 bookId);
    void loadAuthor(AuthorForm& form, qint64 id);
    void loadPublisher(qint64 id);
    void authorNameSearch(AuthorForm& form);
    void publisherNameSearch();
    void categoryChosen();
    void choosePicture(QLabel* view, QByteArray& pending);
    void cancel();
    // Validates and saves; true when the entry was written and the window closed.
    bool save();

    // The form as the save reads it, and the form written back after a check.
    EntryForm readForm() const;
    void writeBack(const EntryForm& form, const EntryCheck& check);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showInPlaceOfMain();
    void backToMain();
    void connectWindow();
    void connectEntryWindow(EntryWindow& e);
    QWidget* control(EntryField field) const;

    // What the form showed right after loading each record, with its stored row; reset with the form.
    void forgetLoaded();
    // Fills the form with the stored book, its author, co-author and publisher, remembered as loaded.
    void showRecord(const BookRecord& book);
    // Shows the records as they are now stored. False, the form untouched, when the book no longer exists; a
    // read that fails is said and leaves the form as it is.
    bool reload();
    // The book was deleted by another program: the user records the form as a new book (saved, true when
    // written) or closes the window without saving.
    bool offerAsNewBook();

    std::shared_ptr<const LoadedRecord<EntryForm>> m_loadedBook;
    std::shared_ptr<const LoadedRecord<PersonForm>> m_loadedAuthor, m_loadedCoAuthor;
    std::shared_ptr<const LoadedRecord<PublisherEntry>> m_loadedPublisher;

    MainWindow& m_main;
    Deferred<EntryWindow>& m_entry;
    CatalogueBase& m_base;
    CatalogueQueries& m_queries;
    Browser& m_browser;
    Dialogs& m_dialogs;
    EntrySave m_save;
    // Set while fields are filled from the base, so that their name searches do not run.
    bool m_loading = false;
};
