#include "kit/FitLabel.h"

#include <QPainter>
#include <QStyle>

int FitLabel::room() const
{
    int width = contentsRect().width() - 2 * margin();
    // A framed label indents its text by half an "x" when no indent is set.
    if (frameWidth() > 0 && indent() < 0)
        width -= fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    else if (indent() > 0)
        width -= indent();
    return width;
}

bool FitLabel::textElided() const
{
    if (wordWrap() || text().isEmpty() || text().contains(QLatin1Char('\n')) || textFormat() == Qt::RichText)
        return false;
    return fontMetrics().horizontalAdvance(text()) > room();
}

void FitLabel::updateToolTip(bool elided)
{
    if (elided) {
        if (toolTip().isEmpty() || toolTip() == m_ownToolTip) {
            m_ownToolTip = text();
            setToolTip(m_ownToolTip);
        }
    } else if (!m_ownToolTip.isEmpty()) {
        if (toolTip() == m_ownToolTip)
            setToolTip(QString());
        m_ownToolTip.clear();
    }
}

void FitLabel::paintEvent(QPaintEvent* event)
{
    const bool elided = textElided();
    updateToolTip(elided);
    if (!elided) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    area.setLeft(area.right() - room() + 1);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    style()->drawItemText(&painter, area, Qt::AlignLeft | (vertical ? vertical : Qt::AlignVCenter), palette(),
                          isEnabled(), shown, foregroundRole());
}
