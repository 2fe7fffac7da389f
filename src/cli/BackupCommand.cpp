/*
 * Makes a copy of a base on demand through Backups and prints the path of the copy on standard
 * output, where a script can pick it up; a failure leaves only the message on standard error.
 */
#include "backup/Backups.h"
#include "cli/Cli.h"
#include "store/Clock.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {

using namespace Qt::StringLiterals;

const QCommandLineOption progressOption(u"progress"_s, u"Affiche l'avancement sur la sortie d'erreur."_s);

int runBackup(const QCommandLineParser& parser, const QStringList& positional, Cli::Io& io)
{
    const Clock clock;
    const Backups backups(clock);
    // at(0) relies on Cli::run() having counted the arguments; value(1) gives an empty text when
    // DOSSIER is left out, where at(1) would be out of range.
    const Backups::Outcome outcome = backups.copy(positional.at(0), Backups::Kind::OnDemand, positional.value(1),
                                                  Cli::progress(io, parser.isSet(progressOption)));
    if (!outcome.ok) {
        Cli::error(io, outcome.message);
        return Cli::Failure;
    }
    io.out << outcome.path << '\n';
    return Cli::Success;
}

const Cli::Registration registration({
    .name = u"backup"_s,
    .summary = u"Fait une copie de sécurité de la base, contrôlée, dans DOSSIER ou dans le dossier « sauvegardes » "
               u"à côté d'elle, et affiche son chemin."_s,
    .arguments = {u"BASE"_s, u"[DOSSIER]"_s},
    .options = {progressOption},
    .run = runBackup,
    .order = 60,
});

} // namespace
