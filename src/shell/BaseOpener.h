#pragma once

#include "store/CatalogueBase.h"

#include <QString>
#include <functional>

class Dialogs;

// Opens a file as the current catalogue base: the checks, the version and the lists under one read lock,
// then the missing speed indexes with a progress dialog. A file that cannot be used is reported and the
// previous base stays open with the lists it shows.
class BaseOpener
{
public:
    BaseOpener(CatalogueBase& base, Dialogs& dialogs);

    // Fills every list from the base being opened; false on a read error (the lists then stay as they were).
    std::function<bool()> fillLists;

    // Told when a base was opened, its indexes built.
    std::function<void()> opened;

    // True when path is now the open base. Otherwise the message is shown and nothing changed.
    bool open(const QString& path);

    // The message about a file that could not be opened, or about a read error (Damaged) while it was used.
    static QString failureText(CatalogueBase::OpenOutcome outcome, const QString& path);
    static QString failureCaption();

private:
    CatalogueBase& m_base;
    Dialogs& m_dialogs;
};
