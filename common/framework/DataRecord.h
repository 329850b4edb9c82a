#pragma once
#include "framework/ChangedFiles.h"
#include "framework/CheckedVector.h"
#include "framework/MemoryHint.h"
#include "framework/MessageBox.h"
#include "framework/TempFile.h"
#include "framework/UninitializedVector.h"

#include <algorithm>
#include <cstddef>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

// Versioned data files: a 32-bit data version, then the owner's records. Every record
// derives from DataRecord and registers its plain members and strings per file version.

extern int32_t nFileVersion;  // version of the file being read
extern int32_t nDataVersion;  // version written and registered outside reading (680)
extern int32_t bStripCR;      // non-zero: strings read lose their carriage returns
extern int32_t nDummy;        // targets for members that older files hold and the
extern int16_t wDummy;        // current layout drops, so that readers skip them
extern std::string strDummy;

constexpr int32_t kCurrentDataVersion = 680;

void SetDataVersion(int32_t version, int32_t stripCR);

// An open data file. Reads never run past the end: a short read, a count that the
// remaining bytes cannot hold or a malformed string marks the file failed, and every
// later read is skipped. Writes go to a temporary file that replaces the target only
// when everything was written.
class DataFile {
public:
    enum class Mode { Read, Write };

    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    ~DataFile();

    // The next `bytes` bytes read, or null (the file then failed).
    const uint8_t* Take(size_t bytes)
    {
        if (failed_ || mode_ != Mode::Read || bytes > size_ - position_) [[unlikely]]
            return TakeSlowly(bytes);
        if (bytes == 0)
            return &none_;
        const uint8_t* at = data_.data() + position_;
        position_ += bytes;
        return at;
    }
    bool Read(void* data, size_t bytes)
    {
        const uint8_t* at = Take(bytes);
        if (!at)
            return false;
        if (bytes > 0)
            std::memcpy(data, at, bytes);
        return true;
    }
    // Room for the next `bytes` bytes written, or null when the file does not write.
    uint8_t* Append(size_t bytes)
    {
        if (failed_ || mode_ != Mode::Write)
            return nullptr;
        if (bytes == 0)
            return &none_;
        // data_ holds the bytes from flushed_ to position_, and room after them.
        if (bytes > data_.size() - (position_ - flushed_) && !MakeRoom(bytes))
            return nullptr;
        uint8_t* at = data_.data() + (position_ - flushed_);
        position_ += bytes;
        return at;
    }
    bool Write(const void* data, size_t bytes)
    {
        uint8_t* at = Append(bytes);
        if (!at)
            return false;
        if (bytes > 0)
            std::memcpy(at, data, bytes);
        return true;
    }
    // Overwrites 4 bytes already written at `position`.
    void PatchInt32(uint64_t position, int32_t value);
    // Reads a 32-bit count of elements that take at least `minElementBytes` each;
    // a negative count or one the rest of the file cannot hold fails the file and yields 0.
    int32_t ReadCount(size_t minElementBytes)
    {
        if (!failed_ && mode_ == Mode::Read && size_ - position_ >= 4) {
            int32_t count = 0;
            std::memcpy(&count, data_.data() + position_, 4);
            if (count >= 0 && static_cast<uint64_t>(count) * minElementBytes <= size_ - position_ - 4) {
                position_ += 4;
                return count;
            }
        }
        return ReadCountOrFail(minElementBytes);
    }
    bool ReadInt32(int32_t& value) { return Read(&value, 4); }
    bool WriteInt32(int32_t value) { return Write(&value, 4); }
    // A stored string: a 32-bit length + 1, then, when that is not 1, the text and its
    // zero. Reading leaves `text` unchanged on failure. Writing cuts `text` at its first
    // zero byte, in memory as well as in the file.
    bool ReadString(std::string& text)
    {
        // A string with its zero in place is taken here; the rest go through the checks.
        if (!failed_ && mode_ == Mode::Read && size_ - position_ >= 4) {
            const uint8_t* at = data_.data() + position_;
            int32_t length = 0;
            std::memcpy(&length, at, 4);
            if (length == 1) {
                position_ += 4;
                text.clear();
                return true;
            }
            if (length > 1 && static_cast<uint64_t>(length) <= size_ - position_ - 4 && at[4 + length - 1] == 0) {
                const char* start = reinterpret_cast<const char*>(at + 4);
                text.assign(start, std::strlen(start));
                position_ += 4 + static_cast<uint64_t>(length);
                return true;
            }
        }
        return ReadStringChecked(text);
    }
    bool WriteString(std::string& text);

