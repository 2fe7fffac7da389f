#pragma once

#include <QString>

// Where the program writes its web documents: its own folder when it may write there, else the user's
// data folder of the program.
namespace InfoFolder {

QString documentsFolder();
// The folder to use: programFolder when writable, else fallback (made if missing).
QString choose(const QString& programFolder, const QString& fallback);

} // namespace InfoFolder
