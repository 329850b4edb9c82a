#pragma once
#include "framework/BmpLayout.h"

#include <QFont>
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Off-screen pictures of 8, 24 or 32 bits per pixel over QImage, with an optional
// transparency mask of the same format. 8-bit pictures share one global 256-colour
// table. Pen and text colours are COLORREF values (red in the low byte); the
// transparent colours are in pixel byte order (blue in the low byte).

struct RgbQuad {
    uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};

struct GlobalPaletteState {
    uint32_t transColour8 = 0;
    RgbQuad table[256];
    uint8_t transIndex = 0;
    uint8_t maskIndex = 0;
    uint32_t transColour24 = 0;
};
GlobalPaletteState& GlobalPalette();

int LoadGlobalPalette(const char* path);
int ReadBmpPalette(RgbQuad* table, const char* path);
void SetTransIndexByColor(uint32_t colour);
void SetTransColor24(uint32_t colour);
void SetMaskIndexByColor(uint8_t blue, uint8_t green, uint8_t red);

inline uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

struct BmpLoadRequest {
    char fileName[260] = {};
    int bitsPerPixel = 0;   // of a blank picture
    int withMask = 0;
    int cellWidth = 0;      // mirroring; 0 none
    int cellHeight = 0;
    int width = 0;          // of a blank picture
    int height = 0;
};

class cBitmap {
public:
    cBitmap() = default;
    ~cBitmap();
    cBitmap(const cBitmap&) = delete;
    cBitmap& operator=(const cBitmap&) = delete;

    int Create(int width, int height, int bitsPerPixel, int withMask);
    int Load(const char* path, int bitsPerPixel, int withMask, int cellWidth, int cellHeight);
    int LoadBmp(const BmpLoadRequest& request);
    // LoadBmp without its boxes: 0 and nothing shown when the picture cannot be read.
    // Safe on a worker thread while the global palette stays as it is.
    int TryLoadBmp(const BmpLoadRequest& request);
    void Release();
    // This picture as `source` turned over cell by cell (as a load with these cells turns
    // it): until its first use it shares the source's pixels, and is turned over then.
    void ShareMirrored(const cBitmap& source, int cellWidth, int cellHeight);

    void Blt(int x, int y, int width, int height, const cBitmap& source, int sx, int sy, int withoutMask = 0);
    void StretchBlt(int x, int y, int width, int height, const cBitmap& source, int sx, int sy, int sw, int sh,
                    int withoutMask = 0);

    void Fill(uint32_t colour);
    void Fill(uint8_t blue, uint8_t green, uint8_t red);
    int CreateFont(const char* face, int width, int height);
    void DrawText(int x, int y, const char* text, uint32_t colour, int backgroundMode);
    void DrawTextF(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    int SetPen(int style, int width, uint32_t colour);
    void ReleasePen();
    void Line(int x1, int y1, int x2, int y2);
    void Frame(int x, int y, int width, int height);
    void Grid(int x, int y, int width, int height, int cellWidth, int cellHeight, uint32_t colour);

    bool IsEmpty() const { return image_.isNull(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bits_; }
    uint8_t* Bits()
    {
        SettleMask();
        return image_.isNull() ? nullptr : image_.bits();
    }
    int Pitch() const { return static_cast<int>(image_.bytesPerLine()); }
    const QImage& Image() const
    {
        SettleMirror();
        return image_;
    }
    const QImage* Mask() const
    {
        SettleMask();
        return mask_.isNull() ? nullptr : &mask_;
    }
    // Whether the picture has a mask, without making one that is still to be made.
    bool HasMask() const { return maskPending_ || !mask_.isNull(); }
    // Pixel value: the index of an 8-bit picture, else 0x00RRGGBB (blue in the low byte).
    uint32_t Pixel(int x, int y) const;
    uint32_t MaskPixel(int x, int y) const;

private:
    struct Pen {
        int style = PS_SOLID;
        int width = 1;
        uint32_t colour = 0;
    };
    void Plot(QImage& image, int x, int y, uint32_t raw);
    void DrawLine(int x1, int y1, int x2, int y2, int& dotPhase);
    bool Allocate(int width, int height, int bitsPerPixel, int withMask);
    void CopyRows(int x, int y, int width, int height, const cBitmap& source, const QImage* mask, int sx, int sy,
                  bool indexMask = false);
    // The picture read; on a failure the box's format, or none, in `fault`, and for a file
    // not read the LastFileError() code in `error`.
    bool Decode(const BmpLoadRequest& request, const char*& fault, int& error);
    bool ReadPixels(int fd, uint64_t size, int withMask, const char*& fault, int& error);
    static void Mirror(QImage& image, int bits, int cellWidth, int cellHeight);
    // Turns over a picture shared by ShareMirrored, and its mask, before their first use.
    void SettleMirror() const
    {
        if (mirrorWidth_ > 0 || mirrorHeight_ > 0)
            ApplyMirror();
    }
    void ApplyMirror() const;
    void BuildMask() const;
    // Makes the mask of an 8-bit picture read with one, which waits for its first use;
    // before the picture changes too, so that the mask is that of the picture as read.
    void SettleMask() const
    {
        SettleMirror();
        if (maskPending_)
            BuildMask();
    }

    mutable QImage image_;
    mutable QImage mask_;
    mutable bool maskPending_ = false;
    mutable int mirrorWidth_ = 0;  // the cells ShareMirrored is still to turn over
    mutable int mirrorHeight_ = 0;
    uint8_t maskTransIndex_ = 0;  // the palette's indices when the picture was read
    uint8_t maskIndex_ = 0;
    int width_ = 0;
    int height_ = 0;
    int bits_ = 0;
    std::unique_ptr<QFont> font_;
    std::unique_ptr<Pen> pen_;
};
