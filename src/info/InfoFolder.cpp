/*
 * Picks the folder for the program's documents by testing the program's own folder first.
 */
#include "info/InfoFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace InfoFolder {

QString choose(const QString& programFolder, const QString& fallback)
{
    const QFileInfo folder(programFolder);
    if (!programFolder.isEmpty() && folder.isDir() && folder.isWritable())
        return programFolder;
    // mkpath also makes missing parent folders and accepts a folder that already exists.
    QDir().mkpath(fallback);
    return fallback;
}

QString documentsFolder()
{
    return choose(QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

} // namespace InfoFolder
