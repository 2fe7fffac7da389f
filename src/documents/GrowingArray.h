#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Asks the system to back the whole 2 MiB pages of [data, data + bytes) with large pages when first written; no
// effect on small ranges or where the system has none.
void adviseLargePages(void* data, size_t bytes);

// A growable array of plain values for lists of millions of cells, whose room is backed by large pages: a list of
// 60 MB in 4 KiB pages is 15 000 page faults, which in a virtual machine cost a third of the time of the statement
// that fills the list. Emptying it keeps the room.
template <typename T>
class GrowingArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowingArray() = default;
    GrowingArray(GrowingArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    GrowingArray& operator=(GrowingArray&& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        return *this;
    }
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;
    ~GrowingArray() { std::free(m_data); }

    const T* data() const { return m_data; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    const T& operator[](size_t i) const { return m_data[i]; }

    // Empty, the room kept.
    void clear() { m_size = 0; }
    void reserve(size_t count)
    {
        if (count > m_capacity)
            reallocate(count);
    }
    void append(const T* values, size_t count)
    {
        if (count == 0)
            return;
        if (m_size + count > m_capacity)
            reallocate(std::max({m_size + count, 2 * m_capacity, size_t(4096 / sizeof(T))}));
        std::memcpy(m_data + m_size, values, count * sizeof(T));
        m_size += count;
    }
    void append(T value) { append(&value, 1); }

private:
    // The advice comes before the values are copied: pages touched first in 4 KiB stay so.
    void reallocate(size_t capacity)
    {
        T* data = static_cast<T*>(std::malloc(capacity * sizeof(T)));
        if (!data)
            throw std::bad_alloc();
        adviseLargePages(data, capacity * sizeof(T));
        if (m_size > 0)
            std::memcpy(data, m_data, m_size * sizeof(T));
        std::free(m_data);
        m_data = data;
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
