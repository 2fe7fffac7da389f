/*
 * Builds a fixed-layout dialog that lists loans in a history table, in one of two arrangements
 * picked by the mode at construction. In Borrowers mode a summary table sits above the history,
 * and choosing a row there passes that borrower's name to the borrowerChosen callback. The dialog
 * fetches nothing itself, so the history changes only when setHistory or setFailure is called,
 * each of which replaces what was listed.
 */
#include "loans/LoanHistoryDialog.h"

#include "catalogue/Dates.h"
#include "kit/Widgets.h"
#include "lending/DueDates.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

QTreeWidget* table(QWidget* parent, const char* name, const QRect& geometry, const QStringList& headers,
                   const std::vector<int>& widths)
{
    auto* list = ui::make<QTreeWidget>(parent, name, geometry);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels(headers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header labels set the column count, so they come before the widths, which are matched to
    // columns by position.
    for (size_t column = 0; column < widths.size(); ++column)
        list->setColumnWidth(static_cast<int>(column), widths[column]);
    return list;
}

// Text of the last history column. A return date takes precedence, so a loan returned late shows
// only its date. Otherwise a lateness of 1 gives "En retard de 1 jour", 3 gives "En retard de 3
// jours", and zero or less gives "En cours".
QString state(const DueLoan& loan, const QDate& today)
{
    if (loan.returnDate)
        return Dates::shortForm(*loan.returnDate);
    const qint64 late = DueDates::daysLate(loan.due, today);
    if (late > 0)
        return QStringLiteral("En retard de %1 jour%2").arg(late).arg(late > 1 ? "s" : "");
    return QStringLiteral("En cours");
}

} // namespace

LoanHistoryDialog::LoanHistoryDialog(Mode mode, const QString& heading, QWidget* parent) : QDialog(parent), m_mode(mode)
{
    const bool borrowers = mode == Mode::Borrowers;
    setObjectName(borrowers ? QStringLiteral("borrowersDialog") : QStringLiteral("bookHistoryDialog"));
    setWindowTitle(borrowers ? QStringLiteral("Emprunteurs") : QStringLiteral("Historique des prêts"));
    // The borrower table ends at 240, so the history starts at 250 below it, or at 50 without it.
    // The dialog heights follow: 520 or 320.
    const int historyTop = borrowers ? 250 : 50;
    resize(620, historyTop + 270);

    headingLabel = ui::label(this, "headingLabel", QRect(10, 10, 600, 25), heading);
    if (borrowers) {
        borrowerList = table(this, "borrowerList", QRect(10, 40, 600, 200),
                             {QStringLiteral("Emprunteur"), QStringLiteral("En cours"), QStringLiteral("En retard"),
                              QStringLiteral("Rendus")},
                             {300, 90, 90, 90});
        // The item is null when no row is current, and calling an empty std::function would throw,
        // so both are tested first.
        connect(borrowerList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            if (item && borrowerChosen)
                borrowerChosen(item->data(0, Qt::UserRole).toString());
        });
    }
    historyCaption = ui::label(this, "historyCaption", QRect(10, historyTop, 600, 20),
                               borrowers ? QStringLiteral("Historique de l'emprunteur choisi:")
                                         : QStringLiteral("Prêts de ce livre, du plus ancien au plus récent:"));
    historyList = table(this, "historyList", QRect(10, historyTop + 20, 600, 200),
                        {borrowers ? QStringLiteral("Titre") : QStringLiteral("Emprunteur"), QStringLiteral("Prêté le"),
                         QStringLiteral("À rendre le"), QStringLiteral("Rendu le")},
                        {250, 90, 90, 150});
    closeButton = ui::button(this, "closeButton", QRect(510, historyTop + 230, 100, 30), QStringLiteral("Fermer"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void LoanHistoryDialog::setBorrowers(const std::vector<BorrowerSummary>& borrowers)
{
    // Book mode never creates this table.
    if (!borrowerList)
        return;
    borrowerList->clear();
    QList<QTreeWidgetItem*> items;
    for (const BorrowerSummary& b : borrowers) {
        auto* item = new QTreeWidgetItem({b.name, QString::number(b.open), QString::number(b.overdue),
                                          QString::number(b.returned)});
        // The selection handler reads the name from this role, not from the displayed text.
        item->setData(0, Qt::UserRole, b.name);
        items << item;
    }
    borrowerList->addTopLevelItems(items);
}

void LoanHistoryDialog::setHistory(const std::vector<DueLoan>& loans, const QDate& today)
{
    historyList->clear();
    QList<QTreeWidgetItem*> items;
    for (const DueLoan& loan : loans) {
        items << new QTreeWidgetItem({m_mode == Mode::Borrowers ? loan.title : loan.borrower,
                                      Dates::shortForm(loan.loanDate), Dates::shortForm(loan.due), state(loan, today)});
    }
    // The tree takes ownership of the items, and the clear() of a later call deletes them.
    historyList->addTopLevelItems(items);
}

void LoanHistoryDialog::setFailure(const QString& text)
{
    historyList->clear();
    // The text fills only the first column; the next setHistory removes the line.
    historyList->addTopLevelItem(new QTreeWidgetItem({text}));
}
