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

// Installed by the install rules: the program's folder is the bin folder of a prefix that holds its menu entry.
bool installed(const QString& programFolder)
{
    return QFileInfo(QDir(programFolder).filePath(QStringLiteral("../share/applications/" OVIDAL_APP_ID ".desktop")))
        .isFile();
}

} // namespace

QString choose(const QString& programFolder)
{
    // An installed program never writes beside itself, not even where it could (as root, or in a prefix of
    // the user's own); the check writes nothing there either.
    if (!installed(programFolder) && writable(programFolder))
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
