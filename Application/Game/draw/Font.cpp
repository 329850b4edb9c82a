/*
 * Draws Shift-JIS text onto surfaces under either Direct3D or DirectDraw, with lpDTCon telling
 * which one is active. Font::Create must run first, since it opens the system face, makes the Work
 * surface and fills the glyph caches. Draw then picks a route by the target's memory. DrawChars
 * walks the text cell by cell, blitting cached glyphs straight to the target and rendering the
 * rest through DrawTextLines, often into Work, which is blitted over afterwards. Letters a to z
 * may come from a picture in a second pass that repeats the same cell steps. Restore redraws the
 * caches after their surfaces are lost.
 */
#include "draw/Font.h"

#include "draw/Blit.h"
#include "draw/DrawBatch.h"
#include "draw/Distortion.h"
#include "draw/DrawContext.h"
#include "draw/PaletteFill.h"
#include "draw/VirtualBackBuffer.h"
#include "framework/CheckedVector.h"
#include "framework/Log.h"
#include "framework/ShiftJis.h"
#include "framework/TextField.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>

// The characters are spelled as raw Shift-JIS bytes, so the encoding of the source does not
// matter. BuildFullCache reads them two bytes at a time up to the closing zero, and a cache with
// fewer cells than characters keeps the earlier ones.
const char* const kFixedFullWidthSet =
    "\x82\x4F\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54\x82\x55\x82\x56\x82\x57\x82\x58\x81\x5B\x81\x60\x81\x41\x81\x42\x81\x44\x81\x49"  // ０１２３４５６７８９ー～、。．！
    "\x81\x48\x81\x75\x81\x76\x81\x69\x81\x6A\x81\x45\x81\x63\x81\xA6\x81\xA8\x81\xAA\x81\xAB\x81\xA9\x81\x7B\x81\x7C\x81\x81\x81\x9B"  // ？「」（）・…※→↑↓←＋－＝○
    "\x81\x9C\x81\x7E\x82\x60\x82\x61\x82\x62\x82\x63\x82\x64\x82\x65\x82\x66\x82\x67\x82\x68\x82\x69\x82\x6A\x82\x6B\x82\x6C\x82\x6D"  // ●×ＡＢＣＤＥＦＧＨＩＪＫＬＭＮ
    "\x82\x6E\x82\x6F\x82\x70\x82\x71\x82\x72\x82\x73\x82\x74\x82\x75\x82\x76\x82\x77\x82\x78\x82\x79\x82\x81\x82\x82\x82\x83\x82\x84"  // ＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄ
    "\x82\x85\x82\x86\x82\x87\x82\x88\x82\x89\x82\x8A\x82\x8B\x82\x8C\x82\x8D\x82\x8E\x82\x8F\x82\x90\x82\x91\x82\x92\x82\x93\x82\x94"  // ｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔ
    "\x82\x95\x82\x96\x82\x97\x82\x98\x82\x99\x82\x9A\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9\x82\xAB\x82\xAD\x82\xAF\x82\xB1"  // ｕｖｗｘｙｚあいうえおかきくけこ
    "\x82\xB3\x82\xB5\x82\xB7\x82\xB9\x82\xBB\x82\xBD\x82\xBF\x82\xC2\x82\xC4\x82\xC6\x82\xC8\x82\xC9\x82\xCA\x82\xCB\x82\xCC\x82\xCD"  // さしすせそたちつてとなにぬねのは
    "\x82\xD0\x82\xD3\x82\xD6\x82\xD9\x82\xDC\x82\xDD\x82\xDE\x82\xDF\x82\xE0\x82\xE2\x82\xE4\x82\xE6\x82\xE7\x82\xE8\x82\xE9\x82\xEA"  // ひふへほまみむめもやゆよらりるれ
    "\x82\xEB\x82\xED\x82\xF0\x82\xF1\x82\xAA\x82\xAC\x82\xAE\x82\xB0\x82\xB2\x82\xB4\x82\xB6\x82\xB8\x82\xBA\x82\xBC\x82\xBE\x82\xC0"  // ろわをんがぎぐげござじずぜぞだぢ
    "\x82\xC3\x82\xC5\x82\xC7\x82\xCE\x82\xD1\x82\xD4\x82\xD7\x82\xDA\x82\xCF\x82\xD2\x82\xD5\x82\xD8\x82\xDB\x82\x9F\x82\xA1\x82\xA3"  // づでどばびぶべぼぱぴぷぺぽぁぃぅ
    "\x82\xA5\x82\xA7\x82\xC1\x82\xE1\x82\xE3\x82\xE5\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49\x83\x4A\x83\x4C\x83\x4E\x83\x50\x83\x52"  // ぇぉっゃゅょアイウエオカキクケコ
    "\x83\x54\x83\x56\x83\x58\x83\x5A\x83\x5C\x83\x5E\x83\x60\x83\x63\x83\x65\x83\x67\x83\x69\x83\x6A\x83\x6B\x83\x6C\x83\x6D\x83\x6E"  // サシスセソタチツテトナニヌネノハ
    "\x83\x71\x83\x74\x83\x77\x83\x7A\x83\x7D\x83\x7E\x83\x80\x83\x81\x83\x82\x83\x84\x83\x86\x83\x88\x83\x89\x83\x8A\x83\x8B\x83\x8C"  // ヒフヘホマミムメモヤユヨラリルレ
    "\x83\x8D\x83\x8F\x83\x92\x83\x93\x83\x4B\x83\x4D\x83\x4F\x83\x51\x83\x53\x83\x55\x83\x57\x83\x59\x83\x5B\x83\x5D\x83\x5F\x83\x61"  // ロワヲンガギグゲゴザジズゼゾダヂ
    "\x83\x64\x83\x66\x83\x67\x83\x6F\x83\x72\x83\x75\x83\x78\x83\x7B\x83\x94\x83\x70\x83\x73\x83\x76\x83\x79\x83\x7C\x83\x40\x83\x42"  // ヅデトバビブベボヴパピプペポァィ
    "\x83\x44\x83\x46\x83\x48\x83\x62\x83\x83\x83\x85\x83\x87\x81\xA0\x81\xA1\x81\x99\x81\x9A\x81\x93\x81\x95\x81\x83\x81\x84\x81\x46"  // ゥェォッャュョ□■☆★％＆＜＞：
    ;

