/*
 * Builds the main window at a fixed base geometry of 810 by 675: a header, six tab pages and a row
 * of picture buttons. The constructor makes the header first, because the pages, the tab widget
 * and the buttons it creates are used by the later build steps, and connects the book buttons
 * last. From then on the edit, lend and delete buttons follow the current tab and the selection in
 * the book list. Record lists carry their ids in the user role, which is how selectedId finds the
 * chosen record.
 */
#include "shell/MainWindow.h"

#include "catalogue/RecordListModel.h"
#include "kit/FitLabel.h"
#include "kit/RecordListView.h"
#include "kit/Resources.h"
#include "kit/Widgets.h"
#include "loans/LoanListModel.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDate>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

#include <optional>

namespace {

// Colours go with the kind of record, not with the tab: a list of books is bookBlue on the author,
// publisher and classification pages too, and a list of authors is authorRed wherever it stands.
const QColor bookBlue(16, 62, 251);
const QColor authorRed(146, 19, 9);
const QColor publisherViolet(148, 55, 255);
const QColor publisherLilac(147, 66, 251);
const QColor classificationTeal(0, 144, 145);
// Background of the lists, the editors and most of the detail labels, passed as their second
// colour.
const QColor listGrey(213, 213, 213);
const QColor bandBlue(4, 50, 255);
const QColor bandRed(148, 17, 0);
const QColor loanRed(255, 38, 0);

// Picture numbers for the two states of the lend button; setLendPicture also stores the number in
// the button's property.
const int lentPicture = 1;
const int notLentPicture = 13;

// Draws the cell borders of a multi-column list.
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell is painted first, so the lines lie over its background and over the selection
        // colour.
        QStyledItemDelegate::paint(painter, option, index);
        // The view hands the same painter to one cell after another, so the pen change must be
        // undone.
        painter->save();
        painter->setPen(QColor(200, 200, 200));
        // Just the right and bottom edges are drawn: the neighbouring cells supply the left and
        // top ones, which avoids double lines between cells.
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

// A label with colours and a font number (-1 keeps the system font).
QLabel* detailLabel(QWidget* parent, const char* name, const QRect& geometry, const QColor& text,
                    std::optional<QColor> back, int font, ui::Align align = ui::Align::Centre)
{
    auto* label = ui::label(parent, name, geometry, QString(), align);
    // An empty back is handed on as empty, which is how labels without a grey field, such as
    // authorLine, are made.
    ui::setColours(label, text, back);
    // The test includes 0 because 0 is a font number in use, the one of loanBanner.
    if (font >= 0)
        label->setFont(Resources::font(font));
    return label;
}

// A read-only multi-line editor that wraps words.
QPlainTextEdit* editor(QWidget* parent, const char* name, const QRect& geometry, const QColor& text, int font)
{
    auto* edit = ui::make<QPlainTextEdit>(parent, name, geometry);
    edit->setReadOnly(true);
    // Tab moves the focus to the next control, so the keyboard does not get stuck in the text.
    edit->setTabChangesFocus(true);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Lines break between words, not inside one; a single word wider than the editor is not split.
    edit->setWordWrapMode(QTextOption::WordWrap);
    ui::setColours(edit, text, listGrey);
    edit->setFont(Resources::font(font));
    return edit;
}

// A one-line input field. With neither colour given, as for the two loan filters, the colour call
// is skipped and the field keeps the look of the style.
QLineEdit* textField(QWidget* parent, const char* name, const QRect& geometry, std::optional<QColor> text = {},
                     std::optional<QColor> back = {})
{
    auto* field = ui::make<QLineEdit>(parent, name, geometry);
    if (text || back)
        ui::setColours(field, text, back);
    return field;
}

// A titled frame that serves as a backdrop: the controls seen inside it are children of the page,
// not of the box, so hiding or disabling the box does not reach them.
QGroupBox* groupBox(QWidget* parent, const char* name, const QRect& geometry, const QString& title)
{
    auto* box = ui::make<QGroupBox>(parent, name, geometry);
    box->setTitle(title);
    return box;
}

// A grey list with one selectable item at a time. Without a text colour the empty value is passed
// on, as for the category lists; the storage and bases lists pass black.
QListWidget* smallList(QWidget* parent, const char* name, const QRect& geometry, std::optional<QColor> text = {})
{
    auto* list = ui::make<QListWidget>(parent, name, geometry);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click or a key press on an item does not open an editor in the list.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui::setColours(list, text, listGrey);
    return list;
}

// A month calendar for one end of the loan date range, starting on today's date and disabled.
QCalendarWidget* calendar(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* cal = ui::make<QCalendarWidget>(parent, name, geometry);
    // Month and day names are French whatever the language of the system.
    cal->setLocale(QLocale(QLocale::French, QLocale::France));
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    cal->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    cal->setSelectedDate(QDate::currentDate());
    // Disabled like startLabel and endLabel, in keeping with allLoansOption being the option
    // checked at the start.
    cal->setEnabled(false);
    ui::greyWeekendsWhenDisabled(cal);
    return cal;
}

// A selected entry whose current row lies inside the list.
bool hasSelectedEntry(const RecordListView* list)
{
    // A null list is accepted and counts as no selection; so does a list that has no selection
    // model yet.
    const QItemSelectionModel* selection = list ? list->selectionModel() : nullptr;
    if (!selection || selection->selectedIndexes().isEmpty())
        return false;
    // Qt keeps the current index apart from the selection, so a row can be selected while the
    // current index is invalid. Both are checked.
    const QModelIndex current = selection->currentIndex();
    // With 5 rows, a current row of 4 passes and 5 fails; in an empty list no row can pass.
    return current.isValid() && current.row() < list->model()->rowCount();
}

// Keeps the selection highlighted while the widget does not have the focus.
void showSelectionAlways(QWidget* widget)
{
    // The change is made on a copy and takes effect through setPalette. The inactive group, used
    // when the window is not active, gets the active highlight and text colours, so the selected
    // row looks the same in both states.
    QPalette palette = widget->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    widget->setPalette(palette);
}

// Makes a group of bars that share a colour and a border style; each pair holds the object name
// and the geometry as x, y, width, height.
void colourBars(QWidget* page, std::initializer_list<std::pair<const char*, QRect>> bars, const QColor& colour,
                bool sunken)
{
    for (const auto& [name, geometry] : bars)
        ui::colourBar(page, name, geometry, colour, sunken);
}

} // namespace

