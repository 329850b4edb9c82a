#include "data/Stage.h"

#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/StageFileCheck.h"
#include "data/ValidationContext.h"
#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/MemoryHint.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

const char* const StageScrollKindNames[3] = {
    "\x8E\xE5\x90l\x8C\xF6\x82\xCC\x88\xCA\x92u\x82\xC9\x8D\x87\x82\xED\x82\xB9\x82\xC4\x83X\x83N\x83\x8D\x81[\x83"
    "\x8B",                                                  // 主人公の位置に合わせてスクロール
    "\x83I\x81[\x83g\x83X\x83N\x83\x8D\x81[\x83\x8B",        // オートスクロール
    "",
};
const char* const StageExpandXNames[3] = {
    // 右方向へ拡張（または右を削除）
    "\x89" "E\x95\xFB\x8C\xFC\x82\xD6\x8Ag\x92\xA3\x81i\x82\xDC\x82\xBD\x82\xCD\x89" "E\x82\xF0\x8D\xED\x8F\x9C\x81j",
    // 左方向へ拡張（または左を削除）
    "\x8D\xB6\x95\xFB\x8C\xFC\x82\xD6\x8Ag\x92\xA3\x81i\x82\xDC\x82\xBD\x82\xCD\x8D\xB6\x82\xF0\x8D\xED\x8F\x9C\x81j",
    "",
};
const char* const StageExpandYNames[3] = {
    // 下方向へ拡張（または下を削除）
    "\x89\xBA\x95\xFB\x8C\xFC\x82\xD6\x8Ag\x92\xA3\x81i\x82\xDC\x82\xBD\x82\xCD\x89\xBA\x82\xF0\x8D\xED\x8F\x9C\x81j",
    // 上方向へ拡張（または上を削除）
    "\x8F\xE3\x95\xFB\x8C\xFC\x82\xD6\x8Ag\x92\xA3\x81i\x82\xDC\x82\xBD\x82\xCD\x8F\xE3\x82\xF0\x8D\xED\x8F\x9C\x81j",
    "",
};

// レベルN (速度制限=L)
#define HIT_LEVEL(n, limit) "\x83\x8C\x83x\x83\x8B" #n " (\x91\xAC\x93x\x90\xA7\x8C\xC0=" #limit ")"
const char* const HitLevelNames[20] = {
    HIT_LEVEL(1, 60),   HIT_LEVEL(2, 120),  HIT_LEVEL(3, 180),  HIT_LEVEL(4, 240),  HIT_LEVEL(5, 300),
    HIT_LEVEL(6, 360),  HIT_LEVEL(7, 420),  HIT_LEVEL(8, 480),  HIT_LEVEL(9, 540),  HIT_LEVEL(10, 600),
    HIT_LEVEL(1, 600),  HIT_LEVEL(2, 600),  HIT_LEVEL(3, 600),  HIT_LEVEL(4, 600),  HIT_LEVEL(5, 600),
    HIT_LEVEL(6, 600),  HIT_LEVEL(7, 600),  HIT_LEVEL(8, 600),  HIT_LEVEL(9, 600),  "",
};
#undef HIT_LEVEL

// N (対応速度=最大S)
#define HIT_PRECISION(n, speed) #n " (\x91\xCE\x89\x9E\x91\xAC\x93x=\x8D\xC5\x91\xE5" #speed ")"
const char* const HitPrecisionNames[7] = {
    // 最大 (当たり判定レベルと同じ)
    "\x8D\xC5\x91\xE5 (\x93\x96\x82\xBD\x82\xE8\x94\xBB\x92\xE8\x83\x8C\x83x\x83\x8B\x82\xC6\x93\xAF\x82\xB6)",
    "1 (\x91\xCE\x89\x9E\x91\xAC\x93x=60)",  // 1 (対応速度=60)
    HIT_PRECISION(2, 120),
    HIT_PRECISION(3, 180),
    HIT_PRECISION(4, 240),
    HIT_PRECISION(5, 300),
    "",
};
#undef HIT_PRECISION

const char* const RangePositionNames[3] = {"\x92\x86\x89\x9B", "\x89\xBA", ""};  // 中央, 下
const char* const RangePositionShortNames[3] = {"\x92\x86", "\x89\xBA", ""};     // 中, 下
const char* const RangeDisplayNames[4] = {
    "\x95\\\x8E\xA6\x82\xB5\x82\xC8\x82\xA2",  // 表示しない
    "\x95\\\x8E\xA6\x82\xB7\x82\xE9",          // 表示する
    "\x98g\x82\xCC\x82\xDD\x95\\\x8E\xA6",     // 枠のみ表示
    "",
};
const char* const RangeColorNames[9] = {
    "\x90\xD4",      // 赤
    "\x97\xCE",      // 緑
    "\x90\xC2",      // 青
    "\x89\xA9",      // 黄
    "\x90\xD4\x8E\x87",  // 赤紫
    "\x90\xC2\x8E\x87",  // 青紫
    "\x8D\x95",      // 黒
    "\x93\xF8",      // 虹
    "",
};
const char* const WheelDirectionNames[3] = {
    "\x90\x85\x95\xBD\x95\xFB\x8C\xFC",  // 水平方向
    "\x90\x82\x92\xBC\x95\xFB\x8C\xFC",  // 垂直方向
    "",
};

