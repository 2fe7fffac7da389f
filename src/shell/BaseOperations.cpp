/*
 * Creates, selects, renames and deletes base files, with the questions and messages around them. A
 * change of base goes through switchBase, which opens the file first and only then records its
 * path, runs baseSwitched and writes the settings, so a file that cannot be opened leaves the
 * settings as they were. The exception is deleteBase, which clears the path itself when no other
 * base can take over. The hooks are optional and tested before each call, and listBases reads the
 * folder again after its content or the folder itself changes.
 */
#include "shell/BaseOperations.h"

#include "dialogs/Dialogs.h"
#include "store/CatalogueBase.h"
#include "store/Settings.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString extension = QStringLiteral(".ovd");
}

BaseOperations::BaseOperations(CatalogueBase& base, Settings& settings, Dialogs& dialogs)
    : m_base(base), m_settings(settings), m_dialogs(dialogs)
{
}

QString BaseOperations::withBaseExtension(const QString& path)
{
    // The test ignores case: "livre" becomes "livre.ovd", "Livre.OVD" stays as typed, and
    // "livre.db" becomes "livre.db.ovd".
    return path.endsWith(extension, Qt::CaseInsensitive) ? path : path + extension;
}

// Expects a path that already has its extension, since the existence check and the creation use it
// as given. A name already taken returns false without ending the program; only a failed creation
// consults onFailure.
bool BaseOperations::createBase(const QString& path, OnFailure onFailure)
{
    if (refuseExistingFile(path))
        return false;
    if (!CatalogueBase::create(path)) {
        // Only a file made by this attempt can be there: an existing one was refused above.
        QFile::remove(path);
        m_dialogs.information(QStringLiteral("Ovidal tesk:Info"), QStringLiteral("erreur dans la création de la base"));
        if (onFailure == OnFailure::EndProgram && endProgram)
            endProgram();
        return false;
    }
    // The switch writes the settings.
    switchBase(path);
    listBases();
    return true;
}

// Returns false when either file dialog is cancelled or the creation fails. The outer loop repeats
// the whole question after an existing file could not be opened, the inner one only the choice of
// a new name.
bool BaseOperations::askForBase(OnFailure onFailure, Asked asked)
{
    for (;;) {
        const QString question =
            asked == Asked::NotFound
                ? QStringLiteral(" La base par défaut n a pas été trouvée, voulez vous en créer une?")
                : QStringLiteral(" La base par défaut n'a pas pu être ouverte, voulez vous en créer une?");
        if (m_dialogs.question(QStringLiteral("Ovidal tesk:Info"), question)) {
            for (;;) {
                const QString path = m_dialogs.saveFile(
                    QStringLiteral("Choisissez le nom du fichier de votre nouvelle base"), QStringLiteral("livre"), {});
                if (path.isEmpty())
                    return false;
                // A name already taken is asked again.
                const QString basePath = withBaseExtension(path);
                // Checked here although createBase checks too: its refusal would return false and
                // end the questions, while this one leads back to the file dialog.
                if (!refuseExistingFile(basePath))
                    return createBase(basePath, onFailure);
            }
        }
        // Reached when the user declines to create a base: an existing file is asked for instead.
        const QString path = m_dialogs.openFile(QStringLiteral("Choisissez une base existante:"),
                                                QStringLiteral("livre.ovd"), QString());
        if (path.isEmpty())
            return false;
        if (switchBase(path))
            return true;
        // The chosen file cannot be used (its opening said why): the question comes again.
        asked = Asked::NotOpened;
    }
}

bool BaseOperations::switchBase(const QString& path)
{
    if (!m_opener.open(path))
        return false;
    m_settings.basePath = path;
    // The hook runs after basePath is set, so it already sees the new path. The settings are
    // written last, and a failed write is only reported: the switch still counts as done.
    if (baseSwitched)
        baseSwitched();
    writeSettings();
    return true;
}

void BaseOperations::selectInBasesList(const BaseEntry& entry)
{
    // Selecting the base that is already current does nothing, which spares a second opening and a
    // reload of its lists.
    if (!isCurrentBase(entry.path))
        switchBase(entry.path);
}

