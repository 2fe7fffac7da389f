#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// Delimited text files: decoding, separator, records with quoted fields, and writing fields back.
namespace Csv {

// Longest field accepted, in characters: a longer one is an error, never cut.
constexpr qsizetype maxFieldLength = 1000000;

struct Decoded {
    QString text;
    // "UTF-8", "UTF-8 avec BOM", "UTF-16", "Windows-1252"
    QString encoding;
};

// UTF-8 with or without a byte-order mark, UTF-16 with one; Windows-1252 when the bytes are not valid UTF-8.
Decoded decode(const QByteArray& bytes);
// The Windows-1252 text of bytes.
QString fromWindows1252(const QByteArray& bytes);

// True when the first kilobytes hold control bytes (NUL included) in a share no text file has: a picture,
// an archive, a program.
bool looksBinary(const QByteArray& bytes);

// Comma, semicolon or tab: the one that occurs most often outside quotes in the first record (comma on a tie).
QChar detectSeparator(QStringView text);
// "virgule", "point-virgule", "tabulation"
QString separatorName(QChar separator);

// Reads records one by one: fields separated by separator, quoted fields with doubled quotes, separators and
// line breaks inside; records end with LF, CR LF or CR.
class Parser
{
public:
    // firstLine: the file line where text begins.
    Parser(QStringView text, QChar separator, int firstLine = 1);

    enum class Status { Record, End, Error };
    // The next record into fields. Blank lines are skipped.
    Status next(QStringList& fields);

    // File line (from 1) where the last record began, or where the error is.
    int line() const { return m_recordLine; }
    // "caractère nul", "guillemet jamais fermé", "un champ dépasse 1 000 000 caractères"
    QString error() const { return m_error; }
    // The line where the next record may begin.
    int nextLine() const { return m_line; }
    // Characters read so far, for progress.
    qsizetype position() const { return m_pos; }

private:
    Status fail(const QString& message, int line);

    QStringView m_text;
    QChar m_separator;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_recordLine = 1;
    QString m_error;
};

// field as written in a file: between quotes, with doubled quotes, when always is set or when it holds the
// separator, a quote, a line break or surrounding blanks.
QString quoted(const QString& field, QChar separator, bool always);

} // namespace Csv
