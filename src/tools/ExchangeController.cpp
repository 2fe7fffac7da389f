/*
 * Runs the import window and the export of the books, from the choice of a file to the final
 * message. For an import, a chosen file is opened into m_file, its columns are listed with a field
 * for each, and every change of a field goes into the file's mapping and redraws the preview. The
 * import then reads that same m_file, so it follows the mapping last previewed. m_file is shared
 * by all these steps and is empty outside openImport. The export keeps no state but the folder it
 * remembers in the preferences.
 */
#include "tools/ExchangeController.h"

#include "dialogs/Dialogs.h"
#include "exchange/Csv.h"
#include "exchange/Exporter.h"
#include "kit/StepProgress.h"
#include "store/CatalogueBase.h"
#include "store/Preferences.h"
#include "store/Sql.h"
#include "tools/ImportWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

const QString caption = u"Ovidal tesk:Info"_s;
// Two keys, so that importing from one folder does not move the place proposed for exports.
const QString importFolderKey = u"exchange/importFolder"_s;
const QString exportFolderKey = u"exchange/exportFolder"_s;

// The name comes first, e.g. "Hugo, Victor"; without a first name there is no comma.
QString personText(const PersonName& person)
{
    return person.firstName.isEmpty() ? person.name : person.name + u", "_s + person.firstName;
}

// The shown form of a text: its line breaks as ⏎, so that a row stays one line.
QString oneLine(const QString& text)
{
    QString shown = text;
    // The pair \r\n goes first: replaced one by one, its two characters would give two marks for
    // one line break.
    shown.replace(u"\r\n"_s, u"⏎"_s).replace(u'\n', u"⏎"_s).replace(u'\r', u"⏎"_s);
    // A text of 200 characters is shown whole; one of 250 is cut to its first 200 and an ellipsis.
    // This touches only the preview, not the stored value.
    return shown.size() > 200 ? shown.left(200) + u'…' : shown;
}

} // namespace

ExchangeController::ExchangeController(CatalogueBase& base, Dialogs& dialogs, Preferences& preferences)
    : m_base(base), m_dialogs(dialogs), m_preferences(preferences)
{
}

void ExchangeController::openImport(QWidget* parent)
{
    ImportWindow window(parent);
    // Starts without a file, so that nothing from an earlier window can be imported.
    m_file.reset();
    // The value 0 stands for "no choice made here" in both combo boxes; runImport passes it on as
    // the id.
    window.subCategoryCombo->addItem(u"(celle que nomme le fichier)"_s, 0);
    window.storageCombo->addItem(u"(aucun, ou celui que nomme le fichier)"_s, 0);
    SQLite::Database* db = m_base.db();
    if (!db) {
        m_dialogs.information(caption, u"Aucune base n'est ouverte : ouvrez-en une avant d'importer des livres."_s);
        return;
    }
    try {
        // The LEFT JOIN keeps a sub-category whose refmere matches no category. An entry reads
        // number, name, then category in brackets, e.g. "3 : Roman (Fiction)"; the number is also
        // its data.
        SQLite::Statement subCategories(*db, "SELECT s.idsc, s.nomsouscat, c.nomcate FROM souscategorie s "
                                             "LEFT JOIN categories c ON c.idc = s.refmere ORDER BY s.idsc");
        while (subCategories.executeStep())
            window.subCategoryCombo->addItem(u"%1 : %2 (%3)"_s.arg(sql::integer(subCategories, 0))
                                                 .arg(sql::text(subCategories, 1), sql::text(subCategories, 2)),
                                             sql::integer(subCategories, 0));
        SQLite::Statement storages(*db, "SELECT id, nom FROM rangement ORDER BY nom, id");
        while (storages.executeStep())
            window.storageCombo->addItem(sql::text(storages, 1), sql::integer(storages, 0));
    } catch (const std::exception& failure) {
        // Either query can throw; the window is then not shown at all, rather than with
        // half-filled choices.
        m_dialogs.information(caption, u"La base n'a pas pu être lue (%1) : l'import est impossible."_s.arg(
                                           QString::fromUtf8(failure.what())));
        return;
    }
    // Connected only once both combo boxes are filled. The handlers hold the window by reference
    // and end with it.
    QObject::connect(window.chooseFileButton, &QPushButton::clicked, &window, [this, &window] { chooseFile(window); });
    QObject::connect(window.importButton, &QPushButton::clicked, &window, [this, &window] { runImport(window); });
    m_dialogs.exec(window);
    // The file is let go as soon as the window closes.
    m_file.reset();
}

