#pragma once

#include <QHash>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <vector>

class QWidget;

// The base geometry of every control that is scaled with the main window, filled once at start-up.
class LayoutRegistry
{
public:
    LayoutRegistry();

    // Records the control's base geometry: its "baseGeometry" property, else its present geometry. A control
    // registered again keeps one entry, with the new values.
    void add(QWidget* control);
    // Adds every control inside window that carries a base geometry, except the controls named in excluded
    // (with everything inside them) and except other windows owned by this one.
    void addWindow(QWidget* window, const QStringList& excluded = {});

    // Moves and sizes every control to its base geometry times present / base, width for x and width,
    // height for y and height; the right and bottom edges are scaled as the left and top ones, the size lies
    // between them.
    void scale(const QSize& present, const QSize& base) const;

    bool contains(const QWidget* control) const { return m_index.contains(control); }
    // The registered base geometry; an invalid rectangle for a control that is not registered.
    QRect baseGeometry(const QWidget* control) const;
    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }

    // value * numerator / denominator to the nearest whole number, a half going to the even neighbour;
    // exact for every whole value (no floating point).
    static int scaled(int value, int numerator, int denominator);

private:
    struct Entry {
        QWidget* control;
        QRect base;
    };
    void addTree(QWidget* parent, const QStringList& excluded);

    std::vector<Entry> m_entries;
    QHash<const QWidget*, qsizetype> m_index;
};
