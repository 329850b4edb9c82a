/*
 * Reads and writes binary data files and the records stored in them. A file opened for reading is
 * parsed from a memory buffer, which for a large file a second thread is still filling; a file
 * opened for writing collects its bytes in that buffer, sends them on in chunks, and is committed
 * or given up in CloseDataFile. A record names its fields and strings in RegisterFields, and the
 * resulting table, shared by type and version, drives loading, saving, clearing, copying and
 * comparing. The first failure sticks to the file, and CloseDataFile moves it into globals from
 * which the message functions build their text, so ask them before the next open or close.
 */
#include "framework/DataRecord.h"

#include "framework/ChangedFiles.h"
#include "framework/FormatString.h"
#include "framework/MemoryHint.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "framework/TempFile.h"
#include "framework/Thread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Set from the first four bytes of the file opened last. Records are loaded with the table of this
// version, so opening a second file in the middle of a load changes the layout used for the rest
// of the first.
int32_t nFileVersion = 0;
// The layout records have in memory between loads, and the version number put at the start of each
// written file.
int32_t nDataVersion = kCurrentDataVersion;
// When nonzero, a record's strings lose their '\r' bytes once its load has succeeded.
int32_t bStripCR = 0;
// A field registered with the address of one of these three stays an absolute address in a shared
// table instead of becoming an offset into the record. Records that register it therefore read and
// write the same storage.
int32_t nDummy = 0;
int16_t wDummy = 0;
std::string strDummy;

namespace {
std::string g_lastError;
// Zero means there is no reason to show. Besides errno values it takes the two special numbers
// below, which LastDataFileReason and the message functions test for.
int g_lastErrorNumber = 0;
std::string g_lastErrorFile;  // the name of the file whose save failed last
// The error number that stands for a save the user chose not to make over a changed file.
constexpr int kKeptChangedFile = ECANCELED;
// The error number of a failure that its file gave words of its own (g_lastErrorWords).
constexpr int kFailureInWords = -100;
// Meaningful while g_lastErrorNumber is kFailureInWords; at other times it may still hold the
// words of an earlier failure.
std::string g_lastErrorWords;

// The buffer of the last file read or written, kept for the next one so that each file
// does not take fresh memory (a write holds at most about kWriteChunk bytes at once);
// buffers of large files are not kept.
constexpr size_t kKeptBufferBytes = 4u << 20;
// Swapped into a file when it is opened and back when it is closed. A second file opened meanwhile
// on the same thread finds nothing kept and takes memory of its own.
thread_local DataFile::Buffer t_keptBuffer;

// A field or run of bytes; most are a few bytes long: two copies of fixed size that may overlap.
inline void CopyFieldBytes(void* destination, const void* source, size_t bytes)
{
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    // For 7 bytes the first copy takes bytes 0 to 3 and the second bytes 3 to 6; byte 3 is written
    // twice with the same value. The other ranges work alike, which avoids a copy of variable
    // length.
    if (bytes >= 4 && bytes <= 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + bytes - 4, from + bytes - 4, 4);
    } else if (bytes >= 2 && bytes < 4) {
        std::memcpy(to, from, 2);
        std::memcpy(to + bytes - 2, from + bytes - 2, 2);
    } else if (bytes == 1) {
        *to = *from;
    } else if (bytes > 8 && bytes <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + bytes - 8, from + bytes - 8, 8);
    } else {
        // Takes runs above 16 bytes and also the empty one, for which nothing is copied.
        std::memcpy(to, from, bytes);
    }
}

// The first zero byte of `text`; most texts written are short names.
inline const char* FindZero(const char* text, size_t bytes)
{
    if (bytes > 32)
        return static_cast<const char*>(std::memchr(text, 0, bytes));
    for (size_t i = 0; i < bytes; ++i)
        if (text[i] == 0)
            return text + i;
    // Null tells WriteString that the text holds no inner zero and needs no cut.
    return nullptr;
}

// A name longer than the path limit is refused: cut, it would name another file.
bool RefuseLongName(const std::string& name)
{
    // kMaxPath leaves room for the terminating zero: a name of kMaxPath - 1 bytes passes, one of
    // kMaxPath bytes is refused.
    if (name.size() < kMaxPath)
        return false;
    g_lastError = FormatString("%s: the path is longer than %d bytes", name.c_str(), kMaxPath - 1);
    g_lastErrorNumber = ENAMETOOLONG;
    return true;
}
}

void SetDataVersion(int32_t version, int32_t stripCR)
{
    // Records already bound keep their table until their next BindFields; Reset, CopyFrom, IsEqual
    // and Save call it first, so they pick up the new version by themselves.
    nDataVersion = version;
    bStripCR = stripCR;
}

// ---------------------------------------------------------------- DataFile

namespace {

// A file read a piece at a time while another thread follows it: the bytes read so far,
// with kEnd added once no more come.
struct PieceProgress {
    // The top bit is the end flag and the lower 63 bits are the count, so one atomic store tells
    // both. After 5 bytes the finished value is 2^63 + 5.
    static constexpr uint64_t kEnd = uint64_t{1} << 63;
    static constexpr size_t kPiece = size_t{1} << 20;

    std::atomic<uint64_t> bytes{0};

    void Publish(uint64_t got)
    {
        // The release store pairs with the acquire loads of the readers: a thread that sees the
        // new count also sees the bytes that fread put below it.
        bytes.store(got, std::memory_order_release);
        bytes.notify_all();
    }
    void End(uint64_t got) { Publish(got | kEnd); }
    // Reads up to `size` bytes of `fp` into `data`, each piece added to `hash` where one is
    // given, then published; `beforePiece(got)` comes before each piece after the first.
    // The bytes read, published as the end.
    template <typename BeforePiece>
    size_t Read(FILE* fp, uint8_t* data, size_t size, FileHash* hash, BeforePiece&& beforePiece)
    {
        size_t got = 0;
        // A short piece ends the loop. A file of 2.5 MiB comes as 1, 1 and 0.5 MiB, and the last,
        // being less than kPiece, stops it. With size 0 the loop is skipped and just the end is
        // published.
        for (size_t n = kPiece; n == kPiece && got < size; got += n) {
            if (got > 0)
                beforePiece(got);
            n = std::fread(data + got, 1, std::min(kPiece, size - got), fp);
            if (hash)
                hash->Add(data + got, n);
            // `got` grows in the loop header after this, so the new piece has to be added here.
            Publish(got + n);
        }
        // Stores the same count again with the flag set. The changed value wakes a thread waiting
        // for more bytes than the file has, which would otherwise sleep on.
        End(got);
        return got;
    }
    // Adds the bytes to `hash` as they are published, up to the end.
    void Hash(const uint8_t* data, FileHash& hash)
    {
        uint64_t hashed = 0;
        for (uint64_t seen = bytes.load(std::memory_order_acquire);; seen = bytes.load(std::memory_order_acquire)) {
            const uint64_t read = seen & ~kEnd;
            // New bytes are looked for before the end flag, since both may arrive in one value;
            // testing the flag first would leave the last piece out of the hash.
            if (read > hashed) {
                hash.Add(data + hashed, read - hashed);
                hashed = read;
            } else if (seen & kEnd) {
                return;
            } else {
                // Returns once the value differs from `seen`. A piece published between the load
                // and this wait makes it return at once, so no wake-up is lost.
                bytes.wait(seen, std::memory_order_acquire);
            }
        }
    }
};

}  // namespace

