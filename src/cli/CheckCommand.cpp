/*
 * Runs BaseChecks on a base and turns the result into an exit code, so that a script can test a
 * base without reading the text.
 */
#include "backup/BaseCheck.h"
#include "cli/Cli.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {

using namespace Qt::StringLiterals;

const QCommandLineOption progressOption(u"progress"_s, u"Affiche l'avancement sur la sortie d'erreur."_s);

int runCheck(const QCommandLineParser& parser, const QStringList& positional, Cli::Io& io)
{
    const BaseCheck result = BaseChecks::check(positional.at(0), Cli::progress(io, parser.isSet(progressOption)));
    if (result.sound()) {
        io.out << "La base est saine.\n";
        return Cli::Success;
    }
    // Each problem gets its own line on standard error, and standard output stays empty when the
    // base is not sound.
    for (const QString& problem : result.problems)
        Cli::error(io, problem);
    return Cli::Failure;
}

const Cli::Registration registration({
    .name = u"check"_s,
    .summary = u"Contrôle la base sans rien y écrire : intégrité SQLite, tables et colonnes du catalogue, version."_s,
    .arguments = {u"BASE"_s},
    .options = {progressOption},
    .run = runCheck,
    .order = 61,
});

} // namespace
