#include "cli/Cli.h"

#include "catalogue/Dates.h"
#include "stats/Statistics.h"
#include "store/CatalogueBase.h"
#include "store/Preferences.h"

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

// A field of a tab-separated line: tabs and line breaks become spaces.
QString field(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

int runStats(const QCommandLineParser& parser, const QStringList& positional, Cli::Io& io)
{
    Statistics::Options options;
    options.today = QDate::currentDate();
    if (parser.isSet(dayOption)) {
        const std::optional<qint64> day = Dates::readShortForm(parser.value(dayOption));
        if (!day) {
            Cli::error(io, QStringLiteral("« %1 » n'est pas une date JJ/MM/AAAA.").arg(parser.value(dayOption)));
            return Cli::Usage;
        }
        options.today = Dates::dateOf(*day);
    }
    if (parser.isSet(periodOption)) {
        bool ok = false;
        const int days = parser.value(periodOption).toInt(&ok);
        if (!ok || days < Preferences::minLoanPeriodDays || days > Preferences::maxLoanPeriodDays) {
            Cli::error(io, QStringLiteral("la durée d'un prêt est un nombre de jours de %1 à %2.")
                               .arg(Preferences::minLoanPeriodDays)
                               .arg(Preferences::maxLoanPeriodDays));
            return Cli::Usage;
        }
        options.loanPeriodDays = days;
    } else {
        options.loanPeriodDays = Preferences().loanPeriodDays();
    }

    CatalogueBase base;
    if (!Cli::openBase(base, positional.first(), io))
        return Cli::Failure;
    const Statistics::Result result = Statistics::compute(base, options, Cli::progress(io, false));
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
        io.out << table->key << '\t' << field(table->labelHeader) << '\t' << field(table->countHeader) << '\n';
        for (const StatRow& row : table->rows)
            io.out << table->key << '\t' << field(row.label) << '\t' << row.count << '\n';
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
