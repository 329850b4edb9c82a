#pragma once
#include "framework/MemoryHint.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// A list whose entries never move, each built in place from the value pushed. They are
// kept in chunks that double in size up to a huge page (a short list stays small), then
// take a huge page each (a long one fills its memory a fault per 2 MB).
template <typename T>
class ChunkedList {
public:
    static constexpr size_t kFirst = 64;
    static constexpr size_t kLargest = std::max(kFirst, kHugePageBytes / sizeof(T));

    size_t size() const { return m_size; }
    T& operator[](size_t i) { return *std::launder(reinterpret_cast<T*>(SlotAt(i))); }
    const T& operator[](size_t i) const { return *std::launder(reinterpret_cast<const T*>(SlotAt(i))); }
    template <typename Value>
    T& push_back(Value&& value)
    {
        return emplace_back(std::forward<Value>(value));
    }
    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_size == m_capacity) {
            const size_t entries = ChunkSize(m_chunks.size());
            m_chunks.push_back(nullptr);  // room first, so that a chunk is never lost
            try {
                m_chunks.back() = ChunkAllocator().allocate(entries);
            } catch (...) {
                m_chunks.pop_back();
                throw;
            }
            m_capacity += entries;
        }
        T* entry;
        if constexpr (std::is_aggregate_v<T>)
            entry = new (SlotAt(m_size)) T{std::forward<Args>(args)...};
        else
            entry = new (SlotAt(m_size)) T(std::forward<Args>(args)...);
        ++m_size;
        return *entry;
    }
    template <typename Visit>
    void ForEach(Visit&& visit)
    {
        for (size_t i = 0; i < m_size; ++i)
            visit((*this)[i]);
    }
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        for (size_t i = 0; i < m_size; ++i)
            visit((*this)[i]);
    }
    uint64_t Bytes() const { return m_capacity * sizeof(T) + m_chunks.capacity() * sizeof(void*); }

    ChunkedList() = default;
    ChunkedList(const ChunkedList& other)
    {
        other.ForEach([this](const T& entry) { push_back(entry); });
    }
    ChunkedList& operator=(const ChunkedList& other)
    {
        ChunkedList copy(other);
        Swap(copy);
        return *this;
    }
    ChunkedList(ChunkedList&& other) noexcept { Swap(other); }
    ChunkedList& operator=(ChunkedList&& other) noexcept
    {
        ChunkedList taken(std::move(other));
        Swap(taken);
        return *this;
    }
    ~ChunkedList()
    {
        for (size_t i = 0; i < m_size; ++i)
            (*this)[i].~T();
        for (size_t chunk = 0; chunk < m_chunks.size(); ++chunk)
            ChunkAllocator().deallocate(m_chunks[chunk], ChunkSize(chunk));
    }

private:
    // Room for one entry; only the first m_size hold one.
    struct alignas(T) Slot {
        unsigned char bytes[sizeof(T)];
    };

    using ChunkAllocator = HugePageAllocator<Slot>;

    // Chunks 0 .. kGrowing - 1 hold kFirst << chunk entries, the largest power of two
    // up to kLargest less kFirst in all; every later chunk holds kLargest.
    static constexpr size_t kGrowing = static_cast<size_t>(std::countr_zero(std::bit_floor(kLargest) / kFirst));
    static constexpr size_t kInGrowing = std::bit_floor(kLargest) - kFirst;

    static size_t ChunkSize(size_t chunk) { return chunk < kGrowing ? kFirst << chunk : kLargest; }
    const Slot* SlotAt(size_t i) const
    {
        if (i < kInGrowing) {
            const size_t chunk = static_cast<size_t>(std::bit_width(i / kFirst + 1)) - 1;
            return &m_chunks[chunk][i - kFirst * ((size_t{1} << chunk) - 1)];
        }
        const size_t later = i - kInGrowing;
        return &m_chunks[kGrowing + later / kLargest][later % kLargest];
    }
    Slot* SlotAt(size_t i) { return const_cast<Slot*>(std::as_const(*this).SlotAt(i)); }

    void Swap(ChunkedList& other) noexcept
    {
        std::swap(m_chunks, other.m_chunks);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    std::vector<Slot*> m_chunks;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
