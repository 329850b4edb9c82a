/*
 * Decodes BMP data into a cBitmapFile: a 0x00RRGGBB value for each pixel and, at 8 bits or fewer,
 * also the palette and the indices, with the top row first. LoadBitmapFile fetches the bytes and
 * hands them to ReadBitmapBytes, which checks header, size, compression, masks and palette in that
 * order before it touches pixel data. Compressed pictures pass through DecodeRle, plain ones
 * through the row loop, and indexed ones get their colours in a last pass. Failures are reported
 * through Fail, and a late one can leave some members of the bitmap already set, so its contents
 * count only after a true result.
 */
#include "draw/BitmapFile.h"

#include "framework/BmpLayout.h"
#include "framework/MemoryHint.h"
#include "framework/Path.h"
#include <cstring>

#include <iterator>

namespace {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

// Larger pictures are refused before anything is allocated.
constexpr int64_t kMaxDimension = 16384;
// 33,554,432 pixels: 8192 x 4096 just fits, while 16384 x 16384 passes the side limit and fails
// here.
constexpr int64_t kMaxPixels = int64_t{1} << 25;

// Both readers build little-endian values byte by byte, so the address needs no alignment and the
// host's byte order does not matter.
uint32_t Read16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The result is false in all cases, so a caller can report and leave in one return statement.
// error may be null.
bool Fail(std::string* error, const std::string& name, const char* reason)
{
    if (error)
        *error = name + ": " + reason;
    return false;
}

// A colour mask: where its bits start and how many there are (contiguous).
struct Mask {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // Finds the run of set bits and returns false for a mask that is zero or has gaps. 0x7E0 gives
    // shift 5 and 6 bits; 0x5 stops at 1 bit and fails the final comparison, 5 against 1.
    bool Set(uint32_t value)
    {
        mask = value;
        // Without this exit the search for the lowest set bit would find none and shift past the
        // width of the value.
        if (value == 0)
            return false;
        shift = 0;
        while (!((value >> shift) & 1))
            ++shift;
        bits = 0;
        while (shift + bits < 32 && ((value >> (shift + bits)) & 1))
            ++bits;
        // A full 32-bit mask is treated apart because shifting by 32 is undefined.
        return (value >> shift) == ((bits == 32) ? 0xFFFFFFFFu : ((1u << bits) - 1));
    }
    // Scales a channel to 0-255. Wide channels lose their low bits; narrow ones are scaled with
    // rounding, so 16 of 31 gives (4080 + 15) / 31 = 132 and 31 gives 255. Set must have succeeded
    // first, since zero bits would divide by zero.
    uint32_t Extract(uint32_t pixel) const
    {
        uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return v >> (bits - 8);
        uint32_t max = (1u << bits) - 1;
        return (v * 255 + max / 2) / max;
    }
};

// Expands run-length data into vIndices, which must already hold one zeroed entry per pixel. Data
// that ends early is no error: the pixels not reached keep index 0.
void DecodeRle(const uint8_t* data, size_t size, bool four, cBitmapFile& bmp, bool bottomUp)
{
    int32_t x = 0, row = 0;
    size_t at = 0;
    auto put = [&](uint8_t index) {
        // Pixels outside the picture are dropped while x still advances, so a run that is too long
        // never spills into the next row.
        if (x < bmp.nWidth && row < bmp.nHeight) {
            int32_t y = bottomUp ? bmp.nHeight - 1 - row : row;
            bmp.vIndices[static_cast<size_t>(y) * bmp.nWidth + x] = index;
        }
        ++x;
    };
    while (at + 1 < size && row < bmp.nHeight) {
        uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            // With 4 bits the two halves of the byte alternate, high half first: count 5 and value
            // 0x1F give 1, 15, 1, 15, 1.
            for (int i = 0; i < count && x < bmp.nWidth; ++i)
                put(four ? static_cast<uint8_t>((i & 1) ? (value & 0xF) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // move by (dx, dy)
            if (at + 1 >= size)
                break;
            // The offsets are unsigned, so a move goes only right and onward. A row past the end
            // finishes the outer loop.
            x += data[at];
            row += data[at + 1];
            at += 2;
        } else {  // a run of stored pixels, padded to a 16-bit boundary
            // Five 4-bit pixels take 3 bytes, and the step after the run moves on by 4.
            size_t bytes = four ? (value + 1u) / 2 : value;
            if (at + bytes > size)
                break;
            for (int i = 0; i < value; ++i) {
                uint8_t byte = data[at + (four ? i / 2 : i)];
                put(four ? static_cast<uint8_t>((i & 1) ? (byte & 0xF) : (byte >> 4)) : byte);
            }
            at += (bytes + 1) & ~size_t{1};
        }
    }
}

}  // namespace

// Every offset and size taken from the data is compared with size before it is used to read, so
// the order of the checks matters when changing this function.
bool ReadBitmapBytes(const uint8_t* data, size_t size, cBitmapFile& bmp, std::string* error, const std::string& name)
{
    bmp.Clear();
    // 26 bytes cover the file header and the smallest picture header, so the two reads below stay
    // in range and size - 14 cannot wrap.
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M')
        return Fail(error, name, "not a BMP file");
    uint32_t offBits = Read32(data + 10);
    uint32_t headerSize = Read32(data + 14);
    // Known headers: OS/2 core (12), OS/2 2.x (16 to 64), Windows (40, 52, 56, 108, 124).
    bool knownSize = headerSize == 12 || (headerSize >= 16 && headerSize <= 64) || headerSize == 108 ||
                     headerSize == 124;
    if (!knownSize || headerSize > size - 14)
        return Fail(error, name, "bad header size");
    const uint8_t* h = data + 14;
    int64_t width, height;
    uint32_t planes, bitCount, compression = BI_RGB, colorsUsed = 0;
    int paletteEntryBytes = 4;
    if (headerSize == 12) {  // OS/2 core header
        // The 16-bit sizes are read as signed, so a negative height means top-down here as well.
        width = static_cast<int16_t>(Read16(h + 4));
        height = static_cast<int16_t>(Read16(h + 6));
        planes = Read16(h + 8);
        bitCount = Read16(h + 10);
        // These palette entries are blue, green, red without a fourth byte.
        paletteEntryBytes = 3;
    } else if (headerSize >= 16) {
        width = static_cast<int32_t>(Read32(h + 4));
        height = static_cast<int32_t>(Read32(h + 8));
        planes = Read16(h + 12);
        bitCount = Read16(h + 14);
        // Short headers may end before these fields, which then keep their defaults: no
        // compression and a full colour table.
        if (headerSize >= 20)
            compression = Read32(h + 16);
        if (headerSize >= 36)
            colorsUsed = Read32(h + 32);
    } else {
        return Fail(error, name, "bad header size");
    }
    if (planes != 1)
        return Fail(error, name, "bad plane count");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return Fail(error, name, "unsupported bit count");
    // The sign has to be noted before it is removed below. The 64-bit type lets even the lowest
    // 32-bit height be negated.
    bool bottomUp = height > 0;
    if (height < 0)
        height = -height;
    if (width <= 0 || height == 0 || width > kMaxDimension || height > kMaxDimension || width * height > kMaxPixels)
        return Fail(error, name, "bad picture size");
    bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    if ((compression == BI_RLE8 && bitCount != 8) || (compression == BI_RLE4 && bitCount != 4))
        return Fail(error, name, "compression does not fit the bit count");
    if (rle && !bottomUp)
        return Fail(error, name, "a compressed picture cannot be top-down");
    if (compression != BI_RGB && !rle && compression != BI_BITFIELDS && compression != BI_ALPHABITFIELDS)
        return Fail(error, name, "unsupported compression");
    if ((compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) && bitCount != 16 && bitCount != 32)
        return Fail(error, name, "bit fields need 16 or 32 bits");

    size_t tableAt = 14 + headerSize;
    Mask red, green, blue;
    if (bitCount == 16 || bitCount == 32) {
        // Defaults for pictures without masks of their own: 5 bits per channel at 16 bits, 8 per
        // channel at 32.
        uint32_t rm = bitCount == 16 ? 0x7C00 : 0xFF0000, gm = bitCount == 16 ? 0x3E0 : 0xFF00,
                 bm = bitCount == 16 ? 0x1F : 0xFF;
        if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
            // Offset 40 serves both layouts: inside headers of 52 bytes or more, and directly
            // behind a 40-byte one.
            const uint8_t* masks = h + 40;
            if (headerSize < 52) {  // the masks follow the header
                // The longer form has a fourth mask, which is stepped over and not read.
                size_t maskBytes = compression == BI_ALPHABITFIELDS ? 16 : 12;
                if (headerSize != 40 || tableAt + maskBytes > size)
                    return Fail(error, name, "missing colour masks");
                tableAt += maskBytes;
            }
            rm = Read32(masks);
            gm = Read32(masks + 4);
            bm = Read32(masks + 8);
        }
        uint32_t limit = bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        // Masks must be contiguous, lie within the pixel's width and share no bits.
        if (!red.Set(rm) || !green.Set(gm) || !blue.Set(bm) || ((rm | gm | bm) & ~limit) || (rm & gm) ||
            (rm & bm) || (gm & bm))
            return Fail(error, name, "bad colour masks");
    }

