/*
 * Turns the print window's clicks and searches into a generated document and its preview. A data
 * set and a search fill the selection list; the ticked rows, the document kind and a template then
 * go through generate(), which writes one HTML file and points the view at it. Ticks do not
 * generate at once: they start a short timer, and whatever replaces the rows or prints the chosen
 * template first flushes it, so that the document matches the rows it was ticked from. m_chosen
 * decides whether ticks regenerate at all, and m_documentReady whether the view holds a usable
 * result.
 */
#include "documents/PrintController.h"

#include "dialogs/Dialogs.h"
#include "documents/DefaultTemplates.h"
#include "documents/DocumentFiles.h"
#include "documents/DocumentPreview.h"
#include "documents/DocumentPrinting.h"
#include "documents/PrintWindow.h"
#include "documents/SelectionModel.h"
#include "documents/SelectionQuery.h"
#include "documents/TemplateFill.h"
#include "kit/StepProgress.h"
#include "store/CatalogueBase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTextBrowser>
#include <QTreeView>

namespace {

const int columnWidth = 150;

QString failureCaption()
{
    return QString::fromUtf8(DocumentFiles::failureCaption);
}

} // namespace

// The print window must be fully built by now: its selection model is taken here and its widgets
// are connected at the end.
PrintController::PrintController(QWidget& main, PrintWindow& print, CatalogueBase& base, Dialogs& dialogs,
                                 QString folder)
    : m_main(main), m_print(print), m_base(base), m_dialogs(dialogs), m_folder(std::move(folder)),
      m_selection(print.selectionItems), m_tickTimer(new QTimer(this))
{
    // Single shot, and started again by each tick: a run of ticks ends in one generation, after
    // the last of them.
    m_tickTimer->setSingleShot(true);
    m_tickTimer->setInterval(tickDelayMs);
    connect(m_tickTimer, &QTimer::timeout, this, &PrintController::regenerateIfChosen);
    connectWindow();
}

// The path is the same for every generation, so the folder holds one generated document at a time.
QString PrintController::generatedPath() const
{
    return QDir(m_folder).filePath(generatedFileName());
}