void ExchangeController::chooseFile(ImportWindow& window)
{
    const QString path = m_dialogs.openFile(u"Choisissez le fichier des livres à importer"_s,
                                            m_preferences.text(importFolderKey),
                                            u"Tableaux|*.csv *.tsv *.txt|Tous les fichiers|*"_s);
    if (path.isEmpty())
        return;
    QString error;
    // Opened into a local first: when it fails, the file chosen before, its mapping and its
    // preview stay as they were.
    std::optional<ImportFile> file = ImportFile::open(path, std::nullopt, error);
    if (!file) {
        m_dialogs.information(caption, error);
        return;
    }
    // The folder is remembered only for a file that could be opened.
    m_preferences.setText(importFolderKey, QFileInfo(path).absolutePath());
    m_preferences.sync();
    // Must come before showFile, which uses m_file without testing it.
    m_file = std::move(file);
    window.fileField->setText(path);
    showFile(window);
}

void ExchangeController::showFile(ImportWindow& window)
{
    const ImportFile& file = *m_file;
    window.detectedLabel->setText(u"Format : %1 — encodage : %2 — séparateur : %3"_s.arg(
        BookRows::formatName(file.format()), file.encoding(), Csv::separatorName(file.separator())));
    const QStringList header = file.header();
    QTableWidget* table = window.mappingTable;
    // clearContents leaves the header labels set by the window in place; the rows are then made to
    // match the new file, one per column.
    table->clearContents();
    table->setRowCount(static_cast<int>(header.size()));
    const QList<ImportField> fields = BookRows::allFields();
    for (int row = 0; row < header.size(); ++row) {
        auto* name = new QTableWidgetItem(header.at(row));
        name->setToolTip(header.at(row));
        table->setItem(row, 0, name);
        auto* combo = new QComboBox;
        combo->setObjectName(u"mappingCombo%1"_s.arg(row));
        for (const ImportField field : fields)
            combo->addItem(BookRows::fieldName(field), static_cast<int>(field));
        // The field already in the file's mapping is chosen before the signal is connected, so
        // filling the table does not redraw the preview once per column.
        combo->setCurrentIndex(combo->findData(static_cast<int>(file.mapping().value(row))));
        // The row number is fixed when the combo box is made and is the index of the column in the
        // mapping. The handler copies the mapping, changes that one entry, hands it back and
        // redraws the preview.
        QObject::connect(combo, &QComboBox::currentIndexChanged, &window, [this, &window, row, combo] {
            QList<ImportField> mapping = m_file->mapping();
            mapping[row] = static_cast<ImportField>(combo->currentData().toInt());
            m_file->setMapping(mapping);
            showPreview(window);
        });
        table->setCellWidget(row, 1, combo);
    }
    showPreview(window);
}

void ExchangeController::showPreview(ImportWindow& window)
{
    QString error;
    // Read again from the file at each call, so the rows follow the present mapping.
    const QList<BookRow> rows = m_file->preview(previewRows, error);
    QTableWidget* table = window.previewTable;
    const QStringList columns{u"Titre"_s,  u"Auteur"_s, u"Co-auteur"_s, u"Éditeur"_s, u"Année"_s,
                              u"ISBN"_s,   u"Type"_s,   u"Langue"_s,    u"Résumé"_s,  u"Notes"_s,
                              u"Catégorie"_s, u"Sous-catégorie"_s, u"Rangement"_s};
    // Unlike clearContents, clear also drops the header labels, so they are set again below.
    table->clear();
    table->setColumnCount(static_cast<int>(columns.size()));
    table->setHorizontalHeaderLabels(columns);
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const BookRow& b = rows.at(r);
        // The values must keep the order of the column titles above. A year of 0 means none and
        // gives an empty cell, where 1987 gives "1987".
        const QStringList values{b.title,    personText(b.author),
                                 personText(b.coAuthor), b.publisher,
                                 b.year == 0 ? QString() : QString::number(b.year), b.isbn,
                                 b.type,     b.language,
                                 b.summary,  b.notes,
                                 b.category, b.subCategory,
                                 b.storage};
        for (int c = 0; c < values.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(oneLine(values.at(c))));
    }
    // A title column is required for an import; a read error forbids it too, whatever the mapping.
    const bool hasTitle = m_file->mapping().contains(ImportField::Title);
    window.importButton->setEnabled(hasTitle && error.isEmpty());
    // The read error wins over the missing title, as the label has room for one message.
    if (!error.isEmpty())
        window.detectedLabel->setText(error);
    else if (!hasTitle)
        window.detectedLabel->setText(u"Aucune colonne n'est lue comme le titre : choisissez-la."_s);
}

