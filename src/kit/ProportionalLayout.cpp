#include "kit/ProportionalLayout.h"

#include "kit/Widgets.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cmath>

ProportionalLayout::ProportionalLayout(QWidget& mainWindow) : m_main(mainWindow) {}

void ProportionalLayout::addLogos(QWidget* small, QWidget* large)
{
    m_logos.push_back({small, large});
}

QSize ProportionalLayout::correctedSize(const QSize& size)
{
    QSize corrected = size;
    if (size.width() < baseSize.width() || size.height() < baseSize.height())
        corrected = baseSize;
    // Width 1.2 x height, compared exactly in whole numbers; a window of the base width may be taller.
    if (size.width() * 5 != size.height() * 6 && corrected.width() != baseSize.width())
        corrected = QSize(static_cast<int>(std::lround(1.2 * size.height())), size.height());
    return corrected;
}

void ProportionalLayout::layOut()
{
    // A minimised window keeps the layout it had.
    if (m_main.isMinimized())
        return;
    const QSize present = m_main.size();
    const QSize corrected = correctedSize(present);
    if (corrected != present) {
        m_main.resize(corrected);
        // A shown window lays itself out again from the size change event that the resize sent; a hidden
        // one only takes the new size, so the pass goes on with it.
        if (m_main.size() != present) {
            if (m_main.isVisible())
                return;
            layOut();
            return;
        }
    }
    m_registry.scale(present, baseSize);
    if (afterScaling)
        afterScaling();
    placeLogos(present);
}

void ProportionalLayout::placeLogos(const QSize& size)
{
    const bool large = size.width() > largeLogoThreshold && size.height() > largeLogoThreshold;
    for (const Logos& logos : m_logos) {
        if (large) {
            // Its picture's proportions give its place.
            ui::showPendingPicture(logos.large);
            logos.large->setGeometry(largeLogoRect(logos.large));
            logos.large->show();
            logos.small->hide();
        } else {
            logos.small->move(0, 0);
            logos.small->show();
            logos.large->hide();
        }
    }
}

QRect ProportionalLayout::largeLogoRect(const QWidget* logo)
{
    // The picture keeps its proportions inside the box, and shrinks further so that no other control of its
    // window lies on it: the view is exactly the drawn picture.
    const auto* label = qobject_cast<const QLabel*>(logo);
    const QSize picture = label && !label->pixmap().isNull() ? label->pixmap().size() : largeLogoGeometry.size();
    QSizeF drawn = QSizeF(picture).scaled(QSizeF(largeLogoGeometry.size()), Qt::KeepAspectRatio);
    const QWidget* window = logo->parentWidget();
    if (window) {
        // Only the controls stacked above the logo (built after it) can lie on it.
        const QObjectList& children = window->children();
        for (qsizetype i = children.indexOf(logo) + 1; i < children.size(); ++i) {
            const auto* control = qobject_cast<const QWidget*>(children.at(i));
            if (!control || control->isWindow() || control->objectName().endsWith(QLatin1String("Logo")))
                continue;
            const QRect g = control->geometry();
            if (g.right() < 0 || g.bottom() < 0 || g.left() >= drawn.width() || g.top() >= drawn.height())
                continue;
            // The largest picture anchored at the corner that ends left of the control or above it.
            const double factor = std::max(g.left() / drawn.width(), g.top() / drawn.height());
            drawn *= std::clamp(factor, 0.0, 1.0);
        }
    }
    return {largeLogoGeometry.topLeft(), QSize(static_cast<int>(drawn.width()), static_cast<int>(drawn.height()))};
}