namespace {

constexpr int32_t kCentre = 10000;  // x or y of a box centred on the box picture
const char kSpaceFullWidth[] = "\x81\x40";  // "　"

// A lead byte at the very end of the text has no partner and counts as a single byte, so callers
// may read text[i + 1] whenever this returns true.
bool IsDoubleByteAt(const std::string& text, size_t i)
{
    return i + 1 < text.size() && IsSjisLeadByte(static_cast<unsigned char>(text[i])) &&
           IsSjisTrailByte(static_cast<unsigned char>(text[i + 1]));
}

// The key of the cache index, lead byte first: bytes 82 A0 give 0x82A0. The casts to unsigned char
// stop bytes of 0x80 and above from being sign-extended into the upper half.
uint16_t CharCode(const char* ch)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(ch[0]) << 8 | static_cast<unsigned char>(ch[1]));
}

// The text up to its first zero byte.
std::string UpToZero(const std::string& text)
{
    size_t end = text.find('\0');
    return end == std::string::npos ? text : text.substr(0, end);
}

// Gives at least one line, so empty text is one empty line and a closing line feed adds another
// empty one: "A\n" gives "A" and "".
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// The pixels a surface is drawn in by the system font (the render target or the
// DirectDraw surface).
cSoftImage* SurfaceImage(DDSURFACEDATA* sd)
{
    // A null result covers both a missing surface and one without its device part; DrawTextLines
    // draws nothing in that case.
    if (!sd)
        return nullptr;
    if (lpDTCon)
        return sd->lpDT ? sd->lpDT->lpSurface : nullptr;
    return sd->lpDDPart ? sd->lpDDPart->lpSurface : nullptr;
}

bool HasDevicePart(const DDSURFACEDATA* sd)
{
    return sd && (lpDTCon ? sd->lpDT != nullptr : sd->lpDDPart != nullptr);
}

void BeginBatch(int32_t sort)
{
    DDBeginBatch(sort);
}

void FlushBatch()
{
    DDFlushBatch();
}

// The copy of a picture with a frame of `thick` dots about it (the text boxes' blit).
void FramedBlt(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t w, int32_t h, DDSURFACEDATA* src, int32_t thick,
               uint32_t palNum)
{
    DDFramedBlt(dst, x, y, w, h, src, thick, palNum);
}

}  // namespace

std::vector<Font*>& FontList()
{
    // Never destroyed: the fonts are static objects that leave it in their destructors.
    static std::vector<Font*>* list = new std::vector<Font*>;
    return *list;
}

// Numbers outside the table give null, which Create takes as no box picture or no letters picture.
DDSURFACEDATA* UserSurface(int32_t number)
{
    if (!lpUserSD || number < 0 || number >= nUserSD)
        return nullptr;
    return &lpUserSD[number];
}

// The sheet is ten cells wide because DrawDigitSheet draws "0123456789" one pitch apart, so digit
// d has its cell at x = d x pitch. That holds while `pitch` equals the font's own pitch.
bool CreateDigitSheet(DDSURFACEDATA* sheet, int32_t pitch, int32_t lineHeight, int32_t colorKey, int32_t memory,
                      int32_t textureKind, DDSURFACEDATA* noDevice, Font& font)
{
    bool made = DDCreateSurface(sheet, 10 * pitch, lineHeight, colorKey, memory, textureKind, noDevice, 0);
    Font::DrawDigitSheet(sheet, font);
    return made;
}

