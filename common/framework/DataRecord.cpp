#include "framework/DataRecord.h"

#include "framework/FormatString.h"
#include "framework/MemoryHint.h"
#include "framework/Path.h"
#include "framework/TempFile.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

int32_t nFileVersion = 0;
int32_t nDataVersion = kCurrentDataVersion;
int32_t bStripCR = 0;
int32_t nDummy = 0;
int16_t wDummy = 0;
std::string strDummy;

namespace {
std::string g_lastError;

// A name longer than the path limit is refused: cut, it would name another file.
bool RefuseLongName(const std::string& name)
{
    if (name.size() < kMaxPath)
        return false;
    g_lastError = FormatString("%s: the path is longer than %d bytes", name.c_str(), kMaxPath - 1);
    return true;
}
}

void SetDataVersion(int32_t version, int32_t stripCR)
{
    nDataVersion = version;
    bStripCR = stripCR;
}

// ---------------------------------------------------------------- DataFile

DataFile::~DataFile()
{
    if (fp_)
        std::fclose(fp_);
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

void DataFile::Fail(const std::string& reason)
{
    if (failed_)
        return;
    failed_ = true;
    error_ = FormatString("%s: %s", name_.c_str(), reason.c_str());
}

void DataFile::Grow(size_t bytes)
{
    data_.resize(std::max<size_t>({data_.size() * 2, static_cast<size_t>(position_) + bytes, 4096}));
}

void DataFile::ReadFailed(size_t bytes)
{
    if (failed_ || mode_ != Mode::Read)
        return;
    Fail(FormatString("the file ends early (%llu bytes wanted at offset %llu, %llu left)",
                      static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(position_),
                      static_cast<unsigned long long>(Remaining())));
}

int32_t DataFile::ReadCountOrFail(size_t minElementBytes)
{
    int32_t count = 0;
    if (!ReadInt32(count))
        return 0;
    if (count < 0) {
        Fail(FormatString("negative count %d at offset %llu", count,
                          static_cast<unsigned long long>(position_ - 4)));
        return 0;
    }
    if (minElementBytes > 0 && static_cast<uint64_t>(count) * minElementBytes > Remaining()) {
        Fail(FormatString("count %d at offset %llu is more than the file holds", count,
                          static_cast<unsigned long long>(position_ - 4)));
        return 0;
    }
    return count;
}

bool DataFile::ReadString(std::string& text)
{
    int32_t length = 0;
    if (!ReadInt32(length))
        return false;
    if (length < 1 || (length > 1 && static_cast<uint64_t>(length) > Remaining())) {
        Fail(FormatString("bad string length %d at offset %llu", length,
                          static_cast<unsigned long long>(position_ - 4)));
        return false;
    }
    if (length == 1) {
        text.clear();
        return true;
    }
    const char* start = reinterpret_cast<const char*>(data_.data() + position_);
    const void* zero = std::memchr(start, 0, static_cast<size_t>(length));
    if (!zero) {
        Fail(FormatString("a string at offset %llu has no terminating zero",
                          static_cast<unsigned long long>(position_)));
        return false;
    }
    text.assign(start, static_cast<const char*>(zero));
    position_ += static_cast<uint64_t>(length);
    return true;
}

bool DataFile::WriteString(std::string& text)
{
    size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.erase(zero);
    int32_t length = static_cast<int32_t>(text.size()) + 1;
    if (!WriteInt32(length))
        return false;
    return length == 1 || Write(text.c_str(), static_cast<size_t>(length));
}

bool DataFile::EnterNested()
{
    if (++depth_ > kMaxNesting) {
        Fail(FormatString("records nested deeper than %d levels", kMaxNesting));
        --depth_;
        return false;
    }
    return true;
}

DataFile* OpenDataFileForRead(const char* fileName)
{
    std::string name = fileName && *fileName ? fileName : "err";
    if (RefuseLongName(name))
        return nullptr;
    std::string path = ResolvePath(name);
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        g_lastError = FormatString("%s: cannot open the file", name.c_str());
        return nullptr;
    }
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
        g_lastError = FormatString("%s: cannot open the file", name.c_str());
        return nullptr;
    }
    // The whole file at once; what it holds is parsed from memory.
    DataFile::Buffer data(static_cast<size_t>(st.st_size));
    AdviseHugePages(data.data(), data.size());
    size_t got = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), fp);
    std::fclose(fp);
    DataFile* file = new DataFile;
    file->mode_ = DataFile::Mode::Read;
    file->name_ = name;
    data.resize(got);
    file->data_ = std::move(data);
    file->size_ = got;
    int32_t version = 0;
    if (file->ReadInt32(version))
        nFileVersion = version;
    return file;
}

