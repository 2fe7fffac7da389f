#pragma once

#include "kit/LayoutRegistry.h"

#include <QList>
#include <QWidget>

class ChartView;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

// The collection's numbers: the summary along the top, the list of charts, the chosen chart and its table.
// Built at base geometry and scaled with the window's size; the controller fills it.
class StatisticsWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize baseSize{800, 600};

    explicit StatisticsWindow(QWidget* parent = nullptr);

    // Books, authors, publishers, loans in progress, overdue, books never lent.
    QList<QLabel*> summaryLabels;
    QListWidget* chartList = nullptr;
    ChartView* chartView = nullptr;
    QTableWidget* tableView = nullptr;
    QLabel* stateLabel = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* refreshButton = nullptr;
    QPushButton* closeButton = nullptr;

Q_SIGNALS:
    // The window became the active one: the numbers may be out of date.
    void activated();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LayoutRegistry m_layout;
};
