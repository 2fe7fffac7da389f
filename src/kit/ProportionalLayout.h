#pragma once

#include "kit/LayoutRegistry.h"

#include <QSize>
#include <functional>
#include <vector>

class QWidget;

// Scales the registered controls of every window with the main window's size. The main window is kept at
// least at its base size and at a width of 1.2 times its height (unless its width is the base width); the
// header logos are swapped for large ones on large windows.
class ProportionalLayout
{
public:
    static constexpr QSize baseSize{810, 675};
    // The logos are large above this width and above this height.
    static constexpr int largeLogoThreshold = 910;
    static constexpr QRect largeLogoGeometry{0, 0, 400, 180};

    explicit ProportionalLayout(QWidget& mainWindow);

    LayoutRegistry& registry() { return m_registry; }
    const LayoutRegistry& registry() const { return m_registry; }

    // A window's two header logos; only one of them is shown at a time.
    void addLogos(QWidget* small, QWidget* large);
    // Runs after the controls are scaled, for the pictures that follow their views.
    std::function<void()> afterScaling;

    // One pass at the main window's present size. When the size rules change the window's size, the size
    // change this raises lays the controls out for the new size.
    void layOut();

    // Where a window's large logo is drawn: its picture fitted into the large logo box with its proportions
    // kept, clear of every other control of the window.
    static QRect largeLogoRect(const QWidget* logo);

    // The size the rules ask for a window of the given size; the same size when it may stay.
    static QSize correctedSize(const QSize& size);

private:
    struct Logos {
        QWidget* small;
        QWidget* large;
    };
    void placeLogos(const QSize& size);

    QWidget& m_main;
    LayoutRegistry m_registry;
    std::vector<Logos> m_logos;
};
