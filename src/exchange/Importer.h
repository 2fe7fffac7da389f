#pragma once

#include "exchange/BookRow.h"
#include "store/Progress.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class CatalogueBase;

// A file read for import: decoded, its separator and format found, its header read. Rows are read on demand.
class ImportFile
{
public:
    // Reads path whole. On failure error holds one French sentence naming the file (and the line).
    static std::optional<ImportFile> open(const QString& path, std::optional<ImportFormat> forced, QString& error);

    QString path() const { return m_path; }
    QString encoding() const { return m_encoding; }
    QChar separator() const { return m_separator; }
    ImportFormat format() const { return m_format; }
    QStringList header() const { return m_header; }
    const QList<ImportField>& mapping() const { return m_mapping; }
    // A mapping chosen by hand; one field per header column.
    void setMapping(const QList<ImportField>& mapping) { m_mapping = mapping; }

    // Calls row with each record after the header and its line, until it returns false. A record whose field
    // count differs from the header's, or an unreadable record, stops the reading with error set.
    bool readRows(const std::function<bool(const QStringList& fields, int line)>& row, QString& error,
                  const Progress& progress = {}) const;
    // The first count rows as they will be stored.
    QList<BookRow> preview(int count, QString& error) const;

    // A rough count of the rows, from the length of the header line.
    qint64 estimatedRows() const;

    // "Ligne 4 du fichier « livres.csv » : " and message.
    QString lineMessage(int line, const QString& message) const;

private:
    QString m_path;
    QString m_text;
    QString m_encoding;
    QChar m_separator = u',';
    ImportFormat m_format = ImportFormat::Table;
    QStringList m_header;
    QList<ImportField> m_mapping;
    qsizetype m_bodyStart = 0;
    int m_bodyLine = 2;
};

enum class DuplicateRule { Skip, Keep };

struct ImportOptions {
    qint64 subCategoryId = 0; // 0: the file names the sub-category of each row
    qint64 storageId = 0;     // 0: the file names the storage place, or none
    DuplicateRule duplicates = DuplicateRule::Skip;
    bool dryRun = false; // everything is checked and counted, nothing is kept
};

struct ImportSummary {
    int booksAdded = 0;
    int authorsCreated = 0, authorsReused = 0;
    int publishersCreated = 0, publishersReused = 0;
    int categoriesCreated = 0, subCategoriesCreated = 0, storagesCreated = 0;
    int duplicatesSkipped = 0;
    int unknownAuthors = 0, unknownPublishers = 0; // rows given "Auteur inconnu" / "Éditeur inconnu"
    QStringList doubtfulIsbns;                     // "ligne 4 : 2070368227"
    QStringList untitled;                          // lines of rows without a title, not imported
};

struct ImportOutcome {
    enum class Status { Imported, Cancelled, Failed };
    Status status = Status::Failed;
    QString error; // when Failed
    ImportSummary summary;
};

// Imports every row of file in one transaction: a failure, a cancel or a dry run leaves the base as it was. A large
// import leaves the books' speed indexes missing (base.indexesMissing()): buildMissingIndexes() or the next opening
// builds them.
ImportOutcome importBooks(CatalogueBase& base, const ImportFile& file, const ImportOptions& options,
                          const Progress& progress = {});

// The summary in French, one fact a line; dryRun words it as what would be done.
QString summaryText(const ImportSummary& summary, bool dryRun);
