/*
 * Stores measured and drawn lines of text in a checksummed binary file and puts a rasteriser in
 * front of the real one that answers from them. Load and Save share a layout of a text header,
 * stamp lines, a body and a closing checksum. cCachedRasterizer reads the file once into a Store,
 * which its faces share with it; a CachedFace looks there first, and otherwise asks the real face
 * and lets the Store learn the answer. The Store's mutex guards the faces and counters, and is
 * released while the real rasteriser opens, measures or draws.
 */
#include "GlyphCache.h"

#include "FontFileCache.h"

#include "framework/Path.h"
#include "framework/Thread.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace glyphcache {

namespace {

const char* const kHeader = "pellicor-glyphs 1\n";
const char* const kBody = "glyphs\n";
constexpr int32_t kMaxSide = 4096;

uint64_t Checksum(const char* data, size_t size)
{
    uint64_t hash = 1469598103934665603ULL;  // FNV-1a
    // The cast to unsigned matters: where char is signed, a byte above 0x7F would be sign-extended
    // and change the upper bits of the sum too.
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<unsigned char>(data[i])) * 1099511628211ULL;
    return hash;
}

// Appends numbers lowest byte first whatever the machine's own order, so 258 in four bytes becomes
// 02 01 00 00. Reader undoes exactly this.
class Writer {
public:
    void Number(uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            m_Bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    // Negative values pass through their unsigned form: -1 is written as four FF bytes, and
    // Reader::Int casts it back.
    void Int(int32_t value) { Number(static_cast<uint32_t>(value), 4); }
    void Text(const std::string& text)
    {
        // The length goes first, so a text may hold any byte, tabs and line ends included.
        Number(text.size(), 4);
        m_Bytes += text;
    }
    std::string& Bytes() { return m_Bytes; }

private:
    std::string m_Bytes;
};

// Reads what Writer wrote. The position never passes the end of the data, so the subtraction in
// the length tests cannot wrap. It keeps a reference, so the string must outlive it.
class Reader {
public:
    Reader(const std::string& bytes, size_t at) : m_Bytes(bytes), m_nAt(at) {}
    bool Number(uint64_t& value, int bytes)
    {
        if (m_Bytes.size() - m_nAt < static_cast<size_t>(bytes))
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<uint64_t>(static_cast<unsigned char>(m_Bytes[m_nAt++])) << (8 * i);
        return true;
    }
    bool Int(int32_t& value)
    {
        uint64_t raw = 0;
        if (!Number(raw, 4))
            return false;
        value = static_cast<int32_t>(static_cast<uint32_t>(raw));
        return true;
    }
    // Bounds a side before it is used as a size: width times height is then at most 4096 * 4096 =
    // 16777216 bytes.
    bool Side(int32_t& value) { return Int(value) && value >= 0 && value <= kMaxSide; }
    bool Text(std::string& text, size_t size)
    {
        if (m_Bytes.size() - m_nAt < size)
            return false;
        text.assign(m_Bytes, m_nAt, size);
        m_nAt += size;
        return true;
    }
    bool Text(std::string& text)
    {
        uint64_t size = 0;
        return Number(size, 4) && Text(text, size);
    }
    bool Ended() const { return m_nAt == m_Bytes.size(); }

private:
    const std::string& m_Bytes;
    size_t m_nAt;
};

// Reads the fields in the order Save writes them; the two must be changed together. A false return
// may leave `face` half filled, which Load deals with by dropping everything it read.
bool ReadFace(Reader& in, Face& face)
{
    uint64_t count = 0;
    if (!in.Text(face.file) || !in.Number(count, 4))
        return false;
    // The count needs no limit of its own: nothing is reserved from it, and one that is too large
    // fails at the first entry the data does not hold.
    for (uint64_t i = 0; i < count; ++i) {
        std::string text;
        Measured m;
        if (!in.Text(text) || !in.Side(m.width) || !in.Side(m.height))
            return false;
        face.measured[text] = m;
    }
    if (!in.Number(count, 4))
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        std::string text, coverage;
        uint64_t drawn = 0;
        Rendered r;
        // The coverage has no length of its own; it follows from the sides, one byte a pixel, so
        // 12 by 16 means 192 bytes. Both sides must therefore be checked before it is read.
        if (!in.Text(text) || !in.Number(drawn, 1) || drawn > 1 || !in.Side(r.bitmap.width) ||
            !in.Side(r.bitmap.height) || !in.Text(coverage, static_cast<size_t>(r.bitmap.width) * r.bitmap.height))
            return false;
        r.drawn = drawn == 1;
        r.bitmap.coverage.assign(coverage.begin(), coverage.end());
        face.rendered[text] = std::move(r);
    }
    return true;
}

}  // namespace

