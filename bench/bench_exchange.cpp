// Import and export of 100 000 books against SQLite's own shell on the same file and rows, and the import
// window's preview (the file read, its format found, its first rows mapped).
#include "BenchTiming.h"
#include "exchange/Exporter.h"
#include "exchange/Importer.h"
#include "store/CatalogueBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Peak resident memory of this process, in MB.
double peakMb()
{
    // The figure is a high-water mark that never falls, so each reading includes all earlier work
    // of this process. RUSAGE_SELF leaves out the sqlite3 child processes. Linux gives ru_maxrss
    // in KB, hence the division by 1024.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A Goodreads-like table in French: authors repeat (rows / 20 of them), publishers too (rows / 200), texts
// carry accents, quotes and separators inside quotes.
void writeTable(const QString& path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the table");
    QByteArray out = "Titre;Nom;Prénom;Éditeur;Année;ISBN;Langue;Résumé\n";
    for (int i = 0; i < rows; ++i) {
        // With 100 000 rows this gives 5 000 authors of 20 books each. The max keeps the modulo
        // away from zero when there are fewer than 20 rows.
        const int author = i % std::max(1, rows / 20);
        // Each title holds a semicolon inside its quotes and each summary holds doubled quotes, so
        // cutting lines at every separator would misread them. Row 5001 gets author 1, publisher 1
        // (5001 % 500) and year 1981 (1900 + 5001 % 120).
        out += "\"Le livre n° " + QByteArray::number(i) + "; suite\";Écrivain" + QByteArray::number(author) +
               ";Zoé;Éditions " + QByteArray::number(i % std::max(1, rows / 200)) + ";" +
               QByteArray::number(1900 + i % 120) + ";978" + QByteArray::number(1000000000LL + i) +
               ";français;\"Un résumé « court », avec \"\"des guillemets\"\".\"\n";
        // Writing out in blocks of about 1 MB keeps the whole table out of memory, where it would
        // raise the peak that main prints.
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    // Writes what is left below the block size. The file is closed on return, so main and the
    // shell then see it complete.
    file.write(out);
}

// Returns the wall time in milliseconds of one sqlite3 run, process start included. A shell that
// cannot start, fails or takes over ten minutes ends the benchmark.
double runSqlite(const QStringList& arguments, const QString& outputFile = QString())
{
    QProcess process;
    // With a file as target the shell writes its rows straight to it, instead of through a pipe
    // into this process's memory.
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("sqlite3"), arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        qFatal("sqlite3 failed: %s", process.readAllStandardError().constData());
    return timer.nsecsElapsed() / 1e6;
}

// A ratio equal to the goal still passes. The text is only printed and does not change the exit
// status.
QString verdict(double ratio, double goal)
{
    return ratio <= goal ? QStringLiteral("ok") : QStringLiteral("AU-DELÀ DU BUT");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    int rows = 100000;
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--rows"));
    if (at > 0 && at + 1 < arguments.size())
        rows = arguments.at(at + 1).toInt();
    // Declared before the bases, so it is destroyed after them and the folder is removed once they
    // are closed.
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("livres.csv"));
    writeTable(table, rows);
    std::printf("bench_exchange: %d rows, file %.1f MB, peak before import %.0f MB\n", rows,
                QFile(table).size() / 1048576.0, peakMb());

    // Floor: the shell's own import of the same file into a bare table.
    const QString bare = dir.filePath(QStringLiteral("bare.db"));
    // The shell runs the commands in order, so mode and separator are set before the import. Table
    // t does not exist yet, so .import creates it with the header line as column names.
    const double shellImport =
        runSqlite({bare, QStringLiteral(".mode csv"), QStringLiteral(".separator ;"), QStringLiteral(".import ") + table +
                                                                                          QStringLiteral(" t")});

    const QString basePath = dir.filePath(QStringLiteral("base.ovd"));
    if (!CatalogueBase::create(basePath))
        qFatal("cannot create the base");
    {
        CatalogueBase base;
        base.open(basePath);
        // These rows must be there before the import, whose options name subcategory 1010. The
        // connection used here ends with its block, and the import runs on a new one.
        base.exec("INSERT INTO categories VALUES (10, 'ROMANS')");
        base.exec("INSERT INTO souscategorie VALUES (1010, 'divers', 10, 10)");
    }
    CatalogueBase base;
    if (base.open(basePath) != CatalogueBase::OpenOutcome::Opened)
        qFatal("cannot open the base");

    QElapsedTimer timer;
    // The timed span covers opening the file as well as importing it, as the shell's time also
    // includes reading the file.
    timer.start();
    QString error;
    const std::optional<ImportFile> file = ImportFile::open(table, std::nullopt, error);
    if (!file)
        qFatal("%s", qPrintable(error));
    ImportOptions options;
    options.subCategoryId = 1010;
    const ImportOutcome outcome = importBooks(base, *file, options);
    const double import = timer.nsecsElapsed() / 1e6;
    // Every row must have become a book, otherwise the time would be compared with a shell import
    // of more rows.
    if (outcome.status != ImportOutcome::Status::Imported || outcome.summary.booksAdded != rows)
        qFatal("import failed: %s", qPrintable(outcome.error));
    // Read before the export and preview, so their memory cannot count towards the import's peak.
    const double importPeak = peakMb();
    std::printf("import      %9.1f ms   shell .import %8.1f ms   ratio %5.2f (goal <= 5: %s)   peak %.0f MB (goal < "
                "300)\n",
                import, shellImport, import / shellImport, qPrintable(verdict(import / shellImport, 5)), importPeak);

    // Export against the shell's CSV output of the same rows and names.
    const QString query = QStringLiteral(
        "SELECT l.titre, a.nom, a.prenom, c.nom, c.prenom, e.nomediteur, l.sortie, l.isbn, l.type, l.langue, l.resume, "
        "l.note, k.nomcate, s.nomsouscat, r.nom, l.souscategorie, l.classement FROM livres l "
        "LEFT JOIN auteur a ON a.id = l.auteur LEFT JOIN auteur c ON c.id = l.coauteur AND l.coauteur <> 0 "
        "LEFT JOIN editeur e ON e.id = l.edition LEFT JOIN categories k ON k.idc = l.categorie "
        "LEFT JOIN souscategorie s ON s.idsc = l.souscategorie LEFT JOIN rangement r ON r.id = l.rangement "
        "ORDER BY l.id");
    const QString shellOut = dir.filePath(QStringLiteral("shell.csv"));
    const QString ourOut = dir.filePath(QStringLiteral("export.csv"));
    // The results come in the order of the two actions, the shell first. Both read the same base
    // file, which stays open here while the shell runs.
    const auto [shellExport, exportMs] = BenchTiming::alternatedMediansMs(
        [&](int) { runSqlite({QStringLiteral("-csv"), basePath, query}, shellOut); },
        [&](int) {
            if (exportBooks(base, ourOut, ExportPreset::Exchange).status != ExportOutcome::Status::Exported)
                qFatal("export failed");
        },
        3);
    std::printf("export      %9.1f ms   shell -csv    %8.1f ms   ratio %5.2f (goal <= 3: %s)\n", exportMs, shellExport,
                exportMs / shellExport, qPrintable(verdict(exportMs / shellExport, 3)));

    // Each run opens the table anew, so reading the file counts every time and not just the
    // mapping of the 20 rows.
    const double preview = BenchTiming::medianMs(
        [&](int) {
            QString previewError;
            const std::optional<ImportFile> opened = ImportFile::open(table, std::nullopt, previewError);
            if (!opened || opened->preview(20, previewError).size() != 20)
                qFatal("preview failed");
        },
        3);
    std::printf("preview     %9.1f ms   (goal < 500: %s)\n", preview, preview < 500 ? "ok" : "AU-DELÀ DU BUT");
    // A missed goal shows only in the printed text. Failed steps never get here, as qFatal ends
    // the program.
    return 0;
}
