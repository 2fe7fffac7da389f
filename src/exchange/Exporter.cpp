/*
 * Writes the books of the open database to a delimited file, in one of two dialects. exportBooks
 * runs one query, turns each result row into a list of fields in the header's order and hands it
 * to Writer, which formats it and collects the bytes in a buffer. The buffer goes to a QSaveFile,
 * whose target is replaced at commit, so the last flush must come before the commit.
 */
#include "exchange/Exporter.h"

#include "catalogue/References.h"
#include "exchange/BookRow.h"
#include "exchange/Csv.h"
#include "store/CatalogueBase.h"
#include "store/Sql.h"

#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// The query's select list, this count and BookRows::ownHeader() depend on each other: a column
// added to one has to be added to the others at the same place.
constexpr int columns = 15; // the texts of the query below, before the reference's two numbers

class Writer
{
public:
    // The byte-order mark goes into the buffer here, so it precedes the header, the first row
    // written.
    Writer(QSaveFile& file, ExportPreset preset)
        : m_file(file), m_spreadsheet(preset == ExportPreset::Spreadsheet),
          m_separator(m_spreadsheet ? u';' : u','), m_lineEnd(m_spreadsheet ? u"\r\n"_s : u"\n"_s)
    {
        if (m_spreadsheet)
            m_buffer += "\xEF\xBB\xBF";
    }

    // The default of -1 matches no column: the header row keeps its ISBN title without the formula
    // wrapping.
    void row(const QStringList& fields, int isbnColumn = -1)
    {
        m_line.clear();
        for (int i = 0; i < fields.size(); ++i) {
            if (i > 0)
                m_line += m_separator;
            // ="…" keeps the digits of an ISBN as text in a spreadsheet.
            if (i == isbnColumn && m_spreadsheet && !fields.at(i).isEmpty())
                m_line += Csv::quoted(u"=\""_s + fields.at(i) + u"\""_s, m_separator, true);
            else
                m_line += Csv::quoted(fields.at(i), m_separator, m_spreadsheet);
        }
        m_line += m_lineEnd;
        m_buffer += m_line.toUtf8();
        // The result can be dropped here: QSaveFile remembers a failed write and its commit then
        // fails. The size is checked after a full row, so the buffer may pass 1 MiB by that row.
        if (m_buffer.size() > (1 << 20))
            flush();
    }

    bool flush()
    {
        const bool written = m_file.write(m_buffer) == m_buffer.size();
        m_buffer.clear();
        return written;
    }

private:
    QSaveFile& m_file;
    // Must stay declared before m_separator and m_lineEnd: members are initialised in declaration
    // order, and those two read it.
    bool m_spreadsheet;
    QChar m_separator;
    QString m_lineEnd;
    QString m_line;
    QByteArray m_buffer;
};

} // namespace

ExportOutcome exportBooks(CatalogueBase& base, const QString& path, ExportPreset preset, const Progress& progress)
{
    // The status starts as Failed, so the error paths below set just the message.
    ExportOutcome outcome;
    const QString name = QFileInfo(path).fileName();
    SQLite::Database* db = base.db();
    if (!db) {
        outcome.error = u"Aucune base n'est ouverte : rien n'a été exporté."_s;
        return outcome;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.error = u"Impossible d'écrire le fichier « %1 » : %2."_s.arg(name, file.errorString());
        return outcome;
    }
    try {
        const qint64 total = base.scalar("SELECT count(*) FROM livres").value_or(0);
        // Left joins keep a book whose author, publisher or storage has no record. A co-author of
        // 0 means none and is kept from matching an author. Columns 15 and 16 are the numbers of
        // the reference.
        SQLite::Statement books(
            *db, "SELECT l.titre, a.nom, a.prenom, c.nom, c.prenom, e.nomediteur, l.sortie, l.isbn, l.type, l.langue, "
                 "l.resume, l.note, k.nomcate, s.nomsouscat, r.nom, l.souscategorie, l.classement FROM livres l "
                 "LEFT JOIN auteur a ON a.id = l.auteur "
                 "LEFT JOIN auteur c ON c.id = l.coauteur AND l.coauteur <> 0 "
                 "LEFT JOIN editeur e ON e.id = l.edition "
                 "LEFT JOIN categories k ON k.idc = l.categorie "
                 "LEFT JOIN souscategorie s ON s.idsc = l.souscategorie "
                 "LEFT JOIN rangement r ON r.id = l.rangement ORDER BY l.id");
        Writer writer(file, preset);
        writer.row(BookRows::ownHeader());
        QStringList fields;
        while (books.executeStep()) {
            fields.clear();
            for (int i = 0; i < columns; ++i)
                fields << sql::text(books, i);
            fields << References::displayForm(sql::integer(books, 15), sql::integer(books, 16));
            // Column 7 is l.isbn, counted from 0 in the select list. In the spreadsheet dialect
            // 123 is written as "=""123""".
            writer.row(fields, 7);
            ++outcome.books;
            // The callback is asked after each 1024 books and stops the export by returning false;
            // a smaller base is exported without a call.
            if (progress && outcome.books % 1024 == 0 && !progress(outcome.books, total)) {
                file.cancelWriting();
                outcome.status = ExportOutcome::Status::Cancelled;
                return outcome;
            }
        }
        // Writer has no destructor that flushes: without this call the rows still in the buffer
        // would be missing from the file. When it fails, commit is not reached and the temporary
        // file is discarded with the QSaveFile.
        if (!writer.flush() || !file.commit()) {
            outcome.error = u"Impossible d'écrire le fichier « %1 » : %2."_s.arg(name, file.errorString());
            return outcome;
        }
    } catch (const std::exception& failure) {
        file.cancelWriting();
        outcome.error = u"La lecture de la base a échoué (%1) : rien n'a été exporté."_s.arg(
            QString::fromUtf8(failure.what()));
        return outcome;
    }
    outcome.status = ExportOutcome::Status::Exported;
    return outcome;
}