    // The first failure counts: `reason` for the log, `words` (Shift-JIS) for the box where
    // no system error says why.
    void Fail(const std::string& reason, const std::string& words = std::string());
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }
    const std::string& Name() const { return name_; }
    Mode GetMode() const { return mode_; }
    uint64_t Remaining() const { return size_ - position_; }
    // For a record that reads itself straight from memory: the unread bytes of a file
    // being read that has not failed (else null), and a step past bytes it has taken. While
    // a large file is still being read, they are at least kReadWindow bytes, or the rest.
    const uint8_t* Unread(size_t& bytes)
    {
        if (reading_ && size_ - position_ < kReadWindow) [[unlikely]]
            MoreRead(kReadWindow);
        if (failed_ || mode_ != Mode::Read || position_ >= size_)
            return nullptr;
        bytes = static_cast<size_t>(size_ - position_);
        return data_.data() + position_;
    }
    void Consume(size_t bytes)
    {
        if (bytes <= size_ - position_)
            position_ += bytes;
    }
    uint64_t Position() const { return position_; }
    // True when Unread gives every byte left: the file is no longer being read.
    bool AllRead() const { return !reading_; }
    // What Unread gives at least while the file is being read; a record that reads in place
    // and is no larger than this sees all of its bytes.
    static constexpr size_t kReadWindow = size_t{4} << 20;
    // The bytes of a write from `position` on while they are still held here, else null.
    const uint8_t* WrittenSince(uint64_t position) const
    {
        if (failed_ || mode_ != Mode::Write || position < flushed_ || position > position_)
            return nullptr;
        return data_.data() + (position - flushed_);
    }

    // Nesting of record lists; a file nested deeper than kMaxNesting is refused.
    static constexpr int kMaxNesting = 64;
    bool EnterNested() { return ++depth_ <= kMaxNesting || NestedTooDeep(); }
    void LeaveNested() { --depth_; }
    // True when EnterNested would succeed.
    bool CanNest() const { return depth_ < kMaxNesting; }

private:
    friend DataFile* OpenDataFileForRead(const char* fileName);
    friend DataFile* OpenDataFileForWrite(const char* fileName);
    friend int CloseDataFile(DataFile* file);
    DataFile() = default;
    void ReadFailed(size_t bytes);
    const uint8_t* TakeSlowly(size_t bytes);
    // Waits for the reader until `bytes` bytes past the position are in, or all of the file;
    // true when they are.
    bool MoreRead(uint64_t bytes);
    // The file read to its end: the reader's thread joined, what it read noted.
    void FinishReading();
    // Starts reading the rest of `fp` into data_ on a thread of its own, which then owns
    // `fp`; false, with `fp` still the caller's, where no thread starts.
    bool StartReading(FILE* fp, const std::string& linuxPath);
    bool ReadStringChecked(std::string& text);
    bool NestedTooDeep();
    int32_t ReadCountOrFail(size_t minElementBytes);
    bool MakeRoom(size_t bytes);
    bool SendBuffered();

public:
    // Bytes that are about to be read or written into are not cleared first.
    using Buffer = UninitializedVector<uint8_t, HugePageAllocator>;