// Qt::CustomizeWindowHint turns off the default title bar set, so each wanted part is listed. The
// maximise button is not in the list.
MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Ovidal TESK:  Principale"));
    resize(810, 675);

    // This must come first: the other build steps put their controls on the pages made here, and
    // the loans step connects to the tab widget.
    buildHeader();
    buildBooksTab();
    buildAuthorsTab();
    buildPublishersTab();
    buildCategoriesTab();
    buildLoansTab();
    buildOptionsTab();
    // Comes after the books tab, since it needs the list, its model and its selection model.
    connectBookButtonsRule();

    // Centres the window in the area left free by task bars. In a free area of 1920 by 1040 at the
    // origin the centre is (959, 519), and the 810 by 675 window goes to (555, 182). Without a
    // primary screen the placement is left to the window system.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect placed(QPoint(0, 0), size());
        placed.moveCenter(screen->availableGeometry().center());
        move(placed.topLeft());
    }
}

void MainWindow::buildHeader()
{
    baseNameLine = ui::label(this, "baseNameLine", {0, 0, 810, 20}, QString(), ui::Align::Centre);
    versionLine = ui::label(this, "versionLine", {0, 20, 810, 20}, QString(), ui::Align::Centre);
    versionLine->setFont(Resources::font(10));
    // Both logos start at the same corner, 200 and 370 wide. LayoutController finds them by these
    // object names, so a renaming must be made there too.
    smallLogo = ui::pictureView(this, "smallLogo", {0, 0, 200, 120}, 2);
    largeLogo = ui::pictureViewShownLater(this, "largeLogo", {0, 0, 370, 120}, 12);

    // Created before the four count labels, so that as later siblings they are stacked above it.
    countFrame = ui::frame(this, "countFrame", {450, 40, 350, 70});
    bookCountLabel = detailLabel(this, "bookCountLabel", {460, 50, 170, 20}, bookBlue, {}, -1, ui::Align::Left);
    authorCountLabel = detailLabel(this, "authorCountLabel", {640, 50, 150, 20}, authorRed, {}, -1, ui::Align::Left);
    publisherCountLabel =
        detailLabel(this, "publisherCountLabel", {650, 80, 140, 20}, publisherLilac, {}, -1, ui::Align::Left);
    categoryCountLabel =
        detailLabel(this, "categoryCountLabel", {460, 80, 170, 20}, classificationTeal, {}, -1, ui::Align::Left);

    // Starts at 120, the bottom of the logos, and ends at 620, which leaves the strip from 625 to
    // 670 for the buttons.
    tabs = ui::make<QTabWidget>(this, "tabs", {5, 120, 795, 500});
    // Pairs the address of each page member with its object name, so the loop can fill the
    // members.
    const std::pair<QWidget**, const char*> pages[] = {
        {&booksPage, "booksPage"},           {&authorsPage, "authorsPage"}, {&publishersPage, "publishersPage"},
        {&categoriesPage, "categoriesPage"}, {&loansPage, "loansPage"},     {&optionsPage, "optionsPage"}};
    // Must stay in the order of pages, as the loop joins the two arrays by index.
    const QString titles[] = {QStringLiteral("Livres"),    QStringLiteral("Auteurs"), QStringLiteral("Editeurs"),
                              QStringLiteral("Catégorie"), QStringLiteral("Pret"),    QStringLiteral("Options")};
    // The order of adding sets the tab indexes, which other code compares with Books and Loans.
    // The booksPage entry gets index 0 and loansPage index 4; moving an entry means changing those
    // values as well. The bound 6 is written by hand and must match both arrays.
    for (int i = 0; i < 6; ++i) {
        auto* page = new QWidget(tabs);
        page->setObjectName(QLatin1String(pages[i].second));
        *pages[i].first = page;
        tabs->addTab(page, titles[i]);
    }

    newEntryButton = ui::imageButton(this, "newEntryButton", {10, 625, 110, 45}, 5);
    editButton = ui::imageButton(this, "editButton", {130, 625, 110, 45}, 6);
    lendButton = ui::imageButton(this, "lendButton", {250, 625, 110, 45}, notLentPicture);
    // Needs lendButton to exist. It brings the icon, the stored picture number and the description
    // to the same state from the start.
    setLendPicture(false);
    deleteButton = ui::imageButton(this, "deleteButton", {370, 625, 110, 45}, 7);
    printButton = ui::imageButton(this, "printButton", {490, 625, 110, 45}, 8);
    aboutButton = ui::imageButton(this, "aboutButton", {655, 625, 140, 45}, 9);
    // No book is selected yet; applyBookButtonsRule decides from the end of the constructor on.
    for (QPushButton* button : {editButton, lendButton, deleteButton})
        button->setEnabled(false);
    // These buttons are made from a picture number without a caption, so the description is what
    // puts their action into words.
    ui::describe(newEntryButton, QStringLiteral("Nouveau livre"));
    ui::describe(editButton, QStringLiteral("Modifier le livre"));
    ui::describe(lendButton, QStringLiteral("Prêter ce livre"));
    ui::describe(deleteButton, QStringLiteral("Supprimer le livre"));
    ui::describe(printButton, QStringLiteral("Imprimer des listes et des fiches"));
    ui::describe(aboutButton, QStringLiteral("À propos d'Ovidal Tesk"));
}