std::string DefaultFile()
{
    const std::string fontFiles = fontcache::DefaultFile();
    // Swaps only the last part of the path, so ".../pellicor/font-files" becomes
    // ".../pellicor/glyphs".
    return fontFiles.empty() ? fontFiles : std::filesystem::path(fontFiles).replace_filename("glyphs").string();
}

bool Load(const std::string& cacheFile, Faces& faces)
{
    faces.clear();
    if (cacheFile.empty())
        return false;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(cacheFile, file, kMaxFileBytes))
        return false;
    const std::string bytes(file.begin(), file.end());
    // Frees the vector's memory at once, since the bytes now live in the string; clear() would
    // keep the capacity.
    std::vector<uint8_t>().swap(file);
    // The size test must come first: the code below subtracts 8 from the size, which would wrap
    // for a shorter file.
    if (bytes.size() < 8 || bytes.compare(0, std::strlen(kHeader), kHeader) != 0)
        return false;
    // The last eight bytes are the checksum of everything before them. It is tested before any
    // stamp or count is interpreted.
    Reader sum(bytes, bytes.size() - 8);
    uint64_t kept = 0;
    if (!sum.Number(kept, 8) || kept != Checksum(bytes.data(), bytes.size() - 8))
        return false;
    const std::string whole = bytes.substr(0, bytes.size() - 8);
    // kHeader includes its line end, so this is the start of the first stamp line, or of the body
    // line when there are no stamps.
    size_t at = std::strlen(kHeader);
    for (;;) {
        const size_t end = whole.find('\n', at);
        if (end == std::string::npos)
            return false;
        const std::string line = whole.substr(at, end - at);
        at = end + 1;
        if (line + "\n" == kBody)
            break;
        // The path is the last field, and a path may not hold a tab.
        const size_t tab = line.rfind('\t');
        if (line.compare(0, 6, "stamp\t") != 0 || tab == std::string::npos ||
            fontcache::StampLine(line.substr(tab + 1)) != line)
            return false;
    }
    Reader in(whole, at);
    uint64_t count = 0;
    Faces read;
    if (!in.Number(count, 4))
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        std::string name;
        int32_t height = 0, width = 0;
        // The name and both sizes are read before the key is built from them, because || evaluates
        // from left to right.
        if (!in.Text(name) || !in.Int(height) || !in.Int(width) || !ReadFace(in, read[{name, height, width}]))
            return false;
    }
    // Bytes left over mean the counts and the data disagree, so the file is refused.
    if (!in.Ended())
        return false;
    faces = std::move(read);
    return true;
}

bool Save(const std::string& cacheFile, const Faces& faces, const std::vector<std::string>& decidingPaths)
{
    if (cacheFile.empty())
        return false;
    Writer out;
    out.Bytes() = kHeader;
    std::set<std::string> stamped;
    for (const std::string& path : decidingPaths) {
        // A tab or line end in a path would break the stamp line, which Load takes apart at its
        // last tab.
        if (path.empty() || path.find_first_of("\t\n") != std::string::npos)
            return false;
        if (stamped.insert(path).second)
            out.Bytes() += fontcache::StampLine(path) + "\n";
    }
    out.Bytes() += kBody;
    out.Number(faces.size(), 4);
    for (const auto& [key, face] : faces) {
        out.Text(std::get<0>(key));
        out.Int(std::get<1>(key));
        out.Int(std::get<2>(key));
        out.Text(face.file);
        out.Number(face.measured.size(), 4);
        for (const auto& [text, m] : face.measured) {
            out.Text(text);
            out.Int(m.width);
            out.Int(m.height);
        }
        out.Number(face.rendered.size(), 4);
        for (const auto& [text, r] : face.rendered) {
            out.Text(text);
            out.Number(r.drawn ? 1 : 0, 1);
            out.Int(r.bitmap.width);
            out.Int(r.bitmap.height);
            out.Bytes().append(r.bitmap.coverage.begin(), r.bitmap.coverage.end());
        }
    }
    // The argument is computed before Number appends anything, so the sum covers all bytes except
    // its own eight.
    out.Number(Checksum(out.Bytes().data(), out.Bytes().size()), 8);
    return fontcache::ReplaceFile(cacheFile, out.Bytes());
}

}  // namespace glyphcache

