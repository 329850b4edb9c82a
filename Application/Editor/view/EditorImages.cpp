/*
 * Loads the editor's bitmaps into numbered slots and paints parts of them with QPainter. Each
 * bitmap has a Drawn beside it, an ARGB copy made when Drawable first needs it; 8-bit pictures are
 * converted in bands of rows as these are asked for. Code that changes a slot's pixels must
 * therefore also reset its Drawn, or the old picture goes on being painted. The Draw functions get
 * a list of blits from the layout code or build one, and DrawBlits fetches each image through
 * Drawable and paints it. The editor palette is applied before bitmaps are loaded.
 */
#include "view/EditorImages.h"

#include "framework/Thread.h"

#include <QLabel>
#include <QPixmap>
#include <QVariant>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// A desc in the framework's load form; the empty picture's depth is the slot's.
BmpLoadRequest RequestOf(const BitmapLoadDesc& desc)
{
    // snprintf cuts a path that is longer than the request's name field and keeps it terminated.
    BmpLoadRequest request;
    std::snprintf(request.fileName, sizeof request.fileName, "%s", desc.file.c_str());
    request.bitsPerPixel = desc.depth;
    request.withMask = desc.mask ? 1 : 0;
    request.cellWidth = desc.mirrorWidth;
    request.width = desc.width;
    request.height = desc.height;
    return request;
}

} // namespace

cEditorImages& EditorBitmaps()
{
    static cEditorImages images;
    return images;
}

// Copies the editor's colours and special indices into the framework's global palette state, which
// bitmaps share; FillSlot and Begin read it later.
void ApplyEditorPalette(const EditorPalettes& palettes)
{
    GlobalPaletteState& global = GlobalPalette();
    for (size_t i = 0; i < palettes.editor.size(); ++i) {
        const uint32_t entry = palettes.editor[i];
        global.table[i] = RgbQuad{static_cast<uint8_t>(entry & 0xFF), static_cast<uint8_t>((entry >> 8) & 0xFF),
                                  static_cast<uint8_t>((entry >> 16) & 0xFF), 0};
    }
    SetTransIndexByColor(palettes.transColour & 0xFFFFFF);
    // Assigned after SetTransIndexByColor, so the index given by the palettes stands whatever the
    // search by colour chose.
    global.transIndex = static_cast<uint8_t>(palettes.transIndex);
    global.maskIndex = static_cast<uint8_t>(palettes.opaqueIndex);
    SetTransColor24(palettes.transColour24);
}

bool cEditorImages::Load(cBitmap& bitmap, const BitmapLoadDesc& desc)
{
    bitmap.Release();
    return bitmap.LoadBmp(RequestOf(desc)) != 0;
}

namespace {

constexpr int32_t kBandRows = 32;

} // namespace

// Prepares the ARGB copy of a bitmap. An 8-bit picture just gets its colour table, an image of the
// right size and one unset flag per band, and MakeRows fills in the pixels. A deeper picture is
// converted whole here.
void cEditorImages::Begin(const cBitmap& bitmap, Drawn& drawn)
{
    const QImage& image = bitmap.Image();
    if (bitmap.BitsPerPixel() == 8) {
        // One pass through the colour table; with a mask the transparent index is clear.
        drawn.colours.fill(0xFF000000u);
        // Entries the table lacks keep the opaque black filled in above, so any byte value is a
        // valid index into colours.
        const QList<QRgb> table = image.colorTable();
        std::copy_n(table.begin(), std::min<qsizetype>(table.size(), 256), drawn.colours.begin());
        if (bitmap.HasMask())
            drawn.colours[GlobalPalette().transIndex] = 0;
        // Qt leaves the pixels of this new image unset, so a band has no usable content until
        // MakeRows has flagged it.
        drawn.image = QImage(image.width(), image.height(), QImage::Format_ARGB32);
        // Rounded up so that a last partial band counts: 100 rows give (100 + 31) / 32 = 4 bands.
        drawn.bands.assign(drawn.image.isNull() ? 0 : static_cast<size_t>((image.height() + kBandRows - 1) / kBandRows),
                           false);
        return;
    }
    drawn.image = image.convertToFormat(QImage::Format_ARGB32);
    // With no bands, MakeRows has nothing to do for this picture.
    drawn.bands.clear();
    const QImage* mask = bitmap.Mask();
    if (!mask || drawn.image.isNull())
        return;
    // A deeper picture is clear where its mask is white.
    const int bytes = bitmap.BitsPerPixel() / 8, width = drawn.image.width();
    // The mask is stepped by the picture's own bytes per pixel, so both must have the same depth
    // and size. A pixel counts as white when its first three bytes are all 255.
    for (int y = 0; y < drawn.image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(drawn.image.scanLine(y));
        const uchar* in = mask->constScanLine(y);
        for (int x = 0; x < width; ++x, in += bytes)
            if ((in[0] & in[1] & in[2]) == 0xFF)
                row[x] = 0;
    }
}

