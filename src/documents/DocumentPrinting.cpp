#include "documents/DocumentPrinting.h"

#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace DocumentPrinting {

std::unique_ptr<QTextDocument> printable(const QTextDocument& document)
{
    std::unique_ptr<QTextDocument> copy(document.clone());
    // Walk back over the empty blocks that end the document; a break before one of them would only start a page
    // with nothing on it.
    for (QTextBlock block = copy->lastBlock(); block.isValid() && block.text().isEmpty(); block = block.previous()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
            format.setPageBreakPolicy(format.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
        }
    }
    return copy;
}

void print(const QTextDocument& document, QPrinter& printer)
{
    printable(document)->print(&printer);
}

} // namespace DocumentPrinting
