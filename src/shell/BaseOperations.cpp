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

bool BaseOperations::createBase(const QString& path)
{
    if (!CatalogueBase::create(path)) {
        m_dialogs.information(QStringLiteral("Ovidal tesk:Info"), QStringLiteral("erreur dans la création de la base"));
        if (endProgram)
            endProgram();
        return false;
    }
    switchBase(path);
    m_settings.write();
    listBases();
    return true;
}

bool BaseOperations::switchBase(const QString& path)
{
    if (!m_opener.open(path))
        return false;
    m_settings.basePath = path;
    if (baseSwitched)
        baseSwitched();
    m_settings.write();
    return true;
}

QList<BaseEntry> BaseOperations::listBases()
{
    const QList<BaseEntry> entries = BasesFolder::list(m_settings.basesFolder);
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
    switchBase(path);
}

void BaseOperations::changeBasesFolder()
{
    const QString folder = m_dialogs.chooseFolder(QStringLiteral("choisir un dossier"), m_settings.basesFolder);
    if (folder.isEmpty()) {
        m_dialogs.information(QStringLiteral("Information"), QStringLiteral("La sélection du dossier a été annulée."));
        return;
    }
    m_settings.basesFolder = folder;
    if (basesFolderChanged)
        basesFolderChanged();
    m_settings.write();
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
    createBase(path + extension);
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
    if (refuseOutsideName(name, QStringLiteral("la création est impossible.")))
        return;
    createBase(BasesFolder::pathIn(m_settings.basesFolder, name + extension));
}

void BaseOperations::deleteBase(const std::optional<BaseEntry>& selected)
{
    if (!selected) {
        m_dialogs.information(QStringLiteral("ovidal tesk:info"),
                              QStringLiteral("Aucune base n'est selectionné, la suppression est impossible"));
        return;
    }
    if (isCurrentBase(selected->path)) {
        // Unlinking the open file would silently lose every later change.
        m_dialogs.information(QStringLiteral("ovidal tesk:info"),
                              QStringLiteral("La base ") + selected->name +
                                  QStringLiteral(" est la base en cours, elle ne peut pas être supprimée. "
                                                 "Passez d'abord à une autre base."));
        return;
    }
    if (!m_dialogs.question(QStringLiteral("Ovidal tesk:Demande"),
                            QStringLiteral("êtes vous certain de vouloir supprimer la base nommée ") + selected->name))
        return;
    if (QFile::remove(selected->path)) {
        m_dialogs.information(QStringLiteral("Ovidal tesk:info"), QStringLiteral("La base a été supprimée"));
        listBases();
    } else {
        m_dialogs.information(QStringLiteral("Ovidal tesk:info"),
                              QStringLiteral(" Un problème est survenue lors de la suppression"));
    }
}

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
    switchBase(target);
    listBases();
}

bool BaseOperations::isCurrentBase(const QString& path) const
{
    if (m_settings.basePath.isEmpty())
        return false;
    const QFileInfo current(m_settings.basePath);
    const QFileInfo candidate(path);
    if (current.exists() && candidate.exists())
        return current.canonicalFilePath() == candidate.canonicalFilePath();
    return current.absoluteFilePath() == candidate.absoluteFilePath();
}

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