// Converts the bands that touch rows top up to, but not including, bottom and aren't done yet.
// Rows 39 to 73 need band 1 (rows 32 to 63) and band 2 (rows 64 to 95). A top above the picture
// starts at band 0, and the loop ends at the last band.
void cEditorImages::MakeRows(const cBitmap& bitmap, Drawn& drawn, int32_t top, int32_t bottom)
{
    const QImage& image = bitmap.Image();
    const int width = drawn.image.width();
    const int32_t first = std::max(top, 0) / kBandRows;
    for (int32_t band = first; band < static_cast<int32_t>(drawn.bands.size()) && band * kBandRows < bottom; ++band) {
        if (drawn.bands[static_cast<size_t>(band)])
            continue;
        drawn.bands[static_cast<size_t>(band)] = true;
        for (int y = band * kBandRows; y < std::min((band + 1) * kBandRows, drawn.image.height()); ++y) {
            auto* row = reinterpret_cast<QRgb*>(drawn.image.scanLine(y));
            const uchar* in = image.constScanLine(y);
            for (int x = 0; x < width; ++x)
                row[x] = drawn.colours[in[x]];
        }
    }
}

bool cEditorImages::LoadSlot(int32_t slot, const BitmapLoadDesc& desc)
{
    if (slot < 0 || slot >= kEditorBitmapCount)
        return false;
    ApplyEditorPalette(EditorColourTables());
    // Drawable makes a new copy only when this one is empty, so it must be dropped with the old
    // picture, even if the load then fails.
    m_Drawables[static_cast<size_t>(slot)] = Drawn();
    return Load(Slot(slot), desc);
}

// Loads many pictures at once, in three steps: find the pictures that are mirrored forms of others
// in the list, read the rest on several threads, then derive the mirrored ones on this thread. The
// answer has one entry per picture, in list order. A slot should appear once in the list, since
// two workers would otherwise write the same bitmap.
std::vector<bool> cEditorImages::TryLoadSlots(const std::vector<std::pair<int32_t, BitmapLoadDesc>>& pictures)
{
    std::vector<char> done(pictures.size(), 0);  // a byte each: the workers write side by side
    // The palette is global, so it is set once here, before a worker starts.
    ApplyEditorPalette(EditorColourTables());
    for (const auto& [slot, desc] : pictures)
        if (slot >= 0 && slot < kEditorBitmapCount)
            m_Drawables[static_cast<size_t>(slot)] = Drawn();
    // A picture that another of the list turned over (its file read the same way but for
    // the mirroring) takes that one's pixels, turned over when it is first drawn.
    constexpr size_t kOwnRead = SIZE_MAX;
    std::vector<size_t> mirrorOf(pictures.size(), kOwnRead);
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = 0; j < pictures.size() && pictures[i].second.mirrorWidth > 0; ++j) {
            const BitmapLoadDesc &mirrored = pictures[i].second, &plain = pictures[j].second;
            // The source must be unmirrored itself, so it is always read in the threaded step and
            // no chain of mirrored pictures can arise.
            if (plain.mirrorWidth == 0 && plain.file == mirrored.file && plain.file != "E" &&
                plain.depth == mirrored.depth && plain.mask == mirrored.mask && pictures[j].first >= 0 &&
                pictures[j].first < kEditorBitmapCount && pictures[j].first != pictures[i].first) {
                mirrorOf[i] = j;
                break;
            }
        }
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic counter hands each index to one thread alone, so a worker writes just its own
        // entry of done and its own slot.
        for (size_t i; (i = next++) < pictures.size();) {
            const auto& [slot, desc] = pictures[i];
            if (slot < 0 || slot >= kEditorBitmapCount || mirrorOf[i] != kOwnRead)
                continue;
            cBitmap& bitmap = Slot(slot);
            bitmap.Release();
            done[i] = bitmap.TryLoadBmp(RequestOf(desc)) != 0;
        }
    };
    // One processor is left for this thread and at most three helpers are added: 8 processors give
    // 3, 2 give 1, and an unknown count, reported as 0, gives none.
    const size_t helpers = std::min<size_t>(std::max(std::thread::hardware_concurrency(), 1u) - 1, 3);
    std::vector<std::thread> workers;
    // This thread works too, so two pictures need one helper at most.
    for (size_t i = 0; i < helpers && i + 1 < pictures.size(); ++i) {
        std::thread worker;
        if (!TryStartThread(worker, work))
            break;  // the workers made, and this thread, do the rest
        workers.push_back(std::move(worker));
    }
    work();
    // The mirrored step below reads done and the source bitmaps, so all workers must have finished
    // first.
    for (std::thread& worker : workers)
        worker.join();
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (mirrorOf[i] == kOwnRead)
            continue;
        const auto& [slot, desc] = pictures[i];
        cBitmap& bitmap = Slot(slot);
        if (done[mirrorOf[i]]) {
            bitmap.ShareMirrored(Slot(pictures[mirrorOf[i]].first), desc.mirrorWidth, 0);
            done[i] = true;
        } else {
            // The source could not be read, so the mirrored picture is tried from its file by
            // itself.
            bitmap.Release();
            done[i] = bitmap.TryLoadBmp(RequestOf(desc)) != 0;
        }
    }
    return std::vector<bool>(done.begin(), done.end());
}