// State shared by the rasteriser and the faces it hands out. It is held by shared_ptr, so it lives
// as long as the last of them. The paths and functions are set in the constructor; the members
// below them are used under the mutex.
struct cCachedRasterizer::Store {
    std::mutex mutex;
    std::string file;
    std::function<std::vector<std::string>()> decidingPaths;
    std::function<bool()> keyHolds;
    bool read = false;
    glyphcache::Faces faces;
    size_t lines = 0;
    bool learning = true;
    bool changed = false;

    // The caller holds the mutex. Only the first call does anything, even if it finds no usable
    // file.
    void Read()
    {
        if (read)
            return;
        read = true;
        // The further check runs before the file is opened, and an empty keyHolds counts as
        // agreement. Lines from the file count towards kMaxLines: 2000 of them leave room for 48
        // new ones.
        if (!file.empty() && (!keyHolds || keyHolds()) && glyphcache::Load(file, faces))
            for (const auto& [key, face] : faces)
                lines += face.measured.size() + face.rendered.size();
    }

    // Keeps a line's answer while there is room.
    template <class Map, class Value>
    void Learn(Map& map, const std::string& line, Value value)
    {
        // emplace comes last so that nothing is inserted once learning has ended or the room is
        // used up. When two threads bring the same line, the first answer stays and is counted
        // once.
        if (!learning || lines >= kMaxLines || !map.emplace(line, std::move(value)).second)
            return;
        ++lines;
        changed = true;
    }
};

namespace {

// A face that answers what the store holds and asks the real face, opened when first
// needed, for the rest.
class CachedFace : public IFontFace {
public:
    CachedFace(std::shared_ptr<cCachedRasterizer::Store> store, IGlyphRasterizer& real, glyphcache::FaceKey key,
               std::unique_ptr<IFontFace> face)
        : m_pStore(std::move(store)), m_Real(real), m_Key(std::move(key)), m_pFace(std::move(face))
    {
    }

    void Measure(const std::string& sjisLine, int32_t& width, int32_t& height) override
    {
        {
            // This lock ends with the block, so other faces are not held up while the real face
            // works. Two threads may then measure the same line, which Learn copes with.
            std::lock_guard lock(m_pStore->mutex);
            const auto& measured = m_pStore->faces[m_Key].measured;
            if (const auto found = measured.find(sjisLine); found != measured.end()) {
                width = found->second.width;
                height = found->second.height;
                return;
            }
        }
        // Without a real face the size is zero, and that answer is not learned.
        width = height = 0;
        if (!RealFace())
            return;
        m_pFace->Measure(sjisLine, width, height);
        std::lock_guard lock(m_pStore->mutex);
        m_pStore->Learn(m_pStore->faces[m_Key].measured, sjisLine, glyphcache::Measured{width, height});
    }

    bool Render(const std::string& sjisLine, GlyphBitmap& bitmap) override
    {
        {
            std::lock_guard lock(m_pStore->mutex);
            const auto& rendered = m_pStore->faces[m_Key].rendered;
            if (const auto found = rendered.find(sjisLine); found != rendered.end()) {
                bitmap = found->second.bitmap;
                return found->second.drawn;
            }
        }
        // The caller's bitmap is emptied first, so it holds nothing old when the face cannot be
        // opened.
        bitmap = GlyphBitmap();
        if (!RealFace())
            return false;
        const bool drawn = m_pFace->Render(sjisLine, bitmap);
        std::lock_guard lock(m_pStore->mutex);
        m_pStore->Learn(m_pStore->faces[m_Key].rendered, sjisLine, glyphcache::Rendered{drawn, bitmap});
        return drawn;
    }

    std::string SourceFile() const override
    {
        // Answered from the store, so asking for the file does not open the real face.
        std::lock_guard lock(m_pStore->mutex);
        return m_pStore->faces[m_Key].file;
    }

private:
    // Opens the real face at most once, even after a failure. It has a mutex of its own, so
    // opening a font does not block the store. The returned pointer stays valid for this object's
    // life, as m_pFace is not replaced once set.
    IFontFace* RealFace()
    {
        std::lock_guard lock(m_OpenMutex);
        if (!m_pFace && !m_bOpenTried) {
            m_bOpenTried = true;
            m_pFace = m_Real.OpenFace(std::get<0>(m_Key), std::get<1>(m_Key), std::get<2>(m_Key));
        }
        return m_pFace.get();
    }

