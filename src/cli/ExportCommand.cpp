/*
 * Exports the books of a base to a CSV file. The format name is checked before the base is opened,
 * then exportBooks() does the work with the preset chosen from that name, and its outcome decides
 * both the message and the exit code. Success is told on standard output, a cancellation or a
 * failure on standard error.
 */
#include "cli/Cli.h"
#include "exchange/Exporter.h"
#include "store/CatalogueBase.h"

#include <QCommandLineParser>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

const QCommandLineOption formatOption(u"format"_s,
                                      u"exchange (par défaut) : UTF-8, virgule, fins de ligne LF ; spreadsheet : pour "
                                      u"un tableur français (BOM, point-virgule, CR LF, ISBN gardé en texte)."_s,
                                      u"FORMAT"_s, u"exchange"_s);
const QCommandLineOption progressOption(u"progress"_s, u"Affiche l'avancement sur la sortie d'erreur."_s);

int runExport(const QCommandLineParser& parser, const QStringList& positional, Cli::Io& io)
{
    // Gives "exchange" when the option is not set, so the default passes through the same check as
    // a typed name.
    const QString formatName = parser.value(formatOption);
    if (formatName != u"exchange" && formatName != u"spreadsheet") {
        Cli::error(io, u"format inconnu « %1 » : exchange ou spreadsheet."_s.arg(formatName));
        return Cli::Usage;
    }
    CatalogueBase base;
    if (!Cli::openBase(base, positional.at(0), io))
        return Cli::Failure;
    const ExportOutcome outcome =
        exportBooks(base, positional.at(1), formatName == u"spreadsheet" ? ExportPreset::Spreadsheet : ExportPreset::Exchange,
                    Cli::progress(io, parser.isSet(progressOption)));
    switch (outcome.status) {
    case ExportOutcome::Status::Exported:
        // The path goes in last, so a "%1" in a file name is not taken for a place to fill.
        io.out << u"%1 livre(s) exporté(s) dans « %2 »."_s.arg(outcome.books).arg(positional.at(1)) << '\n';
        return Cli::Success;
    case ExportOutcome::Status::Cancelled:
        Cli::error(io, u"export interrompu : le fichier n'a pas été écrit."_s);
        return Cli::Failure;
    case ExportOutcome::Status::Failed:
        // Leaves the switch for the common ending, which shows the exporter's own message.
        break;
    }
    Cli::error(io, outcome.error);
    return Cli::Failure;
}

const Cli::Registration registration(Cli::Command{
    .name = u"export"_s,
    .summary = u"Exporte tous les livres d'une base dans un fichier CSV."_s,
    .arguments = {u"BASE"_s, u"FICHIER"_s},
    .options = {formatOption, progressOption},
    .run = runExport,
    .order = 21,
});

} // namespace
