#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Second processes for the fault tests: the test program starts itself again with a role in its environment,
// so that locks and kills happen between real processes. Each such program calls runIfChild() first in main().
namespace FaultChildren {

enum class Role {
    HoldWriteLock,     // BEGIN IMMEDIATE on the base, held until its standard input closes
    HoldExclusiveLock, // BEGIN EXCLUSIVE, the same way
    SaveLoop,          // saves a new entry (author, co-author, publisher, book) again and again
    CategoryLoop,      // creates a category with its first sub-category, deletes it, again and again
    DeletionLoop,      // adds a book with two loans, deletes the book, again and again
};

// In a child: runs its role and gives the exit code. In the test itself: nullopt.
std::optional<int> runIfChild();

// Starts a child on the base at path; returns once the child holds its lock or has opened the base.
std::unique_ptr<QProcess> start(Role role, const QString& path);
// Lets a lock holder release its lock and end.
void release(QProcess& child);

// A base made for the loops: storage 1, category 10 with sub-category 1010, author 1 and publisher 1 with
// one book (so that deleting another book of theirs asks nothing).
QString makeLoopBase(const QString& folder);

// What is wrong with the base after a kill: the integrity check and every half-written record (a book
// pointing to a missing author, co-author, publisher, category or sub-category, a category without its first
// sub-category, a sub-category without its category, a loan of a missing book). Empty when nothing is.
QStringList problems(const QString& path);

// SQLite's file change counter: grows with every committed write.
quint32 changeCounter(const QString& path);

QByteArray sha256(const QString& path);

} // namespace FaultChildren
