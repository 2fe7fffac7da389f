#pragma once

#include "kit/Deferred.h"
#include "kit/ProportionalLayout.h"

#include <QObject>

class EntryWindow;
class MainWindow;
class PrintWindow;
class QLabel;

// Proportional layout of the main, entry and print windows: registers their controls once (the entry and print
// windows' when they are built, laid out at once for the main window's size), lays them out on every size change
// of the main window, and keeps the pictures at the size of their views.
class LayoutController : public QObject
{
    Q_OBJECT
public:
    LayoutController(MainWindow& main, Deferred<EntryWindow>& entry, Deferred<PrintWindow>& print);

    // Records the base geometry of every laid-out control; from then on each size change of the main
    // window lays the controls out.
    void registerControls();
    void layOut() { m_layout.layOut(); }

    const LayoutRegistry& registry() const { return m_layout.registry(); }
    ProportionalLayout& layout() { return m_layout; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followViews();
    // Registers a window's controls and logos; the logos stay out of the registry, and so do the controls named in
    // kept.
    void addWindow(QWidget& window, QStringList kept);
    static void redraw(QLabel* view);

    MainWindow& m_main;
    Deferred<EntryWindow>& m_entry;
    Deferred<PrintWindow>& m_print;
    ProportionalLayout m_layout;
    bool m_registered = false;
};
