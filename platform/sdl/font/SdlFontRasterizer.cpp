/*
 * Turns Shift-JIS lines of text into bitmaps of 0 and 255 through SDL_ttf. OpenFace converts the
 * face name to UTF-8, has FindFontFile choose a file and index, maps the file with MapFontFile and
 * hands the opened font to an SdlFontFace, which then measures and renders on its own. The finder
 * and the table of mappings are shared by the whole process, while the mapped bytes live only as
 * long as some face holds them. Faces have to be destroyed before the rasterizer that opened them,
 * because its destructor shuts SDL_ttf down.
 */
#include "SdlFontRasterizer.h"

#include "FontFinder.h"

#include "framework/Log.h"
#include "framework/ShiftJis.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kDefaultFontFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const char* const kDefaultFamily = "IPAGothic";

bool FileExists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The look-ups of the program's life, kept across starts in the user's cache.
FontFinder& SystemFinder()
{
    static FontFinder finder(fontcache::DefaultFile());
    return finder;
}

// A font file mapped into memory once, shared by every face opened from it.
class MappedFont {
public:
    // Takes over a mapping made by mmap; `size` must be the mapped length, since the destructor
    // unmaps exactly that much.
    MappedFont(const void* data, size_t size) : m_pData(data), m_nSize(size) {}
    ~MappedFont() { munmap(const_cast<void*>(m_pData), m_nSize); }
    MappedFont(const MappedFont&) = delete;
    MappedFont& operator=(const MappedFont&) = delete;
    const void* Data() const { return m_pData; }
    size_t Size() const { return m_nSize; }

private:
    const void* m_pData;
    size_t m_nSize;
};

// The mapping of `path`, shared while any face uses it; null when the file cannot be mapped.
std::shared_ptr<MappedFont> MapFontFile(const std::string& path)
{
    static std::mutex mutex;
    // Weak pointers, so that the table itself never keeps a file mapped; an expired entry stays
    // and is filled again on the next request.
    static std::map<std::string, std::weak_ptr<MappedFont>> mapped;
    // Held through the open and the mmap, so two threads asking for the same path end up with one
    // mapping.
    std::lock_guard lock(mutex);
    if (std::shared_ptr<MappedFont> known = mapped[path].lock())
        return known;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    void* data = MAP_FAILED;
    // mmap refuses a length of zero, and SDL_RWFromConstMem takes its size as an int, hence both
    // limits.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= INT_MAX)
        data = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    // Also reached when fstat failed or the size was refused. A good mapping is unaffected by the
    // close of its descriptor.
    if (data == MAP_FAILED)
        return nullptr;
    auto font = std::make_shared<MappedFont>(data, static_cast<size_t>(st.st_size));
    mapped[path] = font;
    return font;
}

// Drops what the system font does not draw: line feeds and other control codes, and
// bytes with no Shift-JIS meaning (converted to U+FFFD).
std::string DrawableUtf8(const std::string& sjis)
{
    std::string utf8 = SjisToUtf8(sjis);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Testing single bytes is enough: every byte of a multi-byte UTF-8 character is 0x80 or
        // above, so none is taken for a control code.
        if (c < 0x20 || c == 0x7F)
            continue;
        if (utf8.compare(i, 3, "\xEF\xBF\xBD") == 0) {  // U+FFFD
            // Together with the loop's own step this passes the three bytes of the character.
            i += 2;
            continue;
        }
        out += utf8[i];
    }
    return out;
}

class SdlFontFace : public IFontFace {
public:
    SdlFontFace(TTF_Font* font, std::string path, std::shared_ptr<MappedFont> file, int32_t height, double stretch)
        : m_font(font), m_strPath(std::move(path)), m_pFile(std::move(file)), m_nHeight(height), m_dStretch(stretch)
    {
    }
    // The body runs before the members are destroyed, so the mapped bytes are still there while
    // the font closes.
    ~SdlFontFace() override { TTF_CloseFont(m_font); }

    std::string SourceFile() const override { return m_strPath; }

    void Measure(const std::string& sjisLine, int32_t& width, int32_t& height) override
    {
        // The height is the cell asked for, not the font's own, and is set even for an empty line;
        // the width stays 0 when nothing is drawable or SDL_ttf fails.
        height = m_nHeight;
        width = 0;
        std::string text = DrawableUtf8(sjisLine);
        int w = 0, h = 0;
        if (!text.empty() && TTF_SizeUTF8(m_font, text.c_str(), &w, &h) == 0)
            width = Stretched(w);
    }