// ---- cFastFont

cFastFont::cFastFont(int32_t nKind, int32_t nCellWidth, int32_t nCellHeight, int32_t nColumns, int32_t nRows)
    : m_nKind(nKind), m_nCellWidth(nCellWidth), m_nCellHeight(nCellHeight), m_nColumns(nColumns), m_nRows(nRows),
      m_nCapacity(nColumns * nRows)
{
    DDCreateSurface(&m_Surface, nColumns * nCellWidth, nRows * nCellHeight, 1, 0, 0, nullptr, 0);
}

cFastFont::~cFastFont()
{
    DDReleaseSurface(&m_Surface);
}

// Only reserves the cell and enters it in the index. The caller has to draw the glyph into the
// surface afterwards, because Find reports the character from here on.
bool cFastFont::AddChar(const char* ch)
{
    if (m_nCount >= m_nCapacity)
        return false;
    // With 32 columns and cells of 12 x 24, slot 33 is column 1 of row 1, so x = 12 and y = 24.
    Entry entry = {{static_cast<unsigned char>(ch[0]), static_cast<unsigned char>(ch[1])},
                   m_nCount,
                   (m_nCount % m_nColumns) * m_nCellWidth,
                   (m_nCount / m_nColumns) * m_nCellHeight};
    m_Entries.push_back(entry);
    // The index points into m_Entries, which works because a std::list never moves its elements; a
    // vector would break the pointers as it grew. emplace leaves an existing key alone, so a
    // character added twice is still found at its first slot.
    m_Index.emplace(CharCode(ch), &m_Entries.back());
    ++m_nCount;
    return true;
}

const cFastFont::Entry* cFastFont::Find(const char* ch) const
{
    auto it = m_Index.find(CharCode(ch));
    return it == m_Index.end() ? nullptr : it->second;
}

void cFastFont::BlitSlot(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t slot)
{
    DDBlt(dst, x, y, m_nCellWidth, m_nCellHeight, &m_Surface, (slot % m_nColumns) * m_nCellWidth,
          (slot / m_nColumns) * m_nCellHeight, kBltTransparent);
}

// The byte code is itself the slot. With the 16 columns of the half-width cache, 'A' (0x41) is
// column 1 of row 4.
void cFastFont::DrawCode(DDSURFACEDATA* dst, int32_t x, int32_t y, unsigned char code)
{
    BlitSlot(dst, x, y, code);
}

bool cFastFont::DrawChar(DDSURFACEDATA* dst, int32_t x, int32_t y, const char* ch)
{
    const Entry* entry = Find(ch);
    if (!entry)
        return false;
    BlitSlot(dst, x, y, entry->nSlot);
    return true;
}

// ---- Font

