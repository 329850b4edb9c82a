#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The system font behind the game's text: turns Shift-JIS text into glyph coverage.
// The platform supplies it (platform/sdl/font); the drawing code places the pixels.

// Coverage of one rendered line: one byte a dot, 0 empty, anything else covered.
struct GlyphBitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> coverage;  // rows of `width` bytes

    bool Covered(int32_t x, int32_t y) const { return coverage[static_cast<size_t>(y) * width + x] != 0; }
};

class IFontFace {
public:
    virtual ~IFontFace() = default;
    // Size of a single line as the system draws it: advance width and cell height.
    virtual void Measure(const std::string& sjisLine, int32_t& width, int32_t& height) = 0;
    // The line drawn with its cell's top left at (0, 0); false when nothing can be drawn.
    virtual bool Render(const std::string& sjisLine, GlyphBitmap& bitmap) = 0;
    // The font file the face draws from; empty when it has none of its own.
    virtual std::string SourceFile() const { return std::string(); }
};

class IGlyphRasterizer {
public:
    virtual ~IGlyphRasterizer() = default;
    // A face of the given cell height; width 0 keeps the face's own character widths,
    // any other value stretches characters to about that average width.
    virtual std::unique_ptr<IFontFace> OpenFace(const std::string& sjisFaceName, int32_t height, int32_t width) = 0;
    // Starts getting ready for the first face where that takes long, so that it is done
    // while the caller goes on; OpenFace waits for it. One that can answer the first
    // screens without it may put it off until PrepareLater.
    virtual void Prepare() {}
    // Called once the first frame has been shown: what Prepare put off starts now.
    virtual void PrepareLater() {}
};

// The rasteriser that fonts created from now on use (not owned); none draws no text.
void SetGlyphRasterizer(IGlyphRasterizer* rasterizer);
IGlyphRasterizer* GetGlyphRasterizer();
