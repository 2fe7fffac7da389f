#pragma once

#include "documents/DocumentView.h"
#include "store/Progress.h"

#include <QList>
#include <QSizeF>

#include <memory>

class QPainter;
class QPrinter;
class QTextDocument;

// Printing a held document, as the print preview does.
namespace DocumentPrinting {

// Readies document for printing, in place: the page break that starts it or that was written after the last card,
// with nothing after it, no longer starts an empty page.
void makePrintable(QTextDocument& document);

struct Outcome {
    int pages = 0;
    // Pages the document needed at least (one per card); fewer printed pages mean a document cut short.
    qsizetype neededPages = 0;
    bool cancelled = false;
    // The printer or its file could not be written: nothing, or not all, was printed.
    bool failed = false;
};

// The largest number of copies laid out at once. A laid-out piece stays far below the height the text engine can
// count (about 2 400 pages at a printer's resolution), so that any number of pages prints, and its memory stays
// small.
inline constexpr qsizetype copiesPerPiece = 1000;

// Resolution in which pieces are laid out; a painter scales it to the device's.
inline constexpr qreal layoutDpi = 96;

// A page in the layout's pixels, and its margin on every side.
struct PageFrame {
    QSizeF size;
    qreal margin = 2 / 2.54 * layoutDpi;
};

// The printer's page in the layout's pixels.
PageFrame frameOf(const QPrinter& printer);

// A document cut into pieces of whole copies, laid out one at a time.
class Pieces
{
public:
    Pieces(const DocumentView::Text& text, const PageFrame& frame);

    int count() const { return int(m_cuts.size()) - 1; }
    // Copies in the whole document.
    qsizetype copies() const { return m_copies; }
    const PageFrame& frame() const { return m_frame; }

    // Piece index laid out on the frame's pages. carried: height already used on the page where it starts (a
    // list's piece goes on down the page where the piece before it ended); 0 starts a new page.
    std::unique_ptr<QTextDocument> layOut(int index, qreal carried) const;
    // The height the piece after index goes on from, on the last page of laid-out piece index; 0 for a new page.
    qreal carriedAfter(int index, QTextDocument& laidOut) const;

private:
    DocumentView::Text m_text; // shares the bytes
    PageFrame m_frame;
    QList<qsizetype> m_cuts;
    qsizetype m_copies = 0;
};

// Draws page index of a laid-out piece at the painter's origin, in the layout's pixels; number > 0 is printed in
// the bottom margin.
void drawPage(QPainter& painter, QTextDocument& laidOut, const PageFrame& frame, int index, int number);

// Prints text page by page, laid out in pieces of at most copiesPerPiece copies, each cut where a copy starts; a
// list's piece goes on down the page where the piece before it ended. Pages are numbered across pieces. progress
// counts the copies printed; stopping it ends the print after the current page.
Outcome print(const DocumentView::Text& text, QPrinter& printer, const Progress& progress = {});

} // namespace DocumentPrinting
