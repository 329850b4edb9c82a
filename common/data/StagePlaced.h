#pragma once
#include "data/ChunkedList.h"
#include "framework/MemoryHint.h"

#include <cstdint>
#include <utility>
#include <vector>

// Placed records of one kind in file order, as the game holds them. Entries stored alike
// but for their position share one record; each entry keeps its own column and row, and
// a shared record's position members are those of the entry that read it first.
template <typename T>
class PlacedList {
public:
    size_t size() const { return m_entries.size(); }
    void clear()
    {
        Entries().swap(m_entries);
        m_records = ChunkedList<T>();
    }
    // An entry with a record of its own, at the position its members give.
    void push_back(const T& record)
    {
        const uint32_t handle = AddRecord(T(record));
        Append(handle, record.m_wCol, record.m_wRow);
    }
    // Entry `i` as a whole record, its position members the entry's.
    T At(size_t i) const
    {
        const Entry& entry = m_entries.at(i);
        T record = m_records[entry.record];
        record.m_wCol = entry.column;
        record.m_wRow = entry.row;
        return record;
    }
    // visit(record, column, row) for each entry in order; the record is the shared one.
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        for (const Entry& entry : m_entries)
            visit(m_records[entry.record], entry.column, entry.row);
    }
    // As ForEach, with each record's position members set to the entry's as it is visited.
    template <typename Visit>
    void ForEachPositioned(Visit&& visit)
    {
        for (const Entry& entry : m_entries) {
            T& record = m_records[entry.record];
            record.m_wCol = entry.column;
            record.m_wRow = entry.row;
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
    // handle returned, and the entries in order.
    void Reserve(size_t count)
    {
        m_entries.reserve(count);
    }
    uint32_t AddRecord(T&& record)
    {
        m_records.push_back(std::move(record));
        return static_cast<uint32_t>(m_records.size() - 1);
    }
    void Append(uint32_t handle, int16_t column, int16_t row) { m_entries.push_back(Entry{column, row, handle}); }

private:
    struct Entry {
        int16_t column;
        int16_t row;
        uint32_t record;
    };
    using Entries = std::vector<Entry, HugePageAllocator<Entry>>;
    Entries m_entries;
    ChunkedList<T> m_records;  // never moved as they grow: a stage may hold many
};