private:
    int fd_ = -1;          // a write's temporary file (a read takes the whole file at open)
    Buffer data_;          // the file read, or the bytes of a write not yet sent to fd_
    uint64_t flushed_ = 0; // the bytes of a write already sent to fd_
    Mode mode_ = Mode::Read;
    std::string name_;        // the stored name, for messages
    cReplacingFile out_;      // where a write goes until it replaces the file
    std::unique_ptr<FileHash> hash_;  // a write's bytes as they go, while changed files are checked
    uint64_t size_ = 0;  // the bytes read so far
    uint64_t position_ = 0;
    // A large file is read on a thread of its own while what is in is parsed.
    struct Reader;
    std::unique_ptr<Reader> reader_;
    bool reading_ = false;  // the reader may still add bytes after size_
    int depth_ = 0;
    bool failed_ = false;
    std::string error_;
    int errorNumber_ = 0;     // the system's error number of a failed write
    std::string words_;       // why, for a box, where the failure is the file's content
    uint8_t none_ = 0;  // what Take and Append give for no bytes
};

// A data file of this size or more is read on a thread of its own while it is parsed
// (below it, the thread costs about what the overlap saves).
constexpr size_t kReadApartBytes = size_t{16} << 20;

// For tests: files opened from now on are read apart from `fromBytes` on (kReadApartBytes
// for 0), and with `held` no further than their parse has asked for, a piece at a time, so
// that every wait of the parse for bytes still to come is met.
void ReadApartForTests(size_t fromBytes, bool held);

// A data file larger than this is not read: far above the largest stage, a 512 x 512
// stage with all its layers filled (about 150 MB).
constexpr uint64_t kMaxDataFileBytes = uint64_t{1} << 30;

// Null when the file cannot be opened or is larger than kMaxDataFileBytes.
DataFile* OpenDataFileForRead(const char* fileName);
DataFile* OpenDataFileForWrite(const char* fileName);
// Closes and deletes the file; returns 1 when every read or write succeeded (and, for
// a write, the file was put in place), 0 otherwise. LastDataFileError() then says why.
// A write over a file that changed on disk since it was read asks first (ChangedFiles.h).
int CloseDataFile(DataFile* file);
const std::string& LastDataFileError();
// Why the last open, read or write failed, in words for a box ("読み取り専用です",
// "ディスクがいっぱいです", ...; Shift-JIS); "" when no reason is known.
std::string LastDataFileReason();
// The words for a system error number or a LastFileError() code (Path.h); "" for 0.
std::string FileErrorReason(int errorNumber);
// `text`, and `reason` on a line of its own when there is one: how a box tells why.
std::string WithReason(const std::string& text, const std::string& reason);
// `text`, and the reason of the last failure on a line of its own when one is known. A
// save that the user turned down to keep a changed file on disk is no failure: its text
// says that the file was not saved and the one on disk kept.
std::string WithDataFileReason(const std::string& text);
// Shows `text` (from WithDataFileReason) in the box of a save that did not happen: an
// error box titled "エラー" of `errorType`, or, where the user turned the save down to keep
// a file changed on disk, the notice of KeptChangedFileBox.
int SaveFailureBoxTo(WindowRef owner, const std::string& text, uint32_t errorType = MB_OK);
// The notice that a save the user turned down did not happen: titled "上書きの確認", as
// the question was, with the information icon; no error.
int KeptChangedFileBox(WindowRef owner, const std::string& text);

int FindVersionedFile(char* out, const char* path, const char* extension);
int FindVersionedFile(std::string& out, const std::string& path, const char* extension);

