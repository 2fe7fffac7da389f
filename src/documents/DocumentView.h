#pragma once

#include <QTextBrowser>

// The view that holds a generated document. Such a document is one whole XHTML file per copy of the template, each
// copy after a page break nested in the unclosed break element of the copy before; the view lays it out as one
// document instead: the first copy's head, then every copy's body, a page break wrapping the copy it starts. It
// renders the same and loads in time linear in the number of copies. The file itself is left as it is.
class DocumentView : public QTextBrowser
{
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override;

    static QByteArray forDisplay(const QByteArray& html);
};
