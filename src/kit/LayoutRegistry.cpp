/*
 * Keeps the base rectangle of each registered control and computes its present geometry from it.
 * The entries lie in a vector in order of registration, and a hash maps each control to its
 * position there. Scaling starts from the base rectangles every time, so rounding errors do not
 * build up over repeated resizes. Entries are never removed, so registered controls must still
 * exist when scale runs.
 */
#include "kit/LayoutRegistry.h"

#include "kit/Widgets.h"

#include <QVariant>
#include <QWidget>

namespace {
// Only the capacity reserved at the start, not a limit.
constexpr int expectedControls = 512;
}

LayoutRegistry::LayoutRegistry()
{
    m_entries.reserve(expectedControls);
    m_index.reserve(expectedControls);
}

void LayoutRegistry::add(QWidget* control)
{
    const QVariant base = control->property(ui::baseGeometryProperty);
    const QRect geometry = base.isValid() ? base.toRect() : control->geometry();
    if (const auto found = m_index.constFind(control); found != m_index.cend()) {
        m_entries[*found].base = geometry;
        return;
    }
    // size() is the position the new entry is about to take, so the index is filled before the
    // vector grows.
    m_index.insert(control, size());
    m_entries.push_back({control, geometry});
}

void LayoutRegistry::addWindow(QWidget* window, const QStringList& excluded)
{
    addTree(window, excluded);
}

void LayoutRegistry::addTree(QWidget* parent, const QStringList& excluded)
{
    for (QObject* child : parent->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        // Skipping here leaves out the whole subtree, not just this control.
        if (!control || control->isWindow() || excluded.contains(control->objectName()))
            continue;
        if (control->property(ui::baseGeometryProperty).isValid())
            add(control);
        // Also descends into controls without a base geometry, since those inside may have one.
        addTree(control, excluded);
    }
}

// Neither side of base may be zero, as both are divisors. From a base width of 810 to 1215, a
// control at x 5 with width 5 gets its edges at 8 and 15, hence a width of 7.
void LayoutRegistry::scale(const QSize& present, const QSize& base) const
{
    const int w = present.width(), h = present.height(), bw = base.width(), bh = base.height();
    for (const Entry& entry : m_entries) {
        const QRect& b = entry.base;
        // Each edge scaled and rounded, the size taken between the edges: controls that touch at the base size
        // touch at every size, with no seam of a pixel between them.
        const int left = scaled(b.x(), w, bw);
        const int top = scaled(b.y(), h, bh);
        entry.control->setGeometry(left, top, scaled(b.x() + b.width(), w, bw) - left,
                                   scaled(b.y() + b.height(), h, bh) - top);
    }
}

QRect LayoutRegistry::baseGeometry(const QWidget* control) const
{
    const auto found = m_index.constFind(control);
    return found == m_index.cend() ? QRect() : m_entries[*found].base;
}

// Works on magnitudes and restores the sign at the end, so negative values round like positive
// ones: 5/2 gives 2, 7/2 gives 4 and -5/2 gives -2. The product is taken in 64 bits because it can
// exceed an int.
int LayoutRegistry::scaled(int value, int numerator, int denominator)
{
    const qint64 product = qint64(value) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const qint64 n = product < 0 ? -product : product;
    const qint64 d = denominator < 0 ? -qint64(denominator) : qint64(denominator);
    qint64 quotient = n / d;
    const qint64 twiceRemainder = 2 * (n % d);
    if (twiceRemainder > d || (twiceRemainder == d && quotient % 2 == 1))
        ++quotient;
    return static_cast<int>(negative ? -quotient : quotient);
}
