#include "documents/PreviewPages.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTextDocument>
#include <QThread>

#include <algorithm>

namespace {

// Laid-out pieces kept for drawing.
constexpr std::size_t keptPieces = 4;

} // namespace

PreviewPages::PreviewPages(const DocumentView::Text& text, const DocumentPrinting::PageFrame& frame, QObject* parent)
    : QObject(parent), m_frame(frame), m_source(text, frame)
{
    if (m_source.count() <= 0) {
        m_complete = true;
        return;
    }
    // A thread of Qt's own: the text engine's documents start timers.
    m_worker.reset(QThread::create([this] { work(); }));
    m_worker->start();
}

PreviewPages::~PreviewPages()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_worker)
        m_worker->wait();
    // What the worker posted and was not delivered is dropped with its events (the documents with them).
    QCoreApplication::removePostedEvents(this);
}

int PreviewPages::pageCount() const
{
    if (m_pieces.empty())
        return m_complete ? 1 : 0;
    return m_pieces.back().firstPage + m_pieces.back().pages;
}

void PreviewPages::work()
{
    QThread* const home = thread();
    std::vector<qreal> carriedIn;
    qreal carried = 0;
    int next = 0;
    for (;;) {
        int piece = -1;
        bool counting = false;
        int near = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || !m_asked.empty() || next < m_source.count(); });
            if (m_stop)
                return;
            if (!m_asked.empty()) {
                piece = m_asked.front();
                m_asked.pop_front();
            } else {
                piece = next;
                counting = true;
            }
            near = m_near;
        }
        if (!counting && piece >= int(carriedIn.size()))
            continue;
        const qreal in = counting ? carried : carriedIn[piece];
        std::unique_ptr<QTextDocument> document = m_source.layOut(piece, in);
        const int pages = document->pageCount();
        if (counting) {
            carriedIn.push_back(in);
            carried = m_source.carriedAfter(piece, *document);
            ++next;
        }
        std::shared_ptr<QTextDocument> kept;
        if (!counting || piece == 0 || std::abs(piece - near) <= 1) {
            // The layout's own timers fire here first, so that none is left running on this thread.
            QCoreApplication::processEvents();
            document->moveToThread(home);
            kept.reset(document.release());
        }
        QMetaObject::invokeMethod(
            this, [this, piece, pages, in, counting, kept] { received(piece, pages, in, counting, kept); },
            Qt::QueuedConnection);
    }
}

void PreviewPages::received(int piece, int pages, qreal carried, bool counted,
                            std::shared_ptr<QTextDocument> document)
{
    if (counted) {
        Piece counts;
        counts.pages = pages;
        counts.carried = carried;
        if (!m_pieces.empty()) {
            const Piece& last = m_pieces.back();
            // A piece that goes on from the one before starts on that one's last page.
            counts.firstPage = last.firstPage + last.pages - (carried > 0 ? 1 : 0);
        }
        m_pieces.push_back(counts);
        m_complete = int(m_pieces.size()) == m_source.count();
    }
    if (document) {
        m_waitedFor.erase(piece);
        m_laidOut[piece] = std::move(document);
        // Keep the pieces nearest to the page last drawn.
        while (m_laidOut.size() > keptPieces) {
            auto farthest = std::max_element(m_laidOut.begin(), m_laidOut.end(), [this](const auto& a, const auto& b) {
                return std::abs(a.first - m_lastDrawn) < std::abs(b.first - m_lastDrawn);
            });
            m_laidOut.erase(farthest);
        }
    }
    if (counted)
        Q_EMIT pagesCounted();
    if (document || m_laidOut.count(piece))
        Q_EMIT pieceReady();
}

void PreviewPages::ask(int piece)
{
    if (!m_waitedFor.insert(piece).second)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_asked.push_back(piece);
    }
    m_wake.notify_all();
}

bool PreviewPages::draw(QPainter& painter, int page)
{
    if (page < 0 || page >= pageCount() || m_pieces.empty())
        return true;
    // The last piece whose first page is at or before page; the ones before it may end on that page too.
    const auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), page,
                                        [](int p, const Piece& piece) { return p < piece.firstPage; });
    int first = int(after - m_pieces.begin()) - 1;
    const int last = first;
    while (first > 0 && m_pieces[first - 1].firstPage + m_pieces[first - 1].pages > page)
        --first;
    m_lastDrawn = last;
    {
        const std::lock_guard lock(m_mutex);
        m_near = last;
    }
    bool ready = true;
    for (int piece = first; piece <= last; ++piece) {
        if (!m_laidOut.count(piece)) {
            ask(piece);
            ready = false;
        }
    }
    if (!ready)
        return false;
    for (int piece = first; piece <= last; ++piece) {
        const int index = page - m_pieces[piece].firstPage;
        // Only the piece the page starts in numbers it.
        DocumentPrinting::drawPage(painter, *m_laidOut[piece], m_frame, index, piece == first ? page + 1 : 0);
    }
    return true;
}