void BaseOperations::writeSettings()
{
    if (!m_settings.write())
        m_dialogs.information(QStringLiteral("ovidal tesk:info"),
                              QStringLiteral("Le fichier config.txt n'a pas pu être enregistré (disque plein ou "
                                             "fichier protégé en écriture) : la base en cours et le dossier des "
                                             "bases ne seront pas retrouvés au prochain démarrage."));
}

QList<BaseEntry> BaseOperations::listBases()
{
    const QList<BaseEntry> entries = BasesFolder::list(m_settings.basesFolder);
    // The hook receives the same entries as the caller; deleteBase uses the returned list to pick
    // the next base.
    if (basesListed)
        basesListed(entries);
    return entries;
}

void BaseOperations::chooseBaseFile()
{
    const QString path =
        m_dialogs.openFile(QStringLiteral("Choisissez le nom d?un fichier"), m_settings.basesFolder,
                           QStringLiteral("*.ovd|*.ovd"));
    if (path.isEmpty()) {
        m_dialogs.information(QStringLiteral("Information"), QStringLiteral("La sélection du fichier a été annulée."));
        return;
    }
    // The result is not needed: on failure the opener has shown its message and the previous base
    // stays current.
    switchBase(path);
}

void BaseOperations::changeBasesFolder()
{
    const QString folder = m_dialogs.chooseFolder(QStringLiteral("choisir un dossier"), m_settings.basesFolder);
    if (folder.isEmpty()) {
        m_dialogs.information(QStringLiteral("Information"), QStringLiteral("La sélection du dossier a été annulée."));
        return;
    }
    // The new folder must be stored before listBases, which reads it from the settings. The open
    // base does not change, even if it lies in the old folder.
    m_settings.basesFolder = folder;
    if (basesFolderChanged)
        basesFolderChanged();
    writeSettings();
    listBases();
}

void BaseOperations::createWithFileDialog()
{
    const QString path = m_dialogs.saveFile(QStringLiteral("Créer une nouvelle Base"),
                                            BasesFolder::pathIn(m_settings.basesFolder, QStringLiteral("livres")),
                                            QStringLiteral("ovidal (*.ovd)|*.ovd"));
    if (path.isEmpty()) {
        m_dialogs.information(QStringLiteral("ovidal tesk:info"),
                              QStringLiteral("Aucun nom n'a été tapé, impossible de créer une base !"));
        return;
    }
    // The extension is added before createBase so that the existence check sees the final name:
    // "livres" is tested as "livres.ovd".
    createBase(withBaseExtension(path));
}

void BaseOperations::createInBasesFolder()
{
    const QString name = m_dialogs.textInput(QStringLiteral("Ovidal tesk: création de Base"),
                                             QStringLiteral("Créer une nouvelle Base dans le dossier des bases"),
                                             QStringLiteral("Nouveau"));
    if (name.isEmpty()) {
        m_dialogs.information(QStringLiteral("ovidal tesk:info"),
                              QStringLiteral("Aucun nom n'a été tapé, impossible de créer une base !"));
        return;
    }
    // The typed name is checked before it is joined to the folder, so that the new file cannot
    // land outside the bases folder.
    if (refuseOutsideName(name, QStringLiteral("la création est impossible.")))
        return;
    createBase(BasesFolder::pathIn(m_settings.basesFolder, withBaseExtension(name)));
}