Font::~Font()
{
    // Device objects go first, then the pointer leaves the shared list so that no walk over it
    // meets a dead font. std::remove takes out every copy, which covers a font that was created
    // more than once, and finds nothing for one never created.
    Release();
    std::vector<Font*>& list = FontList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Font::Create(const std::string& face, int32_t width, int32_t height, int32_t pitch, int32_t lineHeight,
                  int32_t colorNumber, DDSURFACEDATA* boxPicture, int32_t frameThickness, int32_t frameColor,
                  DDSURFACEDATA* lettersPicture, int32_t glyphCache)
{
    m_nWidth = width;
    m_nHeight = height;
    m_nPitch = pitch;
    m_nLineHeight = lineHeight;
    m_nColorNumber = colorNumber;
    if (nDDBpp != 0) {
        // A colour number outside 0 to 255 takes the colour of entry 0, although m_nColorNumber
        // keeps the number as given.
        const PALETTEENTRY& e = GamePalette[colorNumber >= 0 && colorNumber <= 255 ? colorNumber : 0];
        if (lpDTCon) {
            m_dwColor = 0xFF000000u | static_cast<uint32_t>(e.peRed) << 16 | static_cast<uint32_t>(e.peGreen) << 8 |
                        e.peBlue;
        } else if (nDDBpp == 16) {
            // The palette holds 16-bit component values here; the colour takes them to 0-255.
            auto widen = [](uint32_t c, uint32_t mask) { return mask ? c * 255 / mask : 0; };
            // Each mask serves as the largest value of its component. With a mask of 31, a red of
            // 16 becomes 16 x 255 / 31 = 131, and a zero mask gives 0 instead of a division by
            // zero.
            m_dwColor = widen(e.peRed, pfSurface.dwRedMask) | widen(e.peGreen, pfSurface.dwGreenMask) << 8 |
                        widen(e.peBlue, pfSurface.dwBlueMask) << 16;
        } else {
            // Red sits in the low byte here but in bits 16 to 23 of the Direct3D value, so
            // m_dwColor can only be read together with lpDTCon.
            m_dwColor = e.peRed | static_cast<uint32_t>(e.peGreen) << 8 | static_cast<uint32_t>(e.peBlue) << 16;
        }
    }
    m_pBoxPicture = boxPicture;
    m_nFrameThickness = frameThickness;
    m_nFrameColor = frameColor;
    m_pLettersPicture = lettersPicture;
    m_bPictureLetters = lettersPicture ? 1 : 0;

    // Direct3D keeps the face to 31 characters and lets the face choose the width.
    m_strFace = lpDTCon ? face.substr(0, 31) : face;
    IGlyphRasterizer* rasterizer = GetGlyphRasterizer();
    // m_pFace may stay null. Drawing through the face then does nothing and MeasureLinesGdi
    // reports 0 x 0.
    m_pFace = rasterizer ? rasterizer->OpenFace(m_strFace, height, lpDTCon ? 0 : width) : nullptr;

    // Each text fills the part of the work surface it uses first, so it is made unfilled.
    if (lpDTCon) {
        if (!Work.lpDT)
            DDCreateSurface(&Work, BackBuffer.nWidth, BackBuffer.nHeight, 1, 0, 0, nullptr, 0, false);
    } else if (!Work.lpDDPart) {
        // Work is as large as the back buffer and is kept if Create runs again. On failure the
        // font returns before it takes a number or joins FontList.
        if (!DDCreateSurface(&Work, BackBuffer.nWidth, BackBuffer.nHeight, 1, 0, 0, nullptr, 0, false)) {
            WriteECLog("DDCreateSurface Font::Work");
            RequestFatalClose();
            return;
        }
    }

    if (lpDTCon)
        m_nNumber = lpDTCon->nFontCount++;
    else if (lpDDCon)
        m_nNumber = lpDDCon->nFontCount++;
    FontList().push_back(this);

    m_nGlyphCache = glyphCache;
    // Without caches each character is rendered by the system face every time it is drawn.
    if (glyphCache == 0) {
        DeleteCaches();
        return;
    }
    // This test has to come before the divisions by pitch and line height below. A pitch of 0 is
    // meaningful only without caches, where DrawChars leaves the spacing to the system face.
    if (pitch == 0 || lineHeight == 0) {
        WriteECLog("\x81\xA6\x83\x74\x83\x48\x83\x93\x83\x67\x83\x4E\x83\x89\x83\x58\x82\xC5\x95\xB6\x8E\x9A\x8A\xD4"
                   "\x82\xAA\x96\xA2\x90\xDD\x92\xE8\x81\x49");  // ※フォントクラスで文字間が未設定！
        return;
    }
    DeleteCaches();
    // 16 x 16 cells give one slot for each of the 256 byte values.
    m_lpFastFont_Half.reset(new (std::nothrow) cFastFont(kFastFontHalf, pitch, lineHeight, 16, 16));
    if (!m_lpFastFont_Half) {
        WriteECLog("m_lpFastFont_Half Err");
        // Closing is only requested and the function runs on, which is why BuildHalfCache and
        // BuildFullCache test their cache for null.
        RequestFatalClose();
    }
    int32_t columns, rows;
    if (lpDTCon) {
        // Keeps the cache surface within 1024 dots each way. A pitch of 24 allows 42 columns, cut
        // to 32, and a line height of 48 allows 21 rows, so 672 characters fit.
        columns = std::min(32, 1024 / pitch);
        rows = std::min(32, 1024 / lineHeight);
    } else {
        // DirectDraw composes the cache text in Work, which has the size of the back buffer, so
        // the grid must fit inside that. At 640 x 480 with cells of 20 x 20 this gives 32 columns
        // and 24 rows.
        columns = std::min(32, BackBuffer.nWidth / pitch);
        rows = std::min(30, BackBuffer.nHeight / lineHeight);
    }
    m_lpFastFont_FullAdd.reset(new (std::nothrow) cFastFont(kFastFontFull, pitch, lineHeight, columns, rows));
    if (!m_lpFastFont_FullAdd) {
        WriteECLog("m_lpFastFont_FullAdd Err");
        RequestFatalClose();
    }
    BuildHalfCache();
    BuildFullCache(false);
}

void Font::DeleteCaches()
{
    m_lpFastFont_Half.reset();
    m_lpFastFont_FullAdd.reset();
}

// The font stays in FontList after this; only the destructor takes it out.
void Font::Release()
{
    m_pFace.reset();
    DeleteCaches();
    DDReleaseSurface(&Work);
}

void Font::BuildHalfCache()
{
    if (!m_lpFastFont_Half)
        return;
    // Line r holds the codes 16r to 16r + 15; line 0 stays empty.
    std::string text;
    // Row 0 is left out because its codes include the zero byte, at which Draw cuts the text, and
    // the line feed, which would shift the rows. Starting each row with a line feed puts row r at
    // r x line height, so 'A' lands in the cell that DrawCode reads.
    for (int r = 1; r < 16; ++r) {
        text += '\n';
        for (int c = 16 * r; c < 16 * r + 16; ++c)
            text += static_cast<char>(c);
    }
    DrawIntoCache(m_lpFastFont_Half.get(), text);
}

// Fills the cache's surface with colour 0 and draws the text on it at (0, 0) with both
// switches off.
void Font::DrawIntoCache(cFastFont* cacheFont, const std::string& text)
{
    DDSURFACEDATA* surface = &cacheFont->m_Surface;
    DDFillSurface(surface, 0);
    int32_t cache = m_nGlyphCache, letters = m_bPictureLetters;
    // With the cache switch on, DrawChars would look for the glyphs in the very cache being
    // filled. With the letters switch on, it would leave a to z blank. Both values are put back
    // after the drawing.
    m_nGlyphCache = m_bPictureLetters = 0;
    Draw(surface, 0, 0, text);
    m_nGlyphCache = cache;
    m_bPictureLetters = letters;
}

void Font::BuildFullCache(bool rebuild)
{
    cFastFont* cacheFont = m_lpFastFont_FullAdd.get();
    if (!cacheFont)
        return;
    std::vector<std::string> source;
    // A rebuild takes the characters from m_Entries, including those added while drawing, and does
    // not call AddChar. Slots and index therefore stay valid and only the pixels are renewed.
    if (rebuild) {
        for (const cFastFont::Entry& e : cacheFont->m_Entries)
            source.emplace_back(reinterpret_cast<const char*>(e.chars), 2);
    } else {
        for (const char* p = kFixedFullWidthSet; p[0] && p[1]; p += 2) {
            if (!cacheFont->AddChar(p))
                break;
            source.emplace_back(p, 2);
        }
    }
    std::string text;
    int32_t n = 0;
    for (const std::string& ch : source) {
        if (n >= cacheFont->m_nCapacity)
            break;
        text += ch;
        // The line feed after each full row makes the text layout match the slots. With 32
        // columns, character 32, counting from 0, starts the second line at x = 0, where slot 32
        // is.
        if (++n % cacheFont->m_nColumns == 0)
            text += '\n';
    }
    DrawIntoCache(cacheFont, text);
}

void Font::MeasureLines(const std::string& text, int32_t& width, int32_t& height) const
{
    std::vector<std::string> lines = SplitLines(UpToZero(text));
    int32_t chars = 0;
    for (const std::string& line : lines)
        chars = std::max(chars, static_cast<int32_t>(CountChars(line)));
    // DrawChars moves on by one pitch for a single byte and for a double-byte character alike, so
    // the width is simply the longest line's count times the pitch.
    width = chars * m_nPitch;
    height = static_cast<int32_t>(lines.size()) * m_nLineHeight;
}

void Font::MeasureLinesGdi(const std::string& text, int32_t& width, int32_t& height) const
{
    width = height = 0;
    if (!m_pFace)
        return;
    int32_t lines = 0;
    for (const std::string& line : SplitLines(UpToZero(text))) {
        int32_t w = 0, h = 0;
        m_pFace->Measure(line, w, h);
        if (w == 0)
            continue;
        width = std::max(width, w);
        ++lines;
    }
    height = lines * m_nLineHeight;
}

void Font::MeasureForWork(const std::string& text, int32_t& width, int32_t& height) const
{
    // A pitch of 0 means no fixed cells, so only the face itself can tell how wide the text is.
    if (m_nPitch == 0)
        MeasureLinesGdi(text, width, height);
    else
        MeasureLines(text, width, height);
}

void Font::Draw(DDSURFACEDATA* target, int32_t x, int32_t y, const std::string& rawText)
{
    if (!target)
        return;
    std::string text = UpToZero(rawText);
    if (!lpDTCon) {
        int32_t w = 0, h = 0;
        MeasureForWork(text, w, h);
        // Work still holds the previous text. Clearing the measured part keeps old glyphs out of
        // the blit below.
        DDFillRect(&Work, 0, 0, w, h, 0);
        // Two destinations are passed: cached glyphs go directly to the target at (x, y), while
        // the others are rendered into Work at (0, 0) and reach the target with the transparent
        // blit that follows.
        DrawChars(&Work, 0, 0, target, x, y, text, m_bPictureLetters);
        DDBlt(target, x, y, w, h, &Work, 0, 0, kBltTransparent);
        DrawPictureLetters(target, x, y, text);
        return;
    }
    // Both calls take the address of `target` and may exchange the surface, so its device part and
    // memory type are read only afterwards.
    DDUseMirror(&target);
    DDRedirectBackBuffer(&target);
    if (!target->lpDT)
        return;
    bool cacheOff = m_nGlyphCache == 0;
    if (target->lpDT->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
        // With the cache off, the scene and render target are set once for the whole text. With it
        // on, DrawOneChar and DrawFullIntoCache set them for each glyph they render.
        if (cacheOff) {
            if (!DDBeginScene())
                return;
            DDSetRenderTarget(0, target);
        }
        DrawChars(target, x, y, target, x, y, text, m_bPictureLetters);
        DrawPictureLetters(target, x, y, text);
        if (cacheOff)
            DDSetRenderTarget(0, lpDTCon->lpRestTarget);
    } else if (target->lpDT->nMemoryType == DTMEMORYTYPE_SYSTEM) {
        // A system-memory target is not bound for rendering; the text is composed in Work and
        // copied over. Picture letters go into Work as well, at (0, 0), so that the one blit
        // carries them. A target of neither memory type gets no text.
        int32_t w = 0, h = 0;
        MeasureForWork(text, w, h);
        DDFillRect(&Work, 0, 0, w, h, 0);
        if (cacheOff) {
            if (!DDBeginScene())
                return;
            DDSetRenderTarget(0, &Work);
        }
        DrawChars(&Work, 0, 0, target, x, y, text, m_bPictureLetters);
        DrawPictureLetters(&Work, 0, 0, text);
        if (cacheOff)
            DDSetRenderTarget(0, lpDTCon->lpRestTarget);
        DDBlt(target, x, y, w, h, &Work, 0, 0, kBltTransparent);
    }
}

void Font::DrawF(DDSURFACEDATA* target, int32_t x, int32_t y, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    // The closing zero takes one of the 256 bytes, which leaves 255 for the text.
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Draw(target, x, y, buffer);
}

void Font::DrawChars(DDSURFACEDATA* surface, int32_t x, int32_t y, DDSURFACEDATA* cacheTarget, int32_t cacheX,
                     int32_t cacheY, const std::string& text, int32_t pictureLetters)
{
    // Every way out of this function has to pass FlushBatch to close the batch opened here.
    BeginBatch(1);
    // The face spaces the characters itself here, so neither the caches nor the picture letters
    // apply.
    if (m_nPitch == 0) {
        DrawTextLines(surface, x, y, text);
        FlushBatch();
        return;
    }
    bool cache = m_nGlyphCache != 0 && cacheTarget != nullptr;
    int32_t dx = 0, dy = 0;
    // With a pitch of 12, "AB\nC" puts A at dx 0, B at dx 12 and C at dx 0 one line height lower.
    // DrawPictureLetters has to step in the same way or its letters would miss their cells.
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsDoubleByteAt(text, i)) {
            const char* ch = &text[i];
            // The full-width space only moves the position, so it neither costs a blit nor takes a
            // cache slot here.
            if (text.compare(i, 2, kSpaceFullWidth) != 0) {
                bool drawn = false;
                cFastFont* full = m_lpFastFont_FullAdd.get();
                if (cache && full) {
                    drawn = full->DrawChar(cacheTarget, cacheX + dx, cacheY + dy, ch);
                    // A character met for the first time gets a slot, is rendered into it and is
                    // then blitted like the others. Once the cache is full AddChar refuses, and
                    // the character is rendered onto `surface` each time.
                    if (!drawn && full->AddChar(ch)) {
                        DrawFullIntoCache(ch, full->m_Entries.back());
                        drawn = full->DrawChar(cacheTarget, cacheX + dx, cacheY + dy, ch);
                    }
                }
                if (!drawn)
                    DrawOneChar(surface, x + dx, y + dy, ch, 2);
            }
            dx += m_nPitch;
            i += 2;
            continue;
        }
        if (c == '\n') {
            dx = 0;
            dy += m_nLineHeight;
            ++i;
            continue;
        }
        // These cells stay blank for DrawPictureLetters, which fills them in its own pass.
        bool pictureLetter = pictureLetters && m_pLettersPicture && c >= 'a' && c <= 'z';
        if (c != ' ' && !pictureLetter) {
            if (cache && m_lpFastFont_Half)
                m_lpFastFont_Half->DrawCode(cacheTarget, cacheX + dx, cacheY + dy, c);
            else
                DrawOneChar(surface, x + dx, y + dy, &text[i], 1);
        }
        dx += m_nPitch;
        ++i;
    }
    FlushBatch();
}

