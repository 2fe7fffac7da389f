#pragma once

#include <memory>

class QPrinter;
class QTextDocument;

// Printing a loaded document, as the print preview does.
namespace DocumentPrinting {

// A copy of document for printing: the page break written after the last card, with nothing after it, no longer
// starts an empty page. The document itself is left as it is.
std::unique_ptr<QTextDocument> printable(const QTextDocument& document);

void print(const QTextDocument& document, QPrinter& printer);

} // namespace DocumentPrinting
