#include "documents/DocumentView.h"

#include "documents/TemplateFill.h"

namespace {

constexpr QByteArrayView bodyOpen = "<body";
constexpr QByteArrayView bodyClose = "</body>";

// The copies' bodies after the first copy's head, keeping the page breaks found between them.
QByteArray mergedBodies(const QByteArray& html)
{
    const qsizetype firstBody = html.indexOf(bodyOpen);
    const qsizetype firstContent = firstBody < 0 ? -1 : html.indexOf('>', firstBody);
    if (firstContent < 0)
        return html;
    QByteArray out = html.first(firstContent + 1);
    qsizetype from = firstContent + 1;
    for (;;) {
        const qsizetype end = html.indexOf(bodyClose, from);
        if (end < 0) {
            out.append(html.sliced(from));
            return out;
        }
        out.append(html.sliced(from, end - from));
        const qsizetype nextBody = html.indexOf(bodyOpen, end);
        const qsizetype nextContent = nextBody < 0 ? -1 : html.indexOf('>', nextBody);
        const QByteArrayView between =
            nextContent < 0 ? QByteArrayView(html).sliced(end) : QByteArrayView(html).sliced(end, nextContent - end);
        for (qsizetype i = 0; i < between.count(TemplateFill::pageBreak); ++i)
            out.append(TemplateFill::pageBreak);
        if (nextContent < 0) {
            out.append("</body></html>");
            return out;
        }
        from = nextContent + 1;
    }
}

} // namespace

QVariant DocumentView::loadResource(int type, const QUrl& name)
{
    QVariant resource = QTextBrowser::loadResource(type, name);
    if (type == QTextDocument::HtmlResource && resource.userType() == QMetaType::QByteArray)
        return forDisplay(resource.toByteArray());
    return resource;
}

QByteArray DocumentView::forDisplay(const QByteArray& html)
{
    if (!html.contains(TemplateFill::pageBreak) && html.count(bodyOpen) < 2)
        return html;
    const QByteArray merged = mergedBodies(html);
    // Each break element closed at the end of the copy it starts, so that the copies do not nest.
    const qsizetype end = merged.endsWith("</body></html>") ? merged.size() - 14 : merged.size();
    QByteArray out;
    out.reserve(merged.size() + merged.size() / 100);
    qsizetype from = 0;
    bool inBreak = false;
    for (;;) {
        const qsizetype next = QByteArrayView(merged).first(end).indexOf(TemplateFill::pageBreak, from);
        out.append(merged.sliced(from, (next < 0 ? end : next) - from));
        if (inBreak)
            out.append("</div>");
        if (next < 0)
            break;
        out.append(TemplateFill::pageBreak);
        inBreak = true;
        from = next + TemplateFill::pageBreak.size();
    }
    out.append(merged.sliced(end));
    return out;
}
