#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Checks a BMP file's headers against its bytes. On success fills the layout; otherwise
// says whether the format is one the reader does not take (depth or compression) or
// the file is damaged.
struct BmpLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    uint32_t headerSize = 0;  // of the information header
    uint32_t pixelOffset = 0;
    uint32_t stride = 0;
    uint32_t colours = 0;  // declared colour count (0: a full table)
};
enum class BmpCheck { Ok, Unsupported, Damaged };

// A picture file larger than this is not read.
constexpr uint64_t kMaxBmpFileBytes = uint64_t{1} << 28;

BmpCheck CheckBmpLayout(const uint8_t* bytes, size_t size, BmpLayout& layout);
// The same from the file's first `headBytes` bytes (all of it, or at least the headers'
// kBmpHeadBytes) and its size.
constexpr size_t kBmpHeadBytes = 14 + 124;
BmpCheck CheckBmpHeaders(const uint8_t* head, size_t headBytes, uint64_t fileSize, BmpLayout& layout);