class DataRecord {
public:
    struct FieldEntry {
        void* pointer;
        int32_t count;
        int8_t width;
    };
    struct StringEntry {
        std::string* pointer;
    };
    // A registered member: at `offset` from the record, or at `global` (the dummies).
    struct FieldSlot {
        std::ptrdiff_t offset;
        void* global;
        int32_t count;
        int8_t width;
    };
    // Fields that lie side by side in the record and in the file, copied as one.
    struct FieldRun {
        std::ptrdiff_t offset;
        void* global;
        size_t bytes;
    };
    struct FieldTable {
        const std::type_info* type = nullptr;  // null: one record's own table
        int32_t version = 0;
        std::vector<FieldSlot> fields;
        std::vector<FieldSlot> strings;
        // Built with a shared table: the bytes of all fields and the fields as runs.
        size_t fieldBytes = 0;
        std::vector<FieldRun> runs;
        // The runs again as pieces of 1, 2, 4 and 8 bytes grouped by width, when every
        // run lies in the record's own memory: record offset and offset in the file's fields.
        struct Piece {
            uint32_t to;
            uint32_t from;
        };
        std::vector<Piece> pieces[4];
        bool byPieces = false;
    };

    DataRecord() = default;
    // A shared table is the same for every record of a type; an own table points
    // into its record and is never copied.
    DataRecord(const DataRecord& other) noexcept
        : m_bound(other.IsShared() ? reinterpret_cast<uintptr_t>(other.Table()) : 0)
    {
    }
    DataRecord& operator=(const DataRecord&)
    {
        BindFields(nDataVersion);
        return *this;
    }
    virtual ~DataRecord()
    {
        if (m_bound & 1)
            DeleteOwnPart();
    }

    virtual void RegisterFields(int32_t version) const {}
    virtual void RegisterFields(int32_t version) {}
    virtual void Load(DataFile& file);
    virtual void Save(DataFile& file);

    // Makes the registered fields those of `version`: for a type that shares its
    // tables a lookup, otherwise RegisterFields.
    void BindFields(int32_t version)
    {
        const FieldTable* table = Table();
        if (!table || !table->type)
            RegisterFields(version);
        else if (table->version != version || table->type != &typeid(*this))
            BindSharedTable(version);
    }

    void Reset();
    void Init() { Reset(); }
    void CopyFrom(DataRecord& source);
    int IsEqual(DataRecord& other);
    void LoadStrings(DataFile& file);
    void SaveStrings(DataFile& file);
    // The bytes of the stored record block at `at` (field count, fields, string count,
    // strings) as Load reads it in the file's version; 0 when it runs past `left`.
    size_t StoredBlockBytes(const uint8_t* at, size_t left);
    void StripCR();

    int Load(const char* fileName);
    int Save(const char* fileName);
    int LoadVersionedFile(const char* path, const char* extension);

    // The registered fields and strings as pointers into this record.
    const CheckedVector<FieldEntry>& Fields() const;
    const CheckedVector<StringEntry>& Strings() const;

protected:
    // For types whose fields depend on the version alone: one table per type and
    // version, built once, instead of one per record.
    void ShareFieldTables(int32_t version)
    {
        BindSharedTable(version);
    }
    // The same from the constructor of T, for types made in bulk: the table this thread
    // last bound for T is taken without a look-up when its version still holds.
    template <typename T>
    void ShareFieldTablesOf(int32_t version)
    {
        static thread_local const FieldTable* t_last = nullptr;
        if (t_last && t_last->version == version) {
            SetTable(t_last);
            return;
        }
        BindSharedTable(version);
        t_last = Table();
    }

