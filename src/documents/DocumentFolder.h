#pragma once

#include <QString>

// The folder where the program writes the documents it makes (default templates, "impprov.html", the donation
// page): the program's own folder when it is writable and the program is not installed (its folder is then the
// bin folder of a prefix whose share/applications holds its menu entry), otherwise the per-user data folder
// (QStandardPaths::AppLocalDataLocation), which is created when missing.
namespace DocumentFolder {

// For a program installed in programFolder.
QString choose(const QString& programFolder);
// For this program.
QString current();

} // namespace DocumentFolder
