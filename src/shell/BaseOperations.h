#pragma once

#include "shell/BaseOpener.h"
#include "store/BasesFolder.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class CatalogueBase;
class Dialogs;
class Settings;

// The base operations of the Options tab and of start-up: create, switch, choose, rename and delete
// catalogue bases, and the bases folder. Windows are reached through the hooks only.
class BaseOperations
{
public:
    BaseOperations(CatalogueBase& base, Settings& settings, Dialogs& dialogs);

    // After a base was opened by a switch (its lists filled by the opener): show its path and name.
    std::function<void()> baseSwitched;
    // After the bases folder was listed.
    std::function<void(const QList<BaseEntry>&)> basesListed;
    // After the bases folder changed: show it.
    std::function<void()> basesFolderChanged;
    // A new base could not be created: the program must end.
    std::function<void()> endProgram;

    // Creates a catalogue base at path, switches to it, writes the settings and lists the bases.
    // False when it failed; the message is shown and endProgram was called.
    bool createBase(const QString& path);
    // Opens path and makes it the current base. False when it cannot be used: the message is shown, the
    // previous base stays open and the settings are not written.
    bool switchBase(const QString& path);
    BaseOpener& opener() { return m_opener; }
    QList<BaseEntry> listBases();

    void chooseBaseFile();
    void changeBasesFolder();
    void createWithFileDialog();
    void createInBasesFolder();
    void deleteBase(const std::optional<BaseEntry>& selected);
    void renameBase(const std::optional<BaseEntry>& selected);

private:
    bool isCurrentBase(const QString& path) const;
    bool refuseOutsideName(const QString& name, const QString& refusal);

    CatalogueBase& m_base;
    Settings& m_settings;
    Dialogs& m_dialogs;
    BaseOpener m_opener{m_base, m_dialogs};
};
