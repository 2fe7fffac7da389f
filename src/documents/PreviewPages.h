#pragma once

#include "documents/DocumentPrinting.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class QPainter;
class QTextDocument;
class QThread;

// The pages of a document as they will print, for a preview that opens before the whole document is laid out: a
// worker lays the pieces out in order and counts their pages, while the pages already counted can be drawn. Only
// the laid-out pieces around the page last drawn are kept; a piece drawn again is laid out again on the worker.
class PreviewPages : public QObject
{
    Q_OBJECT
public:
    PreviewPages(const DocumentView::Text& text, const DocumentPrinting::PageFrame& frame,
                 QObject* parent = nullptr);
    // Stops the worker: waits for the piece it is laying out, if any.
    ~PreviewPages() override;

    const DocumentPrinting::PageFrame& frame() const { return m_frame; }
    // Pages counted so far; an empty document has one empty page.
    int pageCount() const;
    // Whether every piece is counted.
    bool complete() const { return m_complete; }

    // Draws page (from 0) at the painter's origin, in the layout's pixels, with its number. False, drawing
    // nothing, while a piece it needs is being laid out: pieceReady() follows.
    bool draw(QPainter& painter, int page);

Q_SIGNALS:
    void pagesCounted();
    void pieceReady();

private:
    struct Piece {
        int firstPage = 0; // the page its first page is drawn on
        int pages = 0;
        qreal carried = 0; // height used on its first page by the piece before it
    };

    void work();
    void received(int piece, int pages, qreal carried, bool counted, std::shared_ptr<QTextDocument> document);
    void ask(int piece);

    const DocumentPrinting::PageFrame m_frame;
    const DocumentPrinting::Pieces m_source;
    std::vector<Piece> m_pieces;
    bool m_complete = false;
    std::map<int, std::shared_ptr<QTextDocument>> m_laidOut;
    int m_lastDrawn = 0;
    std::set<int> m_waitedFor; // asked of the worker, not yet received

    // Shared with the worker, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::deque<int> m_asked;
    int m_near = 0; // pieces this close to it are kept when counted
    std::unique_ptr<QThread> m_worker;
};