bool Font::DrawFullIntoCache(const char* ch, const cFastFont::Entry& entry)
{
    DDSURFACEDATA* surface = &m_lpFastFont_FullAdd->m_Surface;
    if (lpDTCon) {
        if (!DDBeginScene())
            return false;
        DDSetRenderTarget(0, surface);
        // Calls DrawTextLines directly because DrawOneChar would open the scene and set the render
        // target a second time while the cache is on.
        DrawTextLines(surface, entry.x, entry.y, std::string(ch, 2));
        DDSetRenderTarget(0, lpDTCon->lpRestTarget);
        return true;
    }
    // 8 bits: the palette entry of the text colour shows the project colour meanwhile.
    bool palette = nDDBpp == 8 && lpDDPalette && m_nColorNumber >= 0 && m_nColorNumber <= 255;
    if (palette)
        lpDDPalette->SetEntries(0, m_nColorNumber, 1, &GamePalette[m_nColorNumber]);
    DrawOneChar(surface, entry.x, entry.y, ch, 2);
    // Only the one entry was changed, and it returns to its value in DDPaletteEntries as soon as
    // the glyph is drawn.
    if (palette)
        lpDDPalette->SetEntries(0, m_nColorNumber, 1, &DDPaletteEntries[m_nColorNumber]);
    return true;
}

