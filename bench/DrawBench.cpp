// One 640 x 480 frame at 32 bits: a full fill, 2,000 colour-keyed 32 x 32 blits and
// 200 alpha blits, in both drawing modes, against pixman doing the same work and
// against memcpy of the same rows.
#include "BenchSupport.h"

#include "draw/AlphaBlit.h"
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/PaletteFill.h"
#include "draw/Surface.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "headless/display/HeadlessDisplay.h"

#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

// Times the same frame of work through the game's drawing layer, through pixman and through plain
// memcpy, then prints ratios between them. One generated sprite sheet and two blit lists feed
// every contender: the drawing layer reads the sheet from a BMP in the scratch folder, while
// pixman gets its pixels directly. The blit lists are built before main runs and stay constant, so
// differences in time come from the drawing and not from the input.
constexpr int kWidth = 640, kHeight = 480, kSheet = 256, kSprite = 32;
constexpr int kKeyedBlits = 2000, kAlphaBlits = 200;
constexpr uint32_t kKey = 0xFF00FF;

// The sprite sheet: 8 x 8 sprites, each a disc on the key colour.
uint32_t SheetPixel(int x, int y)
{
    // Centres the coordinates on the sprite, giving -16 to 15. The corner x = 0, y = 0 gives 256 +
    // 256, above 225, and so is key colour. No disc pixel can equal the key by accident: that
    // needs y * 5 to end in a zero byte, which below 256 happens only at y = 0, outside every
    // disc.
    int cx = x % kSprite - 16, cy = y % kSprite - 16;
    if (cx * cx + cy * cy > 15 * 15)
        return kKey;
    return static_cast<uint32_t>((x * 7) & 0xFF) << 16 | static_cast<uint32_t>((y * 5) & 0xFF) << 8 |
           static_cast<uint32_t>((x + y) & 0xFF);
}

// Builds a 24-bit BMP in memory: 2 signature bytes and 13 little-endian words make the 54 header
// bytes that the file size and pixel offset count on.
void WriteSheetBmp(const std::string& path)
{
    std::vector<unsigned char> b{'B', 'M'};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // 256 * 3 = 768 is a multiple of 4, so the rows need no padding; another sheet width might.
    uint32_t stride = kSheet * 3;
    put32(54 + stride * kSheet);
    put32(0);
    put32(54);
    put32(40);
    put32(kSheet);
    put32(kSheet);
    // Two 16-bit fields in one word: 1 plane in the low half, 24 bits per pixel in the high half.
    put32(1 | 24 << 16);
    for (int i = 0; i < 6; ++i)
        put32(0);
    // A positive height means that rows are stored bottom up, so the last row goes first.
    for (int y = kSheet - 1; y >= 0; --y)
        for (int x = 0; x < kSheet; ++x) {
            uint32_t p = SheetPixel(x, y);
            // Pixels are stored blue, green, red, which is the value's low byte first.
            b.push_back(static_cast<unsigned char>(p));
            b.push_back(static_cast<unsigned char>(p >> 8));
            b.push_back(static_cast<unsigned char>(p >> 16));
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}

// Where each blit of the frame goes and what it takes: the same for every contender.
struct Blit {
    int x, y, sx, sy;
};
// A linear congruential generator, relying on unsigned wrap-around, so a seed always gives the
// same list.
std::vector<Blit> MakeBlits(int count, uint32_t seed)
{
    std::vector<Blit> blits;
    for (int i = 0; i < count; ++i) {
        seed = seed * 214013 + 2531011;
        // The shift drops the low bits, which repeat soonest. x runs from -16 to 655 and y from
        // -16 to 495, so some sprites cross an edge or miss the frame, and clipping is part of the
        // work.
        int x = static_cast<int>((seed >> 8) % (kWidth + kSprite)) - kSprite / 2;
        seed = seed * 214013 + 2531011;
        int y = static_cast<int>((seed >> 8) % (kHeight + kSprite)) - kSprite / 2;
        seed = seed * 214013 + 2531011;
        int cell = static_cast<int>((seed >> 8) % 64);
        // Cell 13, for example, is column 5, row 1: source 160, 32.
        blits.push_back({x, y, (cell % 8) * kSprite, (cell / 8) * kSprite});
    }
    return blits;
}
const std::vector<Blit> kKeyed = MakeBlits(kKeyedBlits, 1);
const std::vector<Blit> kAlpha = MakeBlits(kAlphaBlits, 2);

// Each call starts and ends the drawing layer itself, so main can run the modes one after another.
double LayerFrameMs(bool direct3D, const std::string& sheetPath)
{
    cHeadlessDisplay display;
    display.SetDesktopBits(32);
    if (!DDInit(direct3D ? 1 : 0, &display, kWidth, kHeight, 32, 0, 1, 1, 60, 0, nullptr, nullptr, 0)) {
        std::fprintf(stderr, "DDInit failed\n");
        std::exit(1);
    }
    DDSetTransmit(0xFF, 0x00, 0xFF);
    // Entry 5 is the colour DDFillRect uses below, and matches pixman's ground colour.
    GamePalette[5] = PALETTEENTRY{0x20, 0x40, 0x60, 0};
    DDSURFACEDATA sheet;
    if (DDCreateSurfaceFromFile(&sheet, sheetPath, 1, 32, 1, 0, nullptr, nullptr, 0, 0, 0) != 0) {
        std::fprintf(stderr, "sheet not loaded\n");
        std::exit(1);
    }
    auto fill = [&] { DDFillRect(&BackBuffer, 0, 0, kWidth, kHeight, 5); };
    auto keyed = [&] {
        for (const Blit& b : kKeyed)
            DDBlt(&BackBuffer, b.x, b.y, kSprite, kSprite, &sheet, b.sx, b.sy, kBltTransparent);
    };
    auto alpha = [&] {
        for (const Blit& b : kAlpha)
            DDAlphaBlt(&BackBuffer, b.x, b.y, kSprite, kSprite, &sheet, b.sx, b.sy, kBltTransparent, nullptr, 128);
    };
    double ms = bench::MedianMs(15, [&] {
        fill();
        keyed();
        alpha();
        DDEndScene();
    });
    // Runs after the frame time is taken, so asking for the detail doesn't disturb the result.
    if (std::getenv("BENCH_DETAIL"))
        std::fprintf(stderr, "%s: fill %.3f keyed %.3f alpha %.3f ms\n", direct3D ? "Direct3D" : "DirectDraw",
                     bench::MedianMs(15, fill), bench::MedianMs(15, keyed), bench::MedianMs(15, alpha));
    DDReleaseSurface(&sheet);
    DDUnInit();
    return ms;
}

double PixmanFrameMs()
{
    std::vector<uint32_t> dstBits(kWidth * kHeight), srcBits(kSheet * kSheet);
    for (int y = 0; y < kSheet; ++y)
        for (int x = 0; x < kSheet; ++x) {
            uint32_t p = SheetPixel(x, y);
            // Key pixels become fully transparent and the rest opaque, so OVER leaves the ground
            // under the first and replaces it with the second.
            srcBits[static_cast<size_t>(y) * kSheet + x] = p == kKey ? 0 : 0xFF000000u | p;
        }
    // The images use the vectors' memory without copying it, so the vectors must outlive them. The
    // last argument is the stride in bytes.
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, dstBits.data(), kWidth * 4);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSheet, kSheet, srcBits.data(), kSheet * 4);
    // Only the mask's alpha counts here: 0x7F7F of 0xFFFF is just under half.
    pixman_color_t half{0, 0, 0, 0x7F7F};
    pixman_image_t* mask = pixman_image_create_solid_fill(&half);
    pixman_color_t ground{0x2020, 0x4040, 0x6060, 0xFFFF};
    pixman_box32_t whole{0, 0, kWidth, kHeight};
    double ms = bench::MedianMs(15, [&] {
        pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &ground, 1, &whole);
        for (const Blit& b : kKeyed)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, b.sx, b.sy, 0, 0, b.x, b.y, kSprite, kSprite);
        for (const Blit& b : kAlpha)
            pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, b.sx, b.sy, 0, 0, b.x, b.y, kSprite, kSprite);
    });
    pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    return ms;
}

