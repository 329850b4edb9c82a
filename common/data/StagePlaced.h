#pragma once
#include "data/ChunkedList.h"
#include "framework/CheckedVector.h"
#include "framework/MemoryHint.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

// A placed record that carries an item keeps where that item lies among the stage's items.
template <typename T>
concept CarriesItem = requires(T record) { record.m_nCarriedItem; };

// Placed records of one kind in file order, as the game holds them. Entries stored alike
// but for their position (and carried item) share one record; each entry keeps its own
// column, row and carried item, and a shared record's members for them are those of the
// entry that read it first, or that was visited last.
template <typename T>
class PlacedList {
public:
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear()
    {
        Entries().swap(m_entries);
        m_records = ChunkedList<T>();
    }
    // An entry with a record of its own, at the position its members give.
    void push_back(const T& record)
    {
        const uint32_t handle = AddRecord(record);
        Append(handle, record.m_wCol, record.m_wRow, CarriedOf(record));
    }
    // Entry `i` as a whole record, its position members the entry's.
    T At(size_t i) const
    {
        const Entry& entry = m_entries.at(i);
        T record = m_records[entry.record];
        Position(record, entry);
        return record;
    }
    T operator[](size_t i) const { return At(i); }
    // At, with a position outside the list reported as a guarded list reports it; entry 0
    // (or an empty record) is given then.
    T CheckedAt(int32_t position) const
    {
        if (position >= 0 && static_cast<size_t>(position) < size())
            return At(static_cast<size_t>(position));
        ReportBadIndex('V', position, static_cast<int32_t>(size()), static_cast<int32_t>(sizeof(T)));
        return empty() ? T() : At(0);
    }
    // The record entry `i` shares, its position members not necessarily the entry's.
    const T& RecordOf(size_t i) const { return m_records[m_entries.at(i).record]; }
    // Entry `i` takes `record` as a record of its own, with its position; nothing happens
    // for a position outside the list. A record the entry alone holds is overwritten, so
    // replacing an entry again and again takes no more records.
    void Replace(int32_t position, const T& record)
    {
        if (position < 0 || static_cast<size_t>(position) >= size())
            return;
        Entry& entry = m_entries[static_cast<size_t>(position)];
        const uint32_t held = entry.record;
        const bool shared = std::any_of(m_entries.begin(), m_entries.end(),
                                        [&](const Entry& other) { return other.record == held && &other != &entry; });
        uint32_t handle = held;
        if (shared)
            handle = AddRecord(record);
        else if (&m_records[held] != &record)
            m_records[held] = record;
        entry = MakeEntry(handle, record.m_wCol, record.m_wRow, CarriedOf(record));
    }
    // visit(record, column, row) for each entry in order; the record is the shared one.
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        for (const Entry& entry : m_entries)
            visit(m_records[entry.record], entry.column, entry.row);
    }
    // Each entry in order as a record (the shared one) whose position members, and carried
    // item, are set to the entry's as it is visited.
    template <typename Visit>
    void ForEachPositioned(Visit&& visit)
    {
        for (const Entry& entry : m_entries) {
            T& record = m_records[entry.record];
            Position(record, entry);
            visit(record);
        }
    }
    // Every distinct record once.
    template <typename Visit>
    void ForEachRecord(Visit&& visit)
    {
        m_records.ForEach(visit);
    }
    size_t RecordCount() const { return m_records.size(); }

    // For a loader: room for `count` entries, a record that entries then refer to by the
    // handle returned (the loader may fill it through LoadedRecord), and the entries in
    // order.
    void Reserve(size_t count) { m_entries.reserve(count); }
    uint32_t AddRecord(const T& record)
    {
        m_records.push_back(record);
        return static_cast<uint32_t>(m_records.size() - 1);
    }
    T& LoadedRecord(uint32_t handle) { return m_records[handle]; }
    void Append(uint32_t handle, int16_t column, int16_t row, int32_t carried = 0)
    {
        m_entries.push_back(MakeEntry(handle, column, row, carried));
    }

private:
    struct PositionEntry {
        int16_t column;
        int16_t row;
        uint32_t record;
    };
    struct CarryingEntry : PositionEntry {
        int32_t carried;
    };
    using Entry = std::conditional_t<CarriesItem<T>, CarryingEntry, PositionEntry>;
    using Entries = std::vector<Entry, HugePageAllocator<Entry>>;

    static Entry MakeEntry(uint32_t handle, int16_t column, int16_t row, int32_t carried)
    {
        Entry entry;
        entry.column = column;
        entry.row = row;
        entry.record = handle;
        if constexpr (CarriesItem<T>)
            entry.carried = carried;
        return entry;
    }
    static int32_t CarriedOf(const T& record)
    {
        if constexpr (CarriesItem<T>)
            return record.m_nCarriedItem;
        else
            return 0;
    }
    static void Position(T& record, const Entry& entry)
    {
        record.m_wCol = entry.column;
        record.m_wRow = entry.row;
        if constexpr (CarriesItem<T>)
            record.m_nCarriedItem = entry.carried;
    }

    Entries m_entries;
    ChunkedList<T> m_records;  // never moved as they grow: a stage may hold many
};
