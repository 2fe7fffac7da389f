#include "store/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace {
const char* const settingsEncoding = "windows-1252";
// Starts a file written in UTF-8 because a path has characters that Windows-1252 lacks.
const QByteArray utf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// Windows-1252 when every character has a place there, otherwise UTF-8 after the byte-order mark.
QByteArray encode(const QString& text)
{
    QStringEncoder encoder(settingsEncoding);
    const QByteArray bytes = encoder(text);
    if (!encoder.hasError()) {
        QStringDecoder decoder(settingsEncoding);
        if (QString(decoder(bytes)) == text)
            return bytes;
    }
    return utf8Mark + text.toUtf8();
}

// For a writable file in a folder where no new file can be made (so no replacement file either). The file
// first grows to the new length, so that a full disk fails before any old byte is overwritten; it is cut to
// the new length at the end.
bool writeInPlace(const QString& path, const QByteArray& data)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    const qint64 oldSize = file.size();
    if (data.size() > oldSize) {
        const qint64 growth = data.size() - oldSize;
        if (!file.seek(oldSize) || file.write(data.constData() + oldSize, growth) != growth) {
            file.resize(oldSize);
            return false;
        }
    }
    return file.seek(0) && file.write(data) == data.size() && file.resize(data.size());
}

QString decode(const QByteArray& bytes)
{
    if (bytes.startsWith(utf8Mark))
        return QString::fromUtf8(bytes.mid(utf8Mark.size()));
    QStringDecoder decoder(settingsEncoding);
    return decoder(bytes);
}
} // namespace

Settings::Settings(QString filePath) : m_filePath(std::move(filePath)) {}

QStringList Settings::lines(const QString& text, int count)
{
    QStringList result;
    qsizetype start = 0;
    while (result.size() < count && start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        result << text.mid(start, end - start);
        if (end >= text.size())
            break;
        start = end + ((text[end] == QLatin1Char('\r') && end + 1 < text.size() && text[end + 1] == QLatin1Char('\n')) ? 2 : 1);
    }
    while (result.size() < count)
        result << QString();
    return result;
}

bool Settings::read()
{
    QFile file(m_filePath);
    // A missing file is created empty; an existing one is only read, so that a read-only one still counts.
    if (!file.open(file.exists() ? QIODevice::ReadOnly : QIODevice::ReadWrite))
        return false;
    const QStringList values = lines(decode(file.readAll()), 2);
    basePath = values[0];
    basesFolder = values[1];
    return true;
}

bool Settings::write() const
{
    const QByteArray data = encode(basePath + QStringLiteral("\r\n") + basesFolder + QStringLiteral("\r\n"));
    QSaveFile file(m_filePath);
    // Unbuffered, so that a full disk fails the write itself instead of going unnoticed at the commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return writeInPlace(m_filePath, data);
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