// Makes a record list together with its own model. The model parameter is a reference to a
// pointer, so the caller's member is set by the call.
RecordListView* MainWindow::recordList(QWidget* page, const char* name, const QRect& geometry,
                                       RecordListModel*& model, const QColor& text)
{
    auto* list = ui::make<RecordListView>(page, name, geometry);
    // A Qt view does not take ownership of its model, so the main window is made the parent and
    // deletes it.
    model = new RecordListModel(this);
    // Cuts the last four letters and adds a new ending: "bookList" gives "bookModel". A name
    // passed here must therefore end in "List"; one shorter than four letters would break the
    // precondition of chopped.
    model->setObjectName(QString::fromLatin1(name).chopped(4) + QStringLiteral("Model"));
    // This call creates the selection model that connectBookButtonsRule listens to. Setting
    // another model on the list later would bring a new selection model without those connections.
    list->setModel(model);
    ui::setColours(list, text, listGrey);
    return list;
}

// Fills the books page: title and author on top, the searchable list on the left, texts in the
// middle, cover and details on the right.
void MainWindow::buildBooksTab()
{
    QWidget* page = booksPage;
    loanBanner = detailLabel(page, "loanBanner", {145, 0, 625, 20}, loanRed, {}, 0);
    loanBanner->setText(QStringLiteral("test"));
    ui::setSunken(loanBanner);
    // The date ends the sentence: a smaller font shows it before the text is cut.
    if (auto* fit = qobject_cast<FitLabel*>(loanBanner))
        fit->setShrinkLimit(0.7);
    // Starts hidden, so the strip above the title is empty until the banner is shown.
    loanBanner->hide();
    bookCornerPicture = ui::pictureView(page, "bookCornerPicture", {25, 0, 100, 109}, 3);
    bookTitleLabel = detailLabel(page, "bookTitleLabel", {160, 25, 615, 50}, bookBlue, listGrey, 2);
    authorLine = detailLabel(page, "authorLine", {135, 80, 650, 20}, authorRed, {}, 1);
    // The list ends at 120 + 310 = 430, where the search field begins, so the two read as one
    // column.
    bookList = recordList(page, "bookList", {25, 120, 175, 310}, bookModel, bookBlue);
    bookSearchField = textField(page, "bookSearchField", {25, 430, 175, 25}, bookBlue, QColor(146, 146, 146));
    bookSearchField->setMaxLength(searchMaxLength);

    // A caption is 20 high and sits directly on its field: 140 + 20 gives the 160 at which the
    // editor starts. Moving one means moving the other.
    ui::caption(page, "summaryCaption", {235, 140, 330, 20}, QStringLiteral("Résumé:"), bandBlue, 4);
    summaryEditor = editor(page, "summaryEditor", {235, 160, 330, 100}, bookBlue, 3);
    ui::caption(page, "bookNotesCaption", {235, 280, 330, 20}, QStringLiteral("Notes:"), bandBlue, 4);
    bookNotesEditor = editor(page, "bookNotesEditor", {235, 300, 330, 100}, bookBlue, 3);
    ui::caption(page, "referenceCaption", {235, 410, 330, 20}, QStringLiteral("Reference:"), bandBlue, 4);
    referenceLabel = detailLabel(page, "referenceLabel", {235, 430, 330, 25}, classificationTeal, listGrey, 8);

    coverFrame = ui::frame(page, "coverFrame", {665, 100, 110, 160});
    // Picture 3 is also defaultCover in LayoutController, and the 4 of portraitView is its
    // defaultPortrait; change a number in both places.
    coverView = ui::pictureView(page, "coverView", {670, 120, 100, 135}, 3);

    ui::caption(page, "detailCaption", {630, 270, 150, 20}, QStringLiteral("Détail:"), bandBlue, 4);
    // The five detail lines are 20 high and stacked without gaps from 290 to 390.
    publisherLine = detailLabel(page, "publisherLine", {630, 290, 150, 20}, QColor(146, 39, 144), listGrey, 7);
    releaseLine = detailLabel(page, "releaseLine", {630, 310, 150, 20}, bookBlue, listGrey, 7);
    typeLine = detailLabel(page, "typeLine", {630, 330, 150, 20}, bookBlue, listGrey, 7);
    languageLine = detailLabel(page, "languageLine", {630, 350, 150, 20}, bookBlue, listGrey, 7);
    isbnLine = detailLabel(page, "isbnLine", {630, 370, 150, 20}, bookBlue, listGrey, 6);
    ui::caption(page, "storageCaption", {630, 410, 150, 20}, QStringLiteral("Rangement:"), bandBlue, 4);
    storageLabel = detailLabel(page, "storageLabel", {630, 430, 150, 25}, bookBlue, listGrey, 5);
    // Takes the row right under isbnLine, from 390 to 410, where the caption of the storage field
    // begins.
    bookHistoryButton = ui::button(page, "bookHistoryButton", {630, 390, 150, 20}, QStringLiteral("Historique des prêts"));
    bookHistoryButton->setToolTip(QStringLiteral("Les prêts de ce livre, du plus ancien au plus récent"));

    // The first bar touches the left edge of the list, 5 + 20 = 25, and its height of 335 spans
    // the list and the search field, 310 + 25.
    colourBars(page, {{"bookBar1", {5, 120, 20, 335}}, {"bookBar2", {140, 25, 20, 50}}}, bookBlue, true);
    colourBars(page,
               {{"bookBar3", {215, 160, 20, 100}},
                {"bookBar4", {215, 300, 20, 100}},
                {"bookBar5", {215, 430, 20, 25}},
                {"bookBar6", {610, 290, 20, 100}},
                {"bookBar7", {610, 430, 20, 24}}},
               bandBlue, false);
}

