/*
 * Keeps its own copy of a table and repaints it whole on a white ground.
 */
#include "tools/ChartView.h"

#include "stats/Chart.h"

#include <QPainter>

ChartView::ChartView(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole rectangle, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartView::setTable(const StatTable& table)
{
    m_table = table;
    setAccessibleName(table.title);
    update();
}

void ChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    Chart::draw(painter, m_table, QRectF(rect()), font());
}
