/*
 * Cuts a template into pieces once, then writes a filled copy for each row by walking those
 * pieces. A piece is the text before a known placeholder plus that placeholder's column, and its
 * text may run over several lines. document() builds one TemplateFill and appends the copies in
 * row order, with escape() applied to each value on the way.
 */
#include "documents/TemplateFill.h"

TemplateFill::TemplateFill(const QList<QByteArray>& lines, const QList<QByteArray>& columns)
{
    QByteArray text;
    for (const QByteArray& line : lines) {
        qsizetype textStart = 0;
        qsizetype from = 0;
        for (;;) {
            const qsizetype open = line.indexOf('#', from);
            if (open < 0)
                break;
            const qsizetype close = line.indexOf('#', open + 1);
            if (close < 0)
                break;
            // With only "b" known, "#a#b#" first tries "a", then starts again at the second sign
            // and finds "b", leaving "#a" as plain text.
            const int column = static_cast<int>(columns.indexOf(line.sliced(open + 1, close - open - 1)));
            if (column < 0) {
                // The closing sign may open the next placeholder.
                from = close;
                continue;
            }
            text.append(line.sliced(textStart, open - textStart));
            m_pieces.push_back({text, column});
            text.clear();
            // The closing sign of a known placeholder is used up: with "a" known, the rest of
            // "#a#b#" is the plain text "b#".
            textStart = from = close + 1;
        }
        // No piece is made yet: this text goes in front of whatever the next line starts with.
        text.append(line.sliced(textStart));
    }
    if (!text.isEmpty())
        m_pieces.push_back({text, -1});
}

void TemplateFill::appendCopy(QByteArray& out, const QList<QByteArray>& values) const
{
    for (const Piece& piece : m_pieces) {
        out.append(piece.text);
        if (piece.column >= 0 && piece.column < values.size())
            out.append(escape(values[piece.column]));
    }
}

QByteArray TemplateFill::document(const QList<QByteArray>& lines, const QList<QByteArray>& columns,
                                  const std::vector<QList<QByteArray>>& rows, DocumentKind kind,
                                  const Progress& progress)
{
    const TemplateFill fill(lines, columns);
    QByteArray out;
    const qint64 total = static_cast<qint64>(rows.size());
    for (qint64 i = 0; i < total; ++i) {
        // Asked before rows 0, 256, 512 and so on; a refusal discards the copies made so far.
        if (progress && i % 256 == 0 && !progress(i, total))
            return {};
        const QList<QByteArray>& row = rows[static_cast<size_t>(i)];
        fill.appendCopy(out, row);
        if (kind == DocumentKind::Card)
            out.append(pageBreak);
    }
    return out;
}

QList<QByteArray> TemplateFill::splitLines(const QByteArray& file)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < file.size()) {
        qsizetype end = file.indexOf('\n', start);
        // Fixed before end steps back over a '\r'. In "a\r\nb" the '\n' is at 2, so next is 3
        // while end becomes 1, giving "a" and then "b".
        const qsizetype next = end < 0 ? file.size() : end + 1;
        if (end < 0)
            end = file.size();
        else if (end > start && file[end - 1] == '\r')
            --end;
        lines.append(file.sliced(start, end - start));
        start = next;
    }
    return lines;
}

QByteArray TemplateFill::escape(QByteArrayView value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // One pass over the input, so the "&" of an entity just written is not escaped again.
        switch (c) {
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        case '"':
            out.append("&quot;");
            break;
        case '\'':
            out.append("&#39;");
            break;
        case '\r':
            // Skips the '\n' of a "\r\n" pair, which would otherwise give two breaks.
            if (i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
            out.append("<br/>");
            break;
        case '\n':
            out.append("<br/>");
            break;
        default:
            out.append(c);
        }
    }
    return out;
}