DataFile* OpenDataFileForWrite(const char* fileName)
{
    std::string name = fileName && *fileName ? fileName : "err";
    if (RefuseLongName(name))
        return nullptr;
    std::string target = ResolvePath(name);
    std::string temporary;
    int fd = CreateTemporaryFile(FolderOf(target), temporary);
    if (fd < 0) {
        g_lastError = FormatString("%s: cannot create the file", name.c_str());
        return nullptr;
    }
    FILE* fp = ::fdopen(fd, "wb");
    if (!fp) {
        ::close(fd);
        ::unlink(temporary.c_str());
        g_lastError = FormatString("%s: cannot create the file", name.c_str());
        return nullptr;
    }
    DataFile* file = new DataFile;
    file->fp_ = fp;
    file->mode_ = DataFile::Mode::Write;
    file->name_ = name;
    file->target_ = target;
    file->temporary_ = temporary;
    file->WriteInt32(nDataVersion);
    return file;
}

int CloseDataFile(DataFile* file)
{
    if (!file)
        return 0;
    bool ok = !file->failed_;
    if (file->mode_ == DataFile::Mode::Write) {
        const size_t written = static_cast<size_t>(file->position_);
        if (ok && written > 0 && std::fwrite(file->data_.data(), 1, written, file->fp_) != written) {
            file->Fail("write error");
            ok = false;
        }
        if (std::fflush(file->fp_) != 0 || ::fsync(::fileno(file->fp_)) != 0) {
            file->Fail("write error");
            ok = false;
        }
        if (std::fclose(file->fp_) != 0 && ok) {
            file->Fail("write error");
            ok = false;
        }
        file->fp_ = nullptr;
        if (ok) {
            // mkstemp makes the file private; a data file gets the usual permissions.
            mode_t mask = ::umask(0);
            ::umask(mask);
            ::chmod(file->temporary_.c_str(), 0666 & ~mask);
            if (::rename(file->temporary_.c_str(), file->target_.c_str()) != 0) {
                file->Fail("cannot replace the file");
                ok = false;
            } else {
                file->temporary_.clear();
            }
        }
    }
    g_lastError = ok ? std::string() : file->error_;
    delete file;
    return ok ? 1 : 0;
}

const std::string& LastDataFileError()
{
    return g_lastError;
}

int FindVersionedFile(std::string& out, const std::string& path, const char* extension)
{
    std::string base;
    ChangeExtension(base, path, extension);
    for (int n = 999; n >= 0; --n) {
        std::string name = FormatString("%s_%d%d%d", base.c_str(), n / 100, n / 10 % 10, n % 10);
        if (PathExists(name)) {
            out = name;
            return 1;
        }
    }
    return 0;
}

int FindVersionedFile(char* out, const char* path, const char* extension)
{
    std::string found;
    if (!FindVersionedFile(found, path ? path : "", extension))
        return 0;
    std::strncpy(out, found.c_str(), kMaxPath - 1);
    out[kMaxPath - 1] = 0;
    return 1;
}

// ---------------------------------------------------------------- DataRecord

namespace {

// The table a record's RegisterFields is being captured into, for a shared table.
struct Capture {
    const DataRecord* owner = nullptr;
    DataRecord::FieldTable* table = nullptr;
};
thread_local Capture t_capture;

struct TableKey {
    std::type_index type;
    int32_t version;
    bool operator==(const TableKey& other) const { return type == other.type && version == other.version; }
};
struct TableKeyHash {
    size_t operator()(const TableKey& key) const
    {
        return key.type.hash_code() * 31u + static_cast<size_t>(static_cast<uint32_t>(key.version));
    }
};

std::mutex g_tablesMutex;
std::unordered_map<TableKey, std::unique_ptr<DataRecord::FieldTable>, TableKeyHash>& SharedTables()
{
    static auto* tables = new std::unordered_map<TableKey, std::unique_ptr<DataRecord::FieldTable>, TableKeyHash>;
    return *tables;
}

bool IsDummy(const void* p)
{
    return p == &nDummy || p == &wDummy || p == &strDummy;
}

void PlanRuns(DataRecord::FieldTable& table)
{
    table.membersOnly = true;
    for (const DataRecord::FieldSlot& f : table.fields) {
        if (f.global) {
            table.membersOnly = false;
            table.runs.clear();
            return;
        }
        const size_t bytes = static_cast<size_t>(f.count) * static_cast<size_t>(f.width);
        table.totalBytes += bytes;
        if (!table.runs.empty() && table.runs.back().offset + static_cast<std::ptrdiff_t>(table.runs.back().bytes) ==
                                       f.offset)
            table.runs.back().bytes += bytes;
        else
            table.runs.push_back({f.offset, bytes});
    }
}

} // namespace