    void ClearFields();
    void AddField(int8_t* p, int32_t count = 1) { AddRaw(p, count, 1); }
    void AddField(uint8_t* p, int32_t count = 1) { AddRaw(p, count, 1); }
    void AddField(char* p, int32_t count = 1) { AddRaw(p, count, 1); }
    void AddField(int16_t* p, int32_t count = 1) { AddRaw(p, count, 2); }
    void AddField(uint16_t* p, int32_t count = 1) { AddRaw(p, count, 2); }
    void AddField(int32_t* p, int32_t count = 1) { AddRaw(p, count, 4); }
    void AddField(uint32_t* p, int32_t count = 1) { AddRaw(p, count, 4); }
    void AddField(float* p, int32_t count = 1) { AddRaw(p, count, 4); }
    void AddField(double* p, int32_t count = 1) { AddRaw(p, count, 8); }
    void AddField(int64_t* p, int32_t count = 1) { AddRaw(p, count, 8); }
    void AddString(std::string* p, int32_t count = 1);

private:
    void AddRaw(void* p, int32_t count, int8_t width);
    // A whole well-formed record of a shared table read from memory. False leaves the
    // file where it was: the checked path then reads the record again and reports.
    bool LoadInPlace(DataFile& file);
    // A quick IsEqual of the fields for records of one shared table; false: compare them one by one.
    bool SameFieldBytes(const DataRecord& other) const;
    // The shared table of this record's type and `version`: from this thread's cache of
    // the tables it used, else found or built under the lock.
    void BindSharedTable(int32_t version)
    {
        const std::type_info* type = &typeid(*this);
        const KnownTable& known = t_knownTables[KnownSlot(type, version)];
        if (known.type == type && known.version == version)
            SetTable(known.table);
        else
            BindSharedTableSlowly(version);
    }
    void BindSharedTableSlowly(int32_t version);
    struct KnownTable {
        const std::type_info* type = nullptr;
        int32_t version = 0;
        const FieldTable* table = nullptr;
    };
    static constexpr size_t kKnownTables = 64;
    static size_t KnownSlot(const std::type_info* type, int32_t version)
    {
        return (reinterpret_cast<uintptr_t>(type) >> 4 ^ static_cast<uint32_t>(version)) & (kKnownTables - 1);
    }
    static thread_local KnownTable t_knownTables[kKnownTables];
    FieldTable& TableBeingBuilt();
    void* Resolve(const FieldSlot& slot) const
    {
        return slot.global ? slot.global : reinterpret_cast<char*>(const_cast<DataRecord*>(this)) + slot.offset;
    }
    std::string& ResolveString(const FieldSlot& slot) const { return *static_cast<std::string*>(Resolve(slot)); }
    void* Resolve(const FieldRun& run) const
    {
        return run.global ? run.global : reinterpret_cast<char*>(const_cast<DataRecord*>(this)) + run.offset;
    }
    size_t FieldCount() const { return Table() ? Table()->fields.size() : 0; }
    size_t StringCount() const { return Table() ? Table()->strings.size() : 0; }

    // What few records need: the table of a type that does not share, and what
    // Fields() and Strings() return.
    struct OwnParts {
        const FieldTable* table = nullptr;
        std::unique_ptr<FieldTable> own;
        CheckedVector<FieldEntry> fields;
        CheckedVector<StringEntry> strings;
    };
    OwnParts* OwnPart() const { return reinterpret_cast<OwnParts*>(m_bound & ~uintptr_t{1}); }
    // The record's OwnParts, made on first use.
    OwnParts& Own() const;
    // Out of line, so that the destructor of a record that shares its table inlines.
    void DeleteOwnPart();
    const FieldTable* Table() const
    {
        return m_bound & 1 ? OwnPart()->table : reinterpret_cast<const FieldTable*>(m_bound);
    }
    void SetTable(const FieldTable* table)
    {
        if (m_bound & 1)
            OwnPart()->table = table;
        else
            m_bound = reinterpret_cast<uintptr_t>(table);
    }
    // A type that shares its tables is bound to one of them from its constructor on.
    bool IsShared() const { return Table() && Table()->type; }

    // The bound table, or with the low bit set the record's OwnParts, which holds it:
    // a record is the size of two pointers.
    mutable uintptr_t m_bound = 0;
};

// Lists of records. The keeping form (database lists) keeps the elements the list
// already held; the emptying form starts every element from a default one.
enum class RecordListForm { Keep, Empty };

// Given to the constructor of a record type that may start with less when a stored record
// is read into it at once: its Load then gives what the default constructor would have.
struct ForLoading {};

