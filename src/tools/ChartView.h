#pragma once

#include "stats/Statistics.h"

#include <QWidget>

// Draws one statistics table with the charts' own painting code, at the view's present size.
class ChartView : public QWidget
{
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);

    void setTable(const StatTable& table);
    const StatTable& table() const { return m_table; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatTable m_table;
};
