#pragma once

#include <QString>

// The two settings kept in "config.txt" (CR LF): the current base path and the bases folder. The file is in
// Windows-1252 whenever both lines fit in it, otherwise in UTF-8 starting with a byte-order mark.
class Settings
{
public:
    explicit Settings(QString filePath = QStringLiteral("config.txt"));

    // Reads the file, creating it empty when missing; a file starting with the UTF-8 byte-order mark is read
    // as UTF-8, any other as Windows-1252. False (settings unchanged) when it cannot be opened.
    bool read();
    // Replaces the file with the two lines, atomically (in place when only the file, not its folder, is
    // writable). False when it cannot be written; the previous file is then left as it was.
    bool write() const;

    QString basePath;
    QString basesFolder;

    QString filePath() const { return m_filePath; }

    // Splits at CR, LF or CR LF; missing lines read as empty.
    static QStringList lines(const QString& text, int count);

private:
    QString m_filePath;
};