DataRecord::FieldTable& DataRecord::TableBeingBuilt()
{
    if (t_capture.owner == this)
        return *t_capture.table;
    if (!m_own)
        m_own = std::make_unique<FieldTable>();
    m_table = m_own.get();
    return *m_own;
}

void DataRecord::ClearFields()
{
    FieldTable& table = TableBeingBuilt();
    table.fields.clear();
    table.strings.clear();
}

void DataRecord::AddRaw(void* p, int32_t count, int8_t width)
{
    FieldTable& table = TableBeingBuilt();
    FieldSlot slot{0, p, count, width};
    if (table.type && !IsDummy(p)) {
        slot.offset = reinterpret_cast<char*>(p) - reinterpret_cast<char*>(this);
        slot.global = nullptr;
    }
    table.fields.push_back(slot);
}

void DataRecord::AddString(std::string* p, int32_t count)
{
    FieldTable& table = TableBeingBuilt();
    FieldSlot slot{0, p, 1, 0};
    if (table.type && !IsDummy(p)) {
        slot.offset = reinterpret_cast<char*>(p) - reinterpret_cast<char*>(this);
        slot.global = nullptr;
    }
    for (int32_t i = 0; i < count; ++i)
        table.strings.push_back(slot);
}

void DataRecord::BindSharedTable(int32_t version)
{
    const std::type_info& type = typeid(*this);
    // Tables this thread has used, by the address of the type's info and the version.
    struct Known {
        const std::type_info* type = nullptr;
        int32_t version = 0;
        const FieldTable* table = nullptr;
    };
    thread_local Known known[64];
    Known& entry = known[(reinterpret_cast<uintptr_t>(&type) >> 4 ^ static_cast<uint32_t>(version)) & 63];
    if (entry.type == &type && entry.version == version) {
        m_table = entry.table;
        return;
    }
    const TableKey key{std::type_index(type), version};
    {
        std::lock_guard<std::mutex> lock(g_tablesMutex);
        if (auto it = SharedTables().find(key); it != SharedTables().end()) {
            m_table = it->second.get();
            entry = Known{&type, version, m_table};
            return;
        }
    }
    auto table = std::make_unique<FieldTable>();
    table->type = &type;
    table->version = version;
    const Capture outer = t_capture;
    t_capture = Capture{this, table.get()};
    RegisterFields(version);
    t_capture = outer;
    PlanRuns(*table);
    std::lock_guard<std::mutex> lock(g_tablesMutex);
    auto& slot = SharedTables()[key];
    if (!slot)
        slot = std::move(table);
    m_table = slot.get();
    entry = Known{&type, version, m_table};
}

const CheckedVector<DataRecord::FieldEntry>& DataRecord::Fields() const
{
    if (!m_views)
        m_views = std::make_unique<Views>();
    CheckedVector<FieldEntry>& fields = m_views->fields;
    fields.clear();
    if (m_table)
        for (const FieldSlot& f : m_table->fields)
            fields.push_back(FieldEntry{Resolve(f), f.count, f.width});
    return fields;
}

const CheckedVector<DataRecord::StringEntry>& DataRecord::Strings() const
{
    if (!m_views)
        m_views = std::make_unique<Views>();
    CheckedVector<StringEntry>& strings = m_views->strings;
    strings.clear();
    if (m_table)
        for (const FieldSlot& s : m_table->strings)
            strings.push_back(StringEntry{&ResolveString(s)});
    return strings;
}

void DataRecord::Reset()
{
    BindFields(nDataVersion);
    if (!m_table)
        return;
    for (const FieldSlot& f : m_table->fields)
        std::memset(Resolve(f), 0, static_cast<size_t>(f.count) * static_cast<size_t>(f.width));
    for (const FieldSlot& s : m_table->strings)
        ResolveString(s).clear();
}

