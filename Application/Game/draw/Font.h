#pragma once
#include "draw/GlyphRasterizer.h"
#include "draw/Surface.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The game's text: a Shift-JIS font over the system font (GlyphRasterizer.h), its work
// surface, its two glyph caches, its framed box and its digit sheet.

constexpr int32_t kFastFontHalf = 0;  // indexed by the single-byte code
constexpr int32_t kFastFontFull = 1;  // a list of double-byte characters

// A glyph cache: characters pre-drawn in cells of a surface, slot n at
// ((n mod columns) x cell width, (n div columns) x cell height).
class cFastFont {
public:
    struct Entry {
        unsigned char chars[2];
        int32_t nSlot;
        int32_t x;
        int32_t y;
    };

    cFastFont(int32_t nKind, int32_t nCellWidth, int32_t nCellHeight, int32_t nColumns, int32_t nRows);
    ~cFastFont();
    cFastFont(const cFastFont&) = delete;
    cFastFont& operator=(const cFastFont&) = delete;

    // Reserves the next slot for a double-byte character; false when the cache is full.
    bool AddChar(const char* ch);
    // The entry of a double-byte character, or none.
    const Entry* Find(const char* ch) const;
    // Blits slot `code` (half-width kind) to (x, y).
    void DrawCode(DDSURFACEDATA* dst, int32_t x, int32_t y, unsigned char code);
    // Blits a cached double-byte character to (x, y); false when it is not cached.
    bool DrawChar(DDSURFACEDATA* dst, int32_t x, int32_t y, const char* ch);

    int32_t m_nKind;
    int32_t m_nCellWidth;
    int32_t m_nCellHeight;
    int32_t m_nColumns;
    int32_t m_nRows;
    int32_t m_nCapacity;
    DDSURFACEDATA m_Surface;
    std::list<Entry> m_Entries;  // in insertion order
    int32_t m_nCount = 0;

private:
    void BlitSlot(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t slot);
    std::unordered_map<uint16_t, const Entry*> m_Index;  // first entry of each character
};

// The 256 double-byte characters every full-width cache starts with, in slot order.
extern const char* const kFixedFullWidthSet;

