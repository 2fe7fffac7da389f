#pragma once

#include <QFrame>
#include <QUrl>
#include <memory>
#include <optional>

class QTextDocument;

// The small control that holds a generated document for its print preview. It never lays the document out: the
// file is read and parsed only when the document is asked for (by the preview), and the printer lays it out page
// by page. The file itself is left as it is.
//
// A generated document is one whole XHTML file per copy of the template, each copy after a page break nested in
// the unclosed break element of the copy before; the document is read as one instead: the first copy's head, then
// every copy's body, a page break wrapping the copy it starts. It reads the same and loads in time linear in the
// number of copies.
class DocumentView : public QFrame
{
    Q_OBJECT
public:
    explicit DocumentView(QWidget* parent = nullptr);
    ~DocumentView() override;

    // Holds the document at address; it is read when first asked for.
    void setSource(const QUrl& address);
    QUrl source() const { return m_source; }
    // Reads the same address again when next asked for.
    void reload();
    // Holds nothing.
    void clear();

    // The text given to the document and the printer: the whole HTML and where its copies start.
    struct Text {
        QByteArray html;
        // Where the first copy's content starts, after the head and the body's start tag.
        qsizetype bodyStart = 0;
        // Where each later copy starts; printing may cut the document there.
        QList<qsizetype> copyStarts;
        // Pages the document needs at least: one per card.
        qsizetype cards = 0;
        QUrl baseUrl;
    };
    // The text of the held file, read now if it was not yet; empty when the view holds nothing or the file cannot be
    // read.
    const Text& text();
    // The whole document, parsed now if it was not yet.
    QTextDocument* document();
    QString toPlainText();

    static Text forDisplay(QByteArray html);
    // The copy of html the text engine reads as a browser would: the style sheets without the rules whose selector
    // it cannot read (such as "li span. { }", left by an office suite's export; one of them would make it drop every
    // rule of the sheet); lengths in centimetres and millimetres, in sheets and style attributes, as pixels at 96
    // dots per inch; a cell's width from its style also as its width attribute, the one it reads. Text outside tags
    // and sheets is left as it is.
    static QByteArray forTextEngine(const QByteArray& html);

private:
    QUrl m_source;
    std::optional<Text> m_text;
    std::unique_ptr<QTextDocument> m_document;
};
