#include "documents/DocumentPrinting.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

namespace DocumentPrinting {
namespace {

void clearBreakBefore(QTextBlock block)
{
    QTextBlockFormat format = block.blockFormat();
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
        format.setPageBreakPolicy(format.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    }
}

} // namespace

void makePrintable(QTextDocument& document)
{
    // The first block starts the first page already.
    clearBreakBefore(document.firstBlock());
    // Walk back over the empty blocks that end the document; a break before one of them would only start a page
    // with nothing on it.
    for (QTextBlock block = document.lastBlock(); block.isValid() && block.text().isEmpty(); block = block.previous())
        clearBreakBefore(block);
}

PageFrame frameOf(const QPrinter& printer)
{
    PageFrame frame;
    frame.size = QSizeF(printer.width() * layoutDpi / printer.logicalDpiX(),
                        printer.height() * layoutDpi / printer.logicalDpiY());
    return frame;
}

Pieces::Pieces(const DocumentView::Text& text, const PageFrame& frame) : m_text(text), m_frame(frame)
{
    if (text.html.isEmpty())
        return;
    // Pieces of whole copies: [start, end) of text.html, each given the head and the body's end.
    m_cuts.append(text.bodyStart);
    for (qsizetype i = copiesPerPiece; i <= text.copyStarts.size(); i += copiesPerPiece)
        m_cuts.append(text.copyStarts[i - 1]);
    m_cuts.append(text.html.endsWith("</body></html>") ? text.html.size() - 14 : text.html.size());
    m_copies = text.copyStarts.size() + 1;
}

std::unique_ptr<QTextDocument> Pieces::layOut(int index, qreal carried) const
{
    const QByteArrayView head = QByteArrayView(m_text.html).first(m_text.bodyStart);
    QByteArray html;
    html.reserve(head.size() + m_cuts[index + 1] - m_cuts[index] + 14);
    html.append(head).append(QByteArrayView(m_text.html).sliced(m_cuts[index], m_cuts[index + 1] - m_cuts[index]));
    html.append("</body></html>");
    auto document = std::make_unique<QTextDocument>();
    document->setBaseUrl(m_text.baseUrl);
    document->setHtml(QString::fromUtf8(html));
    makePrintable(*document);
    if (carried > 0) {
        // An empty block as tall as what the page holds already, before the piece's first block.
        QTextCursor cursor(document.get());
        const QTextBlockFormat first = cursor.blockFormat();
        cursor.insertBlock(first, cursor.charFormat());
        cursor.movePosition(QTextCursor::Start);
        QTextBlockFormat spacer;
        // The engine sets the block below its fixed line height by one more page margin.
        spacer.setLineHeight(carried - 2 * m_frame.margin, QTextBlockFormat::FixedHeight);
        spacer.setTopMargin(0);
        spacer.setBottomMargin(0);
        cursor.setBlockFormat(spacer);
    }
    QTextFrameFormat rootFormat = document->rootFrame()->frameFormat();
    rootFormat.setMargin(m_frame.margin);
    document->rootFrame()->setFrameFormat(rootFormat);
    document->setPageSize(m_frame.size);
    // Laid out now, when its pages are counted.
    document->pageCount();
    return document;
}

qreal Pieces::carriedAfter(int index, QTextDocument& laidOut) const
{
    // A card starts its own page; the last piece has nothing after it.
    if (m_text.cards != 0 || index + 1 >= count())
        return 0;
    const QTextBlock last = laidOut.lastBlock();
    const QRectF end = laidOut.documentLayout()->blockBoundingRect(last);
    const qreal used = (last.text().isEmpty() ? end.top() : end.bottom()) -
                       (laidOut.pageCount() - 1) * m_frame.size.height();
    return used > 2 * m_frame.margin && used < m_frame.size.height() - m_frame.margin ? used : 0;
}

void drawPage(QPainter& painter, QTextDocument& laidOut, const PageFrame& frame, int index, int number)
{
    const QSizeF page = frame.size;
    painter.save();
    const QRectF view(0, index * page.height(), page.width(), page.height());
    painter.translate(0, -view.top());
    painter.setClipRect(view, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    context.palette.setColor(QPalette::Text, Qt::black);
    laidOut.documentLayout()->draw(&painter, context);
    painter.restore();
    if (number <= 0)
        return;
    // The page number in the bottom margin, at its right. Sized in the layout's pixels, as the painter scales them.
    QFont numberFont = laidOut.defaultFont();
    numberFont.setPixelSize(qRound(numberFont.pointSizeF() * layoutDpi / 72));
    const QFontMetricsF metrics(numberFont);
    painter.save();
    painter.setFont(numberFont);
    painter.setPen(Qt::black);
    const QString text = QString::number(number);
    painter.drawText(QPointF(page.width() - frame.margin - metrics.horizontalAdvance(text),
                             page.height() - frame.margin + metrics.ascent() + 5 * layoutDpi / 72),
                     text);
    painter.restore();
}

Outcome print(const DocumentView::Text& text, QPrinter& printer, const Progress& progress)
{
    Outcome outcome;
    outcome.neededPages = text.cards;
    QPainter painter(&printer);
    if (!painter.isActive()) {
        outcome.failed = true;
        return outcome;
    }
    const PageFrame frame = frameOf(printer);
    painter.scale(printer.logicalDpiX() / layoutDpi, printer.logicalDpiY() / layoutDpi);
    const Pieces pieces(text, frame);

    qreal carried = 0;
    // An empty document prints one empty page.
    for (int piece = 0; piece < pieces.count(); ++piece) {
        if (progress && !progress(piece * copiesPerPiece, pieces.copies())) {
            outcome.cancelled = true;
            return outcome;
        }
        const std::unique_ptr<QTextDocument> document = pieces.layOut(piece, carried);
        const int pages = document->pageCount();
        for (int index = 0; index < pages; ++index) {
            // The first page of a piece that goes on from the last page printed is drawn on that page.
            const bool goesOn = index == 0 && carried > 0;
            if (!goesOn) {
                if (outcome.pages > 0 && !printer.newPage()) {
                    outcome.failed = true;
                    return outcome;
                }
                ++outcome.pages;
            }
            drawPage(painter, *document, frame, index, goesOn ? 0 : outcome.pages);
            if (progress && index % 16 == 15 && !progress(piece * copiesPerPiece, pieces.copies())) {
                outcome.cancelled = true;
                return outcome;
            }
        }
        carried = pieces.carriedAfter(piece, *document);
    }
    // The last page goes out, and a file is finished, when the painter ends.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        outcome.failed = true;
    if (progress)
        progress(pieces.copies(), pieces.copies());
    return outcome;
}

} // namespace DocumentPrinting