void Font::DrawOneChar(DDSURFACEDATA* surface, int32_t x, int32_t y, const char* ch, int32_t length)
{
    if (!m_pFace)
        return;
    std::string text(ch, static_cast<size_t>(length));
    int32_t px = x, py = y;
    // Centres the measured glyph in its cell: with a pitch of 24 and a glyph 18 wide, px = x + 12
    // - 9 = x + 3.
    if (m_bCentre) {
        int32_t w = 0, h = 0;
        m_pFace->Measure(text, w, h);
        px = x + (m_nPitch >> 1) - (w >> 1);
        py = y + (m_nLineHeight >> 1) - (h >> 1);
    } else if (length == 1) {
        // Single-byte glyphs are shifted within the cell: a pitch of 16 and a line height of 32
        // give 2 dots right and 1 down. A line height below 16 gives 1 dot up. Double-byte
        // characters start at the cell's corner.
        px = x + (m_nPitch >> 3);
        py = y + (m_nLineHeight >> 4) - 1;
    }
    // Direct3D with the cache on opens the scene and targets the surface itself.
    bool ownScene = lpDTCon && m_nGlyphCache != 0;
    if (ownScene) {
        if (!DDBeginScene())
            return;
        DDSetRenderTarget(0, surface);
    }
    DrawTextLines(surface, px, py, text);
    if (ownScene)
        DDSetRenderTarget(0, lpDTCon->lpRestTarget);
}

