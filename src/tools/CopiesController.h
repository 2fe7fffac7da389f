#pragma once

#include "backup/Backups.h"

#include <functional>

class CatalogueBase;
class Clock;
class CopiesWindow;
class Dialogs;
class QWidget;

// The Options tab's safety copies: a copy on demand, and the window that lists the copies of the current base and
// restores one of them.
class CopiesController
{
public:
    // fallbackFolder: where copies go when none can be made beside the base (the per-user data folder when empty).
    CopiesController(CatalogueBase& base, Dialogs& dialogs, const Clock& clock, const QString& fallbackFolder = {});

    // Called after a restore replaced the base: the base is opened again with its lists. False when it cannot be.
    std::function<bool()> reopenBase;

    // "Sauvegarder la base": a checked copy of the current base, then a message with its path or the failure.
    void saveNow(QWidget* parent);
    // The window of the copies of the current base.
    void open(QWidget* parent);

    const Backups& backups() const { return m_backups; }

private:
    void fill(CopiesWindow& window);
    void restoreSelected(CopiesWindow& window);

    CatalogueBase& m_base;
    Dialogs& m_dialogs;
    Backups m_backups;
};
