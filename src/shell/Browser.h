#pragma once

#include <QObject>
#include <QString>

class CatalogueQueries;
class EntryWindow;
class MainWindow;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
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
    Browser(MainWindow& main, EntryWindow& entry, CatalogueQueries& queries);

    enum class Kind { Book, Author, Publisher };

    // Every list and count of the main window and the entry window's choice lists. False on a read error:
    // nothing is changed then.
    bool refreshAllLists();
    void showBook(qint64 id);
    void showAuthor(qint64 id);
    void showPublisher(qint64 id);
    void showClassification(qint64 id);
    void goToRecord(Kind kind, QListView* source);
    // Selects the book in the book list (when it lists it), shows it and makes the "Livres" tab current.
    void goToBook(qint64 id);
    void fillSubCategories(QListWidget* target, qint64 categoryId);
    void fillSubCategories(QComboBox* target, qint64 categoryId);
    void titleSearch(const QString& text);
    void authorSearch(const QString& text);
    void publisherSearch(const QString& text);
    // Empties the author's books, publisher's books and authors lists and the three classification lists.
    void clearSecondaryLists();
    // Selects the entry of list whose identifier is id, without starting its operation; false when none has it.
    bool selectById(QListView* list, qint64 id);

    const ShownBook& shownBook() const { return m_shown; }

    // Shows stored picture bytes in a view by the picture rule: empty or undecodable bytes show the default.
    static void showStoredPicture(QLabel* view, const QByteArray& bytes, int defaultPicture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectMainWindow();
    void onBookSelected();

    MainWindow& m_main;
    EntryWindow& m_entry;
    CatalogueQueries& m_queries;
    ShownBook m_shown;
    // Set while the program itself changes a selection, so that the list's own operation does not run.
    bool m_selecting = false;
};