// Fills the authors page on the same plan as the books page, with the title at the same place and
// the main list in the same column, so the display does not jump when the tab changes.
void MainWindow::buildAuthorsTab()
{
    QWidget* page = authorsPage;
    authorCornerPicture = ui::pictureView(page, "authorCornerPicture", {25, 0, 100, 109}, 4);
    authorNameLabel = detailLabel(page, "authorNameLabel", {160, 25, 615, 50}, authorRed, listGrey, 2);
    lifeDatesLabel = detailLabel(page, "lifeDatesLabel", {130, 80, 645, 20}, authorRed, {}, -1);
    authorList = recordList(page, "authorList", {25, 120, 175, 310}, authorModel, authorRed);
    authorSearchField = textField(page, "authorSearchField", {25, 430, 175, 25}, authorRed, QColor(121, 121, 121));
    authorSearchField->setMaxLength(searchMaxLength);

    ui::caption(page, "authorBooksCaption", {235, 140, 145, 20}, QStringLiteral("Livres écrits:"), bandBlue, 4);
    // Made by the same helper as the main list but with its own model, so its content and
    // selection are independent of bookList.
    authorBooksList = recordList(page, "authorBooksList", {235, 160, 145, 295}, authorBooksModel, bookBlue);

    ui::caption(page, "authorInfoCaption", {415, 140, 240, 20}, QStringLiteral("Infos diverses:"), bandRed, 4);
    nationalityLabel = detailLabel(page, "nationalityLabel", {415, 160, 240, 20}, authorRed, listGrey, 5);
    birthplaceLabel = detailLabel(page, "birthplaceLabel", {415, 180, 240, 20}, authorRed, listGrey, 5);
    ui::caption(page, "authorNotesCaption", {415, 210, 240, 20}, QStringLiteral("Notes:"), bandRed, 4);
    authorNotesEditor = editor(page, "authorNotesEditor", {415, 230, 240, 75}, authorRed, 5);
    ui::caption(page, "biographyCaption", {415, 320, 360, 20}, QStringLiteral("Biographie:"), bandRed, 4);
    // Ends at 340 + 115 = 455, level with the search field and the list of books written.
    biographyEditor = editor(page, "biographyEditor", {415, 340, 360, 115}, authorRed, 5);

    portraitFrame = ui::frame(page, "portraitFrame", {665, 100, 110, 160});
    portraitView = ui::pictureView(page, "portraitView", {670, 130, 100, 135}, 4);

    colourBars(page, {{"authorBar1", {5, 120, 20, 335}}, {"authorBar2", {140, 25, 20, 50}}}, authorRed, true);
    // Blue, because the list at its right holds books; the red bars stand beside author data.
    colourBars(page, {{"authorBar3", {215, 160, 20, 295}}}, bookBlue, true);
    // The first bar is 40 high to cover two labels of 20, nationality and birthplace; the second
    // matches the 75 of the notes.
    colourBars(page, {{"authorBar4", {395, 160, 20, 40}}, {"authorBar5", {395, 230, 20, 75}}}, bandRed, true);
    colourBars(page, {{"authorBar6", {395, 340, 20, 115}}}, bandRed, false);
}