// The reading of a large file on a thread of its own, while the thread that opened it
// parses what is in, hashed as it comes on a second thread while changed files are checked.
struct DataFile::Reader {
    FILE* fp = nullptr;
    std::string linuxPath;
    std::unique_ptr<FileHash> hash;  // while changed files are checked
    bool hashApart = false;          // hashed on `hasher`, else on `reader`
    bool held = false;               // reads only what the parse waits for (ReadApartForTests)
    PieceProgress progress;
    std::atomic<uint64_t> wanted{0};  // while held: the bytes the parse waits for
    std::thread reader;
    std::thread hasher;

    ~Reader()
    {
        // A held reader may be asleep until more bytes are wanted; without this the join below
        // would not return.
        Release();
        // Matters when the reader thread could not be started: nobody else would publish an end,
        // and the hasher would wait without limit. After a normal finish both threads are already
        // joined and this changes nothing.
        progress.End(0);
        if (reader.joinable())
            reader.join();
        if (hasher.joinable())
            hasher.join();
        // Null when StartReading failed, because the stream then still belongs to
        // OpenDataFileForRead, which goes on to use and close it.
        if (fp)
            std::fclose(fp);
    }
    // A held reader reads on to the end.
    void Release()
    {
        // The largest value is above whatever count has been read, so the reader no longer pauses
        // between pieces.
        wanted.store(UINT64_MAX, std::memory_order_release);
        wanted.notify_all();
    }
    void Read(uint8_t* data, size_t size)
    {
        // No hash is passed when the hasher thread follows `progress`; otherwise the bytes would
        // be added twice.
        progress.Read(fp, data, size, hashApart ? nullptr : hash.get(), [this](size_t got) {
            // A held reader pauses while the bytes asked for are already in. With 1 MiB read, a
            // want of 1 MiB keeps it waiting and a want of 1 MiB + 1 starts the next piece.
            if (held)
                for (uint64_t asked = wanted.load(std::memory_order_acquire); asked <= got;
                     asked = wanted.load(std::memory_order_acquire))
                    wanted.wait(asked, std::memory_order_acquire);
        });
    }
    // Waits until `want` bytes are in or no more come; the progress then.
    uint64_t Await(uint64_t want)
    {
        // Only a larger want is stored, so the reader is not held again after Release.
        if (held && wanted.load(std::memory_order_relaxed) < want) {
            wanted.store(want, std::memory_order_release);
            wanted.notify_all();
        }
        uint64_t seen = progress.bytes.load(std::memory_order_acquire);
        // The reader adds a piece in a fraction of a millisecond: a short wait mostly
        // ends before a sleep would.
        for (int spin = 0; (seen & ~PieceProgress::kEnd) < want && !(seen & PieceProgress::kEnd); ++spin) {
            if (spin < 64)
                std::this_thread::yield();
            else
                progress.bytes.wait(seen, std::memory_order_acquire);
            seen = progress.bytes.load(std::memory_order_acquire);
        }
        // Carries the end flag too, so the caller can tell a met request from a file that ended
        // short of it.
        return seen;
    }
};

DataFile::~DataFile()
{
    // The threads use the memory of data_, so they have to end before it is freed. After
    // CloseDataFile there is no reader left and the call returns at once.
    FinishReading();
}

// Answers whether `bytes` more can be read from the current position, waiting for them if the file
// is still coming in. On the way it brings size_ and reading_ up to date.
bool DataFile::MoreRead(uint64_t bytes)
{
    if (reading_) {
        constexpr uint64_t kEnd = PieceProgress::kEnd;
        // Keeps the sum from overflowing or reaching the flag bit. The capped value is still more
        // than a file holds, so Await then waits for the end and the comparison below answers
        // false.
        const uint64_t want = bytes >= kEnd - position_ ? kEnd - 1 : position_ + bytes;
        const uint64_t seen = reader_->Await(want);
        // While reading_ is true, size_ is what has come in so far, not the length of the file. It
        // is final once the end flag has been seen.
        size_ = seen & ~kEnd;
        reading_ = (seen & kEnd) == 0;
    }
    return size_ - position_ >= bytes;
}

const uint8_t* DataFile::TakeSlowly(size_t bytes)
{
    // When MoreRead succeeds, size_ already covers the bytes and Take finds them in memory. In the
    // other cases the file is failed and the caller gets null.
    if (!failed_ && mode_ == Mode::Read && reading_ && MoreRead(bytes))
        return Take(bytes);
    ReadFailed(bytes);
    return nullptr;
}

void DataFile::FinishReading()
{
    if (!reader_)
        return;
    Reader& reader = *reader_;
    // The file is read to its end even if the parse stopped early, so the hash noted below covers
    // the whole file.
    reader.Release();
    reader.reader.join();
    if (reader.hasher.joinable())
        reader.hasher.join();
    // Has to come after both joins, as the threads were still adding to the hash, and before the
    // reset, which closes the stream whose descriptor is passed on.
    if (reader.hash)
        if (const std::optional<uint64_t> bytes = reader.hash->Finish(-1))
            NoteFileRead(reader.linuxPath, ::fileno(reader.fp), *bytes);
    reader_.reset();
    reading_ = false;
}

void DataFile::Fail(const std::string& reason, const std::string& words)
{
    // The first failure wins: later ones often follow from it and would hide the cause. Code that
    // has an error number sets errorNumber_ itself, next to this call.
    if (failed_)
        return;
    failed_ = true;
    error_ = FormatString("%s: %s", name_.c_str(), reason.c_str());
    words_ = words;
}

namespace {

// What a write keeps in memory before it sends the bytes to the file.
constexpr size_t kWriteChunk = size_t{1} << 20;

}  // namespace

bool DataFile::SendBuffered()
{
    // data_ starts at file offset flushed_, so the unsent bytes are the difference. With position_
    // at 1,500,000 and flushed_ at 1,048,576, the first 451,424 bytes of data_ are sent.
    const size_t held = static_cast<size_t>(position_ - flushed_);
    if (held > 0 && !WriteAllAt(fd_, data_.data(), held, -1)) {
        // Taken before Fail, whose text formatting may change errno.
        errorNumber_ = errno;
        Fail("write error");
        return false;
    }
    if (hash_)
        hash_->Add(data_.data(), held);
    // The disk may start on these bytes while the rest is made; the fsync at the
    // close still waits for all of them and reports any failure.
    if (held > 0)
        ::sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(held), SYNC_FILE_RANGE_WRITE);
    // This alone empties the buffer: the next bytes are placed at its start and the old ones are
    // overwritten.
    flushed_ = position_;
    return true;
}

