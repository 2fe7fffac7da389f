#pragma once

#include "documents/DocumentView.h"
#include "store/Progress.h"

#include <memory>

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
};

// The largest number of copies laid out at once. A laid-out piece stays far below the height the text engine can
// count (about 2 400 pages at a printer's resolution), so that any number of pages prints, and its memory stays
// small.
inline constexpr qsizetype copiesPerPiece = 1000;

// Prints text page by page, laid out in pieces of at most copiesPerPiece copies, each cut where a copy starts; a
// list's piece goes on down the page where the piece before it ended. Pages are numbered across pieces. progress counts the copies
// printed; stopping it ends the print after the current page.
Outcome print(const DocumentView::Text& text, QPrinter& printer, const Progress& progress = {});

} // namespace DocumentPrinting
