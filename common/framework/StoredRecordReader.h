#pragma once
#include "framework/DataRecord.h"

#include <cstdint>
#include <cstring>
#include <string>

// Reads a record of one known stored layout straight from the bytes of a file being read:
// the field count, the fields, the string count and the strings. A record stored in any
// other way (other counts, a string that runs past the end or lacks its zero) is left to
// the checked reading: Finish is then false and the file has not moved, so that reading
// starts over at the record and reports what is wrong.
//
//     StoredRecordReader in(file);
//     if (!in.Fields(2, 8)) return false;   // nothing is written before this holds
//     in.Field(m_nA); in.Field(m_nB);
//     if (!in.Strings(1)) return false;
//     in.String(m_strName);
//     return in.Finish(*this);
class StoredRecordReader {
public:
    explicit StoredRecordReader(DataFile& file)
        : file_(file)
    {
        size_t left = 0;
        at_ = file.Unread(left);
        end_ = at_ ? at_ + left : nullptr;
        from_ = at_;
    }

    // True when the record holds `count` fields of `bytes` bytes in all, followed by room
    // for its string count; the fields are then read with Field, in stored order.
    bool Fields(int32_t count, size_t bytes)
    {
        if (!at_ || static_cast<size_t>(end_ - from_) < 4 + bytes + 4)
            return ok_ = false;
        return ok_ = Count() == count;
    }
    template <typename T>
    void Field(T& value)
    {
        std::memcpy(&value, from_, sizeof(T));
        from_ += sizeof(T);
    }
    // True when `count` strings follow the fields; each is then read with String.
    bool Strings(int32_t count)
    {
        return ok_ = ok_ && Count() == count;
    }
    // Inline: records read a string or two each, and a call costs as much as the copy.
    [[gnu::always_inline]] void String(std::string& text)
    {
        if (!ok_)
            return;
        if (end_ - from_ < 4) {
            ok_ = false;
            return;
        }
        const int32_t length = Count();
        if (length == 1) {
            text.clear();
            return;
        }
        if (length < 1 || length > end_ - from_ || from_[length - 1] != 0) {
            ok_ = false;
            return;
        }
        const char* start = reinterpret_cast<const char*>(from_);
        text.assign(start, std::strlen(start));
        from_ += length;
    }
    // Steps the file past the record when all of it was of the layout; `record` then
    // ends as a checked reading leaves it (bound to the data version, strings stripped).
    bool Finish(DataRecord& record)
    {
        if (!ok_)
            return false;
        file_.Consume(static_cast<size_t>(from_ - at_));
        record.BindFields(nDataVersion);
        if (bStripCR)
            record.StripCR();
        return true;
    }

private:
    int32_t Count()
    {
        int32_t value = 0;
        std::memcpy(&value, from_, 4);
        from_ += 4;
        return value;
    }

    DataFile& file_;
    const uint8_t* at_ = nullptr;
    const uint8_t* end_ = nullptr;
    const uint8_t* from_ = nullptr;
    bool ok_ = false;
};

// A list of records stored as `fields` 4-byte fields and no strings each, in every version
// the caller reads it with: checked whole, then `fill(record, fieldBytes)` copies each
// record's fields straight from the file. The list keeps its first elements as a checked
// reading does. False leaves the file untouched for the checked reading, which reports
// what is wrong.
template <typename List, typename Fill>
bool LoadFieldOnlyRecords(List& list, DataFile& file, int32_t fields, Fill&& fill)
{
    const size_t recordBytes = 4 + 4 * static_cast<size_t>(fields) + 4;
    size_t left = 0;
    const uint8_t* at = file.Unread(left);
    int32_t count = 0;
    if (!at || left < 4)
        return false;
    std::memcpy(&count, at, 4);
    if (count < 0 || static_cast<size_t>(count) > (left - 4) / recordBytes)
        return false;
    const uint8_t* const first = at + 4;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        int32_t stored = 0, strings = 0;
        std::memcpy(&stored, first + recordBytes * i, 4);
        std::memcpy(&strings, first + recordBytes * i + recordBytes - 4, 4);
        if (stored != fields || strings != 0)
            return false;
    }
    file.Consume(4);
    if (!file.EnterNested())
        return true;
    list.resize(static_cast<size_t>(count));
    const uint8_t* from = first;
    for (auto& record : list) {
        fill(record, from + 4);
        from += recordBytes;
    }
    file.Consume(recordBytes * static_cast<size_t>(count));
    file.LeaveNested();
    return true;
}