// The fewest bytes a stored record of type T takes: its field and string counts, and
// what its own Load reads after them (a record type says so with kMinFileBytes).
template <typename T>
constexpr size_t MinRecordBytes()
{
    if constexpr (requires { T::kMinFileBytes; })
        return T::kMinFileBytes;
    else
        return 8;
}

// The room a list read takes before its records are: a count the file cannot back then
// costs room that is hardly touched, while lists of any real size are made at once.
constexpr size_t kMostReservedListBytes = size_t{64} << 20;

// A record kept in a list must move without throwing: a list that grows then moves its
// records instead of copying each one, strings and nested lists included.
template <typename T>
constexpr void CheckListRecord()
{
    static_assert(std::is_nothrow_move_constructible_v<T>, "a record kept in a list must move without throwing");
}

// `sized(count)` runs once the count is known, before any element is read (records that
// validate against the size of the list they are read into need it). Elements are made
// as they are read, so a count the file cannot back costs nothing.
template <typename List, typename Sized>
void ReadRecordVector(List& list, DataFile& file, RecordListForm form, Sized&& sized)
{
    using T = typename List::value_type;
    CheckListRecord<T>();
    int32_t count = file.ReadCount(MinRecordBytes<T>());
    if (file.Failed())
        return;
    if (!file.EnterNested())
        return;
    const size_t n = static_cast<size_t>(count);
    if (form == RecordListForm::Empty)
        list.clear();
    else if (list.size() > n)
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(n), list.end());
    sized(count);
    list.reserve(std::max(list.size(), std::min(n, kMostReservedListBytes / sizeof(T))));
    // A program reads its lists once, mostly into fresh pages: made present in one call.
    PrefaultForWriting(list.data() + list.size(),
                       std::min<uint64_t>((list.capacity() - list.size()) * sizeof(T), 4 * file.Remaining()));
    for (size_t i = 0; i < n && !file.Failed(); ++i) {
        if (i == list.size()) {
            if constexpr (std::is_constructible_v<T, ForLoading>)
                list.emplace_back(ForLoading{});
            else
                list.emplace_back();
        }
        list[i].Load(file);
    }
    file.LeaveNested();
}

template <typename List>
void ReadRecordVector(List& list, DataFile& file, RecordListForm form)
{
    ReadRecordVector(list, file, form, [](int32_t) {});
}

template <typename List>
void WriteRecordVector(List& list, DataFile& file)
{
    CheckListRecord<typename List::value_type>();
    file.WriteInt32(static_cast<int32_t>(list.size()));
    for (auto& element : list)
        element.Save(file);
}

template <typename T>
int LoadListFile(CheckedVector<T>& list, const char* fileName, RecordListForm form)
{
    DataFile* file = OpenDataFileForRead(fileName);
    if (!file)
        return 0;
    ReadRecordVector(list, *file, form);
    if (bStripCR)
        for (T& element : list)
            element.StripCR();
    return CloseDataFile(file);
}

template <typename T>
int SaveListFile(CheckedVector<T>& list, const char* fileName)
{
    DataFile* file = OpenDataFileForWrite(fileName);
    if (!file)
        return 0;
    WriteRecordVector(list, *file);
    return CloseDataFile(file);
}

// A byte list: a 32-bit count, then the bytes. `List` has the vector interface.
template <typename List>
void LoadByteList(List& list, DataFile& file)
{
    int32_t count = file.ReadCount(1);
    if (file.Failed())
        return;
    list.resize(static_cast<size_t>(count), 0);
    if (count > 0)
        file.Read(list.data(), static_cast<size_t>(count));
}

template <typename List>
void SaveByteList(const List& list, DataFile& file)
{
    const int32_t count = static_cast<int32_t>(list.size());
    if (uint8_t* at = file.Append(4 + list.size())) {
        std::memcpy(at, &count, 4);
        if (!list.empty())
            std::memcpy(at + 4, list.data(), list.size());
    }
}
void LoadIntList(CheckedVector<int32_t>& list, DataFile& file);
void SaveIntList(CheckedVector<int32_t>& list, DataFile& file);