bool DataFile::MakeRoom(size_t bytes)
{
    size_t held = static_cast<size_t>(position_ - flushed_);
    // With 1,000,000 bytes held and 100,000 more to come, the sum passes 1,048,576, so the held
    // bytes go out first. A single block larger than the chunk is not split; the buffer grows to
    // take it.
    if (held > 0 && held + bytes > kWriteChunk) {
        if (!SendBuffered())
            return false;
        held = 0;
    }
    // In write mode data_.size() is the room, not the amount written. Doubling keeps many small
    // appends from resizing each time, and held + bytes covers a block larger than the doubled
    // size.
    if (bytes > data_.size() - held)
        data_.resize(std::max<size_t>({data_.size() * 2, held + bytes, 4096}));
    return true;
}

void DataFile::PatchInt32(uint64_t position, int32_t value)
{
    // All four bytes must have been written already, otherwise nothing happens. Testing position >
    // position_ first keeps the unsigned subtraction after it from wrapping.
    if (failed_ || mode_ != Mode::Write || position > position_ || position_ - position < 4)
        return;
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    size_t sent = 0;
    if (position < flushed_) {
        // The value may lie across the border between sent and held bytes. With flushed_ at 1000
        // and position 998, two bytes go to the file and the other two to data_ at 998 + 2 - 1000
        // = 0.
        sent = static_cast<size_t>(std::min<uint64_t>(4, flushed_ - position));
        if (!WriteAllAt(fd_, bytes, sent, static_cast<int64_t>(position))) {
            Fail("write error");
            return;
        }
        // These bytes were hashed when they were sent, so the hash must learn of the change. Bytes
        // still in the buffer are hashed later, with the patch in them.
        if (hash_)
            hash_->Changed(position, sent);
    }
    if (sent < 4)
        std::memcpy(data_.data() + (position + sent - flushed_), bytes + sent, 4 - sent);
}

void DataFile::ReadFailed(size_t bytes)
{
    if (failed_ || mode_ != Mode::Read)
        return;
    // Remaining is given along with the wanted size, so the message shows how far the record ran
    // past the end.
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
        // ReadInt32 has moved past the count, so it stood four bytes before position_.
        Fail(FormatString("negative count %d at offset %llu", count,
                          static_cast<unsigned long long>(position_ - 4)));
        return 0;
    }
    // Remaining covers just the bytes read so far; without this wait the test below could refuse a
    // good count in a file that is still coming in.
    if (reading_ && minElementBytes > 0)
        MoreRead(static_cast<uint64_t>(count) * minElementBytes);
    // Stops a damaged count before a caller sizes a list by it: 1,000,000 elements of at least 4
    // bytes need 4,000,000 bytes left. The product is made in 64 bits so that it cannot wrap. A
    // minimum of 0 skips the test.
    if (minElementBytes > 0 && static_cast<uint64_t>(count) * minElementBytes > Remaining()) {
        Fail(FormatString("count %d at offset %llu is more than the file holds", count,
                          static_cast<unsigned long long>(position_ - 4)));
        return 0;
    }
    return count;
}

bool DataFile::ReadStringChecked(std::string& text)
{
    int32_t length = 0;
    if (!ReadInt32(length))
        return false;
    if (reading_ && length > 1)
        MoreRead(static_cast<uint64_t>(length));
    // The stored length counts the terminating zero: "abc" is the number 4 and four bytes. The
    // empty text is the number 1 with no bytes after it, which is why length 1 is not compared
    // with Remaining.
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
    // The search is limited to the stored length, so a text without a zero fails here instead of
    // being read on into the next field.
    const void* zero = std::memchr(start, 0, static_cast<size_t>(length));
    if (!zero) {
        Fail(FormatString("a string at offset %llu has no terminating zero",
                          static_cast<unsigned long long>(position_)));
        return false;
    }
    text.assign(start, static_cast<const char*>(zero));
    // Moves by the stored length, even when the text ended at an earlier zero; the next field
    // starts after the whole block.
    position_ += static_cast<uint64_t>(length);
    return true;
}

bool DataFile::WriteString(std::string& text)
{
    // The cut is made in the caller's own string, so after a save the record holds the same text
    // that a load would bring back.
    if (const char* zero = FindZero(text.data(), text.size()))
        text.erase(static_cast<size_t>(zero - text.data()));
    // Mirrors ReadStringChecked: "abc" gives length 4 and 8 bytes in all, the empty text gives
    // length 1 and 4 bytes in all.
    const int32_t length = static_cast<int32_t>(text.size()) + 1;
    // The length and the text with its zero in one piece; the empty text is its length alone.
    const size_t textBytes = length == 1 ? 0 : static_cast<size_t>(length);
    uint8_t* at = Append(4 + textBytes);
    if (!at)
        return false;
    std::memcpy(at, &length, 4);
    if (textBytes > 0)
        CopyFieldBytes(at + 4, text.c_str(), textBytes);
    return true;
}

// Fails the file: EnterNested went past kMaxNesting.
bool DataFile::NestedTooDeep()
{
    Fail(FormatString("records nested deeper than %d levels", kMaxNesting));
    // Takes back the level that went past the limit.
    --depth_;
    return false;
}

namespace {

// Reads up to `size` bytes of `fp` into `data` in pieces, each hashed as soon as it is
// read, while it is still in the cache: a file of several pieces is hashed on a thread of
// its own while the next piece is read. The bytes read.
size_t ReadHashing(FILE* fp, uint8_t* data, size_t size, FileHash& hash)
{
    PieceProgress progress;
    std::thread hasher;
    // Below four pieces, or when no thread can be started, each piece is hashed on this thread
    // between two reads.
    const bool apart =
        size >= 4 * PieceProgress::kPiece && TryStartThread(hasher, [&] { progress.Hash(data, hash); });
    const size_t got = progress.Read(fp, data, size, apart ? nullptr : &hash, [](size_t) {});
    // Read has published the end, so the hasher finishes. It must be joined before returning, as
    // it uses the local `progress` and the caller's hash.
    if (apart)
        hasher.join();
    return got;
}

} // namespace

namespace {
std::atomic<size_t> g_readApartBytes{kReadApartBytes};
std::atomic<bool> g_holdReadAhead{false};
}  // namespace

void ReadApartForTests(size_t fromBytes, bool held)
{
    // Zero brings back the usual threshold.
    g_readApartBytes.store(fromBytes ? fromBytes : kReadApartBytes, std::memory_order_relaxed);
    // StartReading copies the flag into its reader, so the change affects files opened afterwards.
    g_holdReadAhead.store(held, std::memory_order_relaxed);
}