// Fills the publishers page, which shows three record lists: the publishers, and the books and
// authors beside their details.
void MainWindow::buildPublishersTab()
{
    QWidget* page = publishersPage;
    publisherCornerPicture = ui::pictureView(page, "publisherCornerPicture", {25, 0, 100, 109}, 10);
    publisherNameLabel = detailLabel(page, "publisherNameLabel", {160, 25, 615, 50}, publisherViolet, listGrey, 2);
    publisherList = recordList(page, "publisherList", {25, 120, 175, 310}, publisherModel, publisherViolet);
    publisherSearchField =
        textField(page, "publisherSearchField", {25, 430, 175, 25}, publisherLilac, QColor(146, 146, 146));
    publisherSearchField->setMaxLength(searchMaxLength);

    ui::caption(page, "addressCaption", {225, 120, 200, 20}, QStringLiteral("Coordonnées:"), publisherViolet, 4);
    address1Label = detailLabel(page, "address1Label", {225, 140, 200, 20}, publisherViolet, listGrey, 5);
    address2Label = detailLabel(page, "address2Label", {225, 160, 200, 20}, publisherViolet, listGrey, 5);
    // Right-aligned up to x = 325, where the left-aligned town begins, so postcode and town read
    // as one line of the address.
    postcodeLabel =
        detailLabel(page, "postcodeLabel", {225, 180, 100, 20}, publisherViolet, listGrey, 5, ui::Align::Right);
    townLabel = detailLabel(page, "townLabel", {325, 180, 100, 20}, publisherViolet, listGrey, 4, ui::Align::Left);

    ui::caption(page, "publisherInfoCaption", {225, 205, 200, 20}, QStringLiteral("données diverses:"), publisherViolet,
                4);
    foundingYearLabel = detailLabel(page, "foundingYearLabel", {225, 225, 200, 20}, publisherLilac, listGrey, 4);
    founderLabel = detailLabel(page, "founderLabel", {225, 245, 200, 20}, publisherLilac, listGrey, 4);
    countryLabel = detailLabel(page, "countryLabel", {225, 265, 200, 20}, publisherLilac, listGrey, 4);
    ui::caption(page, "publisherNotesCaption", {225, 290, 200, 20}, QStringLiteral("Notes:"), publisherViolet, 4);
    // 309 + 146 = 455, the common bottom line of the controls on this page.
    publisherNotesEditor = editor(page, "publisherNotesEditor", {225, 309, 200, 146}, publisherLilac, 5);

    ui::caption(page, "publisherBooksCaption", {450, 120, 150, 20}, QStringLiteral("Livres Publiés:"), bandBlue, 4);
    publisherBooksList = recordList(page, "publisherBooksList", {450, 140, 150, 315}, publisherBooksModel, bookBlue);
    ui::caption(page, "publisherAuthorsCaption", {625, 120, 150, 20}, QStringLiteral("Auteurs publiés:"), bandRed, 4);
    // A third model of its own, coloured as authors although the page is about publishers.
    publisherAuthorsList =
        recordList(page, "publisherAuthorsList", {625, 140, 150, 315}, publisherAuthorsModel, authorRed);

    colourBars(page, {{"publisherBar1", {5, 120, 20, 335}}, {"publisherBar2", {140, 25, 20, 50}}}, publisherLilac,
               true);
    // Each bar spans a block of fields: 60 for the three address rows from 140 to 200, and 60 for
    // the three rows from 225 to 285.
    colourBars(page,
               {{"publisherBar3", {205, 140, 20, 60}},
                {"publisherBar4", {205, 225, 20, 60}},
                {"publisherBar5", {205, 310, 20, 145}}},
               publisherViolet, true);
    // The bars beside the two side lists take the colour of the records listed, blue for books and
    // red for authors.
    colourBars(page, {{"publisherBar6", {430, 140, 20, 315}}}, bookBlue, true);
    colourBars(page, {{"publisherBar7", {605, 140, 20, 315}}}, authorRed, false);
}

// Fills the classification page: a tree on the left and three lists beside it, for books, authors
// and publishers.
void MainWindow::buildCategoriesTab()
{
    QWidget* page = categoriesPage;
    classificationCornerPicture = ui::pictureView(page, "classificationCornerPicture", {25, 0, 100, 109}, 11);
    // Title and subtitle are 30 and 20 high and together take the 50 of the single title label on
    // the other pages, so the bar beside them has the same size there.
    classificationTitleLabel =
        detailLabel(page, "classificationTitleLabel", {160, 25, 615, 30}, classificationTeal, listGrey, 2);
    classificationSubtitleLabel =
        detailLabel(page, "classificationSubtitleLabel", {160, 55, 615, 20}, classificationTeal, listGrey, 9);

    // This page has no search field, so the tree takes the full 335 down to 455.
    categoryTree = ui::make<QTreeWidget>(page, "categoryTree", {25, 120, 175, 335});
    categoryTree->setHeaderHidden(true);
    categoryTree->setRootIsDecorated(true);
    categoryTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Items cannot be renamed in place here; a double click keeps its usual effect of opening or
    // closing a branch.
    categoryTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    categoryTree->setFont(Resources::font(4));
    ui::setColours(categoryTree, classificationTeal, listGrey);
    // The tree's choice stays readable in its normal colours when its highlight would otherwise be
    // drawn with the inactive ones.
    showSelectionAlways(categoryTree);

    ui::caption(page, "classificationBooksCaption", {230, 120, 160, 20}, QStringLiteral("Livres:"), bandBlue);
    // The three lists on this page differ in model and colour but share the top at 140 and the
    // height of 315, so their last visible rows line up.
    classificationBookList =
        recordList(page, "classificationBookList", {230, 140, 160, 315}, classificationBookModel, bookBlue);
    ui::caption(page, "classificationAuthorsCaption", {420, 120, 160, 20}, QStringLiteral("Auteurs:"), bandRed);
    classificationAuthorList =
        recordList(page, "classificationAuthorList", {420, 140, 160, 315}, classificationAuthorModel, authorRed);
    ui::caption(page, "classificationPublishersCaption", {615, 120, 160, 20}, QStringLiteral("Editeurs:"),
                publisherViolet);
    classificationPublisherList = recordList(page, "classificationPublisherList", {615, 140, 160, 315},
                                             classificationPublisherModel, publisherLilac);

    colourBars(page, {{"classificationBar1", {5, 120, 20, 335}}, {"classificationBar2", {140, 25, 20, 50}}},
               classificationTeal, true);
    // From here on each bar stands directly left of its list, 210 + 20 = 230 for the books, and
    // takes the colour of that list or of its kind of record.
    colourBars(page, {{"classificationBar3", {210, 140, 20, 315}}}, bookBlue, true);
    colourBars(page, {{"classificationBar4", {400, 140, 20, 315}}}, authorRed, true);
    colourBars(page, {{"classificationBar5", {595, 140, 20, 315}}}, publisherLilac, true);
}

