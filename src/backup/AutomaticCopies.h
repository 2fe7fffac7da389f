#pragma once

#include <QDate>
#include <QString>

class Backups;
class Clock;

// The automatic copy of a base at the first write of each day: a copy of the base as it was, then the rotation
// that keeps the newest automatic copies. A day that already has an automatic copy of the base (made by this
// program or another) gets none.
class AutomaticCopies
{
public:
    AutomaticCopies(const Backups& backups, const Clock& clock);

    // Before a write to the base at basePath. Looks at the folders once per base and day; cheap afterwards. The
    // failure message when a copy was due and could not be made, else the empty text.
    QString beforeWrite(const QString& basePath, int busyTimeoutMs = 20000);

private:
    const Backups& m_backups;
    const Clock& m_clock;
    QString m_path;
    QDate m_day;
};
