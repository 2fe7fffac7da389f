#pragma once

#include <QLabel>

// A one-line label whose text, when wider than the label, starts at its left edge and ends in "…"; the
// whole text is then its tooltip. A text that fits keeps the label's alignment.
class FitLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    // True when the present text is wider than the room the label has for it.
    bool textElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int room() const;
    void updateToolTip(bool elided);

    // The tooltip this label gave itself; a tooltip set by other code is left alone.
    QString m_ownToolTip;
};
