/*
 * Builds catalogue base entries by plain text joining, so a relative or empty folder text is
 * carried unchanged into the resulting paths.
 */
#include "store/BasesFolder.h"

#include <QDir>
#include <QFileInfo>

namespace BasesFolder {

QString pathIn(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

QList<BaseEntry> list(const QString& folder)
{
    QList<BaseEntry> entries;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (!dir.exists())
        return entries;
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.ovd")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : files) {
        const QString fileName = info.fileName();
        // Only the last dot splits the name, so "a.b.ovd" is listed as "a.b".
        const int dot = fileName.lastIndexOf(QLatin1Char('.'));
        entries.append({dot < 0 ? fileName : fileName.left(dot), pathIn(folder, fileName)});
    }
    return entries;
}

bool isPlainFileName(const QString& name)
{
    // Both separators are refused on every platform, even where a backslash is an ordinary
    // character of a file name.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

} // namespace BasesFolder
