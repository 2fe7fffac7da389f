/*
 * Imports the books of a text file into a base. runImport() first checks every option value, so
 * that a wrong command line returns Usage before any file is touched. It then opens the base and
 * the import file, gathers the choices in an ImportOptions and lets importBooks() do the work. The
 * outcome gives the summary on standard output, or a message on standard error with Failure.
 */
#include "cli/Cli.h"
#include "exchange/Importer.h"
#include "store/CatalogueBase.h"

#include <QCommandLineParser>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

const QCommandLineOption subCategoryOption(u"subcategory"_s, u"Sous-catégorie (son numéro, 1010 par exemple) où "
                                                             u"ranger les livres qui n'en nomment pas."_s,
                                           u"ID"_s);
const QCommandLineOption placeOption(u"place"_s, u"Rangement (son numéro) des livres qui n'en nomment pas."_s, u"ID"_s);
const QCommandLineOption formatOption(u"format"_s,
                                      u"Format du fichier : auto (par défaut), goodreads, librarything, calibre ou csv."_s,
                                      u"FORMAT"_s, u"auto"_s);
const QCommandLineOption duplicatesOption(u"duplicates"_s,
                                          u"Livres déjà présents (même ISBN, ou même titre et auteur) : skip (par "
                                          u"défaut) les ignore, keep les importe."_s,
                                          u"REGLE"_s, u"skip"_s);
const QCommandLineOption dryRunOption(u"dry-run"_s, u"Vérifie et compte sans rien écrire dans la base."_s);
const QCommandLineOption progressOption(u"progress"_s, u"Affiche l'avancement sur la sortie d'erreur."_s);

// A positive id, or nullopt after telling what is wrong.
std::optional<qint64> idValue(const QCommandLineParser& parser, const QCommandLineOption& option, Cli::Io& io)
{
    // An option that is not set gives 0, meaning no id. It cannot be confused with a typed value,
    // since "--place 0" is refused below.
    if (!parser.isSet(option))
        return 0;
    bool ok = false;
    const qint64 id = parser.value(option).toLongLong(&ok);
    // ok is false for text that is not a whole number and for one too large for 64 bits.
    if (!ok || id <= 0) {
        Cli::error(io, u"--%1 attend un numéro, pas « %2 »."_s.arg(option.names().first(), parser.value(option)));
        return std::nullopt;
    }
    return id;
}

int runImport(const QCommandLineParser& parser, const QStringList& positional, Cli::Io& io)
{
    // Both ids are read before either is tested, so that two wrong values are both told in one
    // run.
    const std::optional<qint64> subCategory = idValue(parser, subCategoryOption, io);
    const std::optional<qint64> place = idValue(parser, placeOption, io);
    if (!subCategory || !place)
        return Cli::Usage;
    // Stays empty for "auto", the default: ImportFile::open() then receives no format. Only a name
    // outside the list reaches the error in the last branch.
    std::optional<ImportFormat> format;
    const QString formatName = parser.value(formatOption);
    if (formatName == u"goodreads")
        format = ImportFormat::Goodreads;
    else if (formatName == u"librarything")
        format = ImportFormat::LibraryThing;
    else if (formatName == u"calibre")
        format = ImportFormat::Calibre;
    else if (formatName == u"csv")
        format = ImportFormat::Table;
    else if (formatName != u"auto") {
        Cli::error(io, u"format inconnu « %1 » : auto, goodreads, librarything, calibre ou csv."_s.arg(formatName));
        return Cli::Usage;
    }
    const QString rule = parser.value(duplicatesOption);
    // "skip" is the option's default, so an option left out passes this test; past it, the rule is
    // one of the two words and the choice made below needs no third case.
    if (rule != u"skip" && rule != u"keep") {
        Cli::error(io, u"--duplicates attend skip ou keep, pas « %1 »."_s.arg(rule));
        return Cli::Usage;
    }

    CatalogueBase base;
    if (!Cli::openBase(base, positional.at(0), io))
        return Cli::Failure;
    QString error;
    // Opened after the base, so when both paths are wrong only the base is reported. A file that
    // cannot be used leaves its reason in error.
    const std::optional<ImportFile> file = ImportFile::open(positional.at(1), format, error);
    if (!file) {
        Cli::error(io, error);
        return Cli::Failure;
    }
    ImportOptions options;
    // Both optionals hold a value here, as an empty one has already returned Usage; 0 stands for
    // an option not given.
    options.subCategoryId = *subCategory;
    options.storageId = *place;
    options.duplicates = rule == u"keep" ? DuplicateRule::Keep : DuplicateRule::Skip;
    options.dryRun = parser.isSet(dryRunOption);
    // The progress callback also carries Ctrl-C to the import, with or without --progress.
    const ImportOutcome outcome = importBooks(base, *file, options, Cli::progress(io, parser.isSet(progressOption)));
    switch (outcome.status) {
    case ImportOutcome::Status::Imported:
        // The summary is told whether this was a dry run, because that run also ends as Imported.
        io.out << summaryText(outcome.summary, options.dryRun) << '\n';
        return Cli::Success;
    case ImportOutcome::Status::Cancelled:
        Cli::error(io, u"import interrompu : rien n'a été écrit dans la base."_s);
        return Cli::Failure;
    case ImportOutcome::Status::Failed:
        // The common ending after the switch shows the importer's message.
        break;
    }
    Cli::error(io, outcome.error);
    return Cli::Failure;
}

const Cli::Registration registration(Cli::Command{
    .name = u"import"_s,
    .summary = u"Importe les livres d'un fichier CSV ou texte tabulé (Goodreads, LibraryThing, Calibre, tableur) "
               u"dans une base, en une seule transaction."_s,
    .arguments = {u"BASE"_s, u"FICHIER"_s},
    .options = {subCategoryOption, placeOption, formatOption, duplicatesOption, dryRunOption, progressOption},
    .run = runImport,
    .order = 20,
});

} // namespace
