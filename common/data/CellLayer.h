#pragma once
#include "data/ChunkedList.h"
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
// placed in it; every other cell reads as the layer's one empty record. Cells placed
// alike may hold one record between them, and an undo step holds the records its cells
// had: a record held more than once is copied before it changes. Changes made through
// Set, Edit, Clear and a Batch are noted in the undo steps the layer records into.

// A record of a layer: `refs` counts the cells and undo steps holding it, `cellRefs`
// the cells alone.
template <typename T>
struct SharedCell {
    // Made from its record alone: as an aggregate, the whole entry was cleared first.
    template <typename Value>
    explicit SharedCell(Value&& record) : value(std::forward<Value>(record))
    {
    }

    T value;
    uint32_t refs = 0;
    uint32_t cellRefs = 0;
};

// The records of a layer and of the undo steps taken on it, by handle (position + 1).
template <typename T>
class CellPool {
public:
    SharedCell<T>& operator[](uint32_t handle) { return m_entries[handle - 1]; }
    const SharedCell<T>& operator[](uint32_t handle) const { return m_entries[handle - 1]; }
    // The handles in use lie in 1 .. End() - 1.
    uint32_t End() const { return static_cast<uint32_t>(m_entries.size()) + 1; }

    // A new record, held by nothing yet.
    template <typename Value>
    uint32_t Add(Value&& value)
    {
        return AddEntry(std::forward<Value>(value)).first;
    }
    // The same with its entry.
    template <typename Value>
    std::pair<uint32_t, SharedCell<T>*> AddEntry(Value&& value)
    {
        if (!m_free.empty()) {
            const uint32_t handle = m_free.back();
            m_free.pop_back();
            SharedCell<T>& entry = (*this)[handle];
            entry.value = std::forward<Value>(value);
            return {handle, &entry};
        }
        SharedCell<T>& entry = m_entries.emplace_back(std::forward<Value>(value));
        return {static_cast<uint32_t>(m_entries.size()), &entry};
    }
    void Hold(uint32_t handle) { ++(*this)[handle].refs; }
    // A record no longer held is emptied and its place reused.
    void Drop(uint32_t handle)
    {
        if (--(*this)[handle].refs == 0)
            Free(handle);
    }
    // One more cell holds the record.
    void HoldForCell(uint32_t handle) { HoldForCell((*this)[handle]); }
    void HoldForCell(SharedCell<T>& entry)
    {
        ++entry.refs;
        if (entry.cellRefs++ == 0)
            ++m_cellHeld;
    }
    // One cell less holds it.
    void DropForCell(uint32_t handle)
    {
        if (--(*this)[handle].cellRefs == 0)
            --m_cellHeld;
        Drop(handle);
    }
    // The records that cells hold.
    size_t CellHeldCount() const { return m_cellHeld; }
    uint64_t Bytes() const { return m_entries.Bytes() + m_free.capacity() * sizeof(uint32_t); }

private:
    void Free(uint32_t handle)
    {
        (*this)[handle].value = T();
        m_free.push_back(handle);
    }

    ChunkedList<SharedCell<T>> m_entries;
    std::vector<uint32_t> m_free;
    size_t m_cellHeld = 0;
};

// What an undo step keeps of one layer: each cell it changed, with the record it held
// before (0: it was empty).
template <typename T>
struct CellChanges {
    std::shared_ptr<CellPool<T>> pool;  // where the records are
    std::vector<std::pair<int32_t, uint32_t>> cells;
    size_t records = 0;         // the records of `cells`, each counted once
    uint64_t* tally = nullptr;  // a running total that the growth of Bytes() is added to

    CellChanges() = default;
    CellChanges(const CellChanges&) = delete;
    CellChanges& operator=(const CellChanges&) = delete;
    ~CellChanges() { DropAll(); }