    bmp.nWidth = static_cast<int32_t>(width);
    bmp.nHeight = static_cast<int32_t>(height);
    bmp.nBitCount = static_cast<int32_t>(bitCount);
    size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (bitCount <= 8) {
        uint32_t maxColors = 1u << bitCount;
        uint32_t stored = colorsUsed == 0 ? maxColors : colorsUsed;
        // More entries than the depth can address are accepted up to 1024, but only the first
        // maxColors are kept: a 4-bit picture with 20 keeps 16. With fewer, the remaining entries
        // stay black.
        if (stored > 1024 || tableAt + static_cast<size_t>(stored) * paletteEntryBytes > size)
            return Fail(error, name, "bad colour table size");
        bmp.vColors.assign(maxColors, PALETTEENTRY{});
        for (uint32_t i = 0; i < stored && i < maxColors; ++i) {
            const uint8_t* e = data + tableAt + static_cast<size_t>(i) * paletteEntryBytes;
            // The file stores blue first, so the bytes are taken in reverse.
            bmp.vColors[i] = PALETTEENTRY{e[2], e[1], e[0], 0};
        }
        // A compressed picture may skip pixels, which keep index 0; a plain one sets every index.
        if (rle) {
            bmp.vIndices.assign(pixelCount, 0);
        } else {
            bmp.vIndices.resize(pixelCount);
            PrefaultForWriting(bmp.vIndices.data(), pixelCount);
        }
    }
    // Pixels start where the file header says, not where the palette ends.
    if (offBits >= size)
        return Fail(error, name, "no pixel data");
    const uint8_t* bits = data + offBits;
    size_t available = size - offBits;

