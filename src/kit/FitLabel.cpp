/*
 * Draws a label's text whole in its own font, whole in a smaller font, or cut with an ellipsis,
 * whichever is the first to fit. The decision is measured by fit() and cached with the values it
 * was measured from; painting, shownFont and textElided all read that one result. Painting also
 * brings the tooltip into line with it.
 */
#include "kit/FitLabel.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace {
// Each step of shrinking takes this share of the label's font off.
constexpr qreal shrinkStep = 0.05;
} // namespace

int FitLabel::room() const
{
    return room(fontMetrics());
}

// The width left for text inside the frame, both margins and the indent. The automatic indent
// depends on the font, so each smaller font tried needs its own call. The result can be zero or
// negative on a very narrow label.
int FitLabel::room(const QFontMetrics& metrics) const
{
    int width = contentsRect().width() - 2 * margin();
    // A framed label indents its text by half an "x" when no indent is set.
    if (frameWidth() > 0 && indent() < 0)
        width -= metrics.horizontalAdvance(QLatin1Char('x')) / 2;
    else if (indent() > 0)
        width -= indent();
    return width;
}

void FitLabel::setShrinkLimit(qreal limit)
{
    // Limits outside the range are pulled in: 0 becomes 0.1 and 2 becomes 1, which turns shrinking
    // off. The limit is part of Measured, so the repaint measures again.
    m_shrinkLimit = std::clamp(limit, 0.1, 1.0);
    update();
}

const FitLabel::Fit& FitLabel::fit() const
{
    // The values stand in the order of Measured's fields. A new property that affects the fit has
    // to be added to both, or a stale result would be reused.
    Measured present{text(), font(), contentsRect().width(), margin(), indent(), frameWidth(), m_shrinkLimit,
                     wordWrap(), textFormat()};
    if (!m_fit || m_fit->measured != present) {
        const QFont shown = fittedFont();
        m_fit = Fit{std::move(present), shown, fittedElided(shown)};
    }
    return *m_fit;
}

QFont FitLabel::shownFont() const
{
    return fit().shown;
}

bool FitLabel::textElided() const
{
    return fit().elided;
}

QFont FitLabel::fittedFont() const
{
    const QFont own = font();
    if (m_shrinkLimit >= 1 || wordWrap() || text().isEmpty() || textFormat() == Qt::RichText ||
        fontMetrics().horizontalAdvance(text()) <= room())
        return own;
    // A font set in pixels reports a point size of -1, so its size must be read and written in
    // pixels.
    const bool inPixels = own.pointSizeF() <= 0;
    const qreal size = inPixels ? own.pixelSize() : own.pointSizeF();
    QFont smaller = own;
    for (int step = 1;; ++step) {
        // With a limit of 0.88 the shares tried are 0.95, 0.90 and 0.88. The last equals the
        // limit, which ends the loop even if the text is still too wide.
        const qreal share = std::max(1 - step * shrinkStep, m_shrinkLimit);
        if (inPixels)
            smaller.setPixelSize(std::max(1, qRound(size * share)));
        else
            smaller.setPointSizeF(size * share);
        const QFontMetrics metrics(smaller, const_cast<FitLabel*>(this));
        if (metrics.horizontalAdvance(text()) <= room(metrics) || share <= m_shrinkLimit)
            return smaller;
    }
}

bool FitLabel::fittedElided(const QFont& shown) const
{
    // Wrapped, rich and multi-line texts are never cut, as the ellipsis is made for a single plain
    // line.
    if (wordWrap() || text().isEmpty() || text().contains(QLatin1Char('\n')) || textFormat() == Qt::RichText)
        return false;
    const QFontMetrics metrics(shown, const_cast<FitLabel*>(this));
    return metrics.horizontalAdvance(text()) > room(metrics);
}

void FitLabel::updateToolTip(bool elided)
{
    if (elided) {
        // The tooltip is replaced only when it is empty or still the one set here, so it follows a
        // changed text without overwriting another's.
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
    const Fit& fitted = fit();
    const bool elided = fitted.elided;
    updateToolTip(elided);
    const QFont shownFont = fitted.shown;
    // Nothing to adapt: QLabel does the painting, including wrapped and rich text.
    if (!elided && shownFont == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    painter.setFont(shownFont);
    const QFontMetrics metrics(shownFont, this);
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (!elided) {
        // Smaller, whole, and aligned as the label is.
        style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                              isEnabled(), text(), foregroundRole());
        return;
    }
    // Takes the indent off the left side. With a right edge at 99 and a room of 95, the left
    // becomes 5, and the width is again 95.
    area.setLeft(area.right() - room(metrics) + 1);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, area.width());
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    style()->drawItemText(&painter, area, Qt::AlignLeft | (vertical ? vertical : Qt::AlignVCenter), palette(),
                          isEnabled(), shown, foregroundRole());
}
