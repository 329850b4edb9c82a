/*
 * Keeps pictures of 8, 24 or 32 bits in QImages, loads BMP files into them, copies them through
 * masks and draws lines and text on them. A load runs from LoadBmp or TryLoadBmp through Decode
 * and ReadPixels to Allocate, then mirrors the cells and sees to the mask. The global palette
 * state is shared by the pictures and has to be set before a load, which takes its colours and
 * indices from there. The mirroring of a shared picture and the mask of an 8-bit one are put off,
 * so code that reads or changes pixels settles them first.
 */
#include "Bitmap.h"

#include "QtWin.h"
#include "framework/BmpLayout.h"
#include "framework/DataRecord.h"
#include "framework/FormatString.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"

#include <QPainter>

#include <climits>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

GlobalPaletteState g_palette;

const char* const kCannotRead = "%s \x82\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x81I";  // が読み込めません！
// The literal is broken after \x90 because the F that follows would otherwise be read as one more
// digit of the escape.
const char* const kUnsupported =  // の読み込みに失敗しました！\n256色と24bit色以外の形式には対応していません。
    "%s \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I\n"
    "256\x90""F\x82\xC6""24bit\x90""F\x88\xC8\x8AO\x82\xCC\x8C`\x8E\xAE\x82\xC9\x82\xCD\x91\xCE\x89\x9E\x82\xB5"
    "\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81""B";


// Reads from `offset` on into `parts` in turn until they are full or the file ends: the
// bytes read, or -1 (errno says why).
ssize_t ReadAt(int fd, std::vector<iovec> parts, uint64_t offset)
{
    // `parts` is a copy because it is used up on the way: each entry is moved past the bytes
    // already read. `first` is the first part not yet full, and `total` the distance from `offset`
    // to read at next.
    size_t total = 0;
    for (size_t first = 0; first < parts.size();) {
        // preadv refuses more than IOV_MAX parts in one call, so a tall picture takes several.
        const int count = static_cast<int>(std::min<size_t>(parts.size() - first, IOV_MAX));
        const ssize_t got = ::preadv(fd, parts.data() + first, count, static_cast<off_t>(offset + total));
        // Nothing was read, and `first` and `total` are unchanged, so the same read is simply made
        // again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += static_cast<size_t>(got);
        // A read may end in the middle of a part. With two parts of 16 bytes and 20 bytes read,
        // the first is finished and the second goes on at byte 4 with 12 left.
        for (size_t left = static_cast<size_t>(got); left > 0 && first < parts.size();) {
            iovec& part = parts[first];
            const size_t step = std::min(left, part.iov_len);
            part.iov_base = static_cast<uint8_t*>(part.iov_base) + step;
            part.iov_len -= step;
            left -= step;
            if (part.iov_len == 0)
                ++first;
        }
    }
    return static_cast<ssize_t>(total);
}

// Copies the global palette as a Qt colour table. A picture keeps the table it got in Allocate, so
// a later change of the palette does not recolour it. Entries 0 and 255 are forced to black and
// white, the two values that masks and blank pictures count on.
QVector<QRgb> PictureTable()
{
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
        const RgbQuad& q = g_palette.table[i];
        table[i] = qRgb(q.red, q.green, q.blue);
    }
    table[0] = qRgb(0, 0, 0);
    table[255] = qRgb(255, 255, 255);
    return table;
}

QImage::Format FormatOf(int bits)
{
    switch (bits) {
    case 8: return QImage::Format_Indexed8;
    case 24: return QImage::Format_BGR888;
    default: return QImage::Format_RGB32;
    }
}

int BytesPerPixel(int bits)
{
    return bits == 8 ? 1 : bits == 24 ? 3 : 4;
}

// Pixel as 0x00RRGGBB.
uint32_t ColourAt(const QImage& image, int x, int y)
{
    const uchar* row = image.constScanLine(y);
    switch (image.format()) {
    case QImage::Format_Indexed8: return image.color(row[x]) & 0xFFFFFF;
    case QImage::Format_BGR888: return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    default: return reinterpret_cast<const QRgb*>(row)[x] & 0xFFFFFF;
    }
}

