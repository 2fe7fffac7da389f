/*
 * Keeps a list's rows as identifiers plus spans into one UTF-8 buffer, and shows them through a
 * model that can hide rows and search them by folded keys. The keys are built on a worker that
 * reads m_rows without a lock, so code that changes m_rows first ends the build, through
 * stopBuild() or dropKeys(). A finished build reaches m_keys by a queued call, or earlier when a
 * search or an edit asks for it. Keys and m_shown refer to rows by position, so a single-row edit
 * lifts the filter and updates the keys at the same position.
 */
#include "catalogue/RecordListModel.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

RecordRows::RecordRows(std::initializer_list<RecordRow> rows)
{
    for (const RecordRow& row : rows)
        append(row.id, row.text);
}

RecordRows::RecordRows(const std::vector<RecordRow>& rows)
{
    for (const RecordRow& row : rows)
        append(row.id, row.text);
}

void RecordRows::reserve(size_t rows, qsizetype textBytes)
{
    m_ids.reserve(rows);
    m_spans.reserve(rows);
    // A negative textBytes counts as 0; cast as it is, it would become an enormous size and the
    // reservation would throw.
    m_text.reserve(static_cast<size_t>(std::max<qsizetype>(textBytes, 0)));
}

void RecordRows::append(qint64 id, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    appendUtf8(id, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

// The span runs from the buffer's size before the append to its size after: "abc" added to 10
// bytes gives {10, 13}.
void RecordRows::appendUtf8(qint64 id, std::string_view text)
{
    const size_t start = m_text.size();
    m_text.append(text);
    m_ids.push_back(id);
    m_largestId = std::max(m_largestId, id);
    m_spans.push_back({start, m_text.size()});
}

// The blank belongs to the span and is written even when second is empty: "ab" and "cd" in an
// empty buffer give {0, 5}.
void RecordRows::appendUtf8(qint64 id, std::string_view first, std::string_view second)
{
    const size_t start = m_text.size();
    m_text.append(first);
    m_text += ' ';
    m_text.append(second);
    m_ids.push_back(id);
    m_largestId = std::max(m_largestId, id);
    m_spans.push_back({start, m_text.size()});
}

QString RecordRows::text(size_t row) const
{
    // Spans hold offsets, not pointers, so they stay right when the buffer grows and is
    // reallocated.
    const Span span = m_spans[row];
    return QString::fromUtf8(m_text.data() + span.start, static_cast<qsizetype>(span.end - span.start));
}

std::string_view RecordRows::utf8(size_t row) const
{
    const Span span = m_spans[row];
    return std::string_view(m_text).substr(span.start, span.end - span.start);
}

void RecordRows::insertUtf8(size_t row, qint64 id, std::string_view text)
{
    // The text goes at the end of the buffer: only the identifiers and spans after the row move.
    const size_t start = m_text.size();
    m_text.append(text);
    m_ids.insert(m_ids.begin() + static_cast<std::ptrdiff_t>(row), id);
    m_largestId = std::max(m_largestId, id);
    // From here on spans may be out of buffer order, for instance {10, 13} before {0, 10}, so a
    // row's end can't be taken from the next row's start.
    m_spans.insert(m_spans.begin() + static_cast<std::ptrdiff_t>(row), Span{start, m_text.size()});
}

// Small lists are not worth a copy, hence the 4096-byte floor: 5000 unused bytes of 9000 trigger
// compact(), 5000 of 12000 do not.
void RecordRows::remove(size_t row)
{
    const Span span = m_spans[row];
    m_unused += span.end - span.start;
    m_ids.erase(m_ids.begin() + static_cast<std::ptrdiff_t>(row));
    m_spans.erase(m_spans.begin() + static_cast<std::ptrdiff_t>(row));
    // Texts of removed rows stay in the buffer until they are half of it.
    if (m_unused > 4096 && m_unused > m_text.size() / 2)
        compact();
}

void RecordRows::compact()
{
    std::string text;
    text.reserve(m_text.size() - m_unused);
    for (Span& span : m_spans) {
        // The old offsets are needed for the copy, so the span is overwritten only after it.
        const size_t start = text.size();
        text.append(m_text, span.start, span.end - span.start);
        span = {start, text.size()};
    }
    m_text = std::move(text);
    m_unused = 0;
}

// Walks the rows rather than ids, so an identifier given twice does not repeat its row. Both
// branches give the same result and differ only in cost.
RecordRows RecordRows::only(std::vector<qint64> ids) const
{
    RecordRows rows;
    if (ids.empty())
        return rows;
    const auto [lowest, highest] = std::minmax_element(ids.begin(), ids.end());
    const qint64 first = *lowest;
    // Unsigned subtraction, because the distance between a very negative and a very large
    // identifier can overflow qint64; -5 and 10 give 15.
    const auto span = static_cast<quint64>(*highest) - static_cast<quint64>(first);
    // The limit keeps the bit table to about 8 bytes per row and wanted identifier: 1000 rows and
    // 10 ids allow spans below 64640.
    if (span < 64 * (m_ids.size() + ids.size())) {
        // Ids of a catalogue are dense: one bit each, looked up without a search.
        std::vector<bool> wanted(span + 1);
        for (qint64 id : ids)
            wanted[static_cast<quint64>(id) - static_cast<quint64>(first)] = true;
        for (size_t row = 0; row < m_ids.size(); ++row) {
            const qint64 id = m_ids[row];
            // Both bounds are tested before the lookup: the difference is an index into wanted,
            // and it would wrap around for an id below first.
            if (id >= first && static_cast<quint64>(id) - static_cast<quint64>(first) <= span &&
                wanted[static_cast<quint64>(id) - static_cast<quint64>(first)])
                rows.appendUtf8(id, utf8(row));
        }
        return rows;
    }
    // Sparse identifiers, such as 1 and a million million, would need a huge bit table, so each
    // row is searched for in the sorted ids instead.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (size_t row = 0; row < m_ids.size(); ++row) {
        if (std::binary_search(ids.begin(), ids.end(), m_ids[row]))
            rows.appendUtf8(m_ids[row], utf8(row));
    }
    return rows;
}

int RecordRows::rowOfId(qint64 id) const
{
    // A record just added has the largest id of all: no row to look through.
    if (m_ids.empty() || id > m_largestId)
        return -1;
    // Blocks compared without a branch per row, which the compiler vectorises; a million rows in a few
    // hundred microseconds.
    constexpr size_t block = 16;
    const qint64* ids = m_ids.data();
    const size_t count = m_ids.size();
    size_t i = 0;
    for (; i + block <= count; i += block) {
        bool found = false;
        for (size_t j = 0; j < block; ++j)
            found |= ids[i + j] == id;
        if (found)
            break;
    }
    // Finds the exact row in the block that matched, or goes through the last rows that fill no
    // block. With 40 rows and a match at 21, i stopped at 16 and this loop returns 21.
    for (; i < count; ++i) {
        if (ids[i] == id)
            return static_cast<int>(i);
    }
    return -1;
}

RecordListModel::RecordListModel(QObject* parent) : QAbstractListModel(parent) {}

// One build of the keys on a worker thread, which reads the model's own rows: nothing changes them until the
// build is over or stopped.
struct RecordListModel::KeyBuild
{
    // Atomic because the worker polls it without taking the mutex.
    std::atomic<bool> cancel = false;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;                // under mutex
    std::unique_ptr<FoldedKeys> keys; // under mutex
    std::thread thread;

    ~KeyBuild()
    {
        // A cancelled build stops within a few thousand rows.
        cancel = true;
        // After the join nothing reads the model's rows or this object any more; destroying a
        // thread still joinable would end the program.
        if (thread.joinable())
            thread.join();
    }
};

RecordListModel::~RecordListModel()
{
    // The worker posts to this model: it ends before the model does.
    m_build.reset();
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(m_filtered ? m_shown.size() : m_rows.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const size_t row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m_rows.text(row);
    case Qt::UserRole:
        return m_rows.id(row);
    default:
        return {};
    }
}

void RecordListModel::setRows(RecordRows rows)
{
    beginResetModel();
    // Ends the worker before m_rows is replaced under it.
    dropKeys();
    m_rows = std::move(rows);
    m_filtered = false;
    m_shown = {};
    endResetModel();
}

RecordRows RecordListModel::replaceRows(RecordRows rows)
{
    beginResetModel();
    dropKeys();
    std::swap(m_rows, rows);
    m_filtered = false;
    m_shown = {};
    endResetModel();
    return rows;
}

void RecordListModel::clear()
{
    setRows({});
}

// The row is not checked here. utf8Text is read again for the keys after the insertion, which may
// move the buffer, so it must not be a view into this model's own rows.
void RecordListModel::insertRow(int row, qint64 id, std::string_view utf8Text)
{
    clearFilter();
    const bool building = stopBuild();
    beginInsertRows({}, row, row);
    m_rows.insertUtf8(static_cast<size_t>(row), id, utf8Text);
    if (m_keys)
        m_keys->insert(static_cast<size_t>(row), utf8Text);
    endInsertRows();
    // Restarted only once the rows are complete, since the worker begins reading them at once.
    if (building)
        prepareKeys();
}

void RecordListModel::removeRowAt(int row)
{
    clearFilter();
    const bool building = stopBuild();
    beginRemoveRows({}, row, row);
    m_rows.remove(static_cast<size_t>(row));
    if (m_keys)
        m_keys->remove(static_cast<size_t>(row));
    endRemoveRows();
    if (building)
        prepareKeys();
}

qint64 RecordListModel::idAt(int row) const
{
    // 0 stands for a position outside the shown rows.
    return row >= 0 && row < rowCount() ? m_rows.id(rowAt(row)) : 0;
}

int RecordListModel::rowOfId(qint64 id) const
{
    const int row = m_rows.rowOfId(id);
    if (!m_filtered || row < 0)
        return row;
    // Relies on m_shown being ascending. With {2, 5, 9}, row 5 gives 1, while row 6 lands on 9 and
    // gives -1.
    const auto shown = std::lower_bound(m_shown.begin(), m_shown.end(), static_cast<uint32_t>(row));
    return shown != m_shown.end() && *shown == static_cast<uint32_t>(row) ? static_cast<int>(shown - m_shown.begin())
                                                                            : -1;
}

// An empty list hides every row, which is why m_filtered is kept apart from m_shown. Positions
// must lie within rows(), as they are used unchecked.
void RecordListModel::setFilter(std::vector<uint32_t> shown)
{
    beginResetModel();
    m_shown = std::move(shown);
    m_filtered = true;
    endResetModel();
}

void RecordListModel::clearFilter()
{
    if (!m_filtered)
        return;
    beginResetModel();
    m_filtered = false;
    m_shown = {};
    endResetModel();
}

void RecordListModel::prepareKeys()
{
    if (m_keys || m_build)
        return;
    m_build = std::make_unique<KeyBuild>();
    // The worker may hold this bare pointer because ~KeyBuild joins it. The builder is copied, so
    // setKeyBuilder() does not touch a running build.
    KeyBuild* build = m_build.get();
    // No copy: every change of m_rows stops the build first.
    build->thread = std::thread([this, build, builder = m_keyBuilder] {
        std::unique_ptr<FoldedKeys> keys =
            builder ? builder(m_rows, build->cancel) : std::make_unique<FoldedKeys>(m_rows, &build->cancel);
        {
            const std::lock_guard lock(build->mutex);
            build->keys = std::move(keys);
            build->done = true;
        }
        build->finished.notify_all();
        // A cancellation just after this test still lets the call through; installKeys() then
        // finds no build, or a later one that it installs only if done.
        if (!build->cancel)
            QMetaObject::invokeMethod(this, [this] { installKeys(); }, Qt::QueuedConnection);
    });
}

void RecordListModel::installKeys(bool waiting)
{
    if (!m_build)
        return;
    std::unique_ptr<FoldedKeys> keys;
    {
        std::unique_lock lock(m_build->mutex);
        // The predicate covers spurious wake-ups and a worker that finished before the wait began.
        if (waiting)
            m_build->finished.wait_for(lock, m_keyWait, [this] { return m_build->done; });
        if (!m_build->done)
            return;
        keys = std::move(m_build->keys);
    }
    // Outside the block above, since the lock must be released before the mutex is destroyed with
    // the build.
    m_build.reset();
    if (!keys || keys->size() != m_rows.size())
        return; // an unfinished build: the keys are built again when next asked for
    m_keys = std::move(keys);
}

bool RecordListModel::stopBuild()
{
    // A build already done is kept, not thrown away: the caller then edits m_keys in place and
    // gets false, so it starts no new build.
    installKeys();
    if (!m_build)
        return false;
    // Stopped within a few thousand rows; the edited rows are built again from the start.
    m_build.reset();
    return true;
}

void RecordListModel::dropKeys()
{
    m_build.reset();
    m_keys.reset();
}

std::vector<uint32_t> RecordListModel::match(std::string_view folded, FoldedKeys::Match how,
                                             const std::vector<uint32_t>* within)
{
    // When the wait runs out the build goes on, so a later call can find the keys installed.
    if (!m_keys) {
        prepareKeys();
        installKeys(true);
    }
    if (m_keys)
        return m_keys->match(folded, how, within);
    // The worker is late (a loaded machine): the same rows, found without keys.
    return FoldedKeys::matchByFolding(m_rows, folded, how, within);
}

const FoldedKeys& RecordListModel::keys()
{
    if (!m_keys) {
        prepareKeys();
        installKeys(true);
    }
    if (!m_keys) {
        // A build left running would later replace m_keys and leave the returned reference
        // dangling.
        m_build.reset();
        m_keys = std::make_unique<FoldedKeys>(m_rows);
    }
    return *m_keys;
}