namespace {

// "" for a size the loader takes, else the refusal naming the limit.
std::string StageSizeRefusal(int32_t width, int32_t height)
{
    if (width >= 1 && width <= kMaxStageCells && height >= 1 && height <= kMaxStageCells)
        return std::string();
    return FormatString("the stage size %d x %d is outside 1 to %d cells", width, height, kMaxStageCells);
}

// The same for a box (Shift-JIS).
std::string StageSizeWords(int32_t width, int32_t height)
{
    return FormatString(Utf8ToSjis("ステージの大きさ %d x %d マスが 1 から %d マスの範囲を外れています").c_str(), width,
                        height, kMaxStageCells);
}

// While a stage reads, writes or validates itself, the stage palette that kind-2
// inheritance sources and the validation's stage palette sizes refer to is its own;
// afterwards both are as before, unless they were this stage's already.
class OwnStagePalette {
public:
    explicit OwnStagePalette(cStage& stage)
        : own_(stage.Palette()), saved_(StagePaletteLists()), sizes_(CurrentValidationContext().stagePalette)
    {
        StagePaletteLists() = own_;
    }
    ~OwnStagePalette()
    {
        StagePaletteLists() = saved_;
        if (saved_.blocks != own_.blocks)
            CurrentValidationContext().stagePalette = sizes_;
    }
    OwnStagePalette(const OwnStagePalette&) = delete;
    OwnStagePalette& operator=(const OwnStagePalette&) = delete;

private:
    PaletteLists own_;
    PaletteLists saved_;
    ValidationContext::PaletteSizes sizes_;
};

template <typename T>
void Release(CheckedVector<T>& list)
{
    CheckedVector<T>().swap(list);
}

uint64_t Word(const uint8_t* at)
{
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The two halves of the full product of `a` and `b` folded into one word: every bit of
// either reaches the middle bits of the product.
uint64_t MixWords(uint64_t a, uint64_t b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// A hash of `bytes` bytes at `at`, sixteen at a time; the last sixteen are read where
// they end, overlapping the ones before.
uint64_t HashBytes(const uint8_t* at, size_t bytes)
{
    constexpr uint64_t kFirst = 0x9E3779B97F4A7C15u, kSecond = 0xFF51AFD7ED558CCDu;
    uint64_t hash = bytes ^ 0xC4CEB9FE1A85EC53u;
    if (bytes < 16) {
        uint64_t words[2] = {0, 0};
        std::memcpy(words, at, bytes);
        return MixWords(words[0] ^ kFirst, words[1] ^ hash);
    }
    for (size_t i = 0; i + 16 < bytes; i += 16)
        hash = MixWords(Word(at + i) ^ kFirst, Word(at + i + 8) ^ hash);
    hash = MixWords(Word(at + bytes - 16) ^ kFirst, Word(at + bytes - 8) ^ hash);
    return MixWords(hash, kSecond);
}

// Sixteen bytes as the target's vector registers take them.
using Bytes16 = uint64_t __attribute__((vector_size(16)));

Bytes16 Load16(const uint8_t* at)
{
    Bytes16 bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

// The `bytes` bytes at `a` and at `b` are the same. Most runs compared are a few dozen
// bytes: they are taken sixteen at a time from both ends, overlapping in the middle.
[[gnu::always_inline]] inline bool SameBytes(const uint8_t* a, const uint8_t* b, size_t bytes)
{
    if (bytes < 16)
        return std::memcmp(a, b, bytes) == 0;
    Bytes16 differ = (Load16(a) ^ Load16(b)) | (Load16(a + bytes - 16) ^ Load16(b + bytes - 16));
    if (bytes > 32) {
        differ |= (Load16(a + 16) ^ Load16(b + 16)) | (Load16(a + bytes - 32) ^ Load16(b + bytes - 32));
        for (size_t i = 32; i + 32 < bytes; i += 16)
            differ |= Load16(a + i) ^ Load16(b + i);
    }
    return (differ[0] | differ[1]) == 0;
}

// A cell read from the file: where its bytes lie and the record they made.
struct ReadCell {
    static constexpr uint32_t kNone = UINT32_MAX;

    const uint8_t* at;
    uint32_t block;  // the record block; the cell position follows it
    uint32_t tail;   // where the bytes compared after the block start
    uint32_t bytes;  // all of the cell's bytes
    uint32_t handle;
    uint32_t next = kNone;  // the read cell that a repeat of this one was followed by last
    uint32_t tag = 0;       // the upper half of its hash (ReadCells)

    // The bytes at `from` (`left` of them) are this cell's but for those derived from the
    // cell (see kCellDerivedBytes). Reading steers by the bytes read so far alone, so the
    // same record block is measured there.
    [[gnu::always_inline]] bool Matches(const uint8_t* from, size_t left) const
    {
        return left >= bytes && SameBytes(from, at, block) && SameBytes(from + tail, at + tail, bytes - tail);
    }
};

// The cells read so far, by position and by the hash of their key (see
// SharedCellReader); cells whose keys are alike but whose other bytes differ take a few
// places under one hash. A slot holds the upper half of the hash, which also places it.
// Once the table holds kMostCells, a cell added takes the place of the oldest.
class ReadCells {
public:
    static constexpr int kMostAlike = 8;
    // Cells kept at most: a stage whose cells mostly differ keeps a table of this size.
    static constexpr size_t kMostCells = size_t{1} << 16;

    bool Full() const { return m_cells.size() >= kMostCells; }
    // Room for the cells of a layer of `cells` cells, made at once.
    void Reserve(size_t cells)
    {
        cells = std::min(cells, kMostCells);
        m_cells.reserve(cells);
        Rebuild(std::bit_ceil(2 * std::max<size_t>(cells, 1)));
    }

    ReadCell& operator[](uint32_t i) { return m_cells[i]; }

    // Starts bringing the slot of `hash` into the cache, ahead of an Add.
    void Prefetch(uint64_t hash) const { __builtin_prefetch(&m_slots[Tag(hash) & m_mask], 1); }

    // The cell read earlier whose bytes the bytes at `at` repeat, else ReadCell::kNone.
    uint32_t Find(uint64_t hash, const uint8_t* at, size_t left) const
    {
        // A cell that repeats none is mostly told by its mark alone, without the slot
        // (a miss of the cache for every such cell of a large table).
        if (!Marked(hash))
            return ReadCell::kNone;
        const uint32_t tag = Tag(hash);
        for (size_t i = tag & m_mask; m_slots[i].cell; i = (i + 1) & m_mask)
            if (m_slots[i].tag == tag && m_cells[m_slots[i].cell - 1].Matches(at, left))
                return m_slots[i].cell - 1;
        return ReadCell::kNone;
    }
    // The position of the cell added, ReadCell::kNone when kMostAlike cells have its hash.
    uint32_t Add(uint64_t hash, ReadCell cell)
    {
        if (!Full() && 2 * (m_cells.size() + 1) > m_slots.size())
            Rebuild(m_slots.size() * 2);
        const uint32_t tag = Tag(hash);
        int alike = 0;
        if (Marked(hash))
            for (size_t i = tag & m_mask; m_slots[i].cell; i = (i + 1) & m_mask)
                if (m_slots[i].tag == tag && ++alike == kMostAlike)
                    return ReadCell::kNone;
        cell.tag = tag;
        uint32_t position = static_cast<uint32_t>(m_cells.size());
        if (Full()) {
            // Links to the cell replaced now lead to one whose bytes do not match.
            position = m_oldest;
            m_oldest = static_cast<uint32_t>((m_oldest + 1) % kMostCells);
            Unplace(m_cells[position].tag, position + 1);
            m_cells[position] = cell;
        } else
            m_cells.push_back(cell);
        Place(tag, position + 1);
        Mark(hash);
        return position;
    }

private:
    struct Slot {
        uint32_t tag;
        uint32_t cell;  // position + 1, 0 for a free slot
    };

    static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

    // The table in `slots` slots (a power of two, up to 2^32), when that is more.
    void Rebuild(size_t slots)
    {
        if (slots <= m_slots.size())
            return;
        std::vector<Slot, HugePageAllocator<Slot>> old(slots);
        old.swap(m_slots);
        m_mask = slots - 1;
        for (const Slot& slot : old)
            if (slot.cell)
                Place(slot.tag, slot.cell);
        // The marks are sized while none is set; after that they keep their bits.
        if (m_cells.empty())
            m_marks.assign(slots / 16, 0);
    }
    void Place(uint32_t tag, uint32_t cell)
    {
        size_t i = tag & m_mask;
        while (m_slots[i].cell)
            i = (i + 1) & m_mask;
        m_slots[i] = {tag, cell};
    }
    // Frees the slot of `cell`, moving back the slots after it that a lookup would no
    // longer reach.
    void Unplace(uint32_t tag, uint32_t cell)
    {
        size_t hole = tag & m_mask;
        while (m_slots[hole].cell != cell)
            hole = (hole + 1) & m_mask;
        for (size_t i = (hole + 1) & m_mask; m_slots[i].cell; i = (i + 1) & m_mask) {
            // A slot stays when its own place lies after the hole, up to it.
            const size_t home = m_slots[i].tag & m_mask;
            if (((i - home) & m_mask) < ((i - hole) & m_mask))
                continue;
            m_slots[hole] = m_slots[i];
            hole = i;
        }
        m_slots[hole] = {0, 0};
    }
    // Four bits for each slot of the table as sized first, one set for each hash added,
    // from the lower half of the hash: clear when no cell of the hash was added.
    uint64_t MarkOf(uint64_t hash) const { return hash & (m_marks.size() * 64 - 1); }
    void Mark(uint64_t hash)
    {
        const uint64_t mark = MarkOf(hash);
        m_marks[mark / 64] |= uint64_t{1} << (mark % 64);
    }
    bool Marked(uint64_t hash) const
    {
        const uint64_t mark = MarkOf(hash);
        return (m_marks[mark / 64] >> (mark % 64)) & 1;
    }

    std::vector<ReadCell, HugePageAllocator<ReadCell>> m_cells;
    std::vector<Slot, HugePageAllocator<Slot>> m_slots = std::vector<Slot, HugePageAllocator<Slot>>(64);
    size_t m_mask = 63;
    std::vector<uint64_t> m_marks = std::vector<uint64_t>(4);
    uint32_t m_oldest = 0;  // the cell a full table replaces next
};

// The bytes after a cell's record block that the cell alone gives them: its position and,
// for a character, the position of the item it carries among the items written, which
// the writer derives from the cells anew. Neither steers reading; the record that cells
// share holds the first cell's.
template <typename T>
constexpr size_t kCellDerivedBytes = CarriesItem<T> ? 8 : 4;

// Reading is the same for the same bytes and the derived bytes steer none of it, so a
// cell stored as an earlier one but for its derived bytes takes that one's record without
// being read again. Cells are looked up by a key that needs no measuring: the field
// count, the fields and the string count, and the first string when there is one. A
// record stored whole holds its key in its record block, ahead of the position.
template <typename T>
class SharedCellReader {
public:
    struct Cell {
        uint32_t handle;
        int16_t column;
        int16_t row;
        int32_t carried = 0;  // a character's carried item
    };

    // `cells`: the count of cells about to be read.
    explicit SharedCellReader(size_t cells) : m_fixedKey(FixedKeyBytes()) { m_seen.Reserve(cells); }

    // The cells from the file's position on (each a cell index, then its bytes) that
    // repeat an earlier cell, at most `most`: take(index, handle, column, row, carried)
    // for each (carried: a character's carried item, else 0),
    // up to a cell that repeats none or that `take` refuses (false), before which the
    // file then stands. The count taken.
    template <typename Take>
    int32_t TakeRepeats(DataFile& file, int32_t most, Take&& take)
    {
        int32_t taken = 0;
        for (bool more = true; more;) {
            size_t left = 0;
            const uint8_t* const start = file.Unread(left);
            if (!start)
                return taken;
            const uint8_t* const end = start + left;
            // While the file is still being read, a cell is looked at only where all of its
            // bytes are in (up to kInView of them); after that the window moves on.
            const uint8_t* const stop = file.AllRead() || left < kInView ? end : end - kInView;
            const uint8_t* at = start;
            more = false;
            TakeRepeatsIn(at, end, stop, more, most, taken, take);
            file.Consume(static_cast<size_t>(at - start));
        }
        return taken;
    }

    // The cell at the file's position (after its cell index), which TakeRepeats did not
    // take, read into the record `make()` gives with its handle (a new record, as an empty
    // cell is).
    template <typename Make>
    Cell ReadNew(DataFile& file, Make&& make)
    {
        size_t left = 0;
        const uint8_t* at = file.Unread(left);
        const bool looking = Looking();
        if (m_missed > kMostMisses)
            ++m_passed;
        // The cell TakeRepeats last looked up and did not find is mostly this one.
        const bool lookedUp = at && at == m_lookedUp.at;
        const size_t key = !at || !looking ? 0 : lookedUp ? m_lookedUp.key : KeyBytes(at, left);
        const size_t block = key ? m_probe.StoredBlockBytes(at, left) : 0;
        const uint64_t hash = !block ? 0 : lookedUp ? m_lookedUp.hash : HashBytes(at, key);
        if (block)
            m_seen.Prefetch(hash);
        const uint64_t start = file.Position();
        const auto [handle, record] = make();
        record->Load(file);
        const bool failed = file.Failed();
        Cell cell{handle, record->m_wCol, record->m_wRow};
        if constexpr (CarriesItem<T>)
            cell.carried = record->m_nCarriedItem;
        const uint64_t bytes = file.Position() - start;
        const size_t tail = block + kCellDerivedBytes<T>;
        m_previous = ReadCell::kNone;
        if (!failed && block && tail <= bytes && bytes <= UINT32_MAX)
            m_previous = m_seen.Add(hash, ReadCell{at, static_cast<uint32_t>(block), static_cast<uint32_t>(tail),
                                                   static_cast<uint32_t>(bytes), cell.handle});
        return cell;
    }

private:
    // Cells up to this size are always seen whole while the file is read: the reading of
    // a stage whose file is still coming in shares the same records as any other.
    static constexpr size_t kInView = DataFile::kReadWindow / 4;

    // TakeRepeats over the bytes from `at` to `end`, for the cells that start before
    // `stop`: `more` when it stopped there, `at` after the cells taken.
    template <typename Take>
    [[gnu::always_inline]] void TakeRepeatsIn(const uint8_t*& at, const uint8_t* end, const uint8_t* stop, bool& more,
                                              int32_t most, int32_t& taken, Take&& take)
    {
        while (taken < most && end - at >= 4) {
            if (at >= stop) {
                more = true;
                break;
            }
            const uint8_t* const cell = at + 4;
            const size_t room = static_cast<size_t>(end - cell);
            // Stages repeat runs and patterns of cells: first the cell that followed the
            // one before when it was last met.
            uint32_t found = m_previous == ReadCell::kNone ? ReadCell::kNone : m_seen[m_previous].next;
            if (found == ReadCell::kNone || !m_seen[found].Matches(cell, room)) {
                if (!Looking())
                    break;
                const size_t key = KeyBytes(cell, room);
                const uint64_t hash = key ? HashBytes(cell, key) : 0;
                found = key ? m_seen.Find(hash, cell, room) : ReadCell::kNone;
                m_lookedUp = {cell, key, hash};
                if (found == ReadCell::kNone) {
                    if (m_seen.Full())
                        ++m_missed;
                    break;
                }
                m_missed = 0;
                if (m_previous != ReadCell::kNone)
                    m_seen[m_previous].next = found;
            }
            const ReadCell& read = m_seen[found];
            int32_t index = 0, carried = 0;
            int16_t column = 0, row = 0;
            std::memcpy(&index, at, 4);
            std::memcpy(&column, cell + read.block, 2);
            std::memcpy(&row, cell + read.block + 2, 2);
            if constexpr (CarriesItem<T>)
                std::memcpy(&carried, cell + read.block + 4, 4);
            if (!take(index, read.handle, column, row, carried))
                break;
            ++taken;
            m_previous = found;
            at = cell + read.bytes;
        }
    }

    // Once the table is full, a lookup that misses costs a cell read anew the time to look,
    // and a cell added replaces one that might have been found. Cells are looked up and
    // added while lookups find cells; after kMostMisses misses in a row only one cell in
    // kSampleEvery, until one is found again.
    static constexpr uint32_t kMostMisses = 1024;
    static constexpr uint32_t kSampleEvery = 64;
    bool Looking() const { return m_missed <= kMostMisses || m_passed % kSampleEvery == 0; }

    // The key's bytes ahead of its string: the counts and the fields of the file's version.
    static size_t FixedKeyBytes()
    {
        T probe;
        probe.BindFields(nFileVersion);
        size_t bytes = 8;
        for (const DataRecord::FieldEntry& field : probe.Fields())
            bytes += static_cast<size_t>(field.count) * static_cast<size_t>(field.width);
        return bytes;
    }
    // The key of the bytes at `at`, 0 when they do not hold one.
    size_t KeyBytes(const uint8_t* at, size_t left) const
    {
        if (left < m_fixedKey)
            return 0;
        size_t bytes = m_fixedKey;
        int32_t strings = 0, length = 0;
        std::memcpy(&strings, at + bytes - 4, 4);
        if (strings > 0 && left - bytes >= 4) {
            std::memcpy(&length, at + bytes, 4);
            bytes += 4;
            if (length > 1 && static_cast<size_t>(length) <= left - bytes)
                bytes += static_cast<size_t>(length);
        }
        return bytes;
    }

    const size_t m_fixedKey;
    ReadCells m_seen;
    uint32_t m_previous = ReadCell::kNone;  // the read cell the last cell repeated
    uint32_t m_missed = 0;                   // lookups in the full table since one found a cell
                                             // (the first repeat after a cell read anew is one)
    uint32_t m_passed = 0;                   // cells read anew while they went unlooked
    T m_probe;                               // measures stored record blocks
    struct LookedUp {
        const uint8_t* at = nullptr;
        size_t key = 0;
        uint64_t hash = 0;
    } m_lookedUp;                            // the last cell looked up, its key and hash
};

template <typename T>
void LoadCellList(CellLayer<T>& cells, DataFile& file, const GridShape& shape)
{
    // A cell index and the smallest record.
    int32_t count = file.ReadCount(4 + MinRecordBytes<T>());
    SharedCellReader<T> reader(static_cast<size_t>(std::max(count, 0)));
    auto share = [&](int32_t index, uint32_t handle, int16_t, int16_t, int32_t) {
        if (!shape.ContainsIndex(index) || cells.Shared(static_cast<size_t>(index)))
            return false;
        cells.Share(static_cast<size_t>(index), handle);
        return true;
    };
    // The records of cells met again, which later cells stored alike may still share.
    std::vector<uint32_t> replaced;
    for (int32_t i = 0; i < count && !file.Failed(); ++i) {
        i += reader.TakeRepeats(file, count - i, share);
        if (i == count)
            break;
        int32_t index = 0;
        if (!file.ReadInt32(index))
            break;
        if (!shape.ContainsIndex(index)) {
            file.Fail(FormatString("cell index %d lies outside the stage of %d x %d cells", index, shape.width,
                                   shape.height));
            break;
        }
        // A cell met again takes the later entry as a record of its own.
        const size_t cell = static_cast<size_t>(index);
        if (const uint32_t held = cells.Keep(cell))
            replaced.push_back(held);
        reader.ReadNew(file, [&] { return cells.Put(cell, cells.EmptyCell()); });
    }
    for (const uint32_t handle : replaced)
        cells.LetGo(handle);
}

// The record a cell holds: its handle in the layer and the number of cells holding it.
struct HeldBy {
    uint32_t handle;
    uint32_t cells;
};

// Visits the visible cells that hold a record in row-major order, as (record, index,
// column, row, held). The record is the one the cells holding it share (no undo step
// holds it): a change there reaches all of them, and is noted in no step.
template <typename T, typename Visit>
void ForEachHeld(CellLayer<T>& cells, const GridShape& shape, Visit&& visit)
{
    const size_t columns = size_t{1} << shape.exponent;
    cells.ForEachHeldCell([&](size_t index, T& record, uint32_t handle, uint32_t holders) {
        const auto column = static_cast<int32_t>(index & (columns - 1));
        const auto row = static_cast<int32_t>(index >> shape.exponent);
        if (column < shape.width && row < shape.height)
            visit(record, static_cast<int32_t>(index), column, row, HeldBy{handle, holders});
    });
}

// ForEachHeld for the non-empty cells.
template <typename T, typename Visit>
void ForEachPlaced(CellLayer<T>& cells, const GridShape& shape, Visit&& visit)
{
    ForEachHeld(cells, shape, [&](T& def, int32_t index, int32_t column, int32_t row, HeldBy held) {
        if (!def.IsEmpty())
            visit(def, index, column, row, held);
    });
}

// An empty cell as a validation pass leaves it; that needs no context.
template <typename T>
T ValidatedEmpty()
{
    T empty;
    ValidateDefinition(empty, CurrentValidationContext(), true);
    return empty;
}

// The game's placed records: entries stored alike but for their position (and carried
// item) share a record.
template <typename T>
void LoadPlacedList(PlacedList<T>& list, DataFile& file)
{
    int32_t count = file.ReadCount(4 + MinRecordBytes<T>());
    if (file.Failed())
        return;
    const T empty;
    list.clear();
    list.Reserve(static_cast<size_t>(count));
    SharedCellReader<T> reader(static_cast<size_t>(count));
    auto make = [&list, &empty] {
        const uint32_t handle = list.AddRecord(empty);
        return std::pair{handle, &list.LoadedRecord(handle)};
    };
    auto append = [&list](int32_t, uint32_t handle, int16_t column, int16_t row, int32_t carried) {
        list.Append(handle, column, row, carried);
        return true;
    };
    for (int32_t i = 0; i < count; ++i) {
        i += reader.TakeRepeats(file, count - i, append);
        if (i == count)
            break;
        int32_t ignored = 0;
        if (!file.ReadInt32(ignored))
            break;
        const auto read = reader.ReadNew(file, make);
        list.Append(read.handle, read.column, read.row, read.carried);
        if (file.Failed())
            break;
    }
    // A file that ends early leaves the rest of the list empty.
    if (list.size() < static_cast<size_t>(count)) {
        const uint32_t handle = list.AddRecord(empty);
        while (list.size() < static_cast<size_t>(count))
            list.Append(handle, empty.m_wCol, empty.m_wRow);
    }
}

// Every entry of a list as a whole record, each after a cell index of 0.
template <typename T>
void SaveWholeList(PlacedList<T>& list, DataFile& file)
{
    file.WriteInt32(static_cast<int32_t>(list.size()));
    list.ForEachPositioned([&file](T& record) {
        file.WriteInt32(0);
        record.Save(file);
    });
}

// The bytes written for records that several cells hold, by handle: a record's bytes
// are the same for each of its cells but for those the cell derives (kCellDerivedBytes),
// which follow its record block.
class WrittenRecords {
public:
    // The bytes kept at most: past them, the records of a stage whose records are each
    // held by a few cells are written whole for each cell.
    static constexpr size_t kMostBytes = size_t{8} << 20;

    struct Written {
        uint64_t at;     // in m_bytes
        uint32_t bytes;  // 0: the record is empty, nothing is written
        uint32_t block;
    };

    const Written* Find(uint32_t handle) const
    {
        return handle < m_of.size() && m_of[handle] ? &m_written[m_of[handle] - 1] : nullptr;
    }
    const uint8_t* Bytes(const Written& written) const { return m_bytes.data() + written.at; }
    void Keep(uint32_t handle, const uint8_t* bytes, uint32_t count, uint32_t block)
    {
        if (m_bytes.size() + count > kMostBytes)
            return;
        if (handle >= m_of.size())
            m_of.resize(handle + 1, 0);
        m_written.push_back({m_bytes.size(), count, block});
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
        m_of[handle] = static_cast<uint32_t>(m_written.size());
    }

private:
    std::vector<uint32_t> m_of;  // position in m_written + 1, 0: none
    std::vector<Written> m_written;
    std::vector<uint8_t> m_bytes;
};

// Writes the placed definitions of one layer that `forEach(write)` visits (in row-major
// order), each with its inheritance applied (a definition that inheritance leaves empty
// is not written); `before` runs on each just before it is written. The count ahead of
// them is filled in afterwards. A record that several cells hold is written once; its
// other cells copy those bytes with derived bytes of their own.
template <typename T, typename ForEach, typename Before>
void SavePlaced(DataFile& file, ForEach&& forEach, Before&& before)
{
    const uint64_t countAt = file.Position();
    file.WriteInt32(0);
    int32_t count = 0;
    WrittenRecords written;
    auto write = [&](T& def, int32_t index, int32_t column, int32_t row, HeldBy held) {
        const WrittenRecords::Written* known = held.cells > 1 ? written.Find(held.handle) : nullptr;
        if (known && known->bytes == 0)
            return;
        if (!known) {
            def.ApplyInherit();
            if (def.IsEmpty()) {
                if (held.cells > 1)
                    written.Keep(held.handle, nullptr, 0, 0);
                return;
            }
        }
        ++count;
        def.m_wCol = static_cast<int16_t>(column);
        def.m_wRow = static_cast<int16_t>(row);
        before(def, index);
        file.WriteInt32(index);
        if (known) {
            uint8_t* at = file.Append(known->bytes);
            if (!at)
                return;
            std::memcpy(at, written.Bytes(*known), known->bytes);
            std::memcpy(at + known->block, &def.m_wCol, 2);
            std::memcpy(at + known->block + 2, &def.m_wRow, 2);
            if constexpr (CarriesItem<T>)
                std::memcpy(at + known->block + 4, &def.m_nCarriedItem, 4);
            return;
        }
        const uint64_t start = file.Position();
        def.Save(file);
        const uint64_t bytes = file.Position() - start;
        const uint8_t* at = held.cells > 1 ? file.WrittenSince(start) : nullptr;
        if (!at || bytes > UINT32_MAX)
            return;
        const size_t block = def.StoredBlockBytes(at, static_cast<size_t>(bytes));
        if (block && block + kCellDerivedBytes<T> <= bytes)
            written.Keep(held.handle, at, static_cast<uint32_t>(bytes), static_cast<uint32_t>(block));
    };
    forEach(write);
    file.PatchInt32(countAt, count);
}

// The hit ranges the hero and the enemies each have, and where each range stands.
struct SideRanges {
    HitRange& walkBlock;
    HitRange& flyBlock;
    HitRange& walkChara;
    HitRange& flyChara;
    HitRange& shot;
    int32_t& walkBlockPos;
    int32_t& flyBlockPos;
    int32_t& walkCharaPos;
    int32_t& flyCharaPos;
};

SideRanges HeroRanges(cStage& s)
{
    return {s.m_HeroWalkBlock,     s.m_HeroFlyBlock,      s.m_HeroWalkChara,
            s.m_HeroFlyChara,      s.m_HeroShot,          s.m_nHeroWalkBlockPos,
            s.m_nHeroFlyBlockPos,  s.m_nHeroWalkCharaPos, s.m_nHeroFlyCharaPos};
}

SideRanges EnemyRanges(cStage& s)
{
    return {s.m_EnemyWalkBlock,     s.m_EnemyFlyBlock,      s.m_EnemyWalkChara,
            s.m_EnemyFlyChara,      s.m_EnemyShot,          s.m_nEnemyWalkBlockPos,
            s.m_nEnemyFlyBlockPos,  s.m_nEnemyWalkCharaPos, s.m_nEnemyFlyCharaPos};
}

// Block ranges 16 wide, character ranges charaWidth wide; walking ranges 24 high at the bottom,
// flying ones 16 high in the centre.
void SetSideDefaults(const SideRanges& s, int32_t charaWidth, HitRange shot)
{
    s.walkBlock = {16, 24};
    s.flyBlock = {16, 16};
    s.walkChara = {charaWidth, 24};
    s.flyChara = {charaWidth, 16};
    s.shot = shot;
    s.walkBlockPos = 1;
    s.flyBlockPos = 0;
    s.walkCharaPos = 1;
    s.flyCharaPos = 0;
}

} // namespace

cStage::cStage(StageForm form) : m_form(form)
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

void cStage::RegisterFields(int32_t version)
{
    ClearFields();
    auto range = [this](HitRange& r) {
        AddField(&r.width);
        AddField(&r.height);
    };
    // A field the files hold from version `from` on.
    auto since = [this, version](int32_t from, auto* field) {
        if (version >= from)
            AddField(field);
    };
    AddField(&m_nWidth);
    AddField(&m_nPitch);
    AddField(&m_nPitchShift);
    AddField(&m_nHeight);
    AddField(&m_bScrollLimitLeft);
    AddField(&m_bScrollLimitRight);
    AddField(&m_bScrollLimitTop);
    AddField(&m_bScrollLimitBottom);
    AddField(&m_nScrollLeft);
    AddField(&m_nScrollRight);
    AddField(&m_nScrollTop);
    AddField(&m_nScrollBottom);
    AddField(&m_nFrameRate);
    AddField(&m_bTimeLimit);
    AddField(&m_nTimeLimit);
    AddField(&m_nWarningTime);
    AddField(&m_nScrollKindX);
    AddField(&m_nScrollKindY);
    AddField(&m_nAutoScrollX);
    AddField(&m_nAutoScrollY);
    AddField(&m_dGravity);
    AddField(&m_nHitLevel);
    AddField(&m_nHitPrecision);
    AddField(&m_nBgm);
    since(166, &m_bBgmLoop);
    since(199, &m_bBgmKeep);
    AddField(&m_bUseZ);
    AddField(&m_bTakeStock);
    AddField(&m_bStoreStock);
    since(183, &m_bStatusWindow);
    since(184, &m_bSkipClearWait);
    AddField(&m_bShowStageNo);
    since(225, &m_bShowReady);
    AddField(&m_bShowClear);
    AddField(&m_bShowGameOver);
    auto side = [&](const SideRanges& s, HitRange* item) {
        if (version >= 200) {
            range(s.walkBlock);
            range(s.flyBlock);
        }
        range(s.walkChara);
        if (version >= 155)
            range(s.flyChara);
        range(s.shot);
        if (item)
            range(*item);
        if (version >= 200) {
            AddField(&s.walkBlockPos);
            AddField(&s.flyBlockPos);
        }
        if (version >= 155) {
            AddField(&s.walkCharaPos);
            AddField(&s.flyCharaPos);
        }
    };
    side(HeroRanges(*this), &m_HeroItem);
    since(200, &m_nHeroBlockShow);
    AddField(&m_nHeroCharaShow);
    AddField(&m_nHeroShotShow);
    AddField(&m_nHeroItemShow);
    since(200, &m_nHeroBlockColor);
    AddField(&m_nHeroCharaColor);
    AddField(&m_nHeroShotColor);
    AddField(&m_nHeroItemColor);
    side(EnemyRanges(*this), nullptr);
    range(m_ItemChara);
    range(m_HeroShotChara);
    range(m_HeroShotShot);
    range(m_EnemyShotChara);
    range(m_EnemyShotShot);
    AddField(&m_nUndoCount);
    AddField(&m_nWidthDots);
    AddField(&m_nHeightDots);
    AddField(&m_nHitSteps);
    AddField(&m_dHitSteps);
    AddField(&m_dHitSteps2);
    AddField(&m_dSpeedLimit);
    AddField(&m_dGravityStep);
    AddField(&m_dSpeedLimitStep);
    AddField(&m_nHitSteps8);
    AddField(&m_bNoDamageOffScreen);
    AddField(&m_nHeroNoDamageSame);
    AddField(&m_nHeroNoDamageAny);
    AddField(&m_nEnemyNoDamageSame);
    AddField(&m_nEnemyNoDamageAny);
    AddString(&m_strName);
}

void cStage::SetDefaults()
{
    m_nFrameRate = 60;
    m_bTimeLimit = 0;
    m_nTimeLimit = 200;
    m_nWarningTime = 20;
    m_dGravity = 0.4;
    m_nHitLevel = 10;
    m_nHitPrecision = 0;
    m_bUseZ = 1;
    m_bStatusWindow = 1;
    m_bShowStageNo = 0;
    m_bShowReady = 1;
    m_bShowClear = 1;
    m_bShowGameOver = 1;
    m_bNoDamageOffScreen = 1;
    m_nHeroNoDamageSame = 30;
    m_nHeroNoDamageAny = 0;
    m_nEnemyNoDamageSame = 30;
    m_nEnemyNoDamageAny = 0;

    SetSideDefaults(HeroRanges(*this), 16, {12, 8});
    m_HeroItem = {16, 16};
    SetSideDefaults(EnemyRanges(*this), 12, {30, 30});
    m_ItemChara = {28, 28};
    m_HeroShotChara = m_HeroShotShot = {16, 16};
    m_EnemyShotChara = m_EnemyShotShot = {16, 16};
    m_nUndoCount = 1;
}

void cStage::Reset()
{
    DataRecord::Reset();
    m_Blocks.clear();
    m_Charas.clear();
    m_Items.clear();
    m_BlockCells.Release();
    m_CharaCells.Release();
    m_ItemCells.Release();
    m_PaletteBlocks.assign(1, cEdBlock());
    m_PaletteCharas.assign(1, cEdChara());
    m_PaletteItems.assign(1, cEdItem());
    SetDefaults();
    ResetStageBackgrounds(m_Backgrounds);
    m_RankingFlags.assign(kRankingFlagCount, 1);
    ResetStageSlots(m_Slots);
    if (m_form == StageForm::Game)
        return;
    SetSize(20, 15, 0, 0);
    ResetStageVariableNames(m_VarNames);
}

GridShape cStage::Shape() const
{
    GridShape shape;
    shape.width = m_nWidth;
    shape.height = m_nHeight;
    shape.pitch = m_nPitch;
    shape.exponent = m_nPitchShift;
    return shape;
}

// ---------------------------------------------------------------- file body

void cStage::Load(DataFile& file)
{
    OwnStagePalette own(*this);
    DataRecord::Load(file);
    LoadIntList(m_RankingFlags, file);
    LoadStageSlots(m_Slots, file);
    ReadPaletteLists(Palette(), file, CurrentValidationContext().stagePalette);
    if (file.Failed())
        return;
    ResetDefaultEntries(Palette());
    LoadCells(file);
    ReadRecordVector(m_Backgrounds, file, RecordListForm::Empty);
    ReadRecordVector(m_VarNames, file, RecordListForm::Empty);
    if (nFileVersion >= kFirstMarkedStageVersion) {
        int32_t marker = 0;
        file.ReadInt32(marker);
    }
    if (file.Failed())
        return;
    if (nFileVersion < kCurrentDataVersion)
        Migrate(nFileVersion);
    if (m_form == StageForm::Game)
        Validate();
    else
        ValidateLoaded();
}

void cStage::LoadCells(DataFile& file)
{
    // The grid is built from the size read: a size no editor makes is refused before
    // anything is allocated.
    const std::string refusal = StageSizeRefusal(m_nWidth, m_nHeight);
    if (!refusal.empty()) {
        file.Fail(refusal, StageSizeWords(m_nWidth, m_nHeight));
        return;
    }
    if (m_form == StageForm::Game) {
        LoadPlacedList(m_Blocks, file);
        LoadPlacedList(m_Charas, file);
        LoadPlacedList(m_Items, file);
        return;
    }
    // The cells the file leaves empty read as the closing validation would leave them,
    // and that pass then runs on the filled cells only.
    m_BlockCells.Assign(0, ValidatedEmpty<cEdBlock>());
    m_CharaCells.Assign(0, ValidatedEmpty<cEdChara>());
    m_ItemCells.Assign(0, ValidatedEmpty<cEdItem>());
    ResizeGrid(m_nWidth, m_nHeight, 0, 0);
    const GridShape shape = Shape();
    LoadCellList(m_BlockCells, file, shape);
    LoadCellList(m_CharaCells, file, shape);
    LoadCellList(m_ItemCells, file, shape);
}

void cStage::Migrate(int32_t version)
{
    if (version < 155) {
        m_HeroFlyChara = m_HeroWalkChara;
        m_EnemyFlyChara = m_EnemyWalkChara;
        m_nHeroWalkCharaPos = 0;
        m_nHeroFlyCharaPos = 0;
        m_nEnemyWalkCharaPos = 0;
        m_nEnemyFlyCharaPos = 0;
    }
    if (version < 166)
        m_bBgmLoop = 1;
    if (version < 181) {
        m_RankingFlags.resize(kRankingFlagCount, 0);
        m_RankingFlags[kRankHpLeft] = 0;
        m_RankingFlags[kRankSpLeft] = 0;
    }
    if (version < 183)
        m_bStatusWindow = 1;
    if (version < 184)
        m_bSkipClearWait = 0;
    if (version < 199)
        m_bBgmKeep = 0;
    if (version < 200) {
        m_HeroWalkBlock = {16, 24};
        m_HeroFlyBlock = {16, 16};
        m_nHeroWalkBlockPos = 1;
        m_nHeroFlyBlockPos = 0;
        m_nHeroBlockShow = 0;
        m_nHeroBlockColor = 5;
        m_EnemyWalkBlock = {16, 30};
        m_EnemyFlyBlock = {16, 30};
        m_nEnemyWalkBlockPos = 1;
        m_nEnemyFlyBlockPos = 1;
    }
    if (version < 208)
        m_nWheelDirection = 0;
    if (version < 225)
        m_bShowReady = 0;
}

void cStage::Save(DataFile& file)
{
    // What the loader would refuse is not written.
    const std::string refusal = StageSizeRefusal(m_nWidth, m_nHeight);
    if (!refusal.empty()) {
        file.Fail(refusal, StageSizeWords(m_nWidth, m_nHeight));
        return;
    }
    OwnStagePalette own(*this);
    // As Validate(), but the cells are checked by SaveCells.
    ValidateSettings();
    CompleteStagePalette(Palette());
    ValidatePaletteLists(Palette(), true);
    DataRecord::Save(file);
    SaveIntList(m_RankingFlags, file);
    SaveStageSlots(m_Slots, file);
    WritePaletteLists(Palette(), file);
    SaveCells(file);
    WriteRecordVector(m_Backgrounds, file);
    WriteRecordVector(m_VarNames, file);
    file.WriteInt32(kStageEndMarker);
}

// Checks the cells (each cell's check depends on it and the context alone, so a cell
// may be checked just before it is written, while it is at hand) and writes them.
void cStage::SaveCells(DataFile& file)
{
    if (m_form == StageForm::Game) {
        ValidatePlaced(true);
        SaveWholeList(m_Blocks, file);
        SaveWholeList(m_Charas, file);
        SaveWholeList(m_Items, file);
        return;
    }
    const GridShape shape = Shape();
    const ValidationContext& context = CurrentValidationContext();
    // The cells of a layer that are placed, their records checked first.
    auto placed = [&](auto& cells) {
        cells.ForEachHeldRecord([&context](auto& def) { ValidateDefinition(def, context, true); });
        return [&cells, &shape](auto&& visit) { ForEachPlaced(cells, shape, visit); };
    };
    // The position of each placed item among the items written, -1 for the other cells.
    CheckedVector<int32_t> itemOrder(m_ItemCells.size(), -1);
    int32_t written = 0;
    placed(m_ItemCells)([&](cEdItem&, int32_t index, int32_t, int32_t, HeldBy) {
        itemOrder[static_cast<size_t>(index)] = written++;
    });
    SavePlaced<cEdBlock>(file, placed(m_BlockCells), [](cEdBlock&, int32_t) {});
    SavePlaced<cEdChara>(file, placed(m_CharaCells), [&](cEdChara& chara, int32_t index) {
        int32_t carried = -1;
        if (chara.m_cControl == 1 && chara.m_bCarryItem && static_cast<size_t>(index) < itemOrder.size())
            carried = itemOrder[static_cast<size_t>(index)];
        chara.m_nCarriedItem = carried;
    });
    SavePlaced<cEdItem>(file, [&](auto&& visit) { ForEachPlaced(m_ItemCells, shape, visit); },
                        [](cEdItem&, int32_t) {});
}

void cStage::SaveWithSettingsOf(DataFile& file, cStage& settings)
{
    const std::string refusal = StageSizeRefusal(settings.m_nWidth, settings.m_nHeight);
    if (!refusal.empty()) {
        file.Fail(refusal);
        return;
    }
    OwnStagePalette own(*this);
    Validate();
    settings.DataRecord::Save(file);
    SaveIntList(settings.m_RankingFlags, file);
    SaveStageSlots(settings.m_Slots, file);
    WritePaletteLists(Palette(), file);
    SaveWholeList(m_Blocks, file);
    SaveWholeList(m_Charas, file);
    SaveWholeList(m_Items, file);
    WriteRecordVector(settings.m_Backgrounds, file);
    WriteRecordVector(settings.m_VarNames, file);
    file.WriteInt32(kStageEndMarker);
}

// ---------------------------------------------------------------- validation

void cStage::ClampScrollLimits()
{
    m_nScrollLeft = std::min(m_nScrollLeft, m_nWidth - 20);
    m_nScrollRight = std::min(m_nScrollRight, m_nWidth - 1);
    m_nScrollTop = std::min(m_nScrollTop, m_nHeight - 15);
    m_nScrollBottom = std::min(m_nScrollBottom, m_nHeight - 1);
}

void cStage::ValidateSettings()
{
    ClampScrollLimits();
    SetHitLevel(m_nHitLevel);
    if (!IndexBelow(m_nBgm, CurrentValidationContext().nBgms))
        m_nBgm = 0;
}

void cStage::Validate()
{
    OwnStagePalette own(*this);
    ValidateSettings();
    CompleteStagePalette(Palette());
    ValidateAll(1);
}

// Validate, for a stage just loaded in editor form.
void cStage::ValidateLoaded()
{
    OwnStagePalette own(*this);
    ValidateSettings();
    CompleteStagePalette(Palette());
    ValidatePaletteLists(Palette(), true);
    const ValidationContext& context = CurrentValidationContext();
    auto check = [&context](auto& def) { ValidateDefinition(def, context, true); };
    m_BlockCells.ForEachHeldRecord(check);
    m_CharaCells.ForEachHeldRecord(check);
    m_ItemCells.ForEachHeldRecord(check);
}

void cStage::ValidateAll(int32_t flag)
{
    OwnStagePalette own(*this);
    ValidatePaletteLists(Palette(), flag != 0);
    if (m_form == StageForm::Game) {
        ValidatePlaced(flag != 0);
        return;
    }
    const ValidationContext& context = CurrentValidationContext();
    auto check = [&context, flag](auto& def) { ValidateDefinition(def, context, flag != 0); };
    m_BlockCells.ForEachRecord(check);
    m_CharaCells.ForEachRecord(check);
    m_ItemCells.ForEachRecord(check);
}

void cStage::ValidatePlaced(bool second)
{
    const ValidationContext& context = CurrentValidationContext();
    auto check = [&context, second](auto& def) { ValidateDefinition(def, context, second); };
    m_Blocks.ForEachRecord(check);
    m_Charas.ForEachRecord(check);
    m_Items.ForEachRecord(check);
}

void cStage::SetHitLevel(int32_t level)
{
    // The level is a position in HitLevelNames plus one; outside it the steps per
    // frame would be 0 (a division by zero) or out of all bounds.
    level = std::clamp(level, 1, 19);
    m_nHitLevel = level;
    const bool highLimit = level >= 11;
    const int32_t n = highLimit ? level - 10 : level;
    m_nHitSteps = n;
    m_dHitSteps = n;
    m_dHitSteps2 = static_cast<double>(n) * n;
    m_nHitSteps6 = 6 * n;
    m_dSpeedLimit = highLimit ? 60.0 : 6.0 * n;
    m_dSpeedLimitStep = m_dSpeedLimit / n;
    m_dGravityStep = m_dGravity / m_dHitSteps2;
    m_nHitSteps8 = 8 * n;
}

// ---------------------------------------------------------------- inheritance

void cStage::ApplyInheritBlocks()
{
    OwnStagePalette own(*this);
    ApplyInheritPass(m_PaletteBlocks, m_BlockCells);
}

void cStage::ApplyInheritCharas()
{
    OwnStagePalette own(*this);
    ApplyInheritPass(m_PaletteCharas, m_CharaCells);
}

void cStage::ApplyInheritItems()
{
    OwnStagePalette own(*this);
    ApplyInheritPass(m_PaletteItems, m_ItemCells);
}

void cStage::RefreshStageInheritBlocks()
{
    OwnStagePalette own(*this);
    RefreshStageInherit(m_BlockCells);
}

void cStage::RefreshStageInheritCharas()
{
    OwnStagePalette own(*this);
    RefreshStageInherit(m_CharaCells);
}

void cStage::RefreshStageInheritItems()
{
    OwnStagePalette own(*this);
    RefreshStageInherit(m_ItemCells);
}

// ---------------------------------------------------------------- settings and palette

void cStage::AssignSettings(cStage& other, int32_t releaseCells)
{
    CopyFrom(other);
    m_Backgrounds = other.m_Backgrounds;
    m_VarNames = other.m_VarNames;
    m_Slots = other.m_Slots;
    m_RankingFlags = other.m_RankingFlags;
    if (!releaseCells)
        return;
    m_Blocks.clear();
    m_Charas.clear();
    m_Items.clear();
    m_BlockCells.Release();
    m_CharaCells.Release();
    m_ItemCells.Release();
    Release(m_PaletteBlocks);
    Release(m_PaletteCharas);
    Release(m_PaletteItems);
}

int cStage::LoadPaletteFile(const char* path, int32_t stripCR)
{
    OwnStagePalette own(*this);
    if (!LoadStagePaletteFile(path, Palette(), stripCR))
        return 0;
    RefreshStageInherit(m_BlockCells);
    RefreshStageInherit(m_CharaCells);
    RefreshStageInherit(m_ItemCells);
    return 1;
}

int cStage::SavePaletteFile(const char* path)
{
    return SaveStagePaletteFile(path, Palette());
}

void cStage::TakeLoaded(cStage&& loaded)
{
    std::string path = std::move(m_strLoadPath);
    const int32_t findNewest = m_bFindNewest;
    const int32_t succeeded = m_bLoaded;
    *this = std::move(loaded);
    m_strLoadPath = std::move(path);
    m_bFindNewest = findNewest;
    m_bLoaded = succeeded;
    if (StagePaletteLists().blocks == &m_PaletteBlocks)
        CurrentValidationContext().stagePalette = PaletteSizesOf(Palette());
}

// ---------------------------------------------------------------- grid

int cStage::SetSize(int32_t width, int32_t height, int32_t expandLeft, int32_t expandUp)
{
    return ResizeGrid(width, height, expandLeft, expandUp);
}

int cStage::ResizeGrid(int32_t width, int32_t height, int32_t expandLeft, int32_t expandUp)
{
    WriteECLog("SetSize In");
    const GridShape after = GridShape::OfSize(width, height);
    if (width <= 0 || height <= 0 || !after.IsConsistent()) {
        DebugMesBoxF("%s", "SetSize()\x82\xC5 0 \x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I");  // SetSize()で 0 を指定しました！
        return 0;
    }
    // A stage is never made larger than the loader takes.
    const std::string refusal = StageSizeRefusal(width, height);
    if (!refusal.empty()) {
        WriteLog("SetSize: %s", refusal.c_str());
        return 0;
    }
    const GridShape before = Shape();
    // A hero outside the part of the stage that stays is put into cell 0.
    bool heroCut = false;
    cEdChara hero;
    int32_t column = -1, row = -1;
    FindHero(column, row);
    if (column >= 0) {
        int32_t newColumn = column, newRow = row;
        if (!MapCellOnResize(before, after, expandLeft, expandUp, newColumn, newRow)) {
            heroCut = true;
            hero = m_CharaCells[static_cast<size_t>(CellIndex(column, row, before.exponent))];
        }
    }
    m_BlockCells.Resize(before, after, expandLeft, expandUp);
    m_CharaCells.Resize(before, after, expandLeft, expandUp);
    m_ItemCells.Resize(before, after, expandLeft, expandUp);
    m_nWidth = width;
    m_nHeight = height;
    m_nWidthDots = width * 32;
    m_nHeightDots = height * 32;
    m_nPitch = after.pitch;
    m_nPitchShift = after.exponent;
    if (heroCut)
        m_CharaCells.Set(0, hero);
    ClampScrollLimits();
    return 1;
}

void cStage::FindHero(int32_t& column, int32_t& row) const
{
    column = -1;
    row = -1;
    const GridShape shape = Shape();
    if (!shape.IsConsistent() || (!m_CharaCells.HoldsAny() && !IsHero(m_CharaCells.EmptyCell())))
        return;
    for (int32_t y = 0; y < shape.height; ++y)
        for (int32_t x = 0; x < shape.width; ++x) {
            int32_t index = CellIndex(x, y, shape.exponent);
            if (index < static_cast<int32_t>(m_CharaCells.size()) && IsHero(m_CharaCells[static_cast<size_t>(index)])) {
                column = x;
                row = y;
                return;
            }
        }
}

int32_t cStage::FindHeroIndex() const
{
    for (size_t i = 0; i < m_Charas.size(); ++i)
        if (IsHero(m_Charas.RecordOf(i)))
            return static_cast<int32_t>(i);
    return -1;
}

bool cStage::HasHero() const
{
    if (m_form == StageForm::Game)
        return FindHeroIndex() != -1;
    int32_t column = -1, row = -1;
    FindHero(column, row);
    return column != -1;
}

void cStage::PutChara(int32_t index, const cEdChara& definition)
{
    if (index < 0 || static_cast<size_t>(index) >= m_CharaCells.size()) {
        m_CharaCells.At(index);  // reports the bad index
        return;
    }
    cEdChara copy = definition;
    // The control is the cell's own, never inherited.
    if (copy.m_bbInherit.size() > 1)
        copy.m_bbInherit[1] = 0;
    const cEdChara& target = m_CharaCells[static_cast<size_t>(index)];
    const GridShape shape = Shape();
    if (!IsHero(copy) && IsHero(target)) {
        int32_t to = 0;
        bool found = false;
        for (int32_t y = 0; y < shape.height && !found; ++y)
            for (int32_t x = 0; x < shape.width && !found; ++x) {
                int32_t cell = CellIndex(x, y, shape.exponent);
                if (cell != index && cell < static_cast<int32_t>(m_CharaCells.size()) &&
                    m_CharaCells[static_cast<size_t>(cell)].IsEmpty()) {
                    to = cell;
                    found = true;
                }
            }
        m_CharaCells.Set(static_cast<size_t>(to), cEdChara(target));
    } else if (IsHero(copy) && !IsHero(target)) {
        int32_t column = -1, row = -1;
        FindHero(column, row);
        if (column >= 0)
            m_CharaCells.Clear(static_cast<size_t>(CellIndex(column, row, shape.exponent)));
    }
    m_CharaCells.Set(static_cast<size_t>(index), copy);
}

void cStage::PutCharaAt(int32_t column, int32_t row, const cEdChara& definition)
{
    PutChara(CellIndex(column, row, m_nPitchShift), definition);
}

void cStage::EnsureHero(const cEdChara& definition, int32_t sourceIndex)
{
    if (HasHero())
        return;
    OwnStagePalette own(*this);
    cEdChara hero = definition;
    if (const cPrjOption* options = CurrentProjectOptions())
        SetInherit(&hero, kInheritTypeChara,
                   options->m_nSource[cPrjOption::kSituationCommonToPlaced][kInheritTypeChara], sourceIndex,
                   options->m_bbInherit[cPrjOption::kSituationCommonToPlaced][kInheritTypeChara]);
    PutChara(0, hero);
}

void cStage::RemoveExtraHeroes()
{
    const GridShape shape = Shape();
    std::vector<int32_t> heroes;
    ForEachPlaced(m_CharaCells, shape, [&](cEdChara& chara, int32_t index, int32_t, int32_t, HeldBy) {
        if (IsHero(chara))
            heroes.push_back(index);
    });
    for (size_t i = 0; i + 1 < heroes.size(); ++i)
        m_CharaCells.Clear(static_cast<size_t>(heroes[i]));
}
