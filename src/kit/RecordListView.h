#pragma once

#include <QTableView>

// A one-column list of records that stays fast at a million rows: unlike QListView, whose item layout is redone
// over every row after any insertion, removal or reset, a table with fixed row heights places rows by arithmetic.
// It looks and behaves as a list: no headers, no grid, one stretched column, whole rows selected, Tab leaves it.
class RecordListView : public QTableView
{
    Q_OBJECT
public:
    explicit RecordListView(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Rows as high as a list view's item for the current font and style.
    void fitRowHeight();
};
