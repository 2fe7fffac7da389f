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

// Resolution in which pieces are laid out; the painter scales it to the printer's.
constexpr qreal layoutDpi = 96;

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

Outcome print(const DocumentView::Text& text, QPrinter& printer, const Progress& progress)
{
    Outcome outcome;
    outcome.neededPages = text.cards;
    QPainter painter(&printer);
    if (!painter.isActive())
        return outcome;
    const qreal scaleX = printer.logicalDpiX() / layoutDpi;
    const qreal scaleY = printer.logicalDpiY() / layoutDpi;
    const QSizeF page(printer.width() / scaleX, printer.height() / scaleY);
    const qreal margin = 2 / 2.54 * layoutDpi;
    painter.scale(scaleX, scaleY);

    // Pieces of whole copies: [start, end) of text.html, each given the head and the body's end.
    QList<qsizetype> cuts{text.bodyStart};
    for (qsizetype i = copiesPerPiece; i <= text.copyStarts.size(); i += copiesPerPiece)
        cuts.append(text.copyStarts[i - 1]);
    const qsizetype bodyEnd = text.html.endsWith("</body></html>") ? text.html.size() - 14 : text.html.size();
    cuts.append(bodyEnd);
    const QByteArrayView head = QByteArrayView(text.html).first(text.bodyStart);
    const qsizetype copies = text.copyStarts.size() + 1;

    // Height already used on the last page printed, when a list's piece ended partway down it: the next piece goes
    // on from there rather than leaving the rest of the page empty.
    qreal carried = 0;
    // An empty document prints one empty page.
    for (qsizetype piece = 0; piece + 1 < cuts.size() && !text.html.isEmpty(); ++piece) {
        if (progress && !progress(piece * copiesPerPiece, copies)) {
            outcome.cancelled = true;
            return outcome;
        }
        QByteArray html;
        html.reserve(head.size() + cuts[piece + 1] - cuts[piece] + 14);
        html.append(head).append(QByteArrayView(text.html).sliced(cuts[piece], cuts[piece + 1] - cuts[piece]));
        html.append("</body></html>");
        // Laid out once, when its pages are counted: the document is made printable before.
        auto document = std::make_unique<QTextDocument>();
        document->setBaseUrl(text.baseUrl);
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
            spacer.setLineHeight(carried - 2 * margin, QTextBlockFormat::FixedHeight);
            spacer.setTopMargin(0);
            spacer.setBottomMargin(0);
            cursor.setBlockFormat(spacer);
        }
        QTextFrameFormat frame = document->rootFrame()->frameFormat();
        frame.setMargin(margin);
        document->rootFrame()->setFrameFormat(frame);
        document->setPageSize(page);
        QAbstractTextDocumentLayout* layout = document->documentLayout();
        const int pages = document->pageCount();
        // Sized in the layout's pixels, as the painter scales them.
        QFont numberFont = document->defaultFont();
        numberFont.setPixelSize(qRound(numberFont.pointSizeF() * layoutDpi / 72));
        const qreal numberAscent = QFontMetricsF(numberFont).ascent();
        for (int index = 0; index < pages; ++index) {
            // The first page of a piece that goes on from the last page printed is drawn on that page.
            const bool goesOn = index == 0 && carried > 0;
            if (!goesOn) {
                if (outcome.pages > 0 && !printer.newPage())
                    return outcome;
                ++outcome.pages;
            }
            painter.save();
            const QRectF view(0, index * page.height(), page.width(), page.height());
            painter.translate(0, -view.top());
            painter.setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            context.palette.setColor(QPalette::Text, Qt::black);
            layout->draw(&painter, context);
            painter.restore();
            if (goesOn)
                continue;
            // The page number in the bottom margin, at its right.
            painter.save();
            painter.setFont(numberFont);
            painter.setPen(Qt::black);
            const QString number = QString::number(outcome.pages);
            painter.drawText(QPointF(page.width() - margin - QFontMetricsF(numberFont).horizontalAdvance(number),
                                     page.height() - margin + numberAscent + 5 * layoutDpi / 72),
                             number);
            painter.restore();
            if (progress && index % 16 == 15 && !progress(piece * copiesPerPiece, copies)) {
                outcome.cancelled = true;
                return outcome;
            }
        }
        carried = 0;
        // A card starts its own page; a list's piece that is not the last may end partway down its last page.
        if (text.cards == 0 && piece + 2 < cuts.size()) {
            const QTextBlock last = document->lastBlock();
            const QRectF end = layout->blockBoundingRect(last);
            const qreal used = (last.text().isEmpty() ? end.top() : end.bottom()) - (pages - 1) * page.height();
            if (used > 2 * margin && used < page.height() - margin)
                carried = used;
        }
    }
    if (progress)
        progress(copies, copies);
    return outcome;
}

} // namespace DocumentPrinting