// The system font's own drawing: each line at (x, y), lines a line height apart.
void Font::DrawTextLines(DDSURFACEDATA* surface, int32_t x, int32_t y, const std::string& text)
{
    cSoftImage* image = SurfaceImage(surface);
    if (!m_pFace || !image)
        return;
    // Clips to the smaller of the pixel image and the surface's stated size, so no write leaves
    // either one.
    int32_t right = std::min(image->Width(), surface->nWidth);
    int32_t bottom = std::min(image->Height(), surface->nHeight);
    uint32_t pixel = 0;
    if (!lpDTCon) {
        uint32_t r = m_dwColor & 0xFF, g = (m_dwColor >> 8) & 0xFF, b = (m_dwColor >> 16) & 0xFF;
        switch (image->Bits()) {
        case 8:
            // An 8-bit pixel is the palette index itself; m_dwColor plays no part.
            pixel = static_cast<uint32_t>(m_nColorNumber) & 0xFF;
            break;
        // Undoes the widening done in Create: a red of 131 with a mask of 31 gives 131 x 32 / 256
        // = 16, the original component, which is then shifted into place.
        case 16:
            // As the system does: the top bits of each 8-bit component.
            pixel = (r * (pfSurface.dwRedMask + 1) / 256) << pfSurface.nRedShift |
                    (g * (pfSurface.dwGreenMask + 1) / 256) << pfSurface.nGreenShift |
                    (b * (pfSurface.dwBlueMask + 1) / 256) << pfSurface.nBlueShift;
            break;
        default:
            // m_dwColor has red in the low byte under DirectDraw while the 32-bit pixel has blue
            // there, so the two change places.
            pixel = r << 16 | g << 8 | b;
            break;
        }
    }
    GlyphBitmap bitmap;
    for (const std::string& line : SplitLines(text)) {
        if (m_pFace->Render(line, bitmap)) {
            for (int32_t j = 0; j < bitmap.height; ++j) {
                int32_t py = y + j;
                if (py < 0 || py >= bottom)
                    continue;
                for (int32_t i = 0; i < bitmap.width; ++i) {
                    int32_t px = x + i;
                    // A dot is either covered or not, with no blending; uncovered dots keep what
                    // the surface already shows.
                    if (px < 0 || px >= right || !bitmap.Covered(i, j))
                        continue;
                    if (lpDTCon)
                        image->SetARGB(px, py, m_dwColor);
                    else
                        image->SetPixel(px, py, pixel);
                }
            }
        }
        // The position moves down even when a line rendered nothing, so an empty line still takes
        // its height.
        y += m_nLineHeight;
    }
}