// Fills the loans page: the filter panel on the left, the loan table with its text filters and
// buttons on the right. The two calendars are left out at first and made on demand.
void MainWindow::buildLoansTab()
{
    QWidget* page = loansPage;
    // LayoutController names this panel among the controls that keep their base geometry, so the
    // object name must agree with the one used there.
    loanFilterPanel = ui::make<QFrame>(page, "loanFilterPanel", {15, 9, 210, 450});
    ui::setSunken(loanFilterPanel);
    QWidget* panel = loanFilterPanel;
    allLoansOption = ui::make<QRadioButton>(panel, "allLoansOption", {20, 10, 170, 20});
    allLoansOption->setText(QStringLiteral("Tous les prets"));
    // The starting filter, which is also why the two date labels below begin disabled.
    allLoansOption->setChecked(true);
    openLoansOption = ui::make<QRadioButton>(panel, "openLoansOption", {20, 40, 170, 20});
    openLoansOption->setText(QStringLiteral("Pret en cours"));
    dateRangeOption = ui::make<QRadioButton>(panel, "dateRangeOption", {20, 70, 170, 20});
    dateRangeOption->setText(QStringLiteral("Pret de date à date"));
    startLabel = ui::label(panel, "startLabel", {10, 90, 150, 20}, QStringLiteral("début du pret:"));
    startLabel->setEnabled(false);
    endLabel = ui::label(panel, "endLabel", {10, 270, 150, 20}, QStringLiteral("fin du pret:"));
    endLabel->setEnabled(false);
    // Stores the recipe without running it, so starting the program does not pay for two
    // calendars. The panel pointer is captured by value, since the local variable is gone by the
    // time the recipe runs.
    dateCalendars.setMake([this, panel] {
        auto calendars = std::make_unique<std::array<QCalendarWidget*, 2>>();
        QCalendarWidget* start = calendar(panel, "startCalendar", {10, 110, 190, 160});
        QCalendarWidget* end = calendar(panel, "endCalendar", {10, 290, 190, 150});
        // In the focus chain right after the date range option, as if built with the panel.
        QWidget::setTabOrder(dateRangeOption, start);
        // Continues the chain, so that Tab goes from the date range option to the start calendar
        // and then to the end one.
        QWidget::setTabOrder(start, end);
        *calendars = {start, end};
        // Qt does not show a child that is added to a parent already visible, so the calendars
        // must be shown here. If the panel is still hidden they appear with it.
        if (panel->isVisible()) {
            start->show();
            end->show();
        }
        // The array holds plain pointers; the calendars are made with the panel as parent, so
        // destroying the array does not delete them.
        return calendars;
    });
    // Asks for the calendars when the loans tab becomes the current one; the returned value is not
    // needed, the call is made for its effect.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == Loans)
            dateCalendars.get();
    });

    loanList = ui::make<QTreeView>(page, "loanList", {235, 9, 550, 350});
    loanList->setRootIsDecorated(false);
    // Lets the view measure one row and use its height for the rest, which keeps long lists quick.
    // It requires that the rows really have equal heights.
    loanList->setUniformRowHeights(true);
    // A click on any cell selects the whole loan.
    loanList->setSelectionBehavior(QAbstractItemView::SelectRows);
    loanList->setSelectionMode(QAbstractItemView::SingleSelection);
    loanList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not own its delegate; the parent given here deletes it.
    loanList->setItemDelegate(new GridDelegate(loanList));
    loanModel = new LoanListModel(this);
    // Set by hand, as this model is not made by recordList, which derives the name from the
    // list's.
    loanModel->setObjectName(QStringLiteral("loanModel"));
    loanList->setModel(loanModel);
    // Without this the last column would be stretched to the view's edge and ignore its width
    // below.
    loanList->header()->setStretchLastSection(false);
    // The widths add up to 570 in a view 550 wide, so at the base size the last column runs a
    // little past the edge and the list scrolls sideways.
    const int widths[] = {85, 85, 200, 200};
    for (int column = 0; column < 4; ++column)
        loanList->setColumnWidth(column, widths[column]);

    ui::label(page, "titleFilterCaption", {235, 369, 120, 20}, QStringLiteral("Filtre des titres:"));
    titleFilterField = textField(page, "titleFilterField", {235, 390, 130, 20});
    // The same length limit as in the search fields of the other pages.
    titleFilterField->setMaxLength(searchMaxLength);
    ui::label(page, "borrowerFilterCaption", {235, 419, 130, 20}, QStringLiteral("Filtre emprunteurs:"));
    borrowerFilterField = textField(page, "borrowerFilterField", {235, 440, 130, 20});
    borrowerFilterField->setMaxLength(searchMaxLength);

    loanCountLabel = detailLabel(page, "loanCountLabel", {385, 409, 270, 29}, loanRed, {}, 6);
    loanCountLabel->setText(QStringLiteral("NB de livre preté:"));
    ui::setSunken(loanCountLabel);
    deleteLoanButton = ui::imageButton(page, "deleteLoanButton", {675, 399, 100, 30}, 14);
    deleteLoanButton->setToolTip(QStringLiteral("Supprimer ce prêt"));
    // The button shows a picture and no text, so a screen reader depends on this name.
    deleteLoanButton->setAccessibleName(QStringLiteral("Supprimer ce prêt"));

    overdueOption = ui::make<QRadioButton>(page, "overdueOption", {385, 369, 150, 20});
    overdueOption->setText(QStringLiteral("Prêts en retard"));
    // Radio buttons exclude each other by themselves just among children of the same parent. Three
    // of these sit in the filter panel and overdueOption on the page, so without the group
    // "overdue" could be checked together with one of the others.
    auto* options = new QButtonGroup(page);
    // Gives the group a name by which findChild can reach it from the page, as no member keeps it.
    options->setObjectName(QStringLiteral("loanOptions"));
    for (QRadioButton* option : {allLoansOption, openLoansOption, dateRangeOption, overdueOption})
        options->addButton(option);
    borrowersButton = ui::button(page, "borrowersButton", {545, 366, 120, 26}, QStringLiteral("Emprunteurs"));
    borrowersButton->setToolTip(QStringLiteral("Les emprunteurs et l'historique de leurs prêts"));
    calendarExportButton = ui::button(page, "calendarExportButton", {675, 366, 100, 26}, QStringLiteral("Agenda"));
    calendarExportButton->setToolTip(QStringLiteral("Exporter les dates de retour des prêts en cours (iCalendar)"));
}