    std::shared_ptr<cCachedRasterizer::Store> m_pStore;
    IGlyphRasterizer& m_Real;
    const glyphcache::FaceKey m_Key;
    std::mutex m_OpenMutex;
    std::unique_ptr<IFontFace> m_pFace;
    bool m_bOpenTried = false;
};

}  // namespace

cCachedRasterizer::cCachedRasterizer(IGlyphRasterizer& real, std::string cacheFile,
                                     std::function<std::vector<std::string>()> decidingPaths,
                                     std::function<bool()> keyHolds)
    : m_Real(real), m_pStore(std::make_shared<Store>())
{
    m_pStore->file = std::move(cacheFile);
    m_pStore->decidingPaths = std::move(decidingPaths);
    m_pStore->keyHolds = std::move(keyHolds);
}

cCachedRasterizer::~cCachedRasterizer()
{
    // The reading thread uses this object's members, so it has to end before they are destroyed.
    WaitForReading();
    Save();
}

void cCachedRasterizer::WaitForReading()
{
    // Uses up the flag: if Prepare has not run yet, a later call starts no thread; if it is just
    // running, this waits until m_Reading is set. The second flag then lets one caller join while
    // the others wait for it.
    std::call_once(m_ReadingStarted, [] {});
    std::call_once(m_ReadingJoined, [this] {
        if (m_Reading.joinable())
            m_Reading.join();
    });
}

std::unique_ptr<IFontFace> cCachedRasterizer::OpenFace(const std::string& sjisFaceName, int32_t height,
                                                       int32_t width)
{
    WaitForReading();
    glyphcache::FaceKey key{sjisFaceName, height, width};
    {
        std::lock_guard lock(m_pStore->mutex);
        m_pStore->Read();
        // A face known from the file gets no real face yet; RealFace opens one when a line is
        // missing.
        if (m_pStore->faces.count(key))
            return std::make_unique<CachedFace>(m_pStore, m_Real, std::move(key), nullptr);
    }
    std::unique_ptr<IFontFace> face = m_Real.OpenFace(sjisFaceName, height, width);
    const std::string file = face ? face->SourceFile() : std::string();
    if (file.empty())
        return face;  // nothing to stamp it by: not kept
    std::lock_guard lock(m_pStore->mutex);
    // The entry must be made before `key` is moved away in the next line, and before the face uses
    // it.
    m_pStore->faces[key].file = file;
    return std::make_unique<CachedFace>(m_pStore, m_Real, std::move(key), std::move(face));
}

void cCachedRasterizer::Prepare()
{
    std::call_once(m_ReadingStarted, [this] {
        StartThreadOrRunHere(m_Reading, [this] {
            // The result is taken under the lock but used after it, so the store is not locked
            // while the real rasteriser gets ready.
            bool held;
            {
                std::lock_guard lock(m_pStore->mutex);
                m_pStore->Read();
                held = !m_pStore->faces.empty();
            }
            if (!held)
                m_Real.Prepare();
        });
    });
}

void cCachedRasterizer::PrepareLater()
{
    // Joining first means that a Prepare begun on the reading thread has finished before the real
    // rasteriser is called again below.
    WaitForReading();
    {
        std::lock_guard lock(m_pStore->mutex);
        m_pStore->learning = false;
    }
    m_Real.Prepare();
}

bool cCachedRasterizer::Save()
{
    WaitForReading();
    std::lock_guard lock(m_pStore->mutex);
    if (!m_pStore->changed)
        return true;
    std::vector<std::string> paths = m_pStore->decidingPaths ? m_pStore->decidingPaths() : std::vector<std::string>();
    // Each face's font file is stamped as well, so changing one font makes the whole file stale at
    // the next start.
    for (const auto& [key, face] : m_pStore->faces)
        paths.push_back(face.file);
    if (!glyphcache::Save(m_pStore->file, m_pStore->faces, paths))
        return false;
    // Cleared only after a successful write, so a failed one is tried again by the next call, at
    // the latest in the destructor.
    m_pStore->changed = false;
    return true;
}