void BaseOperations::deleteBase(const std::optional<BaseEntry>& selected)
{
    if (!selected) {
        m_dialogs.information(QStringLiteral("ovidal tesk:info"),
                              QStringLiteral("Aucune base n'est selectionné, la suppression est impossible"));
        return;
    }
    if (!m_dialogs.question(QStringLiteral("Ovidal tesk:Demande"),
                            QStringLiteral("êtes vous certain de vouloir supprimer la base nommée ") + selected->name))
        return;
    // The open base is closed first, so that no later change goes to a file that is gone.
    const bool current = isCurrentBase(selected->path);
    if (current)
        m_base.close();
    if (!QFile::remove(selected->path)) {
        // The base is reopened directly, without switchBase, because basePath was not changed and
        // still names this file.
        if (current)
            m_base.open(m_settings.basePath);
        m_dialogs.information(QStringLiteral("Ovidal tesk:info"),
                              QStringLiteral(" Un problème est survenue lors de la suppression"));
        return;
    }
    m_dialogs.information(QStringLiteral("Ovidal tesk:info"), QStringLiteral("La base a été supprimée"));
    // Listed after the removal, so the deleted file is no longer a candidate below. When another
    // base than the current one was deleted, refreshing this list is all that is left to do.
    const QList<BaseEntry> remaining = listBases();
    if (!current)
        return;
    // Only the first remaining base is tried. If it cannot be opened, its message is shown and the
    // user is asked, as when none remains.
    if (!remaining.isEmpty() && switchBase(remaining.first().path))
        return;
    // No usable base left: asked as at a first start; a cancel leaves the program running without a base.
    m_settings.basePath.clear();
    m_base.open(m_settings.basePath);
    // Nothing of the deleted base stays on view.
    if (m_opener.fillLists)
        m_opener.fillLists();
    if (baseSwitched)
        baseSwitched();
    // KeepBase keeps a failed creation from ending the program. After a cancel or a failed
    // creation no switchBase has stored a new path, so the emptied one is written here; otherwise
    // the settings file would still name the deleted base.
    if (!askForBase(OnFailure::KeepBase))
        writeSettings();
}

// The file is renamed into the bases folder and then becomes the current base, even if another one
// was open before.
void BaseOperations::renameBase(const std::optional<BaseEntry>& selected)
{
    if (!selected) {
        m_dialogs.information(
            QStringLiteral("ovidal tesk:info"),
            QStringLiteral("choisissez dans la liste des bases celle dont vous désirez changer le nom."));
        return;
    }
    const QString name = m_dialogs.textInput(QStringLiteral("Base"),
                                             QStringLiteral("Quel est le nouveau nom que vous voulez donner à cette base ?"),
                                             QString());
    if (name.isEmpty()) {
        m_dialogs.information(QStringLiteral("ovidal tesk:info"),
                              QStringLiteral("Aucun nom n'a été tapé, la modification est impossible"));
        return;
    }
    if (refuseOutsideName(name, QStringLiteral("la modification est impossible.")))
        return;
    const QString target = BasesFolder::pathIn(m_settings.basesFolder, name + extension);
    // QFile::rename never replaces an existing file.
    if (!QFile::rename(selected->path, target)) {
        m_dialogs.information(QStringLiteral("ovidal tesk:info"), QStringLiteral("La base n'a pas pu être renommée"));
        return;
    }
    // The hook gets both paths before switchBase runs, so basePath still holds its earlier value
    // at this point.
    if (baseRenamed)
        baseRenamed(selected->path, target);
    switchBase(target);
    listBases();
}

bool BaseOperations::isCurrentBase(const QString& path) const
{
    // With no base path set, no file counts as current.
    if (m_settings.basePath.isEmpty())
        return false;
    const QFileInfo current(m_settings.basePath);
    const QFileInfo candidate(path);
    // Canonical paths resolve links, so two routes to one file compare equal. They are empty for a
    // missing file, which would make two missing files look the same, hence the comparison of
    // absolute paths otherwise.
    if (current.exists() && candidate.exists())
        return current.canonicalFilePath() == candidate.canonicalFilePath();
    return current.absoluteFilePath() == candidate.absoluteFilePath();
}

bool BaseOperations::refuseExistingFile(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose target is missing. Testing isSymLink as
    // well makes that name count as taken, so the clean-up in createBase cannot remove such a
    // link.
    if (!info.exists() && !info.isSymLink())
        return false;
    m_dialogs.information(QStringLiteral("ovidal tesk:info"),
                          QStringLiteral("Une base nommée ") + CatalogueBase::baseNameOf(path) +
                              QStringLiteral(" existe déjà, choisissez un autre nom : la base existante n'est pas "
                                             "modifiée."));
    return true;
}

// True means the name was refused and the message shown, so the caller just returns. The refusal
// text completes the sentence with what the caller could not do.
bool BaseOperations::refuseOutsideName(const QString& name, const QString& refusal)
{
    if (BasesFolder::isPlainFileName(name))
        return false;
    m_dialogs.information(QStringLiteral("ovidal tesk:info"),
                          QStringLiteral("Le nom \"") + name +
                              QStringLiteral("\" contient un séparateur de dossier ou désigne un dossier : la base "
                                             "serait placée hors du dossier des bases, ") +
                              refusal);
    return true;
}
