#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <optional>
#include <vector>

// One entry of the loan list: the loan's identifier (its item data) and what its four columns show.
struct LoanRow {
    qint64 loanId = 0;
    qint64 start = 0;          // date value of the loan
    std::optional<qint64> end; // date value of the return; none while the book is out
    QString title;
    QString borrower;
    bool operator==(const LoanRow& other) const = default;
};

// The loan list: "Début", "Fin" ("En cours" while lent), "Titre", "Preté à:". data() only reads the rows and
// formats the two dates of the rows the view paints. Qt::UserRole gives the loan identifier in every column.
class LoanListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Start = 0, End, Title, Borrower, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setRows(std::vector<LoanRow> rows);
    void clear();
    const std::vector<LoanRow>& rows() const { return m_rows; }
    // Loan identifier of row, 0 outside the list.
    qint64 loanIdAt(int row) const;

private:
    std::vector<LoanRow> m_rows;
};
