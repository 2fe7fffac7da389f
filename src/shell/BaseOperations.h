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
    // Told when a base file was renamed, before it is opened under its new name.
    std::function<void(const QString& from, const QString& to)> baseRenamed;
    // After the bases folder was listed.
    std::function<void(const QList<BaseEntry>&)> basesListed;
    // After the bases folder changed: show it.
    std::function<void()> basesFolderChanged;
    // A new base could not be created: the program must end.
    std::function<void()> endProgram;

    // What a failed base creation does besides its message: from the Options tab the current base stays
    // open; at start-up, with no base at all, the program ends.
    enum class OnFailure { KeepBase, EndProgram };

    // path followed by ".ovd", unless it already ends with it (in any letter case).
    static QString withBaseExtension(const QString& path);

    // Creates a catalogue base at path, switches to it, writes the settings and lists the bases. An existing
    // file of that name is refused with a message and left untouched. False when no base was created.
    bool createBase(const QString& path, OnFailure onFailure = OnFailure::KeepBase);
    // The question asked when there is no base to open (first start, last base deleted), then the creation
    // of a new base or the choice of an existing one. False when a dialog was cancelled or the creation failed.
    // After a base file that exists but could not be opened (its message already shown), the question says so
    // instead of claiming the base was not found.
    enum class Asked { NotFound, NotOpened };
    bool askForBase(OnFailure onFailure, Asked asked = Asked::NotFound);
    // Opens path and makes it the current base. False when it cannot be used: the message is shown, the
    // previous base stays open and the settings are not written.
    bool switchBase(const QString& path);
    BaseOpener& opener() { return m_opener; }
    QList<BaseEntry> listBases();
    // A click or Enter on an entry of the bases list: switches to it unless it is the current base already.
    void selectInBasesList(const BaseEntry& entry);

    void chooseBaseFile();
    void changeBasesFolder();
    void createWithFileDialog();
    void createInBasesFolder();
    void deleteBase(const std::optional<BaseEntry>& selected);
    void renameBase(const std::optional<BaseEntry>& selected);

private:
    bool isCurrentBase(const QString& path) const;
    bool refuseOutsideName(const QString& name, const QString& refusal);
    bool refuseExistingFile(const QString& path);
    // Writes the settings file; a failure is told (the paths would be lost at the next start).
    void writeSettings();

    CatalogueBase& m_base;
    Settings& m_settings;
    Dialogs& m_dialogs;
    BaseOpener m_opener{m_base, m_dialogs};
};
