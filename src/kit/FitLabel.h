#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <optional>

// A one-line label whose text, when wider than the label, starts at its left edge and ends in "…"; the
// whole text is then its tooltip. A text that fits keeps the label's alignment. A label allowed to shrink first
// draws a text too wide in a smaller font, step by step down to its limit, and cuts it only if it is still too
// wide then.
class FitLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    // True when the present text is wider than the room the label has for it, in the smallest font allowed.
    bool textElided() const;

    // The smallest share of the label's font a text too wide may be drawn in (1, the default, for none).
    void setShrinkLimit(qreal limit);
    // The font the present text is drawn in: the label's own, or a smaller one that lets it fit.
    QFont shownFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int room() const;
    int room(const QFontMetrics& metrics) const;
    void updateToolTip(bool elided);

    // What the present text needs in the label's font and room: measured again only when one of them changed,
    // not at every paint.
    struct Measured {
        QString text;
        QFont font;
        int width = 0;
        int margin = 0;
        int indent = 0;
        int frame = 0;
        qreal limit = 1;
        bool wrap = false;
        Qt::TextFormat format = Qt::AutoText;
        bool operator==(const Measured&) const = default;
    };
    struct Fit {
        Measured measured;
        QFont shown;
        bool elided = false;
    };
    const Fit& fit() const;
    QFont fittedFont() const;
    bool fittedElided(const QFont& shown) const;
    mutable std::optional<Fit> m_fit;

    // The tooltip this label gave itself; a tooltip set by other code is left alone.
    QString m_ownToolTip;
    qreal m_shrinkLimit = 1;
};