bool DataFile::StartReading(FILE* fp, const std::string& linuxPath)
{
    auto reader = std::make_unique<Reader>();
    Reader& r = *reader;
    r.held = g_holdReadAhead.load(std::memory_order_relaxed);
    // Both threads keep this raw pointer, so data_ must not be resized or swapped until
    // FinishReading has joined them.
    uint8_t* const data = data_.data();
    const size_t size = data_.size();
    if (CheckingChangedFiles()) {
        r.hash = std::make_unique<FileHash>();
        // The hasher may start first, since it waits on `progress` until bytes are published.
        // hashApart has to be settled before the reader thread starts, because that thread reads
        // it to decide whether to hash.
        r.hashApart = TryStartThread(r.hasher, [&r, data] { r.progress.Hash(data, *r.hash); });
    }
    r.fp = fp;
    r.linuxPath = linuxPath;
    if (!TryStartThread(r.reader, [&r, data, size] { r.Read(data, size); })) {
        r.fp = nullptr;  // the caller's still; the hasher, if any, ends with the reader object
        return false;
    }
    reader_ = std::move(reader);
    // From here on size_ grows through MoreRead; it still has its starting value, as the version
    // has yet to be read.
    reading_ = true;
    return true;
}

DataFile* OpenDataFileForRead(const char* fileName)
{
    // A null or empty name becomes "err", which is then treated like any other name and appears in
    // the messages.
    std::string name = fileName && *fileName ? fileName : "err";
    if (RefuseLongName(name))
        return nullptr;
    // Stages may also come from a file dialog or a command line: any regular file.
    const std::string linuxPath = ResolvePath(name);
    FILE* fp = OpenRegularStream(linuxPath);
    struct stat st{};
    if (!fp || ::fstat(::fileno(fp), &st) != 0) {
        // Read before fclose, which may change errno. A stream that opened but failed in fstat has
        // its reason in errno, a refused open in LastFileError.
        g_lastErrorNumber = fp ? errno : LastFileError();
        if (fp)
            std::fclose(fp);
        g_lastError = FormatString("%s: cannot open the file", name.c_str());
        return nullptr;
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxDataFileBytes) {
        std::fclose(fp);
        g_lastErrorNumber = EFBIG;
        g_lastError = FormatString("%s: not read, the file is larger than %llu bytes", name.c_str(),
                                   static_cast<unsigned long long>(kMaxDataFileBytes));
        return nullptr;
    }
    // The whole file at once; what it holds is parsed from memory, a large file while the
    // rest is read.
    DataFile* file = new DataFile;
    file->data_.swap(t_keptBuffer);
    // Emptied first, so that a resize needing fresh memory does not carry over the bytes of the
    // previous file.
    file->data_.clear();
    file->data_.resize(static_cast<size_t>(st.st_size));
    file->mode_ = DataFile::Mode::Read;
    file->name_ = name;
    // On success the reader owns `fp`; when StartReading returns false it is still open here and
    // the file is read in one go below.
    const bool apart =
        file->data_.size() >= g_readApartBytes.load(std::memory_order_relaxed) && file->StartReading(fp, linuxPath);
    if (!apart) {
        size_t got = 0;
        if (CheckingChangedFiles()) {
            FileHash hash;
            got = ReadHashing(fp, file->data_.data(), file->data_.size(), hash);
            if (const std::optional<uint64_t> bytes = hash.Finish(-1))
                NoteFileRead(linuxPath, ::fileno(fp), *bytes);
        } else if (!file->data_.empty()) {
            got = std::fread(file->data_.data(), 1, file->data_.size(), fp);
        }
        std::fclose(fp);
        // The file may have become shorter since fstat; the buffer is cut to what was really read.
        file->data_.resize(got);
        file->size_ = got;
    }
    // The first four bytes of a data file are its version. If they cannot be read, nFileVersion
    // stays as it was and the file object is still returned, to be ended with CloseDataFile.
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
    DataFile* file = new DataFile;
    if (!file->out_.Open(ResolvePath(name))) {
        g_lastError = FormatString("%s: %s", name.c_str(), file->out_.Error().c_str());
        g_lastErrorNumber = file->out_.ErrorNumber();
        delete file;
        return nullptr;
    }
    file->fd_ = file->out_.Descriptor();
    // A file written without a hash replaces its target in CloseDataFile without asking
    // MayReplaceFile.
    if (CheckingChangedFiles())
        file->hash_ = std::make_unique<FileHash>();
    file->mode_ = DataFile::Mode::Write;
    file->name_ = name;
    // All of a kept buffer is room to write in.
    file->data_.swap(t_keptBuffer);
    file->data_.resize(file->data_.capacity());
    // Put first, where OpenDataFileForRead looks for it.
    file->WriteInt32(nDataVersion);
    return file;
}

// Ends a file of either mode and deletes it whatever the result, so the pointer must not be used
// again. Returns 1 when nothing failed since the open; null gives 0 and leaves the last error as
// it was.
int CloseDataFile(DataFile* file)
{
    if (!file)
        return 0;
    bool ok = !file->failed_;
    if (file->mode_ == DataFile::Mode::Write) {
        // The rest of the buffer has to go out before the hash is finished and the output
        // committed.
        if (ok && !file->SendBuffered())
            ok = false;
        std::optional<uint64_t> hash;
        if (ok && file->hash_) {
            hash = file->hash_->Finish(file->fd_);
            if (!hash) {
                file->errorNumber_ = errno;
                file->Fail("read error");
                ok = false;
            }
        }
        // A good write has three outcomes: `replace` commits the new file, `unedited` drops it and
        // still counts as success, and neither of the two fails with kKeptChangedFile. A write
        // that had already failed sets neither and is not committed.
        bool unedited = false;
        const bool replace =
            ok && (!hash || MayReplaceFile(file->out_.Target(), file->name_, file->position_, *hash, &unedited));
        if (ok && !replace && !unedited) {
            file->errorNumber_ = kKeptChangedFile;
            file->Fail("changed on disk since it was read or saved; the file on disk was kept");
            ok = false;
        }
        // Unedited here: the newer file on disk stands for this save.
        if (unedited)
            file->out_.Abandon();
        if (replace && !file->out_.Commit()) {
            file->errorNumber_ = file->out_.ErrorNumber();
            file->Fail(file->out_.Error());
            ok = false;
        }
        // A save that was abandoned, refused or not committed is not noted.
        if (ok && replace && hash && file->out_.Committed())
            NoteFileWritten(file->out_.Target(), *file->out_.Committed(), *hash);
        file->fd_ = -1;
    }
    g_lastError = ok ? std::string() : file->error_;
    g_lastErrorNumber = ok ? 0 : file->errorNumber_;
    // A file's own words are used when no error number was set; a number otherwise takes
    // precedence.
    if (!ok && file->errorNumber_ == 0 && !file->words_.empty()) {
        g_lastErrorNumber = kFailureInWords;
        g_lastErrorWords = file->words_;
    }
    g_lastErrorFile = ok ? std::string() : file->name_;
    // The threads must be finished before the buffer they use is swapped away below.
    file->FinishReading();
    // Keeps the larger of the two buffers, up to the limit: one of 3 MiB replaces a kept one of 1
    // MiB, one of 5 MiB is freed with the file.
    if (file->data_.capacity() <= kKeptBufferBytes && file->data_.capacity() > t_keptBuffer.capacity())
        file->data_.swap(t_keptBuffer);
    delete file;
    return ok ? 1 : 0;
}

