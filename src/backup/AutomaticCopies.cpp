#include "backup/AutomaticCopies.h"

#include "backup/Backups.h"
#include "store/Clock.h"

AutomaticCopies::AutomaticCopies(const Backups& backups, const Clock& clock) : m_backups(backups), m_clock(clock) {}

QString AutomaticCopies::beforeWrite(const QString& basePath, int busyTimeoutMs)
{
    const QDate today = m_clock.today();
    if (basePath == m_path && today == m_day)
        return QString();
    // One attempt per base and day: a failed copy is told once, not at every write.
    m_path = basePath;
    m_day = today;
    if (m_backups.hasAutomaticCopyOn(basePath, today))
        return QString();
    const Backups::Outcome outcome =
        m_backups.copy(basePath, Backups::Kind::Automatic, QString(), Progress(), busyTimeoutMs);
    if (!outcome.ok)
        return outcome.message;
    m_backups.rotate(basePath);
    return QString();
}
