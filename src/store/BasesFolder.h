#pragma once

#include <QList>
#include <QString>

// One catalogue base file of the bases folder.
struct BaseEntry
{
    QString name; // file name less its extension
    QString path; // bases folder text followed by the file name
};

namespace BasesFolder {

// The "*.ovd" files of folder (the working directory when empty), in scan order; folders are skipped.
QList<BaseEntry> list(const QString& folder);

// The path of a file in the bases folder: the folder text followed by the name. A folder without a
// final separator (possible only in a settings file edited by hand) gets one.
QString pathIn(const QString& folder, const QString& fileName);

// True when name may be used as a file name inside the bases folder (no separator, not "." or "..").
bool isPlainFileName(const QString& name);

} // namespace BasesFolder