// Searches the picture's own table for the smallest sum of squared channel differences. The
// comparison is strict, so the lowest of several equally near indices wins. It costs up to 256
// steps, which is why DrawLine calls it once per line and not per pixel.
int NearestIndex(const QImage& image, uint32_t rgb)
{
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < image.colorCount(); ++i) {
        QRgb c = image.color(i);
        long dr = qRed(c) - static_cast<int>((rgb >> 16) & 0xFF);
        long dg = qGreen(c) - static_cast<int>((rgb >> 8) & 0xFF);
        long db = qBlue(c) - static_cast<int>(rgb & 0xFF);
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void PutColour(QImage& image, int x, int y, uint32_t rgb)
{
    uchar* row = image.scanLine(y);
    switch (image.format()) {
    case QImage::Format_Indexed8: row[x] = static_cast<uchar>(NearestIndex(image, rgb)); break;
    case QImage::Format_BGR888:
        row[3 * x] = rgb & 0xFF;
        row[3 * x + 1] = (rgb >> 8) & 0xFF;
        row[3 * x + 2] = (rgb >> 16) & 0xFF;
        break;
    default: reinterpret_cast<QRgb*>(row)[x] = 0xFF000000u | rgb; break;
    }
}

// A pixel of a 24- or 32-bit row as 0x00RRGGBB, and its write (a 32-bit pixel opaque).
uint32_t RowColour(const uchar* row, int x, int bytes)
{
    const uchar* p = row + static_cast<size_t>(x) * static_cast<size_t>(bytes);
    // Blue comes first in memory in both formats, so one read serves 3 and 4 bytes per pixel; the
    // fourth byte is ignored.
    return p[0] | p[1] << 8 | static_cast<uint32_t>(p[2]) << 16;
}

void PutRowColour(uchar* row, int x, int bytes, uint32_t rgb)
{
    uchar* p = row + static_cast<size_t>(x) * static_cast<size_t>(bytes);
    p[0] = rgb & 0xFF;
    p[1] = (rgb >> 8) & 0xFF;
    p[2] = (rgb >> 16) & 0xFF;
    if (bytes == 4)
        p[3] = 0xFF;
}

// The bytes of a row beyond its pixels, as a white fill leaves them.
void FillRowTail(QImage& image, int y, int bytesPerPixel)
{
    // With 5 pixels of 3 bytes in a line of 16, 15 bytes are used and one is set to 0xFF.
    const size_t used = static_cast<size_t>(image.width()) * static_cast<size_t>(bytesPerPixel);
    std::memset(image.scanLine(y) + used, 0xFF, static_cast<size_t>(image.bytesPerLine()) - used);
}

// Swaps the outer bytes, since a COLORREF has red lowest and the pixel code here has blue lowest:
// 0x112233 becomes 0x332211.
uint32_t FromColourRef(uint32_t colourRef)
{
    return ((colourRef & 0xFF) << 16) | (colourRef & 0xFF00) | ((colourRef >> 16) & 0xFF);
}

// Raw value of a pixel (index or 0x00RRGGBB) and its raster operation with another.
uint32_t RawAt(const QImage& image, int x, int y)
{
    if (image.format() == QImage::Format_Indexed8)
        return image.constScanLine(y)[x];
    return ColourAt(image, x, y);
}

void PutRaw(QImage& image, int x, int y, uint32_t value)
{
    if (image.format() == QImage::Format_Indexed8)
        image.scanLine(y)[x] = static_cast<uchar>(value);
    else
        PutColour(image, x, y, value);
}

// One pixel of a copy: same formats combine raw values, others go through colours.
void CopyPixel(QImage& dest, int dx, int dy, const QImage& source, const QImage* mask, int sx, int sy)
{
    bool sameFormat = dest.format() == source.format();
    if (sameFormat) {
        uint32_t value = RawAt(source, sx, sy);
        // Mask bits that are set keep the destination's bits, and the source is or'ed on top. So
        // the destination shows through unchanged only where the mask is white and the source
        // pixel is 0; under a black mask the source replaces it.
        if (mask)
            value |= RawAt(dest, dx, dy) & RawAt(*mask, sx, sy);
        PutRaw(dest, dx, dy, value);
        return;
    }
    uint32_t value = ColourAt(source, sx, sy);
    if (mask)
        value |= ColourAt(dest, dx, dy) & ColourAt(*mask, sx, sy);
    PutColour(dest, dx, dy, value);
}

}  // namespace

GlobalPaletteState& GlobalPalette()
{
    return g_palette;
}

// Takes the 256 entries from a fixed place: 54 bytes are the 14-byte file header and the 40-byte
// info header of a BMP. A file shorter than 54 + 1024 = 1078 bytes, or one that cannot be read,
// returns 0 and leaves the table as it was.
int ReadBmpPalette(RgbQuad* table, const char* path)
{
    std::vector<uint8_t> bytes;
    if (!ReadProjectFile(path ? path : "", bytes, kMaxBmpFileBytes) || bytes.size() < 54 + 256 * 4)
        return 0;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* at = bytes.data() + 54 + 4 * i;
        table[i] = {at[0], at[1], at[2], at[3]};
    }
    return 1;
}