// Fills the options page: paths of the current base and of the bases folder, then the editable
// lists, the creation buttons and a row of tools.
void MainWindow::buildOptionsTab()
{
    QWidget* page = optionsPage;
    const QColor black(0, 0, 0);

    // Each frame is created before the controls drawn inside it. They are siblings on the page,
    // and Qt stacks later siblings higher, so a frame created afterwards would cover its controls
    // and take their clicks.
    diskAccessFrame = groupBox(page, "diskAccessFrame", {15, 4, 760, 130}, QStringLiteral("Accès disque"));
    ui::label(page, "basePathCaption", {55, 24, 200, 20}, QStringLiteral("Chemin de la base en cours:"));
    basePathLabel = ui::label(page, "basePathLabel", {55, 44, 470, 20});
    basePathLabel->setFont(Resources::font(5));
    ui::setSunken(basePathLabel);
    changeBaseButton =
        ui::button(page, "changeBaseButton", {535, 44, 180, 20}, QStringLiteral("changer la base en cours"));
    ui::label(page, "basesFolderCaption", {55, 74, 200, 20}, QStringLiteral("Chemin du dossier des bases:"));
    // Has the same left edge and width as the label of the base path, so the two buttons at the
    // right line up as well.
    basesFolderLabel = ui::label(page, "basesFolderLabel", {55, 94, 470, 20});
    basesFolderLabel->setFont(Resources::font(5));
    ui::setSunken(basesFolderLabel);
    changeFolderButton =
        ui::button(page, "changeFolderButton", {535, 94, 180, 20}, QStringLiteral("changer le dossier en cour"));

    categoryFrame = groupBox(page, "categoryFrame", {25, 144, 200, 205}, QStringLiteral("Gestion des catégories:"));
    // The list and its three buttons share a column pattern: the buttons begin at 35 + 130 = 165,
    // the right edge of the list, and follow one another every 30.
    categoryList = smallList(page, "categoryList", {35, 164, 130, 175});
    categoryAddButton = ui::button(page, "categoryAddButton", {165, 164, 50, 30}, QStringLiteral("+"));
    categoryRenameButton = ui::button(page, "categoryRenameButton", {165, 194, 50, 30}, QStringLiteral("Modif."));
    categoryDeleteButton = ui::button(page, "categoryDeleteButton", {165, 224, 50, 30}, QStringLiteral("-"));

    subCategoryFrame =
        groupBox(page, "subCategoryFrame", {235, 144, 210, 215}, QStringLiteral("Gestion des sous-catégories:"));
    // Repeats the pattern of the category list: 245 + 140 = 385 is where its buttons start.
    subCategoryList = smallList(page, "subCategoryList", {245, 164, 140, 185});
    subCategoryAddButton = ui::button(page, "subCategoryAddButton", {385, 164, 50, 30}, QStringLiteral("+"));
    subCategoryRenameButton = ui::button(page, "subCategoryRenameButton", {385, 194, 50, 30}, QStringLiteral("Modif."));
    subCategoryDeleteButton = ui::button(page, "subCategoryDeleteButton", {385, 224, 50, 30}, QStringLiteral("-"));

    baseCreationFrame = groupBox(page, "baseCreationFrame", {15, 354, 420, 95}, QStringLiteral("Création de Bases"));
    createBaseButton =
        ui::button(page, "createBaseButton", {25, 384, 400, 30}, QStringLiteral("Créer une nouvelle base"));
    createBaseInFolderButton = ui::button(page, "createBaseInFolderButton", {25, 414, 400, 30},
                                          QStringLiteral("Créer une nouvelle base dans le dossier des bases"));

    storageFrame = groupBox(page, "storageFrame", {455, 145, 150, 305}, QStringLiteral("Lieu de rangemment:"));
    // Ends at 170 + 239 = 409, five above the buttons at 414; basesList has the same measures.
    storageList = smallList(page, "storageList", {465, 170, 130, 239}, black);
    storageAddButton = ui::button(page, "storageAddButton", {465, 414, 30, 30}, QStringLiteral("+"));
    storageRenameButton = ui::button(page, "storageRenameButton", {495, 414, 60, 30}, QStringLiteral("modif"));
    storageDeleteButton = ui::button(page, "storageDeleteButton", {565, 414, 30, 30}, QStringLiteral("-"));

    basesFrame = groupBox(page, "basesFrame", {615, 145, 160, 305}, QStringLiteral("Bases disponibles:"));
    basesList = smallList(page, "basesList", {625, 170, 140, 239}, black);
    baseDeleteButton = ui::button(page, "baseDeleteButton", {635, 414, 30, 30}, QStringLiteral("-"));
    baseRenameButton = ui::button(page, "baseRenameButton", {705, 414, 60, 30}, QStringLiteral("modif"));

    // The tools row, in the strip left under the frames, as wide as "Accès disque".
    importButton = ui::button(page, "importButton", {15, 453, 120, 18}, QStringLiteral("Importer…"));
    // Six buttons of 120 with gaps of 8 make 6 × 120 + 5 × 8 = 760, the width of the top frame, so
    // the row ends at 775 like the frame. Another button means recomputing the positions.
    exportButton = ui::button(page, "exportButton", {143, 453, 120, 18}, QStringLiteral("Exporter…"));
    backupButton = ui::button(page, "backupButton", {271, 453, 120, 18}, QStringLiteral("Sauvegarder la base"));
    copiesButton = ui::button(page, "copiesButton", {399, 453, 120, 18}, QStringLiteral("Copies de sécurité…"));
    statisticsButton = ui::button(page, "statisticsButton", {527, 453, 120, 18}, QStringLiteral("Statistiques…"));
    preferencesButton = ui::button(page, "preferencesButton", {655, 453, 120, 18}, QStringLiteral("Préférences…"));
}

