/*
 * Reads an HTML file on demand and reshapes it into text that QTextDocument can lay out and that
 * can be cut between copies. The bytes go through forDisplay: forTextEngine rewrites style sheets
 * and start tags, then a file with several bodies or with page breaks is merged under its first
 * head. text() and document() fill their caches at first use, the second from the first.
 * setSource, reload and clear empty both, so no reference or pointer got from them may be kept
 * across these calls. Printing cuts the html at bodyStart and copyStarts, so these offsets must
 * fit its final bytes.
 */
#include "documents/DocumentView.h"

#include "documents/TemplateFill.h"

#include <QByteArrayMatcher>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace {

// Left without its '>' so that a body tag with attributes is found too; the code then looks for
// the '>' itself.
constexpr QByteArrayView bodyOpen = "<body";
constexpr QByteArrayView bodyClose = "</body>";

// The copies' bodies after the first copy's head, keeping the page breaks found between them; joins receives where
// each later body starts.
qsizetype countOf(const QByteArray& html, QByteArrayView what)
{
    const QByteArrayMatcher matcher(what.data(), what.size());
    qsizetype count = 0;
    for (qsizetype at = matcher.indexIn(html); at >= 0; at = matcher.indexIn(html, at + what.size()))
        ++count;
    return count;
}

// Keeps everything up to the end of the first body tag, then only the body contents of the later
// copies: their heads are dropped. The offsets in joins count in the returned text, not in html.
// Without a complete body tag, html comes back as it is, with bodyStart and joins untouched.
QByteArray mergedBodies(const QByteArray& html, qsizetype& bodyStart, QList<qsizetype>& joins)
{
    const qsizetype firstBody = html.indexOf(bodyOpen);
    const qsizetype firstContent = firstBody < 0 ? -1 : html.indexOf('>', firstBody);
    if (firstContent < 0)
        return html;
    bodyStart = firstContent + 1;
    QByteArray out;
    out.reserve(html.size());
    out.append(QByteArrayView(html).first(firstContent + 1));
    qsizetype from = firstContent + 1;
    for (;;) {
        const qsizetype end = html.indexOf(bodyClose, from);
        if (end < 0) {
            out.append(html.sliced(from));
            return out;
        }
        out.append(html.sliced(from, end - from));
        // Noted before the breaks are appended, so a copy that follows a break starts with that
        // break. The entry is taken back below when no further body comes.
        joins.append(out.size());
        const qsizetype nextBody = html.indexOf(bodyOpen, end);
        const qsizetype nextContent = nextBody < 0 ? -1 : html.indexOf('>', nextBody);
        const QByteArrayView between =
            nextContent < 0 ? QByteArrayView(html).sliced(end) : QByteArrayView(html).sliced(end, nextContent - end);
        for (qsizetype i = 0; i < between.count(TemplateFill::pageBreak); ++i)
            out.append(TemplateFill::pageBreak);
        if (nextContent < 0) {
            joins.removeLast();
            // What followed the last body was reduced to its page breaks, so the closing tags are
            // written again. forDisplay and the printing code look for exactly this ending of 14
            // characters.
            out.append("</body></html>");
            return out;
        }
        from = nextContent + 1;
    }
}

bool isNameStart(char c)
{
    // Digits are left out, as a CSS name cannot start with one. Bytes from 0x80 belong to
    // non-ASCII characters in UTF-8, which a name may start with.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' || c == '\\' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A class or id selector without its name, as in "span." or "p# ".
bool hasEmptyName(QByteArrayView selector)
{
    // Only the selector after a comment that ends in it.
    const qsizetype comment = selector.lastIndexOf("-->");
    if (comment >= 0)
        selector = selector.sliced(comment + 3);
    for (qsizetype i = 0; i < selector.size(); ++i) {
        if ((selector[i] == '.' || selector[i] == '#') && (i + 1 == selector.size() || !isNameStart(selector[i + 1])))
            return true;
    }
    return false;
}

// The rules of one style sheet, those with an unreadable selector left out.
QByteArray readableSheet(QByteArrayView sheet)
{
    QByteArray out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = sheet.indexOf('{', from);
        // A rule ends at the first '}' after its '{'; nested blocks are not matched up.
        const qsizetype close = open < 0 ? -1 : sheet.indexOf('}', open);
        if (close < 0) {
            // No complete rule is left, so the rest is copied as it stands, such as whitespace or
            // the end of a comment.
            out.append(sheet.sliced(from));
            return out;
        }
        const QByteArrayView selector = sheet.sliced(from, open - from);
        if (hasEmptyName(selector)) {
            // The whitespace and comments before the selector stay.
            const qsizetype comment = selector.lastIndexOf("-->");
            qsizetype keep = comment < 0 ? 0 : comment + 3;
            while (keep < selector.size() && QChar::isSpace(static_cast<unsigned char>(selector[keep])))
                ++keep;
            // The selector and its block are dropped: of a line break followed by "p.
            // {color:red}", only the line break stays.
            out.append(selector.first(keep));
        } else {
            out.append(sheet.sliced(from, close + 1 - from));
        }
        from = close + 1;
    }
}

} // namespace

