#include "cli/Cli.h"

#include "catalogue/Dates.h"
#include "lending/DueDates.h"
#include "lending/LoanLedger.h"
#include "store/CatalogueBase.h"
#include "store/Preferences.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {

const QCommandLineOption dayOption(QStringLiteral("au"),
                                   QStringLiteral("Les retards au jour JJ/MM/AAAA (aujourd'hui sinon)."),
                                   QStringLiteral("JJ/MM/AAAA"));
const QCommandLineOption
    periodOption(QStringLiteral("duree-pret"),
                 QStringLiteral("Jours d'un prêt sans date de retour à lui (la préférence du programme sinon)."),
                 QStringLiteral("JOURS"));

// A field of a tab-separated line: tabs and line breaks become spaces.
QString field(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

int runOverdue(const QCommandLineParser& parser, const QStringList& positional, Cli::Io& io)
{
    QDate today = QDate::currentDate();
    if (parser.isSet(dayOption)) {
        const std::optional<qint64> day = Dates::readShortForm(parser.value(dayOption));
        if (!day) {
            Cli::error(io, QStringLiteral("« %1 » n'est pas une date JJ/MM/AAAA.").arg(parser.value(dayOption)));
            return Cli::Usage;
        }
        today = Dates::dateOf(*day);
    }
    int period = 0;
    if (parser.isSet(periodOption)) {
        bool ok = false;
        period = parser.value(periodOption).toInt(&ok);
        if (!ok || period < Preferences::minLoanPeriodDays || period > Preferences::maxLoanPeriodDays) {
            Cli::error(io, QStringLiteral("la durée d'un prêt est un nombre de jours de %1 à %2.")
                               .arg(Preferences::minLoanPeriodDays)
                               .arg(Preferences::maxLoanPeriodDays));
            return Cli::Usage;
        }
    } else {
        period = Preferences().loanPeriodDays();
    }

    CatalogueBase base;
    if (!Cli::openBase(base, positional.first(), io))
        return Cli::Failure;
    const LoanLedger ledger(base, period);
    const std::optional<std::vector<DueLoan>> loans = ledger.overdue(today);
    if (!loans) {
        Cli::error(io, QStringLiteral("les prêts n'ont pas pu être lus : %1").arg(ledger.failure()));
        return Cli::Failure;
    }
    for (const DueLoan& loan : *loans)
        io.out << field(loan.borrower) << '\t' << field(loan.title) << '\t' << Dates::shortForm(loan.loanDate) << '\t'
               << Dates::shortForm(loan.due) << '\t' << DueDates::daysLate(loan.due, today) << '\n';
    return Cli::Success;
}

const Cli::Registration registration({
    .name = QStringLiteral("overdue"),
    .summary = QStringLiteral("Liste les prêts en retard, le plus ancien d'abord : une ligne par prêt, séparée par "
                              "des tabulations (emprunteur, titre, date du prêt, date de retour prévue, jours de "
                              "retard). Rien quand aucun prêt n'est en retard."),
    .arguments = {QStringLiteral("BASE")},
    .options = {dayOption, periodOption},
    .run = runOverdue,
    .order = 60,
});

} // namespace