void Font::DrawPictureLetters(DDSURFACEDATA* surface, int32_t x, int32_t y, const std::string& text)
{
    if (!m_bPictureLetters || !HasDevicePart(m_pLettersPicture) || m_nPitch == 0)
        return;
    BeginBatch(0);
    int32_t dx = 0, dy = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsDoubleByteAt(text, i)) {
            // Steps over the trail byte, which can have the value of a small letter: in 83 61 the
            // second byte is 'a' and would otherwise draw a picture letter.
            ++i;
        } else if (c == '\n') {
            dx = 0;
            dy += m_nLineHeight;
            continue;
        } else if (c >= 'a' && c <= 'z') {
            // The picture holds the letters in one row of cells, a first: 'c' is read from x = 2 x
            // pitch.
            DDBlt(surface, x + dx, y + dy, m_nPitch, m_nLineHeight, m_pLettersPicture, m_nPitch * (c - 'a'), 0,
                  kBltTransparent);
        }
        dx += m_nPitch;
    }
    FlushBatch();
}

// The box at (x, y), each of which may be 10000 to centre the box on the box picture;
// x and y come back as placed.
void Font::DrawBox(DDSURFACEDATA* target, int32_t& x, int32_t& y, int32_t w, int32_t h)
{
    // With a box picture 640 wide and w = 200, x becomes 320 - 100 = 220. Without a picture its
    // size counts as 0, which centres the box on the origin.
    if (x == kCentre)
        x = ((m_pBoxPicture ? m_pBoxPicture->nWidth : 0) >> 1) - (w >> 1);
    if (y == kCentre)
        y = ((m_pBoxPicture ? m_pBoxPicture->nHeight : 0) >> 1) - (h >> 1);
    FramedBlt(target, x, y, w, h, m_pBoxPicture, m_nFrameThickness, static_cast<uint32_t>(m_nFrameColor));
}

void Font::DrawFrameBox(DDSURFACEDATA* target, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // x and y are copies here, so the placed position does not reach the caller.
    DrawBox(target, x, y, w, h);
}

void Font::DrawWrapped(DDSURFACEDATA* target, int32_t x, int32_t y, int32_t w, int32_t h, const std::string& text,
                       int32_t indent)
{
    // The text is measured only when a size is left open. Nothing is wrapped to w: lines break at
    // line feeds alone, and the indent widens the box on the left side only.
    if (w == 0 || h == 0) {
        int32_t mw = 0, mh = 0;
        MeasureForWork(text, mw, mh);
        if (w == 0)
            w = indent + mw;
        if (h == 0)
            h = mh;
    }
    // Must come before the text, both to lie beneath it and because DrawBox replaces a centring x
    // or y with the real position that Draw then uses.
    DrawBox(target, x, y, w, h);
    Draw(target, x + indent, y, text);
}

void Font::DrawWrappedF(DDSURFACEDATA* target, int32_t x, int32_t y, int32_t w, int32_t h, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    DrawWrapped(target, x, y, w, h, buffer, 0);
}

void Font::DrawDigitSheet(DDSURFACEDATA* sheet, Font& font)
{
    DDFillRect(sheet, 0, 0, sheet->nWidth, sheet->nHeight, 0);
    font.Draw(sheet, 0, 0, "0123456789");
}

void Font::Restore()
{
    cFastFont* caches[2] = {m_lpFastFont_Half.get(), m_lpFastFont_FullAdd.get()};
    if (lpDTCon) {
        for (cFastFont* cache : caches) {
            // Direct3D rebuilds only the caches marked as lost and clears the mark after
            // redrawing, so an intact cache costs nothing.
            if (!cache || !cache->m_Surface.bLost)
                continue;
            if (cache == m_lpFastFont_Half.get())
                BuildHalfCache();
            else
                BuildFullCache(true);
            cache->m_Surface.bLost = 0;
        }
        return;
    }
    // Restoring a lost DirectDraw surface returns its memory but not its picture, hence the redraw
    // of both caches below.
    auto restoreLost = [](DDSURFACEDATA& sd) {
        if (sd.lpDDPart && sd.lpDDPart->lpSurface && sd.lpDDPart->lpSurface->IsLost() == DDERR_SURFACELOST)
            sd.lpDDPart->lpSurface->Restore();
    };
    // Work comes first because rebuilding either cache draws its text through Work.
    restoreLost(Work);
    if (m_lpFastFont_Half) {
        restoreLost(m_lpFastFont_Half->m_Surface);
        BuildHalfCache();
    }
    if (m_lpFastFont_FullAdd) {
        restoreLost(m_lpFastFont_FullAdd->m_Surface);
        // Passing true keeps the characters gathered so far in their slots; false would add the
        // fixed set again behind them.
        BuildFullCache(true);
    }
}
