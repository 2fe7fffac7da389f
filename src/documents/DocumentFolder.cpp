#include "documents/DocumentFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace DocumentFolder {
namespace {

// Tried by writing, since permission bits do not tell about read-only mounts or access lists.
bool writable(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("ovidal_XXXXXX.tmp")));
    return probe.open();
}

} // namespace

QString choose(const QString& programFolder)
{
    if (writable(programFolder))
        return QDir(programFolder).absolutePath();
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(perUser);
    return perUser;
}

QString current()
{
    return choose(QCoreApplication::applicationDirPath());
}

} // namespace DocumentFolder