void ExchangeController::runImport(ImportWindow& window)
{
    // showFile and showPreview need a file too, but they are reached only after one was opened.
    if (!m_file)
        return;
    ImportOptions options;
    options.subCategoryId = window.subCategoryCombo->currentData().toLongLong();
    options.storageId = window.storageCombo->currentData().toLongLong();
    // Books already present are skipped unless the box is ticked.
    options.duplicates = window.keepDuplicatesCheck->isChecked() ? DuplicateRule::Keep : DuplicateRule::Skip;
    ImportOutcome outcome;
    {
        // The block ends the progress display before the outcome is told.
        StepProgress progress(&window, u"Ovidal tesk: Import"_s, u"Import des livres en cours…"_s);
        outcome = importBooks(m_base, *m_file, options,
                              [&progress](qint64 done, qint64 total) { return progress.step(done, total); });
    }
    // Only a finished import closes the window. After a cancel or a failure it stays open with its
    // file and mapping, so the user can try again.
    switch (outcome.status) {
    case ImportOutcome::Status::Imported:
        if (m_base.indexesMissing()) {
            // The lists stay quick: the speed indexes the import dropped are built now (or at the next opening).
            StepProgress progress(&window, u"Ovidal tesk: Import"_s, u"Mise à jour des index de la base…"_s);
            m_base.buildMissingIndexes([&progress](int done, int total) { return progress.step(done, total); });
        }
        // Called after the indexes are built, so that the lists are read with them in place. An
        // empty std::function would throw if called, hence the test.
        if (booksImported)
            booksImported();
        m_dialogs.information(caption, summaryText(outcome.summary, false));
        window.accept();
        return;
    case ImportOutcome::Status::Cancelled:
        m_dialogs.information(caption, u"Import annulé : rien n'a été écrit dans la base."_s);
        return;
    case ImportOutcome::Status::Failed:
        m_dialogs.information(caption, outcome.error);
        return;
    }
}

void ExchangeController::exportBooks(QWidget* parent)
{
    if (!m_base.isOpen()) {
        m_dialogs.information(caption, u"Aucune base n'est ouverte : il n'y a rien à exporter."_s);
        return;
    }
    QString folder = m_preferences.text(exportFolderKey);
    // With a remembered folder "/home/a" and a base "livres" this gives "/home/a/livres.csv"; with
    // no folder yet, just "livres.csv".
    const QString proposed = (folder.isEmpty() ? QString() : folder + u'/') + m_base.name() + u".csv"_s;
    const QString path = m_dialogs.saveFile(u"Exporter les livres"_s, proposed, u"Tableaux|*.csv"_s);
    if (path.isEmpty())
        return;
    // Asked only once a file is chosen. Yes takes the spreadsheet preset, no the exchange one.
    const bool spreadsheet = m_dialogs.question(
        u"Ovidal tesk:Demande"_s,
        u"Préparer le fichier pour un tableur (point-virgule, ISBN gardé en texte) ?\rNon : fichier d'échange "
        u"(virgule, UTF-8 sans BOM)."_s);
    // Stored before the export runs, so the folder is remembered even if the export is cancelled
    // or fails.
    m_preferences.setText(exportFolderKey, QFileInfo(path).absolutePath());
    m_preferences.sync();
    ExportOutcome outcome;
    {
        StepProgress progress(parent, u"Ovidal tesk: Export"_s, u"Export des livres en cours…"_s);
        // The leading :: is needed: inside this method the plain name would find the method
        // itself, not the free function that writes the file.
        outcome = ::exportBooks(m_base, path, spreadsheet ? ExportPreset::Spreadsheet : ExportPreset::Exchange,
                                [&progress](qint64 done, qint64 total) { return progress.step(done, total); });
    }
    switch (outcome.status) {
    case ExportOutcome::Status::Exported:
        m_dialogs.information(caption, u"%1 livre(s) exporté(s) dans « %2 »."_s.arg(outcome.books).arg(path));
        return;
    case ExportOutcome::Status::Cancelled:
        m_dialogs.information(caption, u"Export annulé : le fichier n'a pas été écrit."_s);
        return;
    case ExportOutcome::Status::Failed:
        m_dialogs.information(caption, outcome.error);
        return;
    }
}