    void DropAll()
    {
        for (const auto& cell : cells)
            if (cell.second)
                pool->Drop(cell.second);
        cells.clear();
        records = 0;
    }
    size_t Count() const { return cells.size(); }
    // The list and the records it holds.
    uint64_t Bytes() const
    {
        return sizeof(*this) + cells.capacity() * sizeof(cells[0]) + records * sizeof(SharedCell<T>);
    }
    // Notes the cell with the record it held, which the caller holds for the list;
    // `newRecord` when no other entry has that record.
    void Add(int32_t index, uint32_t handle, bool newRecord)
    {
        const size_t capacity = cells.capacity();
        cells.emplace_back(index, handle);
        uint64_t grown = (cells.capacity() - capacity) * sizeof(cells[0]);
        if (newRecord) {
            ++records;
            grown += sizeof(SharedCell<T>);
        }
        if (tally)
            *tally += grown;
    }
    template <typename Visit>
    void ForEachIndex(Visit&& visit) const
    {
        for (const auto& cell : cells)
            visit(cell.first);
    }
};

template <typename T>
class CellLayer {
public:
    // The two steps a change is noted in: the newest undo and redo steps holding the layer.
    static constexpr int kRecorders = 2;

    CellLayer() = default;
    // A copy takes the cells into records of its own (shared as in the original), never
    // the steps the original records into.
    CellLayer(const CellLayer& other) : m_slots(other.m_slots), m_count(other.m_count), m_empty(other.m_empty)
    {
        if (!other.m_pool)
            return;
        std::vector<uint32_t> copied(other.m_pool->End(), 0);
        for (size_t i = 0; i < m_slots.size(); ++i) {
            const uint32_t from = std::exchange(m_slots[i], 0);
            if (!from)
                continue;
            uint32_t& to = copied[from];
            if (!to)
                to = Pool().Add((*other.m_pool)[from].value);
            Hold(i, to);
        }
    }
    CellLayer& operator=(const CellLayer& other)
    {
        if (this != &other) {
            CellLayer copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    CellLayer(CellLayer&& other) noexcept { *this = std::move(other); }
    CellLayer& operator=(CellLayer&& other) noexcept
    {
        if (this == &other)
            return *this;
        ReleaseCells();
        m_slots = std::move(other.m_slots);
        m_count = std::exchange(other.m_count, 0);
        m_pool = std::move(other.m_pool);
        m_empty = std::move(other.m_empty);
        m_lastSet = std::exchange(other.m_lastSet, 0);
        for (int k = 0; k < kRecorders; ++k)
            m_recorders[k] = std::move(other.m_recorders[k]);
        other.m_slots.clear();
        return *this;
    }
    ~CellLayer() { ReleaseCells(); }

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    // `count` cells, each reading as `emptyCell`; the steps recorded into are dropped.
    void Assign(size_t count, const T& emptyCell)
    {
        CellLayer fresh;
        fresh.m_count = count;
        fresh.m_empty = emptyCell;
        *this = std::move(fresh);
    }
    void Release() { *this = CellLayer(); }

    const T& operator[](size_t index) const
    {
        const uint32_t slot = SlotOf(index);
        return slot ? (*m_pool)[slot].value : m_empty;
    }
    // A position outside the layer is reported as a guarded list reports it.
    const T& At(int32_t index) const
    {
        if (index >= 0 && static_cast<size_t>(index) < m_count)
            return (*this)[static_cast<size_t>(index)];
        ReportBadIndex('V', index, static_cast<int32_t>(m_count), static_cast<int32_t>(sizeof(T)));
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

    // The cell's record to change in place, its own (made from the empty record when
    // the cell has none); it stays where it is until the cell is set or cleared, and a
    // step noting the cell keeps a copy.
    T& Edit(size_t index)
    {
        Note(index, true);
        const uint32_t handle = Own(index);
        // A later Set of an equal value takes a record of its own.
        if (m_lastSet == handle)
            m_lastSet = 0;
        return (*m_pool)[handle].value;
    }
    // An empty value clears the cell. A value equal to the one set last shares its record.
    void Set(size_t index, const T& value)
    {
        if (value.IsEmpty()) {
            Clear(index);
            return;
        }
        Note(index);
        if (m_lastSet && (*m_pool)[m_lastSet].refs > 0 && (*m_pool)[m_lastSet].value == value) {
            Hold(index, m_lastSet);
            return;
        }
        const uint32_t slot = SlotOf(index);
        if (slot && (*m_pool)[slot].refs == 1)
            (*m_pool)[slot].value = value;
        else
            Hold(index, Pool().Add(value));
        m_lastSet = SlotOf(index);
    }
    void Clear(size_t index)
    {
        if (!SlotOf(index))
            return;
        Note(index);
        Hold(index, 0);
    }

    // Sets and reads cells for an edit of many cells with a few values (a fill, a
    // pattern): each value is compared with the records once, so the values passed must
    // not change while the batch lasts. The records it placed or compared stay held by
    // it (never changed in place, never reused) until it ends.
    class Batch {
    public:
        explicit Batch(CellLayer& layer) : m_layer(layer) {}
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        ~Batch()
        {
            for (const uint32_t handle : m_pinned)
                m_layer.m_pool->Drop(handle);
        }

        // As the layer's Set; a value set before in the batch shares the record it got.
        void Set(size_t index, const T& value)
        {
            if (m_last >= m_placed.size() || m_placed[m_last].first != &value) {
                m_last = 0;
                while (m_last < m_placed.size() && m_placed[m_last].first != &value)
                    ++m_last;
            }
            if (m_last == m_placed.size()) {
                m_layer.Set(index, value);
                const uint32_t handle = value.IsEmpty() ? 0 : m_layer.SlotOf(index);
                Pin(handle);
                m_placed.emplace_back(&value, handle);
                return;
            }
            const uint32_t handle = m_placed[m_last].second;
            if (!handle) {
                m_layer.Clear(index);
                return;
            }
            m_layer.Note(index);
            m_layer.Hold(index, handle);
            m_layer.m_lastSet = handle;
        }
        // The cell reads as `value`; the first value asked about is compared once per record.
        bool Reads(size_t index, const T& value)
        {
            if (m_asked && m_asked != &value)
                return m_layer[index] == value;
            m_asked = &value;
            const uint32_t handle = m_layer.SlotOf(index);
            if (handle >= m_same.size())
                m_same.resize(m_layer.m_pool ? std::max<size_t>(m_layer.m_pool->End(), handle + 1) : 1, kUnknown);
            if (m_same[handle] == kUnknown) {
                m_same[handle] = m_layer[index] == value ? kSame : kDiffers;
                Pin(handle);
            }
            return m_same[handle] == kSame;
        }

    private:
        enum : uint8_t { kUnknown, kSame, kDiffers };

        void Pin(uint32_t handle)
        {
            if (!handle)
                return;
            m_layer.m_pool->Hold(handle);
            m_pinned.push_back(handle);
        }

        CellLayer& m_layer;
        std::vector<std::pair<const T*, uint32_t>> m_placed;  // value set, its record (0: cleared)
        size_t m_last = 0;                                     // the entry used last
        const T* m_asked = nullptr;
        std::vector<uint8_t> m_same;  // per handle, for m_asked
        std::vector<uint32_t> m_pinned;
    };

    // For a loader: a copy of `value` into the cell as a record of its own, not noted in
    // any step, for the loader to fill; the handle returned lets more cells hold the same
    // record through Share.
    std::pair<uint32_t, T*> Put(size_t index, const T& value)
    {
        const auto [handle, entry] = Pool().AddEntry(value);
        Hold(index, handle, entry);
        return {handle, &entry->value};
    }
    // For a loader about to Put over a cell that may hold a record: that record stays in
    // the pool (more cells may still Share it) until its handle, returned, is given to
    // LetGo; 0 when the cell holds none.
    uint32_t Keep(size_t index)
    {
        const uint32_t slot = SlotOf(index);
        if (slot)
            m_pool->Hold(slot);
        return slot;
    }
    void LetGo(uint32_t handle)
    {
        if (handle)
            m_pool->Drop(handle);
    }
    void Share(size_t index, uint32_t handle)
    {
        if (m_slots.empty() || m_slots[index]) {
            Hold(index, handle);
            return;
        }
        // A cell that held nothing, as loaded cells mostly are: no record to let go.
        m_pool->HoldForCell(handle);
        m_slots[index] = handle;
    }

    // Visits every record the cells hold, once each (a record an undo step shares is
    // visited as a copy that then becomes the cells' own): changes made there are not
    // noted in any step.
    template <typename Visit>
    void ForEachHeldRecord(Visit&& visit)
    {
        if (!m_pool)
            return;
        std::vector<std::pair<uint32_t, T>> split;
        const uint32_t end = m_pool->End();
        for (uint32_t handle = 1; handle < end; ++handle) {
            SharedCell<T>& entry = (*m_pool)[handle];
            if (!entry.cellRefs)
                continue;
            if (entry.refs == entry.cellRefs) {
                visit(entry.value);
                continue;
            }
            split.emplace_back(handle, entry.value);
            visit(split.back().second);
        }
        if (split.empty())
            return;
        std::vector<uint32_t> moved(end, 0);
        for (auto& [handle, value] : split)
            moved[handle] = m_pool->Add(std::move(value));
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i] && moved[m_slots[i]])
                Hold(i, moved[m_slots[i]]);
    }
    template <typename Visit>
    void ForEachHeldRecord(Visit&& visit) const
    {
        if (!m_pool)
            return;
        for (uint32_t handle = 1; handle < m_pool->End(); ++handle)
            if ((*m_pool)[handle].cellRefs)
                visit((*m_pool)[handle].value);
    }
    // ForEachHeldRecord, then the empty record.
    template <typename Visit>
    void ForEachRecord(Visit&& visit)
    {
        ForEachHeldRecord(visit);
        visit(m_empty);
    }
    template <typename Visit>
    void ForEachRecord(Visit&& visit) const
    {
        ForEachHeldRecord(visit);
        visit(m_empty);
    }
    // Visits each cell that holds a record, in the order of the cells, as (index, record,
    // handle, cells): the record's handle and the number of cells holding it. The records
    // are first made the cells' own as ForEachHeldRecord makes them: a change reaches
    // every cell holding the record but no step, and is noted in none. For changes alike
    // for all those cells, or made just before the record is used.
    template <typename Visit>
    void ForEachHeldCell(Visit&& visit)
    {
        ForEachHeldRecord([](T&) {});
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (const uint32_t handle = m_slots[i]) {
                SharedCell<T>& entry = (*m_pool)[handle];
                visit(i, entry.value, handle, entry.cellRefs);
            }
    }
    // The record the cell holds, to read; none for a cell that holds no record.
    const T* Shared(size_t index) const
    {
        const uint32_t slot = SlotOf(index);
        return slot ? &(*m_pool)[slot].value : nullptr;
    }
    // False while no cell has held a record: every cell reads as the empty record.
    bool HoldsAny() const { return !m_slots.empty(); }
    // The records the cells hold, each once: the records ForEachHeldRecord visits.
    size_t HeldRecordCount() const { return m_pool ? m_pool->CellHeldCount() : 0; }
    size_t HeldCount() const
    {
        return m_slots.size() - static_cast<size_t>(std::count(m_slots.begin(), m_slots.end(), 0u));
    }
    // The memory the layer takes, with the records its steps keep.
    uint64_t Bytes() const
    {
        return sizeof(*this) + m_slots.capacity() * sizeof(uint32_t) + (m_pool ? m_pool->Bytes() : 0);
    }

    // Rebuilds the layer at `after`'s shape as ResizeCells does; the steps are dropped.
    void Resize(const GridShape& before, const GridShape& after, int32_t expandLeft, int32_t expandUp)
    {
        CellLayer resized;
        resized.m_count = static_cast<size_t>(after.CellCount());
        resized.m_empty = m_empty;
        resized.m_pool = m_pool;
        if (!m_slots.empty())
            ForEachCarriedCell(before, after, expandLeft, expandUp, m_slots.size(), [&](size_t from, size_t to) {
                if (m_slots[from])
                    resized.Hold(to, m_slots[from]);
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
        Adopt(*changes);
        recorder.owner = changes;
        recorder.changes = changes.get();
        recorder.noted.assign(m_count, false);
        recorder.held.assign(m_pool ? m_pool->End() : 0, false);
        for (const auto& [index, handle] : changes->cells) {
            if (static_cast<size_t>(index) < recorder.noted.size())
                recorder.noted[static_cast<size_t>(index)] = true;
            if (handle)
                recorder.held[handle] = true;
        }
    }
    // The cells of `changes` back as they were (cells outside the layer are passed over),
    // noted as any change.
    void Restore(const CellChanges<T>& changes)
    {
        const bool same = changes.pool == m_pool;
        for (const auto& [index, handle] : changes.cells) {
            if (static_cast<size_t>(index) >= m_count)
                continue;
            if (!handle)
                Clear(static_cast<size_t>(index));
            else if (same) {
                Note(static_cast<size_t>(index));
                Hold(static_cast<size_t>(index), handle);
            } else
                Set(static_cast<size_t>(index), (*changes.pool)[handle].value);
        }
    }

private:
    struct Recorder {
        std::weak_ptr<CellChanges<T>> owner;
        CellChanges<T>* changes = nullptr;
        std::vector<bool> noted;  // per cell
        std::vector<bool> held;   // per handle: a record the step holds
    };

    CellPool<T>& Pool()
    {
        if (!m_pool)
            m_pool = std::make_shared<CellPool<T>>();
        return *m_pool;
    }
    // The cell holds `handle` (0: nothing) instead of what it held; `entry`, where given,
    // is the handle's entry, not looked up again.
    void Hold(size_t index, uint32_t handle, SharedCell<T>* entry = nullptr)
    {
        if (m_slots.empty()) {
            if (!handle)
                return;
            m_slots.assign(m_count, 0);
        }
        uint32_t& slot = m_slots[index];
        if (slot == handle)
            return;
        if (entry)
            m_pool->HoldForCell(*entry);
        else if (handle)
            m_pool->HoldForCell(handle);
        if (slot)
            m_pool->DropForCell(slot);
        slot = handle;
    }
    // The cell's record made its own (from the empty record when it has none).
    uint32_t Own(size_t index)
    {
        const uint32_t slot = SlotOf(index);
        if (!slot)
            Hold(index, Pool().Add(m_empty));
        else if ((*m_pool)[slot].refs > 1)
            Hold(index, m_pool->Add((*m_pool)[slot].value));
        return m_slots[index];
    }
    void ReleaseCells()
    {
        if (!m_pool || m_pool.use_count() == 1)
            return;
        for (size_t i = 0; i < m_slots.size(); ++i)
            Hold(i, 0);
    }
    // A step taken on the records of an earlier build of the layer takes its records
    // into this one's.
    void Adopt(CellChanges<T>& changes)
    {
        if (changes.pool == m_pool)
            return;
        if (changes.pool && !changes.cells.empty()) {
            // Entries sharing a record share its copy.
            std::vector<uint32_t> taken(changes.pool->End(), 0);
            for (auto& cell : changes.cells) {
                if (!cell.second)
                    continue;
                uint32_t& to = taken[cell.second];
                if (!to)
                    to = Pool().Add((*changes.pool)[cell.second].value);
                m_pool->Hold(to);
                changes.pool->Drop(cell.second);
                cell.second = to;
            }
        }
        Pool();
        changes.pool = m_pool;
    }

    // Keeps the cell as it is now in each step that has not seen it yet; with `inPlace`,
    // a record the cell alone holds is kept as a copy, so that the cell's own stays put.
    void Note(size_t index, bool inPlace = false)
    {
        uint32_t copy = 0;
        for (Recorder& recorder : m_recorders) {
            if (!recorder.changes || recorder.owner.expired() || index >= recorder.noted.size() ||
                recorder.noted[index])
                continue;
            recorder.noted[index] = true;
            uint32_t slot = SlotOf(index);
            if (slot && (*m_pool)[slot].value.IsEmpty())
                slot = 0;
            if (slot && inPlace && (*m_pool)[slot].cellRefs == 1) {
                if (!copy)
                    copy = m_pool->Add((*m_pool)[slot].value);
                slot = copy;
            }
            bool newRecord = false;
            if (slot) {
                m_pool->Hold(slot);
                if (slot >= recorder.held.size())
                    recorder.held.resize(m_pool->End(), false);
                newRecord = !recorder.held[slot];
                recorder.held[slot] = true;
            }
            recorder.changes->Add(static_cast<int32_t>(index), slot, newRecord);
        }
    }

    uint32_t SlotOf(size_t index) const { return m_slots.empty() ? 0 : m_slots[index]; }

    // Per cell: 0 empty, else the handle of its record; none at all until a cell holds one.
    std::vector<uint32_t, HugePageAllocator<uint32_t>> m_slots;
    size_t m_count = 0;
    std::shared_ptr<CellPool<T>> m_pool;
    T m_empty;
    uint32_t m_lastSet = 0;  // the record Set placed last
    Recorder m_recorders[kRecorders];
};
