#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <optional>
#include <vector>

// One entry of the loan list: the loan's identifier (its item data), its book and what its four columns show.
struct LoanRow {
    qint64 loanId = 0;
    qint64 bookId = 0;
    qint64 start = 0;          // date value of the loan
    std::optional<qint64> end; // date value of the return; none while the book is out
    QString title;
    QString borrower;
    // A NULL title or borrower shows empty and matches no filter text.
    bool titleNull = false;
    bool borrowerNull = false;
    bool operator==(const LoanRow& other) const = default;
};

// The loan list: "Début", "Fin" ("En cours" while lent), "Titre", "Preté à:". It shows rows of a vector that
// another object keeps, by their positions, so a new filter copies no text. data() only reads the rows and
// formats the two dates of the rows the view paints. Qt::UserRole gives the loan identifier in every column.
class LoanListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Start = 0, End, Title, Borrower, ColumnCount, Late = ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Shows source[shown[0]], source[shown[1]]... source must stay as it is until the next setRows() or clear():
    // whoever changes it calls setRows() again right away.
    void setRows(const std::vector<LoanRow>& source, std::vector<int> shown);
    // The same, with a fifth column "Retard": late[i] days for the row shown at i (the overdue loans).
    void setRows(const std::vector<LoanRow>& source, std::vector<int> shown, std::vector<qint64> late);
    void clear();
    // The row shown at row; row must be inside the list.
    const LoanRow& row(int row) const { return (*m_source)[static_cast<size_t>(m_shown[static_cast<size_t>(row)])]; }
    // Loan identifier of row, 0 outside the list.
    qint64 loanIdAt(int row) const;

private:
    bool holds(int row) const;

    const std::vector<LoanRow>* m_source = nullptr;
    std::vector<int> m_shown;
    std::optional<std::vector<qint64>> m_late;
};
