#pragma once

#include "store/CatalogueBase.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Catalogue files whose own schema would make the program run costly SQL: views and virtual tables in place of
// catalogue tables, functions in column defaults, computed columns and triggers, recursive queries, values beyond
// what a catalogue holds. Shared by the fault tests (outcome, peak memory) and the opening benchmark (time).
namespace HostileBases {

struct Case {
    QString name;
    QStringList statements; // run on a new catalogue base by a plain connection
    CatalogueBase::OpenOutcome outcome;
    bool writable = false; // once opened, a book can be added
};

QList<Case> cases();

// A new catalogue base at path with the case's statements run on it.
void make(const QString& path, const Case& c);

// One opening in a child process, as the program opens a base: the checks, the lists read under the same read
// lock, then (when it opened) a book added.
struct ChildOpening {
    bool finished = false; // false: crashed, or killed after the time limit
    CatalogueBase::OpenOutcome outcome = CatalogueBase::OpenOutcome::Damaged;
    bool wrote = false;
    qint64 peakGrowthKb = 0; // peak resident size above the size at the start
    qint64 elapsedMs = 0;
};
ChildOpening openInChild(const QString& path, int timeLimitMs = 60000);

} // namespace HostileBases

Q_DECLARE_METATYPE(HostileBases::ChildOpening)
