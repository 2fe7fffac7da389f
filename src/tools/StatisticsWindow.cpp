/*
 * Builds the statistics window once at fixed 800 by 600 coordinates and afterwards only scales it.
 * The constructor creates the child widgets and then hands the window to the layout registry,
 * which every resize event asks to scale against that same base size. The widgets are public
 * members, so their content and the other buttons' actions come from outside; only closing is
 * connected here. Becoming the active window is passed on as a signal.
 */
#include "tools/StatisticsWindow.h"

#include "kit/Widgets.h"
#include "tools/ChartView.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

// Qt::Window keeps this a separate top-level window even when it has a parent; without the flag it
// would be drawn inside the parent.
StatisticsWindow::StatisticsWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("statisticsWindow"));
    setWindowTitle(QStringLiteral("Ovidal tesk: Statistiques"));
    setMinimumSize(baseSize);
    resize(baseSize);

    // The order here is the order of summaryLabels, so whoever fills them by index depends on it:
    // 0 is books, 5 is books never lent.
    const char* const summaryNames[] = {"booksCountLabel",      "authorsCountLabel", "publishersCountLabel",
                                        "loansInProgressLabel", "loansOverdueLabel", "neverLentLabel"};
    int x = 10;
    for (const char* name : summaryNames) {
        // A name over its number: a plain label, since a fitted one draws a single line.
        auto* label = ui::make<QLabel>(this, name, {x, 4, 125, 36});
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        ui::setSunken(label);
        summaryLabels.append(label);
        // A width of 125 plus a gap of 6: the left edges run 10, 141 up to 665, and the last label
        // ends at 790, level with the chart's right edge (240 + 550).
        x += 131;
    }

    chartList = ui::make<QListWidget>(this, "chartList", {10, 44, 220, 500});
    chartList->setAccessibleName(QStringLiteral("Graphiques"));
    chartView = ui::make<ChartView>(this, "chartView", {240, 44, 550, 340});
    tableView = ui::make<QTableWidget>(this, "tableView", {240, 392, 550, 152});
    tableView->setColumnCount(2);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->verticalHeader()->hide();
    tableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tableView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    stateLabel = ui::label(this, "stateLabel", {10, 556, 220, 30});
    saveButton = ui::button(this, "saveButton", {240, 556, 170, 30}, QStringLiteral("Enregistrer le graphique…"));
    printButton = ui::button(this, "printButton", {420, 556, 120, 30}, QStringLiteral("Imprimer…"));
    refreshButton = ui::button(this, "refreshButton", {550, 556, 110, 30}, QStringLiteral("Actualiser"));
    closeButton = ui::button(this, "closeButton", {670, 556, 120, 30}, QStringLiteral("Fermer"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    m_layout.addWindow(this);
}

bool StatisticsWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Q_EMIT activated();
    return QWidget::event(event);
}

void StatisticsWindow::resizeEvent(QResizeEvent* event)
{
    m_layout.scale(size(), baseSize);
    QWidget::resizeEvent(event);
}