void DataRecord::CopyFrom(DataRecord& source)
{
    BindFields(nDataVersion);
    source.BindFields(nDataVersion);
    if (!m_table || !source.m_table)
        return;
    const FieldTable& mine = *m_table;
    const FieldTable& theirs = *source.m_table;
    for (size_t i = 0; i < mine.fields.size() && i < theirs.fields.size(); ++i) {
        const FieldSlot& f = mine.fields[i];
        std::memmove(Resolve(f), source.Resolve(theirs.fields[i]),
                     static_cast<size_t>(f.count) * static_cast<size_t>(f.width));
    }
    for (size_t i = 0; i < mine.strings.size() && i < theirs.strings.size(); ++i)
        ResolveString(mine.strings[i]) = source.ResolveString(theirs.strings[i]);
}

namespace {

bool ElementEqual(const void* a, const void* b, int width)
{
    switch (width) {
    case 1:
        return *static_cast<const uint8_t*>(a) == *static_cast<const uint8_t*>(b);
    case 2: {
        uint16_t x, y;
        std::memcpy(&x, a, 2);
        std::memcpy(&y, b, 2);
        return x == y;
    }
    case 4: {
        uint32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        return x == y;
    }
    case 8: {
        double x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        return x == y;
    }
    default:
        return true;
    }
}

} // namespace

// Every element of a field is compared, so an edit of a later element of a
// multi-element field counts as a change.
int DataRecord::IsEqual(DataRecord& other)
{
    BindFields(nDataVersion);
    other.BindFields(nDataVersion);
    const size_t mine = FieldCount(), theirs = other.FieldCount();
    for (size_t i = 0; i < mine; ++i) {
        const FieldSlot& a = m_table->fields[i];
        FieldEntry b{nullptr, 0, 0};
        if (i < theirs) {
            const FieldSlot& slot = other.m_table->fields[i];
            b = FieldEntry{other.Resolve(slot), slot.count, slot.width};
        } else {
            ReportBadIndex('V', static_cast<int32_t>(i), static_cast<int32_t>(theirs),
                           static_cast<int32_t>(sizeof(FieldEntry)));
            if (theirs > 0) {
                const FieldSlot& slot = other.m_table->fields[0];
                b = FieldEntry{other.Resolve(slot), slot.count, slot.width};
            }
        }
        const char* pa = static_cast<const char*>(Resolve(a));
        int32_t count = a.count < b.count ? a.count : b.count;
        for (int32_t e = 0; e < count; ++e)
            if (!ElementEqual(pa + e * a.width, static_cast<const char*>(b.pointer) + e * b.width, a.width))
                return 0;
    }
    const size_t strings = StringCount(), otherStrings = other.StringCount();
    for (size_t i = 0; i < strings; ++i) {
        const std::string& a = ResolveString(m_table->strings[i]);
        const std::string* b = i < otherStrings ? &other.ResolveString(other.m_table->strings[i]) : nullptr;
        if (std::strcmp(a.c_str(), b ? b->c_str() : "") != 0)
            return 0;
    }
    return 1;
}

namespace {

// Most fields are one plain value: fixed-size copies for those.
inline void CopyFieldBytes(void* to, const void* from, size_t bytes)
{
    switch (bytes) {
    case 1: std::memcpy(to, from, 1); break;
    case 2: std::memcpy(to, from, 2); break;
    case 3: std::memcpy(to, from, 3); break;
    case 4: std::memcpy(to, from, 4); break;
    case 5: std::memcpy(to, from, 5); break;
    case 6: std::memcpy(to, from, 6); break;
    case 7: std::memcpy(to, from, 7); break;
    case 8: std::memcpy(to, from, 8); break;
    default: std::memcpy(to, from, bytes); break;
    }
}

size_t SlotBytes(const DataRecord::FieldSlot& slot)
{
    return static_cast<size_t>(slot.count) * static_cast<size_t>(slot.width);
}

}  // namespace