    bool Render(const std::string& sjisLine, GlyphBitmap& bitmap) override
    {
        bitmap = GlyphBitmap();
        std::string text = DrawableUtf8(sjisLine);
        // A line with nothing to draw succeeds with an empty bitmap; false is kept for a failed
        // rendering.
        if (text.empty())
            return true;
        SDL_Color white = {255, 255, 255, 255};
        SDL_Surface* surface = TTF_RenderUTF8_Solid(m_font, text.c_str(), white);
        if (!surface)
            return false;
        // Solid rendering gives 8-bit pixels: 0 background, anything else the glyph.
        bitmap.width = Stretched(surface->w);
        bitmap.height = surface->h;
        bitmap.coverage.assign(static_cast<size_t>(bitmap.width) * bitmap.height, 0);
        SDL_LockSurface(surface);
        const uint8_t* pixels = static_cast<const uint8_t*>(surface->pixels);
        // Widening repeats source columns and narrowing skips some. With a stretch of 1.5, a
        // surface 3 wide becomes 5 wide and takes columns 0, 0, 1, 2, 2.
        std::vector<int> column(static_cast<size_t>(bitmap.width));  // the source column of each, every row alike
        for (int x = 0; x < bitmap.width; ++x)
            column[x] = std::min(surface->w - 1, static_cast<int>(x / m_dStretch));
        for (int y = 0; y < surface->h; ++y) {
            // Surface rows are `pitch` bytes apart, which can be more than the width; the coverage
            // rows are packed without gaps.
            const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * surface->pitch;
            uint8_t* out = bitmap.coverage.data() + static_cast<size_t>(y) * bitmap.width;
            for (int x = 0; x < bitmap.width; ++x)
                out[x] = row[column[x]] ? 255 : 0;
        }
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
        return true;
    }

private:
    // Rounds to the nearest pixel: 7 at a stretch of 1.5 is 10.5 and gives 11.
    int32_t Stretched(int w) const { return static_cast<int32_t>(w * m_dStretch + 0.5); }

    TTF_Font* m_font;
    std::string m_strPath;
    std::shared_ptr<MappedFont> m_pFile;  // the bytes the font reads, kept while it lives
    int32_t m_nHeight;
    double m_dStretch;
};

}  // namespace

SdlFontRasterizer::SdlFontRasterizer()
{
    // Remembered so that TTF_Quit is called only to match a TTF_Init that succeeded.
    m_bReady = TTF_Init() == 0;
    if (!m_bReady)
        WriteLog("TTF_Init Err %s", TTF_GetError());
}

SdlFontRasterizer::~SdlFontRasterizer()
{
    if (m_bReady)
        TTF_Quit();
}

void SdlFontRasterizer::LoadConfiguration()
{
    std::string file;
    int index = 0;
    SystemFinder().Find(kDefaultFamily, file, index);
}

bool SdlFontRasterizer::FindFontFile(const std::string& utf8FaceName, std::string& file, int& index)
{
    index = 0;
    if (SystemFinder().Find(utf8FaceName, file, index))
        return true;
    // The fixed path comes before the look-up by family, so the usual fallback costs one stat.
    if (FileExists(kDefaultFontFile)) {
        file = kDefaultFontFile;
        return true;
    }
    return SystemFinder().Find(kDefaultFamily, file, index);
}

std::unique_ptr<IFontFace> SdlFontRasterizer::OpenFace(const std::string& sjisFaceName, int32_t height, int32_t width)
{
    if (!m_bReady)
        return nullptr;
    std::string file;
    int index = 0;
    if (!FindFontFile(SjisToUtf8(sjisFaceName), file, index)) {
        WriteLog("font file for %s not found", sjisFaceName.c_str());
        return nullptr;
    }
    // The largest size whose cell is no higher than the asked height, the face opened once.
    int32_t cell = std::max<int32_t>(1, height < 0 ? -height : height);
    std::shared_ptr<MappedFont> bytes = MapFontFile(file);
    // A file that cannot be mapped is opened by its path instead. The 1 makes the font free the
    // SDL_RWops when it closes, but not the bytes behind it, which the face must hold.
    TTF_Font* font = bytes ? TTF_OpenFontIndexRW(SDL_RWFromConstMem(bytes->Data(), static_cast<int>(bytes->Size())),
                                                 1, cell, index)
                           : TTF_OpenFontIndex(file.c_str(), cell, index);
    if (!font) {
        WriteLog("TTF_OpenFont Err %s %s", file.c_str(), TTF_GetError());
        return nullptr;
    }
    // A font's line height often exceeds its nominal size. If size 16 gives a height of 18, sizes
    // 15, 14 and so on are tried until the height is 16 or less, or size 1 is reached.
    for (int size = cell - 1; size >= 1 && TTF_FontHeight(font) > cell; --size)
        if (TTF_SetFontSize(font, size) != 0)
            break;
    double stretch = 1.0;
    int advance = 0;
    // Measured after the size is settled, as the advance depends on it. A width of 8 against an
    // advance of 10 for '0' gives 0.8; a width of zero or less keeps the font's own proportions.
    if (width > 0 && TTF_GlyphMetrics(font, '0', nullptr, nullptr, nullptr, nullptr, &advance) == 0 && advance > 0)
        stretch = static_cast<double>(width) / advance;
    return std::make_unique<SdlFontFace>(font, file, std::move(bytes), cell, stretch);
}
