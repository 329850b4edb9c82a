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
    StoredRecordReader(const StoredRecordReader&) = delete;
    StoredRecordReader& operator=(const StoredRecordReader&) = delete;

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
    // True when a nested list of records of `fields` 4-byte fields and no strings follows
    // and the file may nest one level more: `list` then holds its records, each given to
    // `fill(record, fieldBytes)`. Nothing is written otherwise.
    template <typename List, typename Fill>
    bool FieldOnlyList(List& list, int32_t fields, Fill&& fill)
    {
        if (!ok_)
            return false;
        int32_t count = 0;
        const uint8_t* const last = FieldOnlyListEnd(from_, end_, fields, count);
        if (!last || !file_.CanNest())
            return ok_ = false;
        FillFieldOnlyList(list, from_ + 4, count, fields, fill);
        from_ = last;
        return true;
    }
    // The end of a list at `at` (its count) of records of `fields` 4-byte fields and no
    // strings each, with its `count`; null when the bytes up to `end` hold no such list.
    static const uint8_t* FieldOnlyListEnd(const uint8_t* at, const uint8_t* end, int32_t fields, int32_t& count)
    {
        const size_t recordBytes = 4 + 4 * static_cast<size_t>(fields) + 4;
        const size_t left = static_cast<size_t>(end - at);
        if (left < 4)
            return nullptr;
        std::memcpy(&count, at, 4);
        if (count < 0 || static_cast<size_t>(count) > (left - 4) / recordBytes)
            return nullptr;
        const uint8_t* record = at + 4;
        for (int32_t i = 0; i < count; ++i, record += recordBytes) {
            int32_t stored = 0, strings = 0;
            std::memcpy(&stored, record, 4);
            std::memcpy(&strings, record + recordBytes - 4, 4);
            if (stored != fields || strings != 0)
                return nullptr;
        }
        return record;
    }
    // Sizes `list` to `count` records and fills them from the records at `first`.
    template <typename List, typename Fill>
    static void FillFieldOnlyList(List& list, const uint8_t* first, int32_t count, int32_t fields, Fill& fill)
    {
        const size_t recordBytes = 4 + 4 * static_cast<size_t>(fields) + 4;
        if (list.size() != static_cast<size_t>(count))
            list.resize(static_cast<size_t>(count));
        for (auto& record : list) {
            fill(record, first + 4);
            first += recordBytes;
        }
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
    size_t left = 0;
    const uint8_t* at = file.Unread(left);
    int32_t count = 0;
    const uint8_t* const last = at ? StoredRecordReader::FieldOnlyListEnd(at, at + left, fields, count) : nullptr;
    if (!last)
        return false;
    file.Consume(4);
    if (!file.EnterNested())
        return true;
    StoredRecordReader::FillFieldOnlyList(list, at + 4, count, fields, fill);
    file.Consume(static_cast<size_t>(last - at - 4));
    file.LeaveNested();
    return true;
}