const std::string& LastDataFileError()
{
    // A reference to the global itself: its text changes with the next failed open or the next
    // close, so copy it to keep it longer.
    return g_lastError;
}

std::string FileErrorReason(int errorNumber)
{
    const char* words = nullptr;
    switch (errorNumber) {
    case 0: return std::string();
    case EROFS: words = "読み取り専用です"; break;
    case EACCES:
    case EPERM: words = "アクセスが許可されていません"; break;
    case ENOSPC:
    case EDQUOT: words = "ディスクがいっぱいです"; break;
    case EFBIG: words = "ファイルが大きすぎます"; break;
    case ENOENT:
    case ENOTDIR: words = "ファイルまたはフォルダがありません"; break;
    case ENAMETOOLONG: words = "パスが長すぎます"; break;
    case ELOOP: words = "シンボリックリンクが多すぎます"; break;
    case EIO: words = "ディスクの読み書きでエラーが起きました"; break;
    // The programs' own numbers share this switch with errno values, so each must differ from the
    // ones listed here or the switch does not compile.
    case kKeptChangedFile: words = "ほかで変更されたディスク上のファイルを残しました"; break;
    case kFileOutsideProject: words = "プロジェクトフォルダの外にあります"; break;
    case kFileNotRegular: words = "通常のファイルではありません"; break;
    case kFileLinkOutsideProject: words = "プロジェクトフォルダの外へ通じるリンクです"; break;
    // Numbers without words of their own get the system's text, returned without the conversion
    // below.
    default: return std::strerror(errorNumber);
    }
    // The words above are UTF-8 literals, while the programs' messages are Shift-JIS.
    return Utf8ToSjis(words);
}

std::string LastDataFileReason()
{
    if (g_lastErrorNumber == kFailureInWords)
        return g_lastErrorWords;
    // A place refused by the gate for the programs' own writes: its line says which link.
    if (g_lastErrorNumber == EXDEV)
        return g_lastError;
    return FileErrorReason(g_lastErrorNumber);
}

std::string WithReason(const std::string& text, const std::string& reason)
{
    // Without a reason the text stays as it is, with no empty line added.
    return reason.empty() ? text : text + "\n" + reason;
}

std::string WithDataFileReason(const std::string& text)
{
    // Here `text` is left out: a message about a failed save would not fit a file that was kept on
    // purpose.
    if (g_lastErrorNumber == kKeptChangedFile && !g_lastErrorFile.empty())
        return g_lastErrorFile + Utf8ToSjis(" は保存しませんでした。\nほかで変更されたディスク上のファイルを残しています。");
    return WithReason(text, LastDataFileReason());
}

int SaveFailureBoxTo(WindowRef owner, const std::string& text, uint32_t errorType)
{
    // Shown as information under its own title, whatever errorType the caller asked for.
    if (g_lastErrorNumber == kKeptChangedFile)
        return KeptChangedFileBox(owner, text);
    return MesBoxTo(owner, text.c_str(), kErrorTitle, errorType);
}

int KeptChangedFileBox(WindowRef owner, const std::string& text)
{
    return MessageBoxes().Show(owner, text, Utf8ToSjis("上書きの確認"), MB_OK | MB_ICONINFORMATION);
}