int LoadGlobalPalette(const char* path)
{
    return ReadBmpPalette(g_palette.table, path);
}

// The colour has blue in its low byte, unlike the COLORREF of the pens. The first palette entry
// that matches exactly gives the index; without a match the former index stays, though
// transColour8 has changed. The palette therefore has to be loaded before this call.
void SetTransIndexByColor(uint32_t colour)
{
    g_palette.transColour8 = colour;
    for (int i = 0; i < 256; ++i) {
        const RgbQuad& q = g_palette.table[i];
        if (q.blue == (colour & 0xFF) && q.green == ((colour >> 8) & 0xFF) && q.red == ((colour >> 16) & 0xFF)) {
            g_palette.transIndex = static_cast<uint8_t>(i);
            return;
        }
    }
}

// Decode and BuildMask read this while a 24- or 32-bit picture is loaded, so set it before the
// load.
void SetTransColor24(uint32_t colour)
{
    g_palette.transColour24 = colour;
}

// Picks the index that a mask gets where its 8-bit picture is not transparent. As with the
// transparent index, the first exact match wins and no match changes nothing.
void SetMaskIndexByColor(uint8_t blue, uint8_t green, uint8_t red)
{
    for (int i = 0; i < 256; ++i) {
        const RgbQuad& q = g_palette.table[i];
        if (q.blue == blue && q.green == green && q.red == red) {
            g_palette.maskIndex = static_cast<uint8_t>(i);
            return;
        }
    }
}

cBitmap::~cBitmap()
{
    ReleasePen();
    Release();
    font_.reset();
}

int cBitmap::Create(int width, int height, int bitsPerPixel, int withMask)
{
    if (!Allocate(width, height, bitsPerPixel, withMask))
        return 0;
    if (bitsPerPixel == 8) {
        // For 8 bits fill takes an index, and PictureTable has made 255 white; the other formats
        // are filled by colour. A mask starts out white as well.
        image_.fill(255);
        if (withMask)
            mask_.fill(255);
    } else {
        image_.fill(Qt::white);
        if (withMask)
            mask_.fill(Qt::white);
    }
    return 1;
}

