#pragma once

#include "documents/DocumentKind.h"
#include "store/Progress.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <vector>

// A template ready to be filled: its lines cut once into text and placeholders ("#" column name "#", exact and
// case-sensitive). Each line is scanned in one pass, so a value is never scanned again: a value that reads like a
// placeholder prints as typed. Text that is no placeholder of the given columns, another data set's included,
// passes through unchanged. Everything is UTF-8 bytes.
class TemplateFill
{
public:
    // Written after every card.
    static constexpr QByteArrayView pageBreak = "<div style='page-Break-before:always;'>";

    TemplateFill(const QList<QByteArray>& lines, const QList<QByteArray>& columns);

    // One filled copy, lines joined without terminators, appended to out. values[i] belongs to columns[i]; a
    // missing value reads as empty. Values are escaped for HTML.
    void appendCopy(QByteArray& out, const QList<QByteArray>& values) const;

    // The whole document: one copy per row in order, followed by pageBreak for cards. No row gives an empty document.
    // progress counts the rows; stopping it gives an empty document.
    static QByteArray document(const QList<QByteArray>& lines, const QList<QByteArray>& columns,
                               const std::vector<QList<QByteArray>>& rows, DocumentKind kind,
                               const Progress& progress = {});

    // A file's lines, each without its terminator ("\n" or "\r\n"). A final terminator ends the last line.
    static QList<QByteArray> splitLines(const QByteArray& file);

    // & < > " ' as entities, valid in text and in attributes; a line break ("\r\n", "\r" or "\n") as <br/>.
    static QByteArray escape(QByteArrayView value);

private:
    struct Piece {
        QByteArray text;
        int column = -1; // placeholder after the text, -1 for none
    };
    std::vector<Piece> m_pieces;
};
