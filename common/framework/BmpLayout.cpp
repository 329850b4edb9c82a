/*
 * Decides from a BMP's header bytes and the file's size whether its pixels can be read, and works
 * out where the rows lie. CheckBmpLayout passes the buffer's size for both the head and the file,
 * so both entries share one set of checks. A failure may leave topDown already changed, so the
 * layout counts on Ok alone.
 */
#include "framework/BmpLayout.h"

namespace {

uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

BmpCheck CheckBmpLayout(const uint8_t* b, size_t size, BmpLayout& layout)
{
    return CheckBmpHeaders(b, size, size, layout);
}

BmpCheck CheckBmpHeaders(const uint8_t* b, size_t headBytes, uint64_t size, BmpLayout& layout)
{
    if (headBytes < 18 || b[0] != 'B' || b[1] != 'M')
        return BmpCheck::Damaged;
    uint32_t offset = U32(b + 10);
    uint32_t headerSize = U32(b + 14);
    bool core = headerSize == 12;
    // 16 and 64 are real header sizes this reader does not take, hence unsupported rather than
    // damaged.
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return headerSize == 16 || headerSize == 64 ? BmpCheck::Unsupported : BmpCheck::Damaged;
    if (headBytes < 14 + static_cast<size_t>(headerSize))
        return BmpCheck::Damaged;
    int64_t width, height;
    uint16_t planes, bits;
    uint32_t compression = 0, colours = 0;
    if (core) {
        width = U16(b + 18);
        height = U16(b + 20);
        planes = U16(b + 22);
        bits = U16(b + 24);
    } else {
        width = static_cast<int32_t>(U32(b + 18));
        height = static_cast<int32_t>(U32(b + 22));
        planes = U16(b + 26);
        bits = U16(b + 28);
        compression = U32(b + 30);
        colours = U32(b + 46);
    }
    if (planes != 1)
        return BmpCheck::Damaged;
    if (bits != 8 && bits != 24 && bits != 32)
        return BmpCheck::Unsupported;
    if (compression != 0)
        return BmpCheck::Unsupported;
    layout.topDown = height < 0;
    // In 64 bits even -2147483648 can be negated; the range test below then turns it down.
    if (height < 0)
        height = -height;
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
        return BmpCheck::Damaged;
    size_t entrySize = core ? 3 : 4;
    if (bits == 8 && colours > 256)
        return BmpCheck::Damaged;
    // A full 8-bit table after a 40-byte header ends at 14 + 40 + 256 * 4 = 1078, the smallest
    // pixel offset then accepted.
    uint64_t tableEntries = colours ? colours : (bits == 8 ? 256 : 0);
    uint64_t tableEnd = 14 + static_cast<uint64_t>(headerSize) + tableEntries * entrySize;
    if (offset < 14 + headerSize || tableEnd > offset || offset > size)
        return BmpCheck::Damaged;
    uint64_t rowBytes = static_cast<uint64_t>(width) * (bits / 8);
    // Rows are padded to 4 bytes: 3 pixels of 24 bits take 9 bytes and a stride of 12.
    uint64_t stride = (rowBytes + 3) / 4 * 4;
    // The last row may lack its padding, so it counts with rowBytes.
    if (offset + stride * static_cast<uint64_t>(height - 1) + rowBytes > size)
        return BmpCheck::Damaged;
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.bitsPerPixel = bits;
    layout.pixelOffset = offset;
    layout.stride = static_cast<uint32_t>(stride);
    layout.colours = colours;
    layout.headerSize = headerSize;
    return BmpCheck::Ok;
}