// Ties the three book buttons to what they depend on: the current tab, the selection, the current
// row and the content of the book list. Each signal leads to a full recomputation, so the order in
// which they arrive does not matter.
void MainWindow::connectBookButtonsRule()
{
    connect(tabs, &QTabWidget::currentChanged, this, &MainWindow::applyBookButtonsRule);
    // The selection model clears itself silently on a model reset, hence the reset connection (made after it).
    connect(bookList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::applyBookButtonsRule);
    // Needed besides selectionChanged because the rule also reads the current index, which can
    // move without a change of selection.
    connect(bookList->selectionModel(), &QItemSelectionModel::currentChanged, this, &MainWindow::applyBookButtonsRule);
    connect(bookModel, &QAbstractItemModel::modelReset, this, &MainWindow::applyBookButtonsRule);
    // Sets the starting state, since none of the signals need have fired yet.
    applyBookButtonsRule();
}

// Recomputes the state from scratch and keeps none of its own, so it can be called at any time
// once the tabs, the list and the buttons exist.
void MainWindow::applyBookButtonsRule()
{
    // A book stays selected in its list when another tab is opened, so the tab is tested too;
    // otherwise the buttons would act on a book that is out of sight.
    const bool enabled = tabs->currentIndex() == Books && hasSelectedEntry(bookList);
    for (QPushButton* button : {editButton, lendButton, deleteButton})
        button->setEnabled(enabled);
}

// Switches the lend button between its two meanings, lending and recording a return. Icon, picture
// number and description change together; whether the button is enabled is left to
// applyBookButtonsRule.
void MainWindow::setLendPicture(bool lent)
{
    const int picture = lent ? lentPicture : notLentPicture;
    lendButton->setIcon(QIcon(Resources::picture(picture)));
    // Keeps the number readable from the button, as the icon itself does not tell which picture it
    // came from.
    lendButton->setProperty("picture", picture);
    ui::describe(lendButton, lent ? QStringLiteral("Enregistrer le retour") : QStringLiteral("Prêter ce livre"));
}

// Returns the id of the selected record, or 0 when there is none. Callers must take 0 as "nothing
// selected" and not as an id.
qint64 MainWindow::selectedId(const RecordListView* list)
{
    if (!hasSelectedEntry(list))
        return 0;
    // The id is read from the selected index and not from the current one, since the two can
    // differ. Data that is missing or not a number also gives 0.
    return list->selectionModel()->selectedIndexes().first().data(Qt::UserRole).toLongLong();
}

qint64 MainWindow::selectedBookId() const
{
    // Does not look at the current tab, so it still returns the selected book while another page
    // is open.
    return selectedId(bookList);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Sent before the event is accepted, so directly connected slots run while the window is still
    // open. They cannot refuse the closing: the event is accepted in any case.
    Q_EMIT closeRequested();
    event->accept();
}