class Font {
public:
    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    void Create(const std::string& face, int32_t width, int32_t height, int32_t pitch, int32_t lineHeight,
                int32_t colorNumber, DDSURFACEDATA* boxPicture, int32_t frameThickness, int32_t frameColor,
                DDSURFACEDATA* lettersPicture, int32_t glyphCache);
    // Draws the text with its top left at (x, y); line feeds start new lines.
    void Draw(DDSURFACEDATA* target, int32_t x, int32_t y, const std::string& text);
    // Formats into 256 bytes (a longer result is cut) and draws.
    void DrawF(DDSURFACEDATA* target, int32_t x, int32_t y, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // The framed box at (x, y) of w x h; 10000 as x or y centres on the box picture.
    void DrawFrameBox(DDSURFACEDATA* target, int32_t x, int32_t y, int32_t w, int32_t h);
    // A box (sized to the text where w or h is 0) with the text `indent` dots in.
    void DrawWrapped(DDSURFACEDATA* target, int32_t x, int32_t y, int32_t w, int32_t h, const std::string& text,
                     int32_t indent);
    // Formats into 512 bytes (a longer result is cut), then DrawWrapped without indent.
    void DrawWrappedF(DDSURFACEDATA* target, int32_t x, int32_t y, int32_t w, int32_t h, const char* format, ...)
        __attribute__((format(printf, 7, 8)));
    // Fills the sheet with colour 0 and draws "0123456789" at (0, 0) with the font.
    static void DrawDigitSheet(DDSURFACEDATA* sheet, Font& font);
    // Size of the text in the fixed-pitch layout.
    void MeasureLines(const std::string& text, int32_t& width, int32_t& height) const;
    // Size of the text as the font draws it (fixed pitch, or the system font's).
    void MeasureForWork(const std::string& text, int32_t& width, int32_t& height) const;
    // Rebuilds the glyph caches after surface or device loss.
    void Restore();
    void Release();

    // Characters held in the full-width cache (0 without one).
    int32_t FullWidthCacheCount() const { return m_lpFastFont_FullAdd ? m_lpFastFont_FullAdd->m_nCount : 0; }

    void BuildHalfCache();
    void BuildFullCache(bool rebuild);
    void DrawChars(DDSURFACEDATA* surface, int32_t x, int32_t y, DDSURFACEDATA* cacheTarget, int32_t cacheX,
                   int32_t cacheY, const std::string& text, int32_t pictureLetters);
    void DrawOneChar(DDSURFACEDATA* surface, int32_t x, int32_t y, const char* ch, int32_t length);
    void DrawPictureLetters(DDSURFACEDATA* surface, int32_t x, int32_t y, const std::string& text);
    void MeasureLinesGdi(const std::string& text, int32_t& width, int32_t& height) const;

    int32_t m_nNumber = 0;
    std::unique_ptr<IFontFace> m_pFace;  // the system font (GDI font, or D3DX font and sprite)
    std::string m_strFace;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nPitch = 0;
    int32_t m_nLineHeight = 0;
    int32_t m_nColorNumber = 0;
    uint32_t m_dwColor = 0;  // Direct3D: ARGB; DirectDraw: red | green << 8 | blue << 16
    int32_t m_bCentre = 0;
    DDSURFACEDATA Work;
    DDSURFACEDATA* m_pBoxPicture = nullptr;
    int32_t m_nFrameThickness = 0;
    int32_t m_nFrameColor = 0;
    DDSURFACEDATA* m_pLettersPicture = nullptr;
    int32_t m_bPictureLetters = 0;
    int32_t m_nGlyphCache = 0;
    std::unique_ptr<cFastFont> m_lpFastFont_Half;
    std::unique_ptr<cFastFont> m_lpFastFont_FullAdd;

private:
    void DeleteCaches();
    void DrawIntoCache(cFastFont* cacheFont, const std::string& text);
    void DrawBox(DDSURFACEDATA* target, int32_t& x, int32_t& y, int32_t w, int32_t h);
    bool DrawFullIntoCache(const char* ch, const cFastFont::Entry& entry);
    void DrawTextLines(DDSURFACEDATA* surface, int32_t x, int32_t y, const std::string& text);
};

// Every created font, in creation order (the device restore walks it).
std::vector<Font*>& FontList();

// Creates the fonts from their parameter records (`faceName`, `gdiWidth`, `height`,
// `cellWidth`, `cellHeight`, `textColor`, `boxSurface`, `frameThickness`, `frameColor`,
// `symbolSurface`, `glyphCaches`), the box and letters pictures taken from the user
// surface table. Returns 1.
template <typename Param>
int32_t CreateGameFonts(Font* fonts, const Param* params, int32_t count);
// One digit sheet per font: 10 cells of the font's pitch by its line height, made with
// the colour key, memory types and no-device surface of its surface parameters, then
// drawn. Returns 1.
template <typename Param, typename SurfaceParam>
int32_t CreateDigitSheets(DDSURFACEDATA* sheets, const SurfaceParam* sheetParams, int32_t count, Font* fonts,
                          const Param* params);

// The user surface `number` of the drawing layer's table, or none outside it.
DDSURFACEDATA* UserSurface(int32_t number);
// Makes one digit sheet and draws it; false when the surface cannot be made.
bool CreateDigitSheet(DDSURFACEDATA* sheet, int32_t pitch, int32_t lineHeight, int32_t colorKey, int32_t memory,
                      int32_t textureKind, DDSURFACEDATA* noDevice, Font& font);

template <typename Param>
int32_t CreateGameFonts(Font* fonts, const Param* params, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const Param& p = params[i];
        fonts[i].Create(p.faceName, p.gdiWidth, p.height, p.cellWidth, p.cellHeight, p.textColor,
                        UserSurface(p.boxSurface), p.frameThickness, p.frameColor, UserSurface(p.symbolSurface),
                        p.glyphCaches);
    }
    return 1;
}

template <typename Param, typename SurfaceParam>
int32_t CreateDigitSheets(DDSURFACEDATA* sheets, const SurfaceParam* sheetParams, int32_t count, Font* fonts,
                          const Param* params)
{
    for (int32_t i = 0; i < count; ++i)
        CreateDigitSheet(&sheets[i], params[i].cellWidth, params[i].cellHeight, sheetParams[i].colorKey,
                         sheetParams[i].memory, sheetParams[i].textureKind, nullptr, fonts[i]);
    return 1;
}