// Builds the new images in locals and moves them in only when all have succeeded, so a failure
// leaves the former picture whole. The pixels are not initialised: Create fills them, and
// ReadPixels and BuildMask overwrite them.
bool cBitmap::Allocate(int width, int height, int bitsPerPixel, int withMask)
{
    if (width <= 0 || height <= 0 || (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return false;
    QImage image(width, height, FormatOf(bitsPerPixel));
    if (image.isNull())
        return false;
    QImage mask;
    if (withMask) {
        mask = QImage(width, height, image.format());
        if (mask.isNull())
            return false;
    }
    if (bitsPerPixel == 8) {
        const QVector<QRgb> table = PictureTable();
        image.setColorTable(table);
        if (withMask)
            mask.setColorTable(table);
    }
    image_ = std::move(image);
    mask_ = std::move(mask);
    maskPending_ = false;
    mirrorWidth_ = mirrorHeight_ = 0;
    width_ = width;
    height_ = height;
    bits_ = bitsPerPixel;
    return true;
}

// Zero sizes turn the row loops and range checks into no-ops. The pen and the font are not part of
// the picture and stay.
void cBitmap::Release()
{
    image_ = QImage();
    mask_ = QImage();
    maskPending_ = false;
    mirrorWidth_ = mirrorHeight_ = 0;
    width_ = height_ = bits_ = 0;
}

// Takes over the source's picture without copying pixels: QImages share their data until one of
// them is written. Only the cell size is noted here, and ApplyMirror turns the cells over later. A
// size of 0 or less leaves that direction unmirrored.
void cBitmap::ShareMirrored(const cBitmap& source, int cellWidth, int cellHeight)
{
    // The source's own outstanding mirroring must be in the pixels before they are shared, because
    // the sizes noted below replace it here.
    source.SettleMirror();
    image_ = source.image_;
    mask_ = source.mask_;
    maskPending_ = source.maskPending_;
    maskTransIndex_ = source.maskTransIndex_;
    maskIndex_ = source.maskIndex_;
    width_ = source.width_;
    height_ = source.height_;
    bits_ = source.bits_;
    mirrorWidth_ = std::max(cellWidth, 0);
    mirrorHeight_ = std::max(cellHeight, 0);
}

// Carries out the mirroring that ShareMirrored noted. The first write detaches the image from the
// one it shares data with, so the source keeps its pixels. The sizes are cleared at the end, as a
// second run would turn the cells back.
void cBitmap::ApplyMirror() const
{
    // The picture and a mask made from it: each pixel of the mask follows its own.
    Mirror(image_, bits_, mirrorWidth_, mirrorHeight_);
    if (!mask_.isNull())
        Mirror(mask_, bits_, mirrorWidth_, mirrorHeight_);
    mirrorWidth_ = mirrorHeight_ = 0;
}

int cBitmap::Load(const char* path, int bitsPerPixel, int withMask, int cellWidth, int cellHeight)
{
    BmpLoadRequest request;
    std::snprintf(request.fileName, sizeof request.fileName, "%s", path ? path : "");
    request.bitsPerPixel = bitsPerPixel;
    request.withMask = withMask;
    request.cellWidth = cellWidth;
    request.cellHeight = cellHeight;
    return LoadBmp(request);
}

// Reports a failure in a message box if Decode named a fault. Without one it returns 0 silently,
// as when there is no memory for a 24- or 32-bit picture. TryLoadBmp does the same work and never
// shows a box.
int cBitmap::LoadBmp(const BmpLoadRequest& request)
{
    const char* fault = nullptr;
    int error = 0;
    if (Decode(request, fault, error))
        return 1;
    if (fault) {
        // The name may fill the whole array without a terminator, so its length is bounded.
        const std::string name(request.fileName, strnlen(request.fileName, sizeof request.fileName));
        ErrMesBox(WithReason(FormatString(fault, name.c_str()), FileErrorReason(error)).c_str());
    }
    return 0;
}

int cBitmap::TryLoadBmp(const BmpLoadRequest& request)
{
    const char* fault = nullptr;
    int error = 0;
    return Decode(request, fault, error) ? 1 : 0;
}

// The name "E" makes a blank picture from the request's size and depth; for a file both come from
// its headers. If the file cannot be opened, the picture held before stays, but a failure while
// reading the pixels leaves it empty.
bool cBitmap::Decode(const BmpLoadRequest& request, const char*& fault, int& error)
{
    std::string name(request.fileName, strnlen(request.fileName, sizeof request.fileName));
    if (name == "E") {
        if (Create(request.width, request.height, request.bitsPerPixel, request.withMask))
            return true;
        fault = kCannotRead;
        return false;
    }
    uint64_t size = 0;
    const int fd = OpenProjectFileSized(name, kMaxBmpFileBytes, size);
    if (fd < 0) {
        fault = kCannotRead;
        error = LastFileError();
        return false;
    }
    const bool read = ReadPixels(fd, size, request.withMask, fault, error);
    ::close(fd);
    if (!read)
        return false;
    Mirror(image_, bits_, request.cellWidth, request.cellHeight);
    // The indices are kept with the picture, so that a mask made later uses those in force at the
    // load, whatever the globals have become since.
    maskTransIndex_ = g_palette.transIndex;
    maskIndex_ = g_palette.maskIndex;
    if (request.withMask) {
        // An 8-bit picture's mask is made when it is first used: many never are.
        maskPending_ = true;
        if (bits_ != 8)
            BuildMask();
    }
    // Transparent pixels turn black, so that or'ing them onto a destination adds nothing. This has
    // to come after BuildMask, which finds these pixels by the very colour that is wiped out here.
    if (bits_ != 8) {
        const uint32_t trans = g_palette.transColour24 & 0xFFFFFF;
        const int bytes = BytesPerPixel(bits_);
        for (int y = 0; y < height_; ++y) {
            uchar* row = image_.scanLine(y);
            for (int x = 0; x < width_; ++x)
                if (RowColour(row, x, bytes) == trans)
                    PutRowColour(row, x, bytes, 0);
        }
    }
    return true;
}

// Checks the headers, allocates to their size and reads the rows in place. `fault` gets the
// message, and `error` the errno, or 0 if the contents and not the reading were at fault. The
// caller closes `fd`.
bool cBitmap::ReadPixels(int fd, uint64_t size, int withMask, const char*& fault, int& error)
{
    uint8_t head[kBmpHeadBytes];
    const ssize_t got = ReadAt(fd, {iovec{head, static_cast<size_t>(std::min<uint64_t>(size, sizeof head))}}, 0);
    BmpLayout layout;
    switch (got < 0 ? BmpCheck::Damaged : CheckBmpHeaders(head, static_cast<size_t>(got), size, layout)) {
    case BmpCheck::Ok: break;
    case BmpCheck::Unsupported: fault = kUnsupported; return false;
    case BmpCheck::Damaged:
        fault = kCannotRead;
        error = got < 0 ? errno : 0;
        return false;
    }
    int bytesPerPixel = BytesPerPixel(layout.bitsPerPixel);
    // An 8-bit picture's mask is made later (BuildMask).
    withMask = withMask && layout.bitsPerPixel != 8;
    if (!Allocate(layout.width, layout.height, layout.bitsPerPixel, withMask)) {
        if (layout.bitsPerPixel == 8)
            fault = kCannotRead;
        return false;
    }
    // The rows go from the file straight into the picture's, whose lines are as long.
    const size_t rowBytes = static_cast<size_t>(layout.width) * static_cast<size_t>(bytesPerPixel);
    std::vector<iovec> rows(static_cast<size_t>(layout.height));
    for (int i = 0; i < layout.height; ++i) {
        const int y = layout.topDown ? i : layout.height - 1 - i;
        // Each row but the last takes its padding along into the spare bytes of the line. The last
        // asks for its pixels only, so a file that ends without the final padding still loads: two
        // rows of 15 bytes with a stride of 16 need 31 bytes.
        rows[static_cast<size_t>(i)] = {image_.scanLine(y), i + 1 < layout.height ? size_t{layout.stride} : rowBytes};
    }
    const size_t wanted = static_cast<size_t>(layout.stride) * static_cast<size_t>(layout.height - 1) + rowBytes;
    // A stride longer than the picture's line would write past it. Counting that as 0 bytes read
    // makes the check below reject the file.
    const ssize_t read = static_cast<size_t>(image_.bytesPerLine()) < layout.stride
                             ? 0
                             : ReadAt(fd, std::move(rows), layout.pixelOffset);
    if (read < 0 || static_cast<size_t>(read) != wanted) {
        fault = kCannotRead;
        error = read < 0 ? errno : 0;
        Release();
        return false;
    }
    for (int y = 0; y < layout.height; ++y) {
        uchar* line = image_.scanLine(y);
        if (layout.bitsPerPixel == 8 && layout.colours != 0 && layout.colours < 256) {
            // An index beyond the file's own table means a damaged file.
            uint8_t highest = 0;
            for (int x = 0; x < layout.width; ++x)
                highest = std::max(highest, line[x]);
            // With 16 colours, index 15 passes and 16 is refused.
            if (highest >= layout.colours) {
                fault = kCannotRead;
                Release();
                return false;
            }
        } else if (bytesPerPixel == 4) {
            // The fourth byte of a file's pixel can hold anything, while Format_RGB32 expects 0xFF
            // there.
            auto* pixels = reinterpret_cast<QRgb*>(line);
            for (int x = 0; x < layout.width; ++x)
                pixels[x] = 0xFF000000u | (pixels[x] & 0xFFFFFF);
        }
        // Overwrites the file's padding. The mask's tails are set here too, because BuildMask
        // writes only the pixels of a 24- or 32-bit mask.
        FillRowTail(image_, y, bytesPerPixel);
        if (withMask)
            FillRowTail(mask_, y, bytesPerPixel);
    }
    return true;
}

void cBitmap::Mirror(QImage& image, int bits, int cellWidth, int cellHeight)
{
    if ((cellWidth <= 0 && cellHeight <= 0) || image.isNull())
        return;
    const int width = image.width(), height = image.height();
    // A direction that is not mirrored takes the whole picture as its cell, so mirroring by width
    // alone still reaches every row.
    int cw = cellWidth > 0 ? cellWidth : width;
    int ch = cellHeight > 0 ? cellHeight : height;
    bool flipX = cellWidth > 0;
    bool flipY = cellHeight > 0;
    // Each whole cell is turned over in place: its rows swapped top for bottom, the
    // pixels of each row end for end.
    const size_t pixel = static_cast<size_t>(BytesPerPixel(bits));
    const size_t span = static_cast<size_t>(cw) * pixel;
    // Only whole cells are turned: in a width of 100 with cells of 32, they start at 0, 32 and 64,
    // and columns 96 to 99 stay as they are.
    for (int top = 0; top + ch <= height; top += ch)
        for (int left = 0; left + cw <= width; left += cw) {
            const size_t offset = static_cast<size_t>(left) * pixel;
            // Half the rows are enough, as each swap settles two; in a cell 5 high, rows 0 and 4
            // and rows 1 and 3 change places and row 2 stays.
            for (int y = 0; flipY && y < ch / 2; ++y) {
                uchar* upper = image.scanLine(top + y) + offset;
                std::swap_ranges(upper, upper + span, image.scanLine(top + ch - 1 - y) + offset);
            }
            for (int y = 0; flipX && y < ch; ++y) {
                uchar* row = image.scanLine(top + y) + offset;
                if (pixel == 1) {
                    std::reverse(row, row + span);
                    continue;
                }
                // Whole pixels are swapped, because reversing the bytes would also exchange red
                // and blue. With 4 pixels of 3 bytes, the pairs are at 0 and 9, then 3 and 6.
                for (size_t a = 0, b = span - pixel; a < b; a += pixel, b -= pixel)
                    std::swap_ranges(row + a, row + a + pixel, row + b);
            }
        }
}

// Makes the mask from the picture: white where it is transparent, elsewhere maskIndex for 8 bits
// and black for the others. An 8-bit mask is also allocated here, and stays null if there is no
// memory. A 24- or 32-bit one comes from Allocate and is filled during the load, before the
// transparent colour is blacked out.
void cBitmap::BuildMask() const
{
    maskPending_ = false;
    if (bits_ == 8 && mask_.isNull() && !image_.isNull()) {
        QImage mask(width_, height_, image_.format());
        if (mask.isNull())
            return;
        mask.setColorTable(image_.colorTable());
        mask_ = std::move(mask);
    }
    if (mask_.isNull())
        return;
    // The indices and the size are read once: the rows written could be anything to the
    // compiler.
    const uint32_t trans = g_palette.transColour24 & 0xFFFFFF;
    const uchar transIndex = maskTransIndex_, maskIndex = maskIndex_;
    const int bytes = BytesPerPixel(bits_), width = width_;
    for (int y = 0; y < height_; ++y) {
        const uchar* source = image_.constScanLine(y);
        uchar* row = mask_.scanLine(y);
        if (bits_ == 8) {
            for (int x = 0; x < width; ++x)
                row[x] = source[x] == transIndex ? 255 : maskIndex;
            FillRowTail(mask_, y, 1);
            continue;
        }
        for (int x = 0; x < width; ++x)
            PutRowColour(row, x, bytes, RowColour(source, x, bytes) == trans ? 0xFFFFFF : 0);
    }
}

// Coordinates refer to the mirrored picture, hence the settling first. A point outside gives 0,
// which cannot be told from index 0 or black.
uint32_t cBitmap::Pixel(int x, int y) const
{
    SettleMirror();
    if (image_.isNull() || x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return RawAt(image_, x, y);
}

uint32_t cBitmap::MaskPixel(int x, int y) const
{
    SettleMask();
    if (mask_.isNull() || x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return RawAt(mask_, x, y);
}

void cBitmap::Blt(int x, int y, int width, int height, const cBitmap& source, int sx, int sy, int withoutMask)
{
    StretchBlt(x, y, width, height, source, sx, sy, width, height, withoutMask);
}

void cBitmap::StretchBlt(int x, int y, int width, int height, const cBitmap& source, int sx, int sy, int sw, int sh,
                         int withoutMask)
{
    if (image_.isNull() || source.image_.isNull() || width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return;
    // The mask of this picture derives from its pixels as loaded, so it has to be made before the
    // copy changes them.
    SettleMask();
    source.SettleMirror();
    // Whole rows can be copied only without scaling and between equal formats. A copy within one
    // picture goes pixel by pixel, since its rows could overlap.
    const bool rows = width == sw && height == sh && &source != this && image_.format() == source.image_.format();
    // An 8-bit source's mask still to be made is read from its indices, as it would be made.
    const bool indexMask = !withoutMask && rows && source.bits_ == 8 && source.maskPending_ && source.mask_.isNull();
    const QImage* mask = withoutMask || indexMask ? nullptr : source.Mask();
    if (rows) {
        CopyRows(x, y, width, height, source, mask, sx, sy, indexMask);
        return;
    }
    for (int j = 0; j < height; ++j) {
        int dy = y + j;
        // Picks the nearest source row at or before the exact place: 2 rows stretched to 4 are
        // read as 0, 0, 1, 1. The product is taken in 64 bits so that large sizes do not overflow.
        int py = sy + static_cast<int>(static_cast<int64_t>(j) * sh / height);
        if (dy < 0 || dy >= height_ || py < 0 || py >= source.height_)
            continue;
        for (int i = 0; i < width; ++i) {
            int dx = x + i;
            int px = sx + static_cast<int>(static_cast<int64_t>(i) * sw / width);
            if (dx < 0 || dx >= width_ || px < 0 || px >= source.width_)
                continue;
            CopyPixel(image_, dx, dy, source.image_, mask, px, py);
        }
    }
}

// An unscaled copy between pictures of one format: each byte of a pixel is the source's
// byte, or'ed with the destination's and'ed with the mask's where a mask is given (with
// `indexMask`, the mask an 8-bit source would make of its indices).
void cBitmap::CopyRows(int x, int y, int width, int height, const cBitmap& source, const QImage* mask, int sx, int sy,
                       bool indexMask)
{
    // Clips the columns once for all rows. With x = -3, sx = 0, width 10, a destination 8 wide and
    // a source 16 wide, `first` is 3 and `end` is 10, so source columns 3 to 9 land on 0 to 6. The
    // byte offsets are unsigned and hold only after this clipping.
    const int first = std::max({0, -x, -sx});
    const int end = std::min({width, width_ - x, source.width_ - sx});
    if (first >= end)
        return;
    const size_t bytes = static_cast<size_t>(BytesPerPixel(bits_));
    const size_t to = static_cast<size_t>(x + first) * bytes, from = static_cast<size_t>(sx + first) * bytes;
    const size_t count = static_cast<size_t>(end - first) * bytes;
    for (int j = 0; j < height; ++j) {
        const int dy = y + j, py = sy + j;
        if (dy < 0 || dy >= height_ || py < 0 || py >= source.height_)
            continue;
        uchar* out = image_.scanLine(dy) + to;
        const uchar* in = source.image_.constScanLine(py) + from;
        if (indexMask) {
            const uchar transIndex = source.maskTransIndex_, maskIndex = source.maskIndex_;
            // With both indices 0, a source pixel 0 leaves the destination alone and a 7 replaces
            // it.
            for (size_t i = 0; i < count; ++i)
                out[i] = in[i] | (out[i] & (in[i] == transIndex ? 255 : maskIndex));
        } else if (!mask) {
            std::memcpy(out, in, count);
        } else {
            const uchar* keep = mask->constScanLine(py) + from;
            for (size_t i = 0; i < count; ++i)
                out[i] = in[i] | (out[i] & keep[i]);
        }
        // The byte-wise work above also ran over the fourth byte, which must be opaque again.
        if (bytes == 4)
            for (size_t i = 3; i < count; i += 4)
                out[i] = 0xFF;
    }
}

// Draws one line per row; each stops before width_, which is just past the last pixel. An 8-bit
// picture gets the nearest colour of its table. The pen set here replaces the caller's and stays
// in use afterwards.
void cBitmap::Fill(uint32_t colour)
{
    SetPen(PS_SOLID, 1, colour);
    for (int y = 0; y < height_; ++y)
        Line(0, y, width_, y);
}

void cBitmap::Fill(uint8_t blue, uint8_t green, uint8_t red)
{
    Fill(Rgb(red, green, blue));
}

int cBitmap::CreateFont(const char* face, int width, int height)
{
    auto font = std::make_unique<QFont>(SjisToQString(face ? face : ""));
    font->setPixelSize(height > 0 ? height : 12);
    // The stretch is a percentage that takes half the height as the normal width: 6 by 12 gives
    // 100, 8 by 12 gives 133. The clamp keeps it in the range Qt accepts.
    if (width > 0 && height > 0)
        font->setStretch(std::clamp(width * 200 / height, 1, 4000));
    font->setWeight(QFont::Normal);
    font->setStyleStrategy(QFont::NoAntialias);
    font_ = std::move(font);
    return 1;
}

// Paints each line of Shift-JIS text into an image of its own and copies the result by pixel,
// which works for every depth and clips at the edges. Lines are 20 pixels apart whatever the font:
// "A\nB" puts B at y + 20.
void cBitmap::DrawText(int x, int y, const char* text, uint32_t colour, int backgroundMode)
{
    if (image_.isNull() || !text)
        return;
    SettleMask();
    QFont font = font_ ? *font_ : QFont(QStringLiteral("IPAGothic"));
    if (!font_) {
        font.setPixelSize(12);
        font.setStyleStrategy(QFont::NoAntialias);
    }
    std::string all(text);
    size_t start = 0;
    for (int line = 0; start <= all.size(); ++line) {
        // Searching bytes is sound here, as the second byte of a Shift-JIS character is never as
        // low as a line feed.
        size_t end = all.find('\n', start);
        std::string part = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty() && part.back() == '\r')
            part.pop_back();
        QString value = SjisToQString(part);
        if (!value.isEmpty()) {
            QFontMetrics metrics(font);
            int w = std::max(1, metrics.horizontalAdvance(value));
            int h = std::max(1, metrics.height());
            QImage glyphs(w, h, QImage::Format_ARGB32);
            glyphs.fill(Qt::transparent);
            {
                // The painter's scope closes before the pixels are read, so its drawing is
                // finished by then.
                QPainter painter(&glyphs);
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawText(0, metrics.ascent(), value);
            }
            int top = y + 20 * line;
            for (int gy = 0; gy < h; ++gy)
                for (int gx = 0; gx < w; ++gx) {
                    int px = x + gx, py = top + gy;
                    if (px < 0 || py < 0 || px >= width_ || py >= height_)
                        continue;
                    // A pixel is either text or not, with no blending. In OPAQUE mode the rest of
                    // the text's box turns white.
                    if (qAlpha(glyphs.pixel(gx, gy)) >= 128)
                        PutColour(image_, px, py, FromColourRef(colour));
                    else if (backgroundMode == OPAQUE)
                        PutColour(image_, px, py, 0xFFFFFF);
                }
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

// Text beyond 255 bytes is cut off, as the buffer also holds the terminator. It is drawn in white
// and leaves the background.
void cBitmap::DrawTextF(int x, int y, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    DrawText(x, y, buffer, Rgb(255, 255, 255), TRANSPARENT);
}

// Replaces the former pen; a width below 1 counts as 1. The colour is a COLORREF, which DrawLine
// converts.
int cBitmap::SetPen(int style, int width, uint32_t colour)
{
    ReleasePen();
    pen_ = std::make_unique<Pen>();
    pen_->style = style;
    pen_->width = width < 1 ? 1 : width;
    pen_->colour = colour;
    return 1;
}

void cBitmap::ReleasePen()
{
    pen_.reset();
}

void cBitmap::Plot(QImage& image, int x, int y, uint32_t raw)
{
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        PutRaw(image, x, y, raw);
}

// A line from the first point up to, but not including, the second (as LineTo draws it).
void cBitmap::DrawLine(int x1, int y1, int x2, int y2, int& dotPhase)
{
    if (image_.isNull())
        return;
    SettleMask();
    Pen pen = pen_ ? *pen_ : Pen{};
    uint32_t rgb = FromColourRef(pen.colour);
    uint32_t raw = bits_ == 8 ? static_cast<uint32_t>(NearestIndex(image_, rgb)) : rgb;
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    int x = x1, y = y1;
    while (x != x2 || y != y2) {
        // A dotted pen draws 3 steps and skips 3; any other style but solid draws 18 and skips 6.
        bool on = pen.style == PS_SOLID || (pen.style == PS_DOT ? (dotPhase % 6) < 3 : (dotPhase % 24) < 18);
        ++dotPhase;
        if (on) {
            // Each step stamps a square; with an even width it reaches one pixel further right and
            // down, so width 4 covers x - 1 to x + 2. Plot drops what lies outside the picture.
            int half = (pen.width - 1) / 2;
            for (int j = 0; j < pen.width; ++j)
                for (int i = 0; i < pen.width; ++i)
                    Plot(image_, x - half + i, y - half + j, raw);
        }
        int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void cBitmap::Line(int x1, int y1, int x2, int y2)
{
    int phase = 0;
    DrawLine(x1, y1, x2, y2, phase);
}

// Each side begins at the point the one before left out, so no corner is missed. The shared phase
// carries the pattern round them. The far sides lie on x + width and y + height, so the frame
// spans width + 1 by height + 1 pixels.
void cBitmap::Frame(int x, int y, int width, int height)
{
    int phase = 0;
    DrawLine(x, y, x + width, y, phase);
    DrawLine(x + width, y, x + width, y + height, phase);
    DrawLine(x + width, y + height, x, y + height, phase);
    DrawLine(x, y + height, x, y, phase);
}

void cBitmap::Grid(int x, int y, int width, int height, int cellWidth, int cellHeight, uint32_t colour)
{
    if (cellWidth == 0 || cellHeight == 0)
        return;
    SetPen(PS_SOLID, 1, colour);
    // With a width of 100 and cells of 32, lines stand at 0, 32, 64 and 96, and the extra one
    // after the loop closes the grid at 99.
    for (int k = 0; k <= width / cellWidth; ++k)
        Line(x + k * cellWidth, y, x + k * cellWidth, y + height);
    Line(x + width - 1, y, x + width - 1, y + height);
    for (int k = 0; k <= height / cellHeight; ++k)
        Line(x, y + k * cellHeight, x + width, y + k * cellHeight);
    Line(x, y + height - 1, x + width, y + height - 1);
    // The grid's pen goes, and the one the caller had set is not restored.
    ReleasePen();
}
