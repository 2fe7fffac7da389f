/*
 * Prints the statistics of a base as tab-separated lines, table after table. The day and the loan
 * period come from the options or their defaults and are checked before the base is opened.
 * Statistics::compute() does all the counting; the command then tells apart a cancelled run, a
 * failed one and a result, and writes to standard output only in the last case.
 */
#include "cli/Cli.h"

#include "stats/Statistics.h"
#include "store/CatalogueBase.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {

const QCommandLineOption dayOption(QStringLiteral("au"),
                                   QStringLiteral("Compte les prêts comme au jour JJ/MM/AAAA (aujourd'hui sinon)."),
                                   QStringLiteral("JJ/MM/AAAA"));
const QCommandLineOption
    periodOption(QStringLiteral("duree-pret"),
                 QStringLiteral("Jours d'un prêt avant qu'il soit en retard (la préférence du programme sinon)."),
                 QStringLiteral("JOURS"));

int runStats(const QCommandLineParser& parser, const QStringList& positional, Cli::Io& io)
{
    const std::optional<QDate> day = Cli::dayOption(parser, dayOption, io);
    if (!day)
        return Cli::Usage;
    const std::optional<int> period = Cli::loanPeriodOption(parser, periodOption, io);
    if (!period)
        return Cli::Usage;
    Statistics::Options options;
    options.today = *day;
    options.loanPeriodDays = *period;

    CatalogueBase base;
    if (!Cli::openBase(base, positional.first(), io))
        return Cli::Failure;
    // false prints no percentage, as this command has no --progress option, but the callback is
    // still needed: it is how Ctrl-C reaches the computation.
    const Statistics::Result result = Statistics::compute(base, options, Cli::progress(io, false));
    // Tested before the missing result, so that an interruption gets its own message and not the
    // error text of a failure.
    if (result.cancelled) {
        Cli::error(io, QStringLiteral("interrompu, rien n'a été écrit."));
        return Cli::Failure;
    }
    if (!result.statistics) {
        Cli::error(io, result.error);
        return Cli::Failure;
    }
    // Every line has three fields: the table, then its header line, then one line per row.
    for (const StatTable* table : result.statistics->tables()) {
        // The key starts every line, so the lines of one table can be filtered out of the whole. A
        // table without rows still gives its header line.
        io.out << table->key << '\t' << Cli::tabField(table->labelHeader) << '\t' << Cli::tabField(table->countHeader)
               << '\n';
        for (const StatRow& row : table->rows)
            io.out << table->key << '\t' << Cli::tabField(row.label) << '\t' << row.count << '\n';
    }
    return Cli::Success;
}

const Cli::Registration registration({
    .name = QStringLiteral("stats"),
    .summary = QStringLiteral("Affiche les statistiques de la base : une table par graphique de la fenêtre "
                              "Statistiques, en lignes séparées par des tabulations (table, libellé, nombre), "
                              "chaque table précédée de sa ligne d'en-tête."),
    .arguments = {QStringLiteral("BASE")},
    .options = {dayOption, periodOption},
    .run = runStats,
    .order = 60,
});

} // namespace
