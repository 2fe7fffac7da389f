/*
 * Opening runs in two stages: beginOpening takes the file, fillLists reads from it, then
 * endOpening keeps it or cancelOpening gives it up. The missing indexes and the opened hook follow
 * only once the new base is kept.
 */
#include "shell/BaseOpener.h"

#include "catalogue/BaseMessages.h"
#include "dialogs/Dialogs.h"
#include "shell/IndexBuildProgress.h"

BaseOpener::BaseOpener(CatalogueBase& base, Dialogs& dialogs) : m_base(base), m_dialogs(dialogs) {}

bool BaseOpener::open(const QString& path)
{
    CatalogueBase::OpenOutcome outcome = m_base.beginOpening(path);
    if (outcome == CatalogueBase::OpenOutcome::Opened) {
        // Without a fillLists hook the base is kept with no list read. A read error becomes
        // Damaged, so it ends in the same message and false result as a file refused by
        // beginOpening.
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
    if (opened)
        opened();
    return true;
}

QString BaseOpener::failureCaption()
{
    return QStringLiteral("ovidal tesk:info");
}

QString BaseOpener::failureText(CatalogueBase::OpenOutcome outcome, const QString& path)
{
    return BaseMessages::openFailure(outcome, path);
}
