/*
 * Lists the loans that are late on a given day, one tab-separated line per loan. The day and the
 * loan period are settled first, from the options or their defaults, so that a wrong value returns
 * Usage before the base is opened. LoanLedger then picks the late loans, and the command only
 * formats them.
 */
#include "cli/Cli.h"

#include "catalogue/Dates.h"
#include "lending/DueDates.h"
#include "lending/LoanLedger.h"
#include "store/CatalogueBase.h"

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

int runOverdue(const QCommandLineParser& parser, const QStringList& positional, Cli::Io& io)
{
    // The Cli:: prefix matters: in this file, plain dayOption is the option object above, not the
    // function. The function has already told the error when it returns nothing.
    const std::optional<QDate> day = Cli::dayOption(parser, dayOption, io);
    if (!day)
        return Cli::Usage;
    const std::optional<int> period = Cli::loanPeriodOption(parser, periodOption, io);
    if (!period)
        return Cli::Usage;
    const QDate today = *day;

    CatalogueBase base;
    if (!Cli::openBase(base, positional.first(), io))
        return Cli::Failure;
    const LoanLedger ledger(base, *period);
    const std::optional<std::vector<DueLoan>> loans = ledger.overdue(today);
    // No value means that the reading failed. An empty list is a success: nothing is printed and
    // the exit code is 0.
    if (!loans) {
        Cli::error(io, QStringLiteral("les prêts n'ont pas pu être lus : %1").arg(ledger.failure()));
        return Cli::Failure;
    }
    // Borrower and title are free text, where a tab or a line break would shift the fields or
    // split the line. The days late are counted from the same day that selected the loans, so the
    // list and its last column agree.
    for (const DueLoan& loan : *loans)
        io.out << Cli::tabField(loan.borrower) << '\t' << Cli::tabField(loan.title) << '\t'
               << Dates::shortForm(loan.loanDate) << '\t' << Dates::shortForm(loan.due) << '\t'
               << DueDates::daysLate(loan.due, today) << '\n';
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