void PrintController::connectWindow()
{
    PrintWindow& w = m_print;
    const std::pair<QPushButton*, DataSet> toggles[] = {{w.booksToggle, DataSet::Books},
                                                        {w.authorsToggle, DataSet::Authors},
                                                        {w.publishersToggle, DataSet::Publishers},
                                                        {w.categoriesToggle, DataSet::Categories},
                                                        {w.overdueToggle, DataSet::Overdue}};
    // The init capture copies the data set, so the lambda keeps no reference to the loop or the
    // local array.
    for (const auto& [toggle, set] : toggles)
        connect(toggle, &QPushButton::clicked, this, [this, set = set] { switchDataSet(set); });
    connect(w.searchField, &QLineEdit::textChanged, this, &PrintController::refillSelection);
    // A new search column starts from an empty search. The field is blocked while it is cleared,
    // otherwise its textChanged would fill the list a second time.
    connect(w.searchCombo, &QComboBox::currentIndexChanged, this, [this] {
        const QSignalBlocker blocker(m_print.searchField);
        m_print.searchField->clear();
        refillSelection(QString());
    });
    connect(w.listKindToggle, &QPushButton::clicked, this, [this] {
        setKind(DocumentKind::List);
        regenerateIfChosen();
    });
    connect(w.cardKindToggle, &QPushButton::clicked, this, [this] {
        setKind(DocumentKind::Card);
        regenerateIfChosen();
    });
    connect(w.tickAllButton, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(w.untickAllButton, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(m_selection, &SelectionModel::tickChanged, this, [this] {
        ++m_ticks;
        regenerateLater();
    });
    // A click regenerates too, unless it ticked an entry: that tick has done it already.
    connect(w.selectionList, &QTreeView::pressed, this, [this] { m_ticksAtPress = m_ticks; });
    // Qt sends pressed before clicked, so an unchanged count means that no tick came between the
    // two.
    connect(w.selectionList, &QTreeView::clicked, this, [this] {
        if (m_ticks == m_ticksAtPress)
            regenerateLater();
    });
    connect(w.chooseButton, &QPushButton::clicked, this, &PrintController::chooseTemplate);
    connect(w.documentPrintButton, &QPushButton::clicked, this, &PrintController::printChosen);
    connect(w.listPrintButton, &QPushButton::clicked, this, [this] { printDefault(DocumentKind::List); });
    connect(w.cardPrintButton, &QPushButton::clicked, this, [this] { printDefault(DocumentKind::Card); });
    connect(w.cancelButton, &QPushButton::clicked, this, &PrintController::cancel);
}

void PrintController::open()
{
    switchDataSet(DataSet::Books);
    m_print.move(m_main.pos());
    m_print.resize(m_main.size());
    m_main.hide();
    m_print.show();
}

// Leaves m_chosen as it is: only the document is dropped, and printChosen() can generate it again.
void PrintController::cancel()
{
    // Must come before switchDataSet() below, whose flushPending() would otherwise write the
    // document again just after it was removed.
    m_tickTimer->stop();
    m_main.show();
    m_print.hide();
    m_print.webView->setSource(QUrl());
    m_print.webView->clear();
    // The view is empty from here on, so a later printChosen() has to generate before it can
    // preview.
    m_documentReady = false;
    removeGeneratedDocument();
    switchDataSet(DataSet::Books);
}

// Checks one toggle and unchecks the others by hand, which also checks again a toggle that was
// clicked while already on. setChecked() does not emit clicked, so this does not call itself.
void PrintController::switchDataSet(DataSet set)
{
    // Done while m_dataSet and the rows are still the old ones: the waiting document belongs to
    // them.
    flushPending();
    m_dataSet = set;
    PrintWindow& w = m_print;
    w.booksToggle->setChecked(set == DataSet::Books);
    w.authorsToggle->setChecked(set == DataSet::Authors);
    w.publishersToggle->setChecked(set == DataSet::Publishers);
    w.categoriesToggle->setChecked(set == DataSet::Categories);
    w.overdueToggle->setChecked(set == DataSet::Overdue);
    {
        const QSignalBlocker blocker(w.searchField);
        w.searchField->clear();
    }
    const QStringList& columns = DataSets::columns(set);
    QStringList titles;
    // A column X is shown as #X#, both in the placeholder list and as the list's header.
    for (const QString& column : columns)
        titles << QLatin1Char('#') + column + QLatin1Char('#');
    w.placeholderList->clear();
    w.placeholderList->addItems(titles);
    {
        // Clearing and filling the combo changes its index; unblocked, each change would run a
        // query, the first with no column selected.
        const QSignalBlocker blocker(w.searchCombo);
        w.searchCombo->clear();
        w.searchCombo->addItems(columns);
        w.searchCombo->setCurrentIndex(0);
    }
    // Every later reset of the list keeps this width.
    w.selectionList->header()->setDefaultSectionSize(columnWidth);
    m_selection->setHeaders(titles);
    for (int column = 0; column < titles.size(); ++column)
        w.selectionList->setColumnWidth(column, columnWidth);
    // The search signals were blocked above, so the one refill is asked for here.
    refillSelection(QString());
}

// Replaces the list's rows with those matching searchText in the column selected in the combo; an
// empty text gives the whole data set.
void PrintController::refillSelection(const QString& searchText)
{
    // The ticks still waiting refer to the rows about to be replaced.
    flushPending();
    // The whole data set is filled into the room its last whole result took; a search result is smaller.
    SelectionQuery::SizeHint& hint = m_sizeHints[static_cast<size_t>(m_dataSet)];
    const bool whole = searchText.isEmpty();
    QString error;
    m_selection->refill([&](SelectionRows& rows) {
        if (m_dataSet == DataSet::Overdue) {
            // Without a callback only today's date is given, and the loan period keeps its
            // default.
            const DataSetContext context = overdueContext ? overdueContext() : DataSetContext{QDate::currentDate()};
            // A base that is not open is passed as null. The error is captured by reference and
            // read right after refill().
            error = SelectionQuery::fillOverdue(rows, m_base.isOpen() ? &m_base : nullptr, context,
                                                m_print.searchCombo->currentText(), searchText, m_folded);
            return;
        }
        error = SelectionQuery::fill(rows, m_base.db(), m_dataSet, m_print.searchCombo->currentText(), searchText,
                                     whole ? hint : SelectionQuery::SizeHint{}, m_folded);
    });
    // The sizes are remembered only after a whole result without error, so a search or a failure
    // leaves the last good hint in place.
    if (!error.isEmpty())
        m_dialogs.information(failureCaption(), error);
    else if (whole)
        hint = {m_selection->rows().textBytes(), m_selection->rows().cellCount()};
}

// Start compares at the start of the text, Contains at the start of a word, and any other mode
// leaves folded empty, which means LIKE.
void PrintController::setSearchMode(Preferences::SearchMode mode)
{
    using Where = Folding::Matcher::Where;
    std::optional<Where> folded;
    if (mode == Preferences::SearchMode::Start)
        folded = Where::Start;
    else if (mode == Preferences::SearchMode::Contains)
        folded = Where::WordStart;
    // The same mode again costs no query.
    if (folded == m_folded)
        return;
    m_folded = folded;
    // A search on view is run again in the new mode.
    if (!m_print.searchField->text().isEmpty())
        refillSelection(m_print.searchField->text());
}

// Sets both toggles, so exactly one is checked even after a click on the one already on. It does
// not regenerate; callers do that once the kind is set.
void PrintController::setKind(DocumentKind kind)
{
    m_kind = kind;
    m_print.listKindToggle->setChecked(kind == DocumentKind::List);
    m_print.cardKindToggle->setChecked(kind == DocumentKind::Card);
}

// One action needs no wait for further ticks: regenerateIfChosen() runs at once and stops a timer
// that the ticking may have started.
void PrintController::tickAll(bool ticked)
{
    m_selection->setAllTicked(ticked);
    regenerateIfChosen();
}

// Stops the timer first, so that a call made before it fires does not lead to a second, identical
// generation.
void PrintController::regenerateIfChosen()
{
    m_tickTimer->stop();
    if (!m_chosen.isEmpty())
        generate(m_chosen);
}

// With a delay of 300 ms, ticks at 0, 200 and 400 ms give one generation, at 700 ms.
void PrintController::regenerateLater()
{
    if (!m_chosen.isEmpty())
        m_tickTimer->start();
}

bool PrintController::generationPending() const
{
    return m_tickTimer->isActive();
}

// Call it before changing anything generate() reads, such as the data set or the rows.
void PrintController::flushPending()
{
    if (m_tickTimer->isActive())
        regenerateIfChosen();
}

void PrintController::showCurrentDocument(const QString& text)
{
    m_print.currentDocumentLabel->setText(text);
}

// From here on ticks start no timer, as there is no template to regenerate from. The view and the
// generated file are left alone.
void PrintController::clearChosen()
{
    m_chosen.clear();
    showCurrentDocument(QStringLiteral("doc en cours: -"));
}

void PrintController::chooseTemplate()
{
    m_chosen = m_dialogs.openFile(QStringLiteral("Choisissez un doc"), QStringLiteral("testimp.html"), QString());
    if (m_chosen.isEmpty())
        return;
    if (!DocumentFiles::isXmlTemplate(m_chosen)) {
        clearChosen();
        m_dialogs.information(QStringLiteral("Ovidal Tesk: Info"),
                              QStringLiteral("Le fichier que vous avez choisit n'est pas compatible avec Ovidal. Il "
                                             "doit être au format XML. Vous pouvez créer ce type de fichier avec "
                                             "Openoffice par exemple"));
        return;
    }
    generate(m_chosen);
}

// Reads the template, fills it from the ticked rows, writes the result and only then gives it to
// the view.
bool PrintController::generate(const QString& templatePath)
{
    // Cleared first, so that every early return below leaves the document marked as not ready.
    m_documentReady = false;
    const DocumentFiles::Lines lines = DocumentFiles::readLines(templatePath);
    if (!lines.error.isEmpty()) {
        m_dialogs.information(failureCaption(), lines.error);
        return false;
    }
    QList<QByteArray> columns;
    for (const QString& column : DataSets::columns(m_dataSet))
        columns << column.toUtf8();
    StepProgress progress(&m_print, QStringLiteral("Ovidal TESK: imprimer"),
                          QStringLiteral("Préparation du document…"));
    const QByteArray document =
        TemplateFill::document(lines.lines, columns, m_selection->tickedRows(), m_kind,
                               [&](qint64 done, qint64 total) { return progress.step(done, total); });
    // Checked before writing: a stopped run leaves the file on disk as it was.
    if (progress.cancelled())
        return false;
    const QString path = generatedPath();
    if (const std::optional<QString> error = DocumentFiles::write(path, document)) {
        m_dialogs.information(failureCaption(), *error);
        return false;
    }
    // A file address that encodes every special character of the path (a space as "%20").
    const QUrl address = QUrl::fromLocalFile(path);
    m_print.webView->setSource(address);
    showCurrentDocument(QStringLiteral("Doc en cours: ") + QFileInfo(templatePath).fileName());
    m_documentReady = true;
    return true;
}

// text() reads the generated file if the view has not done so yet, so the file may be removed only
// after this.
void PrintController::printPreview()
{
    // Opens on the first pages; the others are laid out while the user looks.
    DocumentPreview dialog(m_print.webView->text(), m_dialogs, failureCaption(), &m_print);
    m_dialogs.exec(dialog);
}

void PrintController::printChosen()
{
    // Brings the document up to the last ticks, even when the user prints within the delay.
    flushPending();
    if (m_chosen.isEmpty()) {
        m_dialogs.information(QStringLiteral("Ovidal TESK:info"),
                              QStringLiteral("Vous n'avez pas choisit de document de base, il n'y a rien à imprimer"));
        return;
    }
    // After a failed generation the view holds no document: try once more, which reports the failure again.
    if (!m_documentReady && !generate(m_chosen))
        return;
    printPreview();
    // m_documentReady stays true: the view keeps the text it has read, so printing again needs no
    // file.
    removeGeneratedDocument();
}

// Writes the built-in template to a file, since generate() reads its template from one. Each way
// out clears the chosen template, so later ticks do not regenerate from a file that is gone.
void PrintController::printDefault(DocumentKind kind)
{
    // Dropped rather than flushed: the default document takes the place of the one that was
    // waiting.
    m_tickTimer->stop();
    const std::optional<DefaultTemplates::Template> defaultTemplate = DefaultTemplates::forPrint(m_dataSet, kind);
    if (!defaultTemplate) {
        m_dialogs.information(QStringLiteral("Ovidal tesk:info"),
                              QStringLiteral("Pas de fiche par défaut pour les catégories et sous-catégories!"));
        clearChosen();
        return;
    }
    const QString path = QDir(m_folder).filePath(defaultTemplate->fileName);
    if (const std::optional<QString> error = DocumentFiles::write(path, defaultTemplate->content)) {
        m_dialogs.information(failureCaption(), *error);
        clearChosen();
        return;
    }
    // Reminder letters go one a page whichever button asked for them.
    setKind(m_dataSet == DataSet::Overdue ? DocumentKind::Card : kind);
    if (generate(path)) {
        m_dialogs.information(QStringLiteral("ovidal tesk:info"), QStringLiteral("Nous sommes prêt à imprimer"));
        printPreview();
    }
    // Removes the template whether or not generation succeeded; the generated document stays until
    // removeGeneratedDocument().
    QFile::remove(path);
    clearChosen();
}

// A file that does not exist is no error here: the result of remove() is not looked at.
void PrintController::removeGeneratedDocument()
{
    QFile::remove(generatedPath());
}
