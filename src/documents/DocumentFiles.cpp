/*
 * Reads and writes whole files and turns failures into French messages. write() replaces its
 * target in one step, readLines() loads everything and has TemplateFill split it, and
 * isXmlTemplate() judges by the first line. reason() reads the file object's current error, so it
 * has to be asked before that object is used again.
 */
#include "documents/DocumentFiles.h"

#include "documents/TemplateFill.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace DocumentFiles {
namespace {

QString reason(const QFileDevice& file)
{
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("accès refusé");
    case QFileDevice::ResourceError:
        return QStringLiteral("plus de place sur le disque");
    case QFileDevice::WriteError:
        return QStringLiteral("erreur d'écriture");
    case QFileDevice::ReadError:
        return QStringLiteral("erreur de lecture");
    default:
        break;
    }
    // Other errors, a missing file among them, keep Qt's own text.
    return file.errorString();
}

} // namespace

std::optional<QString> write(const QString& path, const QByteArray& bytes)
{
    // Written whole or not at all: a previous document stays until the new one is complete.
    QSaveFile file(path);
    // A short write stops before commit(), and the QSaveFile then discards what it wrote.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return std::nullopt;
    // One arg() call sets both values, so a "%2" inside the path is not taken for a place marker.
    return QStringLiteral("Le fichier %1 n'a pas pu être écrit: %2").arg(QDir::toNativeSeparators(path), reason(file));
}

Lines readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {
            {},
            QStringLiteral("Le fichier %1 n'a pas pu être lu: %2").arg(QDir::toNativeSeparators(path), reason(file))};
    }
    const QByteArray content = file.readAll();
    // readAll() returns what it got even when reading fails; without this test a partial file
    // would pass as complete.
    if (file.error() != QFileDevice::NoError) {
        return {
            {},
            QStringLiteral("Le fichier %1 n'a pas pu être lu: %2").arg(QDir::toNativeSeparators(path), reason(file))};
    }
    return {TemplateFill::splitLines(content), {}};
}

bool isXmlTemplate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first line is read, however long; a file without a line break is one line.
    QByteArray first;
    char chunk[4096];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const QByteArrayView view(chunk, n);
        const qsizetype end = view.indexOf('\n');
        if (end >= 0) {
            first.append(view.first(end));
            break;
        }
        first.append(view);
    }
    // Searched after the chunks are joined, so a marker across a 4096-byte boundary is still
    // found.
    return first.contains("?xml version=");
}

} // namespace DocumentFiles