DocumentView::DocumentView(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
}

DocumentView::~DocumentView() = default;

void DocumentView::setSource(const QUrl& address)
{
    m_source = address;
    reload();
}

void DocumentView::reload()
{
    m_text.reset();
    m_document.reset();
}

void DocumentView::clear()
{
    m_source = QUrl();
    reload();
}

const DocumentView::Text& DocumentView::text()
{
    if (m_text)
        return *m_text;
    // An empty text is stored first, so a source that is not local or cannot be opened gives empty
    // text and is not tried again until reload().
    m_text.emplace();
    if (!m_source.isLocalFile())
        return *m_text;
    QFile file(m_source.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return *m_text;
    m_text = forDisplay(file.readAll());
    // Set after the assignment, which replaces the whole Text. The slash at the end makes relative
    // addresses resolve inside the file's folder; without it the folder's own name would be
    // replaced.
    m_text->baseUrl = QUrl::fromLocalFile(QFileInfo(file).absolutePath() + QLatin1Char('/'));
    return *m_text;
}

QTextDocument* DocumentView::document()
{
    if (m_document)
        return m_document.get();
    m_document = std::make_unique<QTextDocument>();
    const Text& whole = text();
    m_document->setBaseUrl(whole.baseUrl);
    if (!whole.html.isEmpty())
        m_document->setHtml(QString::fromUtf8(whole.html));
    return m_document.get();
}

QString DocumentView::toPlainText()
{
    return document()->toPlainText();
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Lengths in "cm" or "mm" of a piece of style text as "px" at 96 dots per inch.
void appendPixelLengths(QByteArray& out, QByteArrayView css)
{
    // End of the input already written to out; what lies between two converted lengths is copied
    // along with the next one.
    qsizetype copied = 0;
    for (qsizetype i = 0; i + 1 < css.size(); ++i) {
        const bool unit = (css[i] == 'c' || css[i] == 'm') && css[i + 1] == 'm' &&
                          (i + 2 == css.size() || !isLetter(css[i + 2]));
        if (!unit || i == 0 || !(isDigit(css[i - 1]) || css[i - 1] == '.'))
            continue;
        // Walk back over the number before the unit. A minus sign stays outside it and is copied
        // as text, so "-1cm" becomes "-37.80px".
        qsizetype start = i;
        while (start > 0 && (isDigit(css[start - 1]) || css[start - 1] == '.'))
            --start;
        if (start > 0 && (isLetter(css[start - 1]) || css[start - 1] == '#' || css[start - 1] == '_'))
            continue; // part of a name
        bool ok = false;
        const double value = css.sliced(start, i - start).toDouble(&ok);
        if (!ok)
            continue;
        // An inch is 2.54 cm or 96 pixels: "2cm" becomes "75.59px" and "10mm" becomes "37.80px".
        const double pixels = value * (css[i] == 'c' ? 96 / 2.54 : 96 / 25.4);
        out.append(css.sliced(copied, start - copied));
        out.append(QByteArray::number(pixels, 'f', 2)).append("px");
        copied = i + 2;
        ++i;
    }
    out.append(css.sliced(copied));
}

// The value of a "width:" property of style text in pixels, or -1.
int widthOf(QByteArrayView style)
{
    qsizetype at = 0;
    while ((at = style.indexOf("width", at)) >= 0) {
        // The end of a longer property name, as in "max-width" or "border-width", does not count.
        const bool alone = (at == 0 || !(isLetter(style[at - 1]) || style[at - 1] == '-'));
        at += 5;
        qsizetype i = at;
        while (i < style.size() && style[i] == ' ')
            ++i;
        if (!alone || i >= style.size() || style[i] != ':')
            continue;
        ++i;
        while (i < style.size() && style[i] == ' ')
            ++i;
        qsizetype end = i;
        while (end < style.size() && (isDigit(style[end]) || style[end] == '.'))
            ++end;
        // Only pixels are taken, so lengths must have been converted before. With "width:50%" the
        // search goes on to the next "width".
        if (end > i && style.sliced(end).startsWith("px")) {
            bool ok = false;
            const double pixels = style.sliced(i, end - i).toDouble(&ok);
            if (ok)
                return qRound(pixels);
        }
    }
    return -1;
}

// One start tag with its style attribute's lengths in pixels, and a cell's width from its style.
void appendTag(QByteArray& out, QByteArrayView tag)
{
    qsizetype style = tag.indexOf("style=");
    if (style < 0 || style + 6 >= tag.size()) {
        out.append(tag);
        return;
    }
    const char quote = tag[style + 6];
    const qsizetype valueStart = style + 7;
    const qsizetype valueEnd = (quote == '\'' || quote == '"') ? tag.indexOf(quote, valueStart) : -1;
    // A style value without quotes, or without its closing quote, leaves the tag unchanged.
    if (valueEnd < 0) {
        out.append(tag);
        return;
    }
    QByteArray value;
    appendPixelLengths(value, tag.sliced(valueStart, valueEnd - valueStart));
    const bool cell = tag.startsWith("<td") || tag.startsWith("<th");
    // Read from the converted value, and only where the cell has no width attribute of its own.
    // "<td style='width:2cm'>" becomes "<td width='76' style='width:75.59px'>".
    const int width = cell && !tag.contains(" width=") ? widthOf(value) : -1;
    if (width > 0)
        out.append(tag.first(3)).append(" width='").append(QByteArray::number(width)).append('\'').append(tag.sliced(3, valueStart - 3));
    else
        out.append(tag.first(valueStart));
    out.append(value);
    out.append(tag.sliced(valueEnd));
}

} // namespace

QByteArray DocumentView::forTextEngine(const QByteArray& html)
{
    constexpr QByteArrayView styleOpen = "<style";
    constexpr QByteArrayView styleClose = "</style>";
    QByteArray out;
    out.reserve(html.size() + html.size() / 20);
    qsizetype from = 0;
    while (from < html.size()) {
        const qsizetype open = html.indexOf('<', from);
        if (open < 0)
            break;
        out.append(QByteArrayView(html).sliced(from, open - from));
        const qsizetype close = html.indexOf('>', open);
        if (close < 0) {
            // A tag that never closes is left to the final append, which copies the rest
            // unchanged.
            from = open;
            break;
        }
        const QByteArrayView tag = QByteArrayView(html).sliced(open, close + 1 - open);
        if (tag.startsWith("<!--")) {
            // A comment may hold '>' or whole tags, so it is copied unchanged up to its own end,
            // or to the end of the text if it has none.
            const qsizetype end = html.indexOf("-->", open + 4);
            const qsizetype next = end < 0 ? html.size() : end + 3;
            out.append(QByteArrayView(html).sliced(open, next - open));
            from = next;
            continue;
        }
        appendTag(out, tag);
        from = close + 1;
        if (tag.startsWith(styleOpen)) {
            const qsizetype end = html.indexOf(styleClose, from);
            const qsizetype sheetEnd = end < 0 ? html.size() : end;
            // The sheet is taken in one go, so that a '<' or '>' in it is not read as markup. Its
            // closing tag is handled as an ordinary tag in the next round.
            appendPixelLengths(out, readableSheet(QByteArrayView(html).sliced(from, sheetEnd - from)));
            from = sheetEnd;
        }
    }
    out.append(QByteArrayView(html).sliced(from));
    return out;
}

DocumentView::Text DocumentView::forDisplay(QByteArray html)
{
    Text text;
    text.cards = countOf(html, TemplateFill::pageBreak);
    QList<qsizetype> joins;
    const qsizetype firstBody = html.indexOf(bodyOpen);
    if (text.cards == 0 && (firstBody < 0 || html.indexOf(bodyOpen, firstBody + 1) < 0)) {
        text.html = forTextEngine(html);
        // Searched in the rewritten text, as converted lengths may have moved the body.
        const qsizetype body = text.html.indexOf(bodyOpen);
        const qsizetype content = body < 0 ? -1 : text.html.indexOf('>', body);
        text.bodyStart = content < 0 ? 0 : content + 1;
        return text;
    }
    // The head's sheet made readable first, so that the positions found below hold. Each step lets go of the text
    // before it: a large document is held twice at most.
    QByteArray readable = forTextEngine(html);
    html = QByteArray();
    QByteArray merged = mergedBodies(readable, text.bodyStart, joins);
    readable = QByteArray();
    if (text.cards == 0) {
        // A list: the copies follow each other.
        text.html = std::move(merged);
        // The first copy has no entry, so n copies give n - 1 starts.
        text.copyStarts = joins;
        return text;
    }
    // Each break element closed at the end of the copy it starts, so that the copies do not nest; each copy after
    // the first starts at its break.
    const qsizetype end = merged.endsWith("</body></html>") ? merged.size() - 14 : merged.size();
    QByteArray& out = text.html;
    out.reserve(merged.size() + merged.size() / 100);
    qsizetype from = 0;
    bool inBreak = false;
    for (;;) {
        // With | for a break, "A|B|C" becomes "A", "|B</div>" and "|C</div>": the text after a
        // break runs to the next one, or to the end of the body.
        const qsizetype next = QByteArrayView(merged).first(end).indexOf(TemplateFill::pageBreak, from);
        out.append(merged.sliced(from, (next < 0 ? end : next) - from));
        if (inBreak)
            out.append("</div>");
        if (next < 0)
            break;
        // Measured in out, which is longer than merged by one "</div>" for each copy closed so
        // far; the offsets in joins would not fit here.
        text.copyStarts.append(out.size());
        out.append(TemplateFill::pageBreak);
        inBreak = true;
        from = next + TemplateFill::pageBreak.size();
    }
    // The break after the last card starts no copy.
    if (!text.copyStarts.isEmpty() && QByteArrayView(out).sliced(text.copyStarts.last()).trimmed() ==
                                          QByteArray(TemplateFill::pageBreak.toByteArray() + "</div>"))
        text.copyStarts.removeLast();
    // The closing tags set aside above, or nothing if the text did not end in them.
    out.append(merged.sliced(end));
    return text;
}
