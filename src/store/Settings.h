#pragma once

#include <QString>

// The two settings kept in "config.txt" (Windows-1252, CR LF): the current base path and the bases folder.
class Settings
{
public:
    explicit Settings(QString filePath = QStringLiteral("config.txt"));

    // Reads the file, creating it empty when missing. False (settings unchanged) when it cannot be opened.
    bool read();
    // Replaces the file with the two lines, atomically. False when it cannot be written.
    bool write() const;

    QString basePath;
    QString basesFolder;

    QString filePath() const { return m_filePath; }

    // Splits at CR, LF or CR LF; missing lines read as empty.
    static QStringList lines(const QString& text, int count);

private:
    QString m_filePath;
};
