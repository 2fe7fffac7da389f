#pragma once

#include "kit/Deferred.h"

#include <QWidget>
#include <array>

class QCalendarWidget;
class QCloseEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class RecordListView;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeView;
class QTreeWidget;
class LoanListModel;
class RecordListModel;

// The browsing window: header, six tabs and the bottom buttons, built at base geometry (810 x 675).
// Other code fills the controls and connects their signals; the window itself only keeps the book
// buttons rule and the lend button's picture.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    enum Tab { Books = 0, Authors, Publishers, Categories, Loans, Options };
    // Longest text of a search field: a search pattern stays far below SQLite's pattern limit.
    static constexpr int searchMaxLength = 255;

    explicit MainWindow(QWidget* parent = nullptr);

    // Edit, lend and delete are enabled exactly while the Livres tab is current and a book is selected.
    void applyBookButtonsRule();
    // Picture 1 while the shown book is lent, 13 otherwise.
    void setLendPicture(bool lent);

    // Identifier (Qt::UserRole) of the selected entry of list, 0 when nothing is selected.
    static qint64 selectedId(const RecordListView* list);
    qint64 selectedBookId() const;

    // Window level.
    QLabel* baseNameLine = nullptr;
    QLabel* versionLine = nullptr;
    QLabel* smallLogo = nullptr;
    QLabel* largeLogo = nullptr;
    QFrame* countFrame = nullptr;
    QLabel* bookCountLabel = nullptr;
    QLabel* authorCountLabel = nullptr;
    QLabel* publisherCountLabel = nullptr;
    QLabel* categoryCountLabel = nullptr;
    QTabWidget* tabs = nullptr;
    QPushButton* newEntryButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* lendButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* aboutButton = nullptr;

    // Tab pages, in tab order.
    QWidget* booksPage = nullptr;
    QWidget* authorsPage = nullptr;
    QWidget* publishersPage = nullptr;
    QWidget* categoriesPage = nullptr;
    QWidget* loansPage = nullptr;
    QWidget* optionsPage = nullptr;

    // Livres.
    QLabel* loanBanner = nullptr;
    QLabel* bookCornerPicture = nullptr;
    QLabel* bookTitleLabel = nullptr;
    QLabel* authorLine = nullptr;
    RecordListView* bookList = nullptr;
    RecordListModel* bookModel = nullptr;
    QLineEdit* bookSearchField = nullptr;
    QPlainTextEdit* summaryEditor = nullptr;
    QPlainTextEdit* bookNotesEditor = nullptr;
    QLabel* referenceLabel = nullptr;
    QFrame* coverFrame = nullptr;
    QLabel* coverView = nullptr;
    QLabel* publisherLine = nullptr;
    QLabel* releaseLine = nullptr;
    QLabel* typeLine = nullptr;
    QLabel* languageLine = nullptr;
    QLabel* isbnLine = nullptr;
    QLabel* storageLabel = nullptr;

    // Auteurs.
    QLabel* authorCornerPicture = nullptr;
    QLabel* authorNameLabel = nullptr;
    QLabel* lifeDatesLabel = nullptr;
    RecordListView* authorList = nullptr;
    RecordListModel* authorModel = nullptr;
    QLineEdit* authorSearchField = nullptr;
    RecordListView* authorBooksList = nullptr;
    RecordListModel* authorBooksModel = nullptr;
    QLabel* nationalityLabel = nullptr;
    QLabel* birthplaceLabel = nullptr;
    QPlainTextEdit* authorNotesEditor = nullptr;
    QPlainTextEdit* biographyEditor = nullptr;
    QFrame* portraitFrame = nullptr;
    QLabel* portraitView = nullptr;

    // Editeurs.
    QLabel* publisherCornerPicture = nullptr;
    QLabel* publisherNameLabel = nullptr;
    RecordListView* publisherList = nullptr;
    RecordListModel* publisherModel = nullptr;
    QLineEdit* publisherSearchField = nullptr;
    QLabel* address1Label = nullptr;
    QLabel* address2Label = nullptr;
    QLabel* postcodeLabel = nullptr;
    QLabel* townLabel = nullptr;
    QLabel* foundingYearLabel = nullptr;
    QLabel* founderLabel = nullptr;
    QLabel* countryLabel = nullptr;
    QPlainTextEdit* publisherNotesEditor = nullptr;
    RecordListView* publisherBooksList = nullptr;
    RecordListModel* publisherBooksModel = nullptr;
    RecordListView* publisherAuthorsList = nullptr;
    RecordListModel* publisherAuthorsModel = nullptr;

    // Catégorie.
    QLabel* classificationCornerPicture = nullptr;
    QLabel* classificationTitleLabel = nullptr;
    QLabel* classificationSubtitleLabel = nullptr;
    QTreeWidget* categoryTree = nullptr;
    RecordListView* classificationBookList = nullptr;
    RecordListModel* classificationBookModel = nullptr;
    RecordListView* classificationAuthorList = nullptr;
    RecordListModel* classificationAuthorModel = nullptr;
    RecordListView* classificationPublisherList = nullptr;
    RecordListModel* classificationPublisherModel = nullptr;

    // Pret. The seven filter controls are children of loanFilterPanel.
    QFrame* loanFilterPanel = nullptr;
    QRadioButton* allLoansOption = nullptr;
    QRadioButton* openLoansOption = nullptr;
    QRadioButton* dateRangeOption = nullptr;
    QLabel* startLabel = nullptr;
    QLabel* endLabel = nullptr;
    // The date range's start and end calendars, built when the "Pret" tab is first shown or when first asked for.
    Deferred<std::array<QCalendarWidget*, 2>> dateCalendars;
    QCalendarWidget* startCalendar() { return dateCalendars->at(0); }
    QCalendarWidget* endCalendar() { return dateCalendars->at(1); }
    QTreeView* loanList = nullptr;
    LoanListModel* loanModel = nullptr;
    QLineEdit* titleFilterField = nullptr;
    QLineEdit* borrowerFilterField = nullptr;
    QLabel* loanCountLabel = nullptr;
    QPushButton* deleteLoanButton = nullptr;
    // Beside the filter panel: the open loans whose due date is past (one group with the three options), the
    // borrowers and the export of due dates to a calendar.
    QRadioButton* overdueOption = nullptr;
    // On the "Livres" tab: the loans of the shown book.
    QPushButton* bookHistoryButton = nullptr;
    QPushButton* borrowersButton = nullptr;
    QPushButton* calendarExportButton = nullptr;

    // Options.
    QGroupBox* diskAccessFrame = nullptr;
    QLabel* basePathLabel = nullptr;
    QPushButton* changeBaseButton = nullptr;
    QLabel* basesFolderLabel = nullptr;
    QPushButton* changeFolderButton = nullptr;
    QGroupBox* categoryFrame = nullptr;
    QListWidget* categoryList = nullptr;
    QPushButton* categoryAddButton = nullptr;
    QPushButton* categoryRenameButton = nullptr;
    QPushButton* categoryDeleteButton = nullptr;
    QGroupBox* subCategoryFrame = nullptr;
    QListWidget* subCategoryList = nullptr;
    QPushButton* subCategoryAddButton = nullptr;
    QPushButton* subCategoryRenameButton = nullptr;
    QPushButton* subCategoryDeleteButton = nullptr;
    QGroupBox* baseCreationFrame = nullptr;
    QPushButton* createBaseButton = nullptr;
    QPushButton* createBaseInFolderButton = nullptr;
    QGroupBox* storageFrame = nullptr;
    QListWidget* storageList = nullptr;
    QPushButton* storageAddButton = nullptr;
    QPushButton* storageRenameButton = nullptr;
    QPushButton* storageDeleteButton = nullptr;
    QGroupBox* basesFrame = nullptr;
    QListWidget* basesList = nullptr;
    QPushButton* baseDeleteButton = nullptr;
    QPushButton* baseRenameButton = nullptr;
    // The tools row under the frames: each opens its own window or does its work.
    QPushButton* importButton = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* backupButton = nullptr;
    QPushButton* copiesButton = nullptr;
    QPushButton* statisticsButton = nullptr;
    QPushButton* preferencesButton = nullptr;

Q_SIGNALS:
    // The user asked to close the window; the application ends the program.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildHeader();
    void buildBooksTab();
    void buildAuthorsTab();
    void buildPublishersTab();
    void buildCategoriesTab();
    void buildLoansTab();
    void buildOptionsTab();
    void connectBookButtonsRule();

    RecordListView* recordList(QWidget* page, const char* name, const QRect& geometry,
                               RecordListModel*& model, const QColor& text);
};
