#include "store/Settings.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace {
const char* const settingsEncoding = "windows-1252";
}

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
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QStringDecoder decoder(settingsEncoding);
    const QString text = decoder(file.readAll());
    const QStringList values = lines(text, 2);
    basePath = values[0];
    basesFolder = values[1];
    return true;
}

bool Settings::write() const
{
    QStringEncoder encoder(settingsEncoding);
    const QByteArray data = encoder(basePath + QStringLiteral("\r\n") + basesFolder + QStringLiteral("\r\n"));
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
