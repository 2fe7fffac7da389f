#pragma once

#include "catalogue/FoldedKeys.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One list entry: the record's identifier (its item data) and the text shown.
struct RecordRow
{
    qint64 id = 0;
    QString text;
    bool operator==(const RecordRow& other) const = default;
};

// List entries kept compactly for lists of a million rows: the identifiers, and every text in one UTF-8
// buffer, so filling a list allocates nothing per row. Texts are converted when read. An inserted row's text is
// added at the end of the buffer, so no text moves.
class RecordRows
{
public:
    RecordRows() = default;
    RecordRows(std::initializer_list<RecordRow> rows);
    RecordRows(const std::vector<RecordRow>& rows);

    void reserve(size_t rows, qsizetype textBytes);
    // Bytes of the rows' texts.
    qsizetype textBytes() const { return static_cast<qsizetype>(m_text.size() - m_unused); }
    void append(qint64 id, QStringView text);
    void appendUtf8(qint64 id, std::string_view text);
    // The two texts joined by a blank.
    void appendUtf8(qint64 id, std::string_view first, std::string_view second);

    size_t size() const { return m_ids.size(); }
    bool empty() const { return m_ids.empty(); }
    qint64 id(size_t row) const { return m_ids[row]; }
    QString text(size_t row) const;
    RecordRow operator[](size_t row) const { return {id(row), text(row)}; }
    RecordRow front() const { return (*this)[0]; }
    // First row whose identifier is id, or -1.
    int rowOfId(qint64 id) const;
    // The row's UTF-8 text, valid until the rows change.
    std::string_view utf8(size_t row) const;
    // Inserts before row (size() appends) and removes one row; the rows after it move by one.
    void insertUtf8(size_t row, qint64 id, std::string_view text);
    void remove(size_t row);
    // The rows whose identifier is one of ids, in their order.
    RecordRows only(std::vector<qint64> ids) const;

    class const_iterator
    {
    public:
        using value_type = RecordRow;
        using difference_type = std::ptrdiff_t;
        const_iterator(const RecordRows* rows, size_t row) : m_rows(rows), m_row(row) {}
        RecordRow operator*() const { return (*m_rows)[m_row]; }
        const_iterator& operator++()
        {
            ++m_row;
            return *this;
        }
        bool operator==(const const_iterator& other) const = default;

    private:
        const RecordRows* m_rows;
        size_t m_row;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Span {
        size_t start;
        size_t end;
    };
    void compact();

    std::vector<qint64> m_ids;
    std::vector<Span> m_spans; // each row's text in m_text
    std::string m_text;
    size_t m_unused = 0; // bytes of m_text left by removed rows
    qint64 m_largestId = 0; // no row has a larger id (removals leave it as it was)
};

// A list of records for a list view; data() only reads the rows, so large lists stay fast.
// Qt::UserRole gives the identifier. A filter can show some of the rows without copying them; the view's row
// numbers, idAt() and rowOfId() are then those of the rows shown.
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit RecordListModel(QObject* parent = nullptr);
    ~RecordListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setRows(RecordRows rows);
    // Puts rows in place of the current ones and gives the previous ones back.
    RecordRows replaceRows(RecordRows rows);
    void clear();
    // One row inserted at row or removed from it (positions in rows()), without resetting the model unless a
    // filter was on: it is then lifted first.
    void insertRow(int row, qint64 id, std::string_view utf8Text);
    void removeRowAt(int row);
    // Every row, also those that a filter hides.
    const RecordRows& rows() const { return m_rows; }
    qint64 idAt(int row) const;
    // First shown row whose identifier is id, or -1.
    int rowOfId(qint64 id) const;

    // Shows only the rows at these positions of rows() (ascending), until clearFilter() or other rows.
    void setFilter(std::vector<uint32_t> shown);
    void clearFilter();
    bool isFiltered() const { return m_filtered; }
    const std::vector<uint32_t>& filter() const { return m_shown; }

    // The folded keys of rows() are built on a worker thread, which reads the rows themselves, then installed on
    // this thread and kept in step with the rows' edits. An edit while they are built stops the build and starts
    // it again on the edited rows; new rows drop them.
    void prepareKeys();
    bool hasKeys() const { return m_keys != nullptr; }
    // The rows (positions in rows(), ascending; only those of within when given) whose folded text matches
    // folded. Waits for the keys at most keyWait; when they are still not built, folds each row here instead.
    std::vector<uint32_t> match(std::string_view folded, FoldedKeys::Match how,
                                const std::vector<uint32_t>* within = nullptr);
    // The keys, waiting for them at most keyWait and then building them here.
    const FoldedKeys& keys();

    // What builds the keys on the worker (by default FoldedKeys itself); it stops when cancel is set.
    using KeyBuilder = std::function<std::unique_ptr<FoldedKeys>(const RecordRows&, const std::atomic<bool>& cancel)>;
    void setKeyBuilder(KeyBuilder builder) { m_keyBuilder = std::move(builder); }
    void setKeyWait(std::chrono::milliseconds wait) { m_keyWait = wait; }

private:
    size_t rowAt(int shownRow) const { return m_filtered ? m_shown[static_cast<size_t>(shownRow)] : size_t(shownRow); }
    struct KeyBuild;
    // Installs a finished build; with waiting, first waits for the one in flight at most keyWait.
    void installKeys(bool waiting = false);
    void dropKeys();
    // Installs a finished build or stops the one in flight (true), before the rows change.
    bool stopBuild();

    RecordRows m_rows;
    bool m_filtered = false;
    std::vector<uint32_t> m_shown;
    std::unique_ptr<FoldedKeys> m_keys;
    std::unique_ptr<KeyBuild> m_build;
    KeyBuilder m_keyBuilder;
    std::chrono::milliseconds m_keyWait{250};
};