    if (rle) {
        DecodeRle(bits, available, compression == BI_RLE4, bmp, bottomUp);
    } else {
        // Rows are padded to 4 bytes: 5 pixels at 24 bits are 15 bytes and take 16. With the size
        // limits the product below is at most 65536 x 16384, which fits in 32 bits.
        size_t stride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
        // One check for the whole picture, padding of the last row included, lets the loops below
        // read without checking again.
        if (stride * static_cast<size_t>(height) > available)
            return Fail(error, name, "file too short for its pixels");
        if (bitCount > 8) {
            bmp.vPixels.resize(pixelCount);
            PrefaultForWriting(bmp.vPixels.data(), pixelCount * sizeof(uint32_t));
        }
        for (int32_t row = 0; row < bmp.nHeight; ++row) {
            const uint8_t* src = bits + stride * static_cast<size_t>(row);
            // A bottom-up file begins with the lowest row: with 10 rows, file row 0 becomes row 9.
            int32_t y = bottomUp ? bmp.nHeight - 1 - row : row;
            size_t base = static_cast<size_t>(y) * bmp.nWidth;
            if (bitCount == 8) {
                // Copies the width only and leaves the padding behind.
                std::memcpy(bmp.vIndices.data() + base, src, static_cast<size_t>(bmp.nWidth));
                continue;
            }
            for (int32_t x = 0; x < bmp.nWidth; ++x) {
                switch (bitCount) {
                case 1:
                    // The leftmost pixel sits in the highest bit: x = 10 reads bit 5 of byte 1.
                    bmp.vIndices[base + x] = (src[x / 8] >> (7 - x % 8)) & 1;
                    break;
                case 4:
                    // Even columns are in the high half of the byte.
                    bmp.vIndices[base + x] = (x & 1) ? (src[x / 2] & 0xF) : (src[x / 2] >> 4);
                    break;
                case 8:
                    bmp.vIndices[base + x] = src[x];
                    break;
                case 24:
                    bmp.vPixels[base + x] = static_cast<uint32_t>(src[3 * x + 2]) << 16 |
                                            static_cast<uint32_t>(src[3 * x + 1]) << 8 | src[3 * x];
                    break;
                default: {
                    uint32_t p = bitCount == 16 ? Read16(src + 2 * x) : Read32(src + 4 * x);
                    // Bits outside the three masks, such as the top byte of a default 32-bit
                    // pixel, are dropped.
                    bmp.vPixels[base + x] = red.Extract(p) << 16 | green.Extract(p) << 8 | blue.Extract(p);
                    break;
                }
                }
            }
        }
    }
    // Runs after both decoders, so compressed and plain pictures get their colours the same way.
    if (bitCount <= 8) {
        // Each index's colour once; an index past the table takes entry 0.
        uint32_t colours[256];
        // All 256 slots are filled so that the pixel loop can look up any byte without a range
        // check.
        for (size_t n = 0; n < 256; ++n) {
            const PALETTEENTRY& e = bmp.vColors[n < bmp.vColors.size() ? n : 0];
            colours[n] = static_cast<uint32_t>(e.peRed) << 16 | static_cast<uint32_t>(e.peGreen) << 8 | e.peBlue;
        }
        bmp.vPixels.resize(pixelCount);
        PrefaultForWriting(bmp.vPixels.data(), pixelCount * sizeof(uint32_t));
        const uint8_t* index = bmp.vIndices.data();
        uint32_t* pixel = bmp.vPixels.data();
        for (size_t i = 0; i < pixelCount; ++i)
            pixel[i] = colours[index[i]];
    }
    return true;
}

bool LoadBitmapFile(const std::string& storedPath, cBitmapFile& bitmap, std::string* error)
{
    // Cleared first, so a missing name or an unreadable file leaves an empty bitmap and not the
    // previous picture.
    bitmap.Clear();
    if (storedPath.empty())
        return Fail(error, storedPath, "no file name");
    std::vector<uint8_t> bytes;
    // kMaxBmpFileBytes is handed over as the size limit for the read.
    if (!ReadProjectFile(storedPath, bytes, kMaxBmpFileBytes))
        return Fail(error, storedPath, "cannot be read");
    return ReadBitmapBytes(bytes.data(), bytes.size(), bitmap, error, storedPath);
}
