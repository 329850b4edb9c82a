#pragma once
#include "data/StageGrid.h"
#include "framework/CheckedVector.h"
#include "framework/MemoryHint.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// One layer of the editor's stage grid. A cell holds a record only once something is
// placed in it; every other cell reads as the layer's one empty record. Changes made
// through Set, Edit and Clear are noted in the undo steps the layer records into.

// A list whose entries never move, each built in place from the value pushed. They are
// kept in chunks that double in size up to a few megabytes (a short list stays small,
// a long one takes few allocations, each advised for huge pages).
template <typename T>
class ChunkedList {
public:
    static constexpr size_t kFirst = 64;
    static constexpr size_t kLargest = std::bit_ceil(std::max(kFirst, (size_t{4} << 20) / sizeof(T)));

    size_t size() const { return m_size; }
    T& operator[](size_t i) { return *std::launder(reinterpret_cast<T*>(SlotAt(i))); }
    const T& operator[](size_t i) const { return *std::launder(reinterpret_cast<const T*>(SlotAt(i))); }
    template <typename Value>
    T& push_back(Value&& value)
    {
        if (m_size == m_capacity) {
            const size_t entries = ChunkSize(m_chunks.size());
            m_chunks.push_back(std::make_unique_for_overwrite<Slot[]>(entries));
            AdviseHugePages(m_chunks.back().get(), entries * sizeof(Slot));
            m_capacity += entries;
        }
        T* entry = new (SlotAt(m_size)) T(std::forward<Value>(value));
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
    }

private:
    // Room for one entry; only the first m_size hold one.
    struct alignas(T) Slot {
        unsigned char bytes[sizeof(T)];
    };

    // Chunks 0 .. kGrowing - 1 hold kFirst << chunk entries, kLargest - kFirst in all;
    // every later chunk holds kLargest.
    static constexpr size_t kGrowing = static_cast<size_t>(std::countr_zero(kLargest / kFirst));
    static constexpr size_t kInGrowing = kLargest - kFirst;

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

    std::vector<std::unique_ptr<Slot[]>> m_chunks;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// What an undo step keeps of one layer: each cell it changed, as it was before.
template <typename T>
struct CellChanges {
    std::vector<int32_t> wasEmpty;
    ChunkedList<std::pair<int32_t, T>> wasHeld;

    size_t Count() const { return wasEmpty.size() + wasHeld.size(); }
    uint64_t Bytes() const { return sizeof(*this) + wasEmpty.capacity() * sizeof(int32_t) + wasHeld.Bytes(); }
    template <typename Visit>
    void ForEachIndex(Visit&& visit) const
    {
        for (int32_t index : wasEmpty)
            visit(index);
        wasHeld.ForEach([&](const std::pair<int32_t, T>& held) { visit(held.first); });
    }
};

template <typename T>
class CellLayer {
public:
    // The two steps a change is noted in: the newest undo and redo steps holding the layer.
    static constexpr int kRecorders = 2;