int FindVersionedFile(std::string& out, const std::string& path, const char* extension)
{
    std::string base;
    ChangeExtension(base, path, extension);
    // One look at the folder gives the numbers "<base>_NNN" may have (letter case aside);
    // the highest that exists wins.
    std::string folder = base, name = base;
    StripFileName(folder);
    StripDirectory(name);
    // The folder's entries are compared as UTF-8, so the Shift-JIS name is converted before its
    // length is used.
    const std::string prefix = SjisToUtf8(name + "_");
    std::vector<int> numbers;
    for (const std::string& entry : FolderEntries(folder)) {
        // Exactly three characters must follow the prefix. For the base name "map", "MAP_012"
        // passes, while "map_12" and "map_012x" do not.
        if (entry.size() != prefix.size() + 3 || !EqualsNoCase(entry.substr(0, prefix.size()), prefix))
            continue;
        const char* digits = entry.c_str() + prefix.size();
        if (std::all_of(digits, digits + 3, [](char c) { return c >= '0' && c <= '9'; }))
            numbers.push_back((digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0'));
    }
    // Sorting through reverse iterators puts the highest number first.
    std::sort(numbers.rbegin(), numbers.rend());
    for (const int n : numbers) {
        // Builds the name from the caller's base again, not from the entry: n = 12 gives 0, 1 and
        // 2, so "_012".
        std::string found = FormatString("%s_%d%d%d", base.c_str(), n / 100, n / 10 % 10, n % 10);
        if (PathExists(found)) {
            out = found;
            return 1;
        }
    }
    // `out` is left untouched when no numbered file is found.
    return 0;
}

int FindVersionedFile(char* out, const char* path, const char* extension)
{
    std::string found;
    if (!FindVersionedFile(found, path ? path : "", extension))
        return 0;
    // `out` must have room for kMaxPath bytes, as strncpy fills the unused rest with zeros. It
    // writes no zero after a name that fills the space, hence the next line.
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
// TableBeingBuilt compares the owner with `this`, so another record that registers fields during
// the capture does not add them to this table.
thread_local Capture t_capture;

// One class has a table for each version, because RegisterFields may list other fields for each.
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

// Guards the map. A table is complete before it is stored there, and records then read it without
// the lock.
std::mutex g_tablesMutex;
std::unordered_map<TableKey, std::unique_ptr<DataRecord::FieldTable>, TableKeyHash>& SharedTables()
{
    // Not destroyed at exit, so the table pointers held by records and by t_knownTables stay valid
    // even in late destructors. The tables sit behind unique_ptr, so a growing map does not move
    // them.
    static auto* tables = new std::unordered_map<TableKey, std::unique_ptr<DataRecord::FieldTable>, TableKeyHash>;
    return *tables;
}

bool IsDummy(const void* p)
{
    return p == &nDummy || p == &wDummy || p == &strDummy;
}

template <size_t Width>
inline void CopyPieces(uint8_t* self, const uint8_t* from, const std::vector<DataRecord::FieldTable::Piece>& pieces)
{
    for (const DataRecord::FieldTable::Piece& piece : pieces)
        std::memcpy(self + piece.to, from + piece.from, Width);
}

// Zeros over a field or run; fixed-size clears for the common widths.
inline void ZeroFieldBytes(void* to, size_t bytes)
{
    switch (bytes) {
    case 1: std::memset(to, 0, 1); break;
    case 2: std::memset(to, 0, 2); break;
    case 4: std::memset(to, 0, 4); break;
    case 8: std::memset(to, 0, 8); break;
    default: std::memset(to, 0, bytes); break;
    }
}

size_t SlotBytes(const DataRecord::FieldSlot& slot)
{
    return static_cast<size_t>(slot.count) * static_cast<size_t>(slot.width);
}

// Short runs in the record's own memory are split into pieces of 8, 4, 2 and 1 bytes;
// a table with a long run or a field outside the record keeps to its runs.
void BuildPieces(DataRecord::FieldTable& table)
{
    constexpr size_t kLongestRun = 64;
    for (auto& pieces : table.pieces)
        pieces.clear();
    // Set to true at the very end; each early return below leaves the table to its runs, and
    // pieces already collected are not used.
    table.byPieces = false;
    size_t from = 0;
    for (const DataRecord::FieldRun& run : table.runs) {
        if (run.global || run.bytes > kLongestRun || run.offset < 0 ||
            run.offset > static_cast<std::ptrdiff_t>(UINT32_MAX - kLongestRun))
            return;
        size_t done = 0;
        // Takes the widest piece that still fits: 15 bytes become 8, 4, 2 and 1. A 20-byte run at
        // offset 16 that comes first in the file is copied from 0, 8 and 16 to 16, 24 and 32.
        for (int shift = 3; shift >= 0; --shift) {
            const size_t width = size_t{1} << shift;
            for (; run.bytes - done >= width; done += width)
                table.pieces[shift].push_back(DataRecord::FieldTable::Piece{
                    static_cast<uint32_t>(static_cast<size_t>(run.offset) + done), static_cast<uint32_t>(from + done)});
        }
        from += run.bytes;
    }
    // Places in the field block are kept in 32 bits, so a block beyond that range is copied by its
    // runs.
    if (from > UINT32_MAX)
        return;
    table.byPieces = true;
}

// The byte total and the runs of a shared table: fields in the record's own memory that
// follow each other without a gap join the run before them.
void BuildRuns(DataRecord::FieldTable& table)
{
    // AddRaw has already summed the sizes; starting again from zero keeps them from counting
    // twice.
    table.fieldBytes = 0;
    table.runs.clear();
    for (const DataRecord::FieldSlot& f : table.fields) {
        const size_t bytes = SlotBytes(f);
        table.fieldBytes += bytes;
        if (bytes == 0)
            continue;
        DataRecord::FieldRun* last = table.runs.empty() ? nullptr : &table.runs.back();
        // A 4-byte field at offset 8 followed by one at offset 12 makes a single run of 8 bytes; a
        // next field at 16 joins too, one at 20 starts a new run. Only neighbours in registration
        // order join, so the runs keep the order of the file.
        if (!f.global && last && !last->global && last->offset + static_cast<std::ptrdiff_t>(last->bytes) == f.offset)
            last->bytes += bytes;
        else
            table.runs.push_back(DataRecord::FieldRun{f.offset, f.global, bytes});
    }
    BuildPieces(table);
}

} // namespace

void DataRecord::DeleteOwnPart()
{
    delete OwnPart();
}

DataRecord::OwnParts& DataRecord::Own() const
{
    // m_bound is a tagged pointer: with the lowest bit clear it is the table itself, with the bit
    // set it points to OwnParts. Alignment keeps that bit free. Most of a record's life needs no
    // OwnParts, so one is made at the first request.
    if (!(m_bound & 1)) {
        auto* own = new OwnParts;
        // Carries the bound table over, since m_bound is about to stop pointing to it.
        own->table = reinterpret_cast<const FieldTable*>(m_bound);
        m_bound = reinterpret_cast<uintptr_t>(own) | 1;
    }
    return *OwnPart();
}

DataRecord::FieldTable& DataRecord::TableBeingBuilt()
{
    // During a capture the calls go to the shared table being made. Otherwise the record gets a
    // private table, which becomes its current one in place of any shared table.
    if (t_capture.owner == this)
        return *t_capture.table;
    OwnParts& own = Own();
    if (!own.own)
        own.own = std::make_unique<FieldTable>();
    own.table = own.own.get();
    return *own.own;
}

void DataRecord::ClearFields()
{
    // Outside a capture this empties the private table; a shared table the record was bound to is
    // not touched.
    FieldTable& table = TableBeingBuilt();
    table.fields.clear();
    table.strings.clear();
    table.fieldBytes = 0;
}

void DataRecord::AddRaw(void* p, int32_t count, int8_t width)
{
    FieldTable& table = TableBeingBuilt();
    FieldSlot slot{0, p, count, width};
    // `type` is set for shared tables alone. There a field is stored as its distance from the
    // start of the record, so one table fits each object of the class; the field must therefore
    // lie inside the record. A private table keeps the address.
    if (table.type && !IsDummy(p)) {
        slot.offset = reinterpret_cast<char*>(p) - reinterpret_cast<char*>(this);
        slot.global = nullptr;
    }
    table.fields.push_back(slot);
    table.fieldBytes += static_cast<size_t>(count) * static_cast<size_t>(width);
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

// A small cache for each thread, which lets a repeated bind skip the mutex. Two keys that share a
// slot simply replace each other, and the map still has both tables.
thread_local DataRecord::KnownTable DataRecord::t_knownTables[DataRecord::kKnownTables];

void DataRecord::BindSharedTableSlowly(int32_t version)
{
    // Gives the class of the whole object; called while a base constructor runs, it would give the
    // base class and cache a table under that key.
    const std::type_info& type = typeid(*this);
    KnownTable& entry = t_knownTables[KnownSlot(&type, version)];
    const TableKey key{std::type_index(type), version};
    {
        std::lock_guard<std::mutex> lock(g_tablesMutex);
        if (auto it = SharedTables().find(key); it != SharedTables().end()) {
            SetTable(it->second.get());
            entry = KnownTable{&type, version, it->second.get()};
            return;
        }
    }
    // Built without the lock, because RegisterFields may bind other records, which would lock the
    // same mutex again on this thread.
    auto table = std::make_unique<FieldTable>();
    table->type = &type;
    table->version = version;
    // Put back afterwards, so that a bind made inside another record's RegisterFields lets the
    // outer capture go on.
    const Capture outer = t_capture;
    t_capture = Capture{this, table.get()};
    RegisterFields(version);
    t_capture = outer;
    BuildRuns(*table);
    std::lock_guard<std::mutex> lock(g_tablesMutex);
    // Another thread may have stored the same table meanwhile. The first one stays, since records
    // may already point to it, and the one built here is dropped.
    auto& slot = SharedTables()[key];
    if (!slot)
        slot = std::move(table);
    SetTable(slot.get());
    entry = KnownTable{&type, version, slot.get()};
}

const CheckedVector<DataRecord::FieldEntry>& DataRecord::Fields() const
{
    // The list is rebuilt on each call, with addresses inside this record. A reference from an
    // earlier call shows the new content, and pointers to its entries may no longer hold.
    CheckedVector<FieldEntry>& fields = Own().fields;
    fields.clear();
    if (const FieldTable* table = Table())
        for (const FieldSlot& f : table->fields)
            fields.push_back(FieldEntry{Resolve(f), f.count, f.width});
    return fields;
}

const CheckedVector<DataRecord::StringEntry>& DataRecord::Strings() const
{
    CheckedVector<StringEntry>& strings = Own().strings;
    strings.clear();
    if (const FieldTable* table = Table())
        for (const FieldSlot& s : table->strings)
            strings.push_back(StringEntry{&ResolveString(s)});
    return strings;
}

void DataRecord::Reset()
{
    BindFields(nDataVersion);
    const FieldTable* table = Table();
    if (!table)
        return;
    // BuildRuns is called for shared tables alone, so a private table has no runs and is cleared
    // field by field.
    if (table->type) {
        for (const FieldRun& run : table->runs)
            ZeroFieldBytes(Resolve(run), run.bytes);
    } else {
        for (const FieldSlot& f : table->fields)
            std::memset(Resolve(f), 0, SlotBytes(f));
    }
    for (const FieldSlot& s : table->strings)
        ResolveString(s).clear();
}

void DataRecord::CopyFrom(DataRecord& source)
{
    BindFields(nDataVersion);
    source.BindFields(nDataVersion);
    if (!Table() || !source.Table())
        return;
    const FieldTable& mine = *Table();
    const FieldTable& theirs = *source.Table();
    // Fields are paired by their index, and entries that just one side has are left alone. The
    // size comes from this record's field, so both records need the same layout.
    for (size_t i = 0; i < mine.fields.size() && i < theirs.fields.size(); ++i) {
        const FieldSlot& f = mine.fields[i];
        // Both sides may be the same memory, as with a dummy field or a record copied onto itself;
        // memmove allows that, memcpy does not.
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
    // Compared as floating-point values: 0.0 equals -0.0 and a NaN differs from itself. The
    // smaller widths are compared bit by bit.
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

// Records of one shared table whose fields hold the same bytes have equal fields,
// unless a floating-point field holds a NaN, which equals nothing.
bool DataRecord::SameFieldBytes(const DataRecord& other) const
{
    const FieldTable* table = Table();
    // False means "not certain", not "different"; IsEqual then compares element by element.
    if (!table || table != other.Table() || !table->type)
        return false;
    for (const FieldRun& run : table->runs)
        if (std::memcmp(Resolve(run), other.Resolve(run), run.bytes) != 0)
            return false;
    for (const FieldSlot& field : table->fields)
        for (int32_t e = 0; field.width == 8 && e < field.count; ++e) {
            double value = 0;
            std::memcpy(&value, static_cast<const char*>(Resolve(field)) + e * 8, 8);
            // True for a NaN alone, which the element comparison would also call unequal.
            if (value != value)
                return false;
        }
    return true;
}

// Every element of a field is compared, so an edit of a later element of a
// multi-element field counts as a change.
int DataRecord::IsEqual(DataRecord& other)
{
    BindFields(nDataVersion);
    other.BindFields(nDataVersion);
    const size_t mine = FieldCount(), theirs = other.FieldCount();
    // Equal bytes start the index at the end, which skips the field loop; the strings are compared
    // in either case.
    for (size_t i = SameFieldBytes(other) ? mine : 0; i < mine; ++i) {
        const FieldSlot& a = Table()->fields[i];
        FieldEntry b{nullptr, 0, 0};
        if (i < theirs) {
            const FieldSlot& slot = other.Table()->fields[i];
            b = FieldEntry{other.Resolve(slot), slot.count, slot.width};
        } else {
            // Does by hand what CheckedAt does for a bad position: report, then go on with element
            // 0. Without fields in `other`, the count of `b` stays 0 and nothing is compared.
            ReportBadIndex('V', static_cast<int32_t>(i), static_cast<int32_t>(theirs),
                           static_cast<int32_t>(sizeof(FieldEntry)));
            if (theirs > 0) {
                const FieldSlot& slot = other.Table()->fields[0];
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
        const std::string& a = ResolveString(Table()->strings[i]);
        const std::string* b = i < otherStrings ? &other.ResolveString(other.Table()->strings[i]) : nullptr;
        // A string that `other` lacks counts as empty, so it is equal to an empty one here.
        if (std::strcmp(a.c_str(), b ? b->c_str() : "") != 0)
            return 0;
    }
    return 1;
}


// The quick way for a whole record that is already in memory. On false nothing has been consumed,
// so Load begins again at the same place with its checked path, which overwrites whatever was
// filled in here and reports real errors.
bool DataRecord::LoadInPlace(DataFile& file)
{
    const FieldTable* table = Table();
    size_t left = 0;
    const uint8_t* at = file.Unread(left);
    // The least a record can take is the field count, the fields and the string count. Fields of
    // 4, 4 and 2 bytes need 4 + 10 + 4 = 18 bytes.
    if (!at || !table || !table->type || left < 4 + table->fieldBytes + 4)
        return false;
    int32_t n = 0;
    std::memcpy(&n, at, 4);
    // A record with fewer fields than the table is left to the slower path, which can load a part
    // of them.
    if (n < 0 || static_cast<size_t>(n) != table->fields.size())
        return false;
    const uint8_t* from = at + 4;
    if (table->byPieces) {
        uint8_t* self = reinterpret_cast<uint8_t*>(this);
        CopyPieces<1>(self, from, table->pieces[0]);
        CopyPieces<2>(self, from, table->pieces[1]);
        CopyPieces<4>(self, from, table->pieces[2]);
        CopyPieces<8>(self, from, table->pieces[3]);
        // The pieces carry their own source places and were copied grouped by width, so `from`
        // moves past the whole block at once.
        from += table->fieldBytes;
    } else {
        for (const FieldRun& run : table->runs) {
            CopyFieldBytes(Resolve(run), from, run.bytes);
            from += run.bytes;
        }
    }
    int32_t m = 0;
    std::memcpy(&m, from, 4);
    from += 4;
    if (m < 0 || static_cast<size_t>(m) > table->strings.size())
        return false;
    const uint8_t* const end = at + left;
    for (int32_t i = 0; i < m; ++i) {
        if (end - from < 4)
            return false;
        int32_t length = 0;
        std::memcpy(&length, from, 4);
        from += 4;
        std::string& text = ResolveString(table->strings[static_cast<size_t>(i)]);
        if (length == 1) {
            text.clear();
            continue;
        }
        // The last byte must be zero; it keeps the strlen below inside this text.
        if (length < 1 || length > end - from || from[length - 1] != 0)
            return false;
        const char* start = reinterpret_cast<const char*>(from);
        text.assign(start, std::strlen(start));
        from += length;
    }
    // The position moves only after the last string has passed its checks.
    file.Consume(static_cast<size_t>(from - at));
    if (bStripCR)
        StripCR();
    return true;
}

size_t DataRecord::StoredBlockBytes(const uint8_t* at, size_t left)
{
    // Measures a stored record without loading it: follows the counts and lengths of the file's
    // layout. The answer is 0 when the record is not whole or does not fit; a whole one takes at
    // least 8 bytes for its two counts, so 0 is unambiguous.
    BindFields(nFileVersion);
    size_t bytes = 0;
    // Reads one number and steps over it. False when fewer than four bytes are left or the number
    // is negative.
    auto count = [&](int32_t& value) {
        if (left - bytes < 4)
            return false;
        std::memcpy(&value, at + bytes, 4);
        bytes += 4;
        return value >= 0;
    };
    int32_t n = 0, m = 0;
    const FieldTable* table = Table();
    bool whole = table && count(n) && static_cast<size_t>(n) <= FieldCount();
    if (whole) {
        size_t fields = 0;
        // The table's total serves when all fields are stored; a shorter record is added up field
        // by field.
        if (static_cast<size_t>(n) == FieldCount())
            fields = table->fieldBytes;
        else
            for (int32_t i = 0; i < n; ++i)
                fields += SlotBytes(table->fields[static_cast<size_t>(i)]);
        whole = fields <= left - bytes;
        bytes += whole ? fields : 0;
    }
    whole = whole && count(m) && static_cast<size_t>(m) <= StringCount();
    for (int32_t i = 0; whole && i < m; ++i) {
        int32_t length = 0;
        whole = count(length) && length >= 1;
        // Length 1 is the empty text, which has no bytes after its length.
        if (whole && length > 1) {
            whole = static_cast<size_t>(length) <= left - bytes;
            bytes += static_cast<size_t>(length);
        }
    }
    // Leaves the record bound to its layout in memory, as Load does after a success.
    if (nDataVersion != nFileVersion)
        BindFields(nDataVersion);
    return whole ? bytes : 0;
}

void DataRecord::Load(DataFile& file)
{
    BindFields(nFileVersion);
    if (LoadInPlace(file)) {
        if (nDataVersion != nFileVersion)
            BindFields(nDataVersion);
        return;
    }
    int32_t n = 0;
    if (!file.ReadInt32(n))
        return;
    // Fewer fields than the table are accepted: with n = 3 and five registered, the first three
    // are loaded and the other two keep their values. More cannot be read, as their widths are
    // unknown.
    if (n < 0 || static_cast<size_t>(n) > FieldCount()) {
        file.Fail(FormatString("a record holds %d fields where its version %d has %d", n, nFileVersion,
                               static_cast<int>(FieldCount())));
        return;
    }
    const FieldSlot* slots = n > 0 ? Table()->fields.data() : nullptr;
    size_t total = 0;
    for (int32_t i = 0; i < n; ++i)
        total += SlotBytes(slots[i]);
    // One Take for all fields when they are in memory. Remaining counts what has come in so far,
    // so a large file still being read may go the other way without being damaged.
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
    // As with the fields, a smaller count fills the first strings and leaves the others as they
    // are.
    if (m < 0 || static_cast<size_t>(m) > StringCount()) {
        file.Fail(FormatString("a record holds %d strings where its version %d has %d", m, nFileVersion,
                               static_cast<int>(StringCount())));
        return;
    }
    for (int32_t i = 0; i < m; ++i)
        if (!file.ReadString(ResolveString(Table()->strings[static_cast<size_t>(i)])))
            return;
    if (bStripCR)
        StripCR();
}

void DataRecord::Save(DataFile& file)
{
    BindFields(nDataVersion);
    // The field count and the fields in one piece.
    const FieldTable* table = Table();
    const int32_t count = static_cast<int32_t>(FieldCount());
    // Without room nothing is copied here; the failure stays with the file and shows in the result
    // of CloseDataFile.
    if (uint8_t* to = file.Append(4 + (table ? table->fieldBytes : 0))) {
        std::memcpy(to, &count, 4);
        to += 4;
        // Runs and fields give the same bytes in the same order; the runs just need fewer copies.
        if (table && table->type) {
            for (const FieldRun& run : table->runs) {
                CopyFieldBytes(to, Resolve(run), run.bytes);
                to += run.bytes;
            }
        } else if (table)
            for (const FieldSlot& f : table->fields) {
                const size_t bytes = SlotBytes(f);
                CopyFieldBytes(to, Resolve(f), bytes);
                to += bytes;
            }
    }
    SaveStrings(file);
}

void DataRecord::SaveStrings(DataFile& file)
{
    // Written even when it is 0, because a load expects this count after the fields.
    file.WriteInt32(static_cast<int32_t>(StringCount()));
    if (Table())
        for (const FieldSlot& s : Table()->strings)
            file.WriteString(ResolveString(s));
}

void DataRecord::StripCR()
{
    if (!Table())
        return;
    for (const FieldSlot& s : Table()->strings) {
        std::string& text = ResolveString(s);
        // "a\r\nb" becomes "a\nb"; a '\r' standing alone goes too.
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    }
}

int DataRecord::Load(const char* fileName)
{
    DataFile* file = OpenDataFileForRead(fileName);
    if (!file)
        return 0;
    Load(*file);
    // Errors in the load stay with the file, so this result, 1 or 0, covers both the reading and
    // the closing. It also frees the file.
    return CloseDataFile(file);
}

int DataRecord::Save(const char* fileName)
{
    DataFile* file = OpenDataFileForWrite(fileName);
    if (!file)
        return 0;
    Save(*file);
    // The written file takes its place here, not during Save, so the result has to be checked.
    return CloseDataFile(file);
}

int DataRecord::LoadVersionedFile(const char* path, const char* extension)
{
    // The size FindVersionedFile needs for its result.
    char name[kMaxPath] = {};
    if (!FindVersionedFile(name, path, extension))
        return 0;
    return Load(name);
}

// ---------------------------------------------------------------- plain lists

void LoadIntList(CheckedVector<int32_t>& list, DataFile& file)
{
    // Each element takes 4 bytes, so the count can be checked against the rest of the file before
    // the list is resized. After a failure the list keeps its old content.
    int32_t count = file.ReadCount(4);
    if (file.Failed())
        return;
    list.resize(static_cast<size_t>(count), 0);
    if (count > 0)
        file.Read(list.data(), static_cast<size_t>(count) * 4);
}

void SaveIntList(CheckedVector<int32_t>& list, DataFile& file)
{
    // The count and then the raw elements, as LoadIntList reads them: a list of 7 and 9 takes 12
    // bytes, an empty list just the 4 of its count.
    file.WriteInt32(static_cast<int32_t>(list.size()));
    if (!list.empty())
        file.Write(list.data(), list.size() * 4);
}
