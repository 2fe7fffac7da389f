#include "shell/BaseOpener.h"

#include "dialogs/Dialogs.h"
#include "shell/IndexBuildProgress.h"

BaseOpener::BaseOpener(CatalogueBase& base, Dialogs& dialogs) : m_base(base), m_dialogs(dialogs) {}

bool BaseOpener::open(const QString& path)
{
    CatalogueBase::OpenOutcome outcome = m_base.beginOpening(path);
    if (outcome == CatalogueBase::OpenOutcome::Opened) {
        if (fillLists && !fillLists()) {
            m_base.cancelOpening();
            outcome = CatalogueBase::OpenOutcome::Damaged;
            // The lists were partly replaced: the previous base fills them again.
            if (m_base.isOpen())
                fillLists();
        } else {
            m_base.endOpening();
        }
    }
    if (outcome != CatalogueBase::OpenOutcome::Opened) {
        m_dialogs.information(failureCaption(), failureText(outcome, path));
        return false;
    }
    if (m_base.indexesMissing()) {
        IndexBuildProgress progress(m_dialogs.parentWindow());
        m_base.buildMissingIndexes([&progress](int done, int total) { return progress.step(done, total); });
    }
    return true;
}

QString BaseOpener::failureCaption()
{
    return QStringLiteral("ovidal tesk:info");
}

QString BaseOpener::failureText(CatalogueBase::OpenOutcome outcome, const QString& path)
{
    switch (outcome) {
    case CatalogueBase::OpenOutcome::Opened:
        break;
    case CatalogueBase::OpenOutcome::Missing:
        return QStringLiteral("Le fichier ") + path + QStringLiteral(" est introuvable, la base ne peut pas être ouverte.");
    case CatalogueBase::OpenOutcome::Busy:
        return QStringLiteral("La base ") + path +
               QStringLiteral(" est utilisée par un autre programme, elle ne peut pas être ouverte. "
                              "Réessayez plus tard.");
    case CatalogueBase::OpenOutcome::Damaged:
        return QStringLiteral("Le fichier ") + path +
               QStringLiteral(" est endommagé ou illisible, la base ne peut pas être ouverte.");
    case CatalogueBase::OpenOutcome::NotCatalogue:
        return QStringLiteral("Le fichier ") + path +
               QStringLiteral(" n'est pas une base de catalogue, il ne peut pas être ouvert.");
    }
    return QString();
}