void cEditorImages::ReleaseSlot(int32_t slot)
{
    if (slot < 0 || slot >= kEditorBitmapCount)
        return;
    Slot(slot).Release();
    m_Drawables[static_cast<size_t>(slot)] = Drawn();
}

void cEditorImages::FillSlot(int32_t slot, int32_t colourIndex)
{
    if (slot < 0 || slot >= kEditorBitmapCount)
        return;
    cBitmap& bitmap = Slot(slot);
    if (bitmap.IsEmpty())
        return;
    // Rows are filled one at a time because the pitch can be larger than the width.
    if (bitmap.BitsPerPixel() == 8) {
        // The index itself: no search for the nearest colour dot by dot.
        uint8_t* bits = bitmap.Bits();
        for (int y = 0; y < bitmap.Height(); ++y)
            std::memset(bits + static_cast<size_t>(y) * static_cast<size_t>(bitmap.Pitch()), colourIndex & 0xFF,
                        static_cast<size_t>(bitmap.Width()));
    } else {
        const RgbQuad entry = GlobalPalette().table[colourIndex & 0xFF];
        bitmap.Fill(entry.blue, entry.green, entry.red);
    }
    // The pixels changed, so the ARGB copy has to be made anew.
    m_Drawables[static_cast<size_t>(slot)] = Drawn();
}

void cEditorImages::CopySlot(const SheetCopy& copy)
{
    if (copy.target < 0 || copy.target >= kEditorBitmapCount || copy.source < 0 || copy.source >= kEditorBitmapCount)
        return;
    const cBitmap& source = Slot(copy.source);
    // The area is cut at the source's right and bottom edges: 32 columns from x 80 of a 100 wide
    // source become 20.
    const int32_t width = std::min(copy.from.width, source.Width() - copy.from.x);
    const int32_t height = std::min(copy.from.height, source.Height() - copy.from.y);
    Slot(copy.target).Blt(copy.x, copy.y, width, height, source, copy.from.x, copy.from.y, 0);
    m_Drawables[static_cast<size_t>(copy.target)] = Drawn();
}

// Makes `count` empty bitmaps and as many empty copies; both lists share one index and must keep
// the same length. Image pointers that Drawable gave for the old ones are no longer valid.
void cEditorImages::ResetCharaExc(size_t count)
{
    m_CharaExc.clear();
    m_CharaExcDrawables.clear();
    for (size_t i = 0; i < count; ++i)
        m_CharaExc.push_back(std::make_unique<cBitmap>());
    m_CharaExcDrawables.resize(count);
}

bool cEditorImages::LoadCharaExc(size_t slot, const BitmapLoadDesc& desc)
{
    if (slot >= m_CharaExc.size())
        return false;
    m_CharaExcDrawables[slot] = Drawn();
    ApplyEditorPalette(EditorColourTables());
    return Load(*m_CharaExc[slot], desc);
}

