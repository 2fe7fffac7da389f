#pragma once

#include <functional>

#include "catalogue/CatalogueQueries.h"
#include "kit/Deferred.h"
#include "store/Preferences.h"

#include <QObject>
#include <QString>
#include <array>
#include <optional>
#include <utility>
#include <vector>

class EntryWindow;
class MainWindow;
class QComboBox;
class QLabel;
class QLineEdit;
class RecordListView;
class QListWidget;
class QByteArray;

// The book shown on the "Livres" tab and its open loan.
struct ShownBook
{
    qint64 id = 0;
    bool lent = false;
    QString borrower;
    qint64 loanDate = 0;
};

// The read side in the windows: fills every list, shows books, authors, publishers and classifications,
// moves from secondary lists to their records and runs the searches. Nothing here writes to the base.
class Browser : public QObject
{
    Q_OBJECT
public:
    // The entry window's choice lists are filled once it is built, from the rows last read.
    Browser(MainWindow& main, Deferred<EntryWindow>& entry, CatalogueQueries& queries);
    // What the loan banner adds about the due date of an open loan (loan id, loan date); empty adds nothing.
    std::function<QString(qint64, qint64)> dueWording;

    enum class Kind { Book, Author, Publisher };

    // Every list and count of the main window and the entry window's choice lists. False on a read error.
    // booksReadAhead, when given, is asked for the book list (read ahead by a helper) once the other lists are read;
    // nullopt from it reads the book list here.
    bool refreshAllLists(const std::function<std::optional<RecordRows>()>& booksReadAhead = {});
    // After a write: each record's entry is taken out of the book, author or publisher list and, when the record
    // is still stored, put back at its sorted place; counts follow. The lists and selections are then those that
    // refresh all lists leaves, without reading the other rows again. False when a statement failed; that list
    // was then read again in full.
    // After another program wrote to the base: every list, count, the tree, the combos and the shown book are
    // read again; a search in progress is run again on the new rows, and each list's selection, the selected
    // category, sub-category, storage place and classification stay where their record still exists (the shown
    // book too, else none is shown). Nothing is written. False when a statement failed.
    // readAhead: the three main lists when a worker already read them, as the base stands.
    bool rereadAll(std::optional<std::array<RecordRows, 3>> readAhead = std::nullopt);
    bool updateRecords(const std::vector<std::pair<Kind, qint64>>& records);
    // After a change of categories, sub-categories or storage places: these are read again, and the tree, the
    // category and storage lists, the entry window's combos and the category count are rebuilt only when what
    // they show changed. Lists and selections as refresh all lists leaves them. False when a statement failed.
    bool refreshClassification();
    void showBook(qint64 id);
    // After the program lent, returned or deleted a loan of the shown book id: its loan banner and the lend button
    // are read again, the rest of the book stays as shown. Another book is shown whole.
    void showLoanState(qint64 id);
    void showAuthor(qint64 id);
    void showPublisher(qint64 id);
    void showClassification(qint64 id);
    void goToRecord(Kind kind, RecordListView* source);
    // Selects the book in the book list (when it lists it), shows it and makes the "Livres" tab current.
    void goToBook(qint64 id);
    void fillSubCategories(QListWidget* target, qint64 categoryId);
    void fillSubCategories(QComboBox* target, qint64 categoryId);
    void titleSearch(const QString& text);
    void authorSearch(const QString& text);
    void publisherSearch(const QString& text);
    // How the searches match; the three searches on view run again with their fields' texts when it changes.
    void setSearchMode(Preferences::SearchMode mode);
    Preferences::SearchMode searchMode() const { return m_mode; }
    // The entries that a search of text finds among the book, author or publisher list, in the list's order, for
    // lists of other windows; nullopt when they cannot be read.
    std::optional<RecordRows> searchRows(Kind kind, const QString& text);
    // Starts building the folded keys of the three lists on a worker thread, rather than at their first search.
    void prepareSearchKeys();
    // Empties the author's books, publisher's books and authors lists and the three classification lists.
    void clearSecondaryLists();
    // Selects the entry of list whose identifier is id, without starting its operation; false when none has it.
    bool selectById(RecordListView* list, qint64 id);

    const ShownBook& shownBook() const { return m_shown; }

    // Shows stored picture bytes in a view by the picture rule: empty or undecodable bytes show the default.
    static void showStoredPicture(QLabel* view, const QByteArray& bytes, int defaultPicture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The loan banner and the lend button of book id from its loan state.
    void showLoan(qint64 id, const BookView& book);
    // The book, author or publisher list: the search text of the rows it shows (empty for the full list), and
    // the full list kept aside while a search result is shown.
    struct ListState {
        QString filter;
        std::optional<RecordRows> full; // while the rows of an exact search are shown
        bool loaded = false; // the full list was read by its statement
        // The search that filter gave: its mode and folded text (an accent-blind search shows the full list
        // filtered in its model).
        Preferences::SearchMode mode = Preferences::SearchMode::Start;
        std::string folded;
    };

    void connectMainWindow();
    void onBookSelected();
    RecordListView* listOf(Kind kind) const;
    void search(Kind kind, const QString& text);
    // The full lists back in the views, with what refresh all lists leaves selected: nothing.
    void showFullLists();
    // Every list as refresh all lists; readAhead gives a list's rows when they were already read (nullopt: read).
    bool refreshLists(const std::function<std::optional<RecordRows>(Kind)>& readAhead);
    // readAhead: the rows when they were already read.
    bool reloadList(Kind kind, std::optional<RecordRows> readAhead = std::nullopt);
    // Puts the record's current entry, if it is stored, at its sorted place in a list that does not hold it.
    bool placeRecord(Kind kind, qint64 id);
    // Rebuilds the classification lists and combos from the rows last read.
    void fillStorage();
    void fillCategories();
    // The entry window's storage and category combos from the rows last read, nothing chosen; nothing while the
    // window is not built.
    void fillStorageCombo();
    void fillCategoryCombo();
    void showCounts(const CatalogueCounts& counts);
    CatalogueCounts countsOfLists() const;

    MainWindow& m_main;
    Deferred<EntryWindow>& m_entry;
    CatalogueQueries& m_queries;
    ShownBook m_shown;
    ListState m_lists[3]; // by Kind
    Preferences::SearchMode m_mode = Preferences::SearchMode::Start;
    std::optional<RecordRows> m_storage;
    std::optional<std::vector<CategoryNode>> m_tree;
    // Set while the program itself changes a selection, so that the list's own operation does not run.
    bool m_selecting = false;
};
