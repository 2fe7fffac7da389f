#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Reading templates and writing documents. Failures come back as French message texts naming the file and the
// reason, shown with the caption "Ovidal TESK:info".
namespace DocumentFiles {

inline const char* const failureCaption = "Ovidal TESK:info";

// Writes bytes to path, replacing a file of that name; the message when it failed.
std::optional<QString> write(const QString& path, const QByteArray& bytes);

// The file's lines without their terminators, or the message when it cannot be read.
struct Lines {
    QList<QByteArray> lines;
    QString error;
};
Lines readLines(const QString& path);

// True when the file can be read and its first line holds "?xml version=".
bool isXmlTemplate(const QString& path);

} // namespace DocumentFiles