// Answers the ARGB copy with at least the rows from top to bottom converted, or null for a slot
// out of range or an empty bitmap. Other rows of an 8-bit picture may still be unset, so a caller
// must ask for all the rows it reads. The image belongs to this object and is replaced when the
// slot changes.
const QImage* cEditorImages::Drawable(bool specialBitmap, int32_t slot, int32_t top, int32_t bottom)
{
    if (slot < 0)
        return nullptr;
    const cBitmap* bitmap = nullptr;
    Drawn* drawn = nullptr;
    if (specialBitmap) {
        if (static_cast<size_t>(slot) >= m_CharaExc.size())
            return nullptr;
        bitmap = m_CharaExc[static_cast<size_t>(slot)].get();
        drawn = &m_CharaExcDrawables[static_cast<size_t>(slot)];
    } else {
        if (slot >= kEditorBitmapCount)
            return nullptr;
        bitmap = &m_Slots[static_cast<size_t>(slot)];
        drawn = &m_Drawables[static_cast<size_t>(slot)];
    }
    if (bitmap->IsEmpty())
        return nullptr;
    if (drawn->image.isNull())
        Begin(*bitmap, *drawn);
    MakeRows(*bitmap, *drawn, top, bottom);
    return &drawn->image;
}

// The lowest byte is red: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor ColourOf(uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

// Paints in list order, so later blits cover earlier ones; a blit without an image is skipped.
// Source and target sizes may differ, and the painter then scales.
void DrawBlits(QPainter& painter, const std::vector<ImageBlit>& blits)
{
    cEditorImages& images = EditorBitmaps();
    for (const ImageBlit& blit : blits) {
        // The rows read, and one more each side for a scaled copy's sampling.
        const int32_t top = std::min(blit.source.y, blit.source.y + blit.source.height) - 1;
        const int32_t bottom = std::max(blit.source.y, blit.source.y + blit.source.height) + 1;
        const QImage* image = images.Drawable(blit.specialBitmap, blit.slot, top, bottom);
        if (!image)
            continue;
        painter.drawImage(QRect(blit.target.x, blit.target.y, blit.target.width, blit.target.height), *image,
                          QRect(blit.source.x, blit.source.y, blit.source.width, blit.source.height));
    }
}

namespace {

const cDatabase& Database()
{
    // Stands in while no database is set, so the layout functions can take a reference in either
    // case.
    static const cDatabase empty;
    const cDatabase* database = EditorBitmaps().m_pDatabase;
    return database ? *database : empty;
}

} // namespace

void DrawObjectImage(QPainter& painter, int32_t x, int32_t y, int32_t objectKind, int32_t graphicKind, int32_t image,
                     int32_t frameColumn, const cEdChara* chara, int32_t markSwitch, int32_t mark, bool half)
{
    DrawBlits(painter, ObjectImageBlits(x, y, objectKind, graphicKind, image, frameColumn, chara, markSwitch, mark,
                                        half, Database()));
}

void DrawBlockImage(QPainter& painter, int32_t x, int32_t y, const cEdBlock& block, bool half)
{
    DrawBlits(painter, BlockImageBlits(x, y, block, half, Database()));
}

void DrawCharaImage(QPainter& painter, int32_t x, int32_t y, const cEdChara& chara, bool half)
{
    DrawBlits(painter, CharaImageBlits(x, y, chara, half, Database()));
}

void DrawItemImage(QPainter& painter, int32_t x, int32_t y, const cEdItem& item, bool half)
{
    DrawBlits(painter, ItemImageBlits(x, y, item, half, Database()));
}

void DrawMark(QPainter& painter, int32_t x, int32_t y, int32_t mark, bool half)
{
    // The marks lie in columns of 15, each 32 by 32: mark 17 is in column 1, row 2, at (32, 64).
    // At half size the mark fills the upper right quarter of the 32 by 32 cell.
    const ViewRect source{32 * (mark / 15), 32 * (mark % 15), 32, 32};
    const ViewRect target = half ? ViewRect{x + 16, y, 16, 16} : ViewRect{x, y, 32, 32};
    DrawBlits(painter, {ImageBlit{false, kSlotMark, source, target}});
}

void DrawGrid(QPainter& painter, int32_t width, int32_t height)
{
    // The painter keeps this pen after the call.
    painter.setPen(QPen(ColourOf(kGridColour), 1));
    for (const Line& line : GridLines(width, height))
        painter.drawLine(line.x1, line.y1, line.x2, line.y2);
}

// Sets the label's picture only when it differs from the one shown. The last image is kept as a
// property of the label and compared by content, which spares needless updates.
void ShowImageOnLabel(QLabel* label, const QImage& image)
{
    static const char* const kShown = "shownImage";
    if (!label)
        return;
    const QVariant shown = label->property(kShown);
    // A label whose pixmap was cleared still has the old property, so the empty pixmap is tested
    // too; otherwise the same image would not come back.
    if (!label->pixmap().isNull() && shown.canConvert<QImage>() && shown.value<QImage>() == image)
        return;
    label->setProperty(kShown, image);
    label->setPixmap(QPixmap::fromImage(image));
}