double MemcpyFrameMs()
{
    std::vector<uint32_t> dst(kWidth * kHeight), src(kSheet * kSheet, 0x12345678u), ground(kWidth * kHeight, 1);
    double ms = bench::MedianMs(15, [&] {
        std::memcpy(dst.data(), ground.data(), dst.size() * 4);
        for (const std::vector<Blit>* list : {&kKeyed, &kAlpha})
            for (const Blit& b : *list) {
                // memcpy can't clip, so blits are moved wholly inside: x = -16 becomes 0 and 655
                // becomes 608. Every blit therefore copies its full 32 rows.
                int x = std::clamp(b.x, 0, kWidth - kSprite), y = std::clamp(b.y, 0, kHeight - kSprite);
                for (int row = 0; row < kSprite; ++row)
                    std::memcpy(&dst[static_cast<size_t>(y + row) * kWidth + x],
                                &src[static_cast<size_t>(b.sy + row) * kSheet + b.sx], kSprite * 4);
            }
    });
    // The volatile read makes the copied pixels count as used, so the copies aren't optimised
    // away.
    volatile uint32_t sink = dst[1234];
    (void)sink;
    return ms;
}

}  // namespace

int main()
{
    bench::ScratchDir dir("bench-draw");
    // From here on the relative name sheet.bmp means the scratch folder.
    if (chdir(dir.Path().c_str()) != 0)
        return 1;
    CreateReportLog((dir.Path() + "/Report_Game.txt").c_str());
    WriteSheetBmp("sheet.bmp");
    double pixman = PixmanFrameMs();
    double copy = MemcpyFrameMs();
    double d3d = LayerFrameMs(true, "sheet.bmp");
    double dd = LayerFrameMs(false, "sheet.bmp");
    // The setting outlasts a LayerFrameMs call, so it covers both runs below until it is switched
    // back.
    SetSoftFastPaths(false);  // every pixel by the general route, for comparison
    double d3dGeneral = LayerFrameMs(true, "sheet.bmp");
    double ddGeneral = LayerFrameMs(false, "sheet.bmp");
    SetSoftFastPaths(true);
    const char* work = "frame 640x480x32: fill + 2,000 keyed + 200 alpha blits";
    bench::Row(std::string(work) + ", Direct3D mode", d3d, "pixman", pixman, "<= 1.5x pixman");
    bench::Row(std::string(work) + ", DirectDraw mode", dd, "pixman", pixman, "<= 1.5x pixman");
    bench::Row(std::string(work) + ", Direct3D mode, per-pixel route", d3dGeneral, "pixman", pixman, "-");
    bench::Row(std::string(work) + ", DirectDraw mode, per-pixel route", ddGeneral, "pixman", pixman, "-");
    bench::Row(std::string(work) + ", pixman", pixman, "memcpy", copy, "-");
    return 0;
}