void DataRecord::Load(DataFile& file)
{
    BindFields(nFileVersion);
    int32_t n = 0;
    if (!file.ReadInt32(n))
        return;
    if (n < 0 || static_cast<size_t>(n) > FieldCount()) {
        file.Fail(FormatString("a record holds %d fields where its version %d has %d", n, nFileVersion,
                               static_cast<int>(FieldCount())));
        return;
    }
    if (m_table && m_table->membersOnly && static_cast<size_t>(n) == m_table->fields.size() &&
        m_table->totalBytes <= file.Remaining()) {
        // Every field of the table, run by run.
        const uint8_t* from = file.Take(m_table->totalBytes);
        if (!from)
            return;
        char* base = reinterpret_cast<char*>(this);
        for (const FieldTable::Run& run : m_table->runs) {
            CopyFieldBytes(base + run.offset, from, run.bytes);
            from += run.bytes;
        }
        LoadStrings(file);
        if (nDataVersion != nFileVersion)
            BindFields(nDataVersion);
        return;
    }
    const FieldSlot* slots = n > 0 ? m_table->fields.data() : nullptr;
    size_t total = 0;
    for (int32_t i = 0; i < n; ++i)
        total += SlotBytes(slots[i]);
    if (!file.Failed() && file.GetMode() == DataFile::Mode::Read && total <= file.Remaining()) {
        const uint8_t* from = file.Take(total);
        for (int32_t i = 0; i < n; ++i) {
            const size_t bytes = SlotBytes(slots[i]);
            CopyFieldBytes(Resolve(slots[i]), from, bytes);
            from += bytes;
        }
    } else {
        // Field by field, so that the failure names the field that runs past the end.
        for (int32_t i = 0; i < n; ++i)
            if (!file.Read(Resolve(slots[i]), SlotBytes(slots[i])))
                return;
    }
    LoadStrings(file);
    if (nDataVersion != nFileVersion)
        BindFields(nDataVersion);
}

void DataRecord::LoadStrings(DataFile& file)
{
    int32_t m = 0;
    if (!file.ReadInt32(m))
        return;
    if (m < 0 || static_cast<size_t>(m) > StringCount()) {
        file.Fail(FormatString("a record holds %d strings where its version %d has %d", m, nFileVersion,
                               static_cast<int>(StringCount())));
        return;
    }
    for (int32_t i = 0; i < m; ++i)
        if (!file.ReadString(ResolveString(m_table->strings[static_cast<size_t>(i)])))
            return;
    if (bStripCR)
        StripCR();
}

void DataRecord::Save(DataFile& file)
{
    BindFields(nDataVersion);
    file.WriteInt32(static_cast<int32_t>(FieldCount()));
    if (m_table) {
        size_t total = 0;
        for (const FieldSlot& f : m_table->fields)
            total += SlotBytes(f);
        if (uint8_t* to = file.Append(total))
            for (const FieldSlot& f : m_table->fields) {
                const size_t bytes = SlotBytes(f);
                CopyFieldBytes(to, Resolve(f), bytes);
                to += bytes;
            }
    }
    SaveStrings(file);
}

void DataRecord::SaveStrings(DataFile& file)
{
    file.WriteInt32(static_cast<int32_t>(StringCount()));
    if (m_table)
        for (const FieldSlot& s : m_table->strings)
            file.WriteString(ResolveString(s));
}

void DataRecord::StripCR()
{
    if (!m_table)
        return;
    for (const FieldSlot& s : m_table->strings) {
        std::string& text = ResolveString(s);
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    }
}

int DataRecord::Load(const char* fileName)
{
    DataFile* file = OpenDataFileForRead(fileName);
    if (!file)
        return 0;
    Load(*file);
    return CloseDataFile(file);
}

int DataRecord::Save(const char* fileName)
{
    DataFile* file = OpenDataFileForWrite(fileName);
    if (!file)
        return 0;
    Save(*file);
    return CloseDataFile(file);
}

int DataRecord::LoadVersionedFile(const char* path, const char* extension)
{
    char name[kMaxPath] = {};
    if (!FindVersionedFile(name, path, extension))
        return 0;
    return Load(name);
}

// ---------------------------------------------------------------- plain lists

void LoadIntList(CheckedVector<int32_t>& list, DataFile& file)
{
    int32_t count = file.ReadCount(4);
    if (file.Failed())
        return;
    list.resize(static_cast<size_t>(count), 0);
    if (count > 0)
        file.Read(list.data(), static_cast<size_t>(count) * 4);
}

void SaveIntList(CheckedVector<int32_t>& list, DataFile& file)
{
    file.WriteInt32(static_cast<int32_t>(list.size()));
    if (!list.empty())
        file.Write(list.data(), list.size() * 4);
}