    CellLayer() = default;
    // A copy takes the cells, never the steps the original records into.
    CellLayer(const CellLayer& other)
        : m_slots(other.m_slots), m_records(other.m_records), m_free(other.m_free), m_empty(other.m_empty)
    {
    }
    CellLayer& operator=(const CellLayer& other)
    {
        if (this != &other) {
            CellLayer copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    CellLayer(CellLayer&&) noexcept = default;
    CellLayer& operator=(CellLayer&& other) noexcept
    {
        m_slots = std::move(other.m_slots);
        m_records = std::move(other.m_records);
        m_free = std::move(other.m_free);
        m_empty = std::move(other.m_empty);
        for (int k = 0; k < kRecorders; ++k)
            m_recorders[k] = std::move(other.m_recorders[k]);
        return *this;
    }

    size_t size() const { return m_slots.size(); }
    bool empty() const { return m_slots.empty(); }

    // `count` cells, each reading as `emptyCell`; the steps recorded into are dropped.
    void Assign(size_t count, const T& emptyCell)
    {
        CellLayer fresh;
        fresh.m_slots.assign(count, 0);
        fresh.m_empty = emptyCell;
        *this = std::move(fresh);
    }
    void Release() { *this = CellLayer(); }

    const T& operator[](size_t index) const
    {
        const uint32_t slot = m_slots[index];
        return slot ? m_records[slot - 1] : m_empty;
    }
    // A position outside the layer is reported as a guarded list reports it.
    const T& At(int32_t index) const
    {
        if (index >= 0 && static_cast<size_t>(index) < m_slots.size())
            return (*this)[static_cast<size_t>(index)];
        ReportBadIndex('V', index, static_cast<int32_t>(m_slots.size()), static_cast<int32_t>(sizeof(T)));
        return m_empty;
    }
    // The same cells, whatever records hold them.
    bool operator==(const CellLayer& other) const
    {
        if (size() != other.size())
            return false;
        for (size_t i = 0; i < size(); ++i)
            if (!((*this)[i] == other[i]))
                return false;
        return true;
    }
    const T& EmptyCell() const { return m_empty; }

    // The cell's record to change in place (made from the empty record when the cell
    // has none); it stays where it is until the cell is set or cleared.
    T& Edit(size_t index)
    {
        Note(index);
        uint32_t& slot = m_slots[index];
        if (!slot)
            slot = Allocate(m_empty);
        return m_records[slot - 1];
    }
    // An empty value clears the cell.
    void Set(size_t index, const T& value)
    {
        if (value.IsEmpty()) {
            Clear(index);
            return;
        }
        Note(index);
        uint32_t& slot = m_slots[index];
        if (slot)
            m_records[slot - 1] = value;
        else
            slot = Allocate(value);
    }
    void Clear(size_t index)
    {
        uint32_t& slot = m_slots[index];
        if (!slot)
            return;
        Note(index);
        m_records[slot - 1] = m_empty;
        m_free.push_back(slot);
        slot = 0;
    }

    // Visits every record the layer holds (a cleared one reads empty), then the empty
    // record: changes made through these are not noted in any step.
    template <typename Visit>
    void ForEachRecord(Visit&& visit)
    {
        m_records.ForEach(visit);
        visit(m_empty);
    }
    template <typename Visit>
    void ForEachRecord(Visit&& visit) const
    {
        m_records.ForEach(visit);
        visit(m_empty);
    }
    // The cell's record to change without noting it in any step; none for a cell that
    // holds no record.
    T* Record(size_t index) { return m_slots[index] ? &m_records[m_slots[index] - 1] : nullptr; }
    size_t HeldCount() const { return m_records.size() - m_free.size(); }
    // The memory the layer takes.
    uint64_t Bytes() const
    {
        return sizeof(*this) + m_slots.capacity() * sizeof(uint32_t) + m_records.Bytes() +
               m_free.capacity() * sizeof(uint32_t);
    }

    // Rebuilds the layer at `after`'s shape as ResizeCells does; the steps are dropped.
    void Resize(const GridShape& before, const GridShape& after, int32_t expandLeft, int32_t expandUp)
    {
        CellLayer resized;
        resized.m_slots.assign(static_cast<size_t>(after.CellCount()), 0);
        resized.m_empty = m_empty;
        ForEachCarriedCell(before, after, expandLeft, expandUp, m_slots.size(), [&](size_t from, size_t to) {
            if (m_slots[from])
                resized.m_slots[to] = resized.Allocate(m_records[m_slots[from] - 1]);
        });
        *this = std::move(resized);
    }

    // Changes from now on are noted in `changes` (none: in no step) as recorder `which`,
    // each cell once, as it was before its first change.
    void RecordInto(int which, const std::shared_ptr<CellChanges<T>>& changes)
    {
        Recorder& recorder = m_recorders[which];
        if (changes.get() == recorder.changes && !recorder.owner.expired())
            return;
        recorder = Recorder();
        if (!changes)
            return;
        recorder.owner = changes;
        recorder.changes = changes.get();
        recorder.noted.assign(m_slots.size(), false);
        changes->ForEachIndex([&](int32_t index) {
            if (static_cast<size_t>(index) < recorder.noted.size())
                recorder.noted[static_cast<size_t>(index)] = true;
        });
    }

private:
    struct Recorder {
        std::weak_ptr<CellChanges<T>> owner;
        CellChanges<T>* changes = nullptr;
        std::vector<bool> noted;
    };

    template <typename Value>
    uint32_t Allocate(Value&& value)
    {
        if (!m_free.empty()) {
            const uint32_t slot = m_free.back();
            m_free.pop_back();
            m_records[slot - 1] = std::forward<Value>(value);
            return slot;
        }
        m_records.push_back(std::forward<Value>(value));
        return static_cast<uint32_t>(m_records.size());
    }

    // Keeps the cell as it is now in each step that has not seen it yet.
    void Note(size_t index)
    {
        for (Recorder& recorder : m_recorders) {
            if (!recorder.changes || recorder.owner.expired() || index >= recorder.noted.size() ||
                recorder.noted[index])
                continue;
            recorder.noted[index] = true;
            const uint32_t slot = m_slots[index];
            if (!slot || m_records[slot - 1].IsEmpty())
                recorder.changes->wasEmpty.push_back(static_cast<int32_t>(index));
            else
                recorder.changes->wasHeld.push_back(std::pair<int32_t, T>(static_cast<int32_t>(index), m_records[slot - 1]));
        }
    }

    std::vector<uint32_t> m_slots;  // per cell: 0 empty, else record position + 1
    ChunkedList<T> m_records;
    std::vector<uint32_t> m_free;   // slots of free records
    T m_empty;
    Recorder m_recorders[kRecorders];
};
