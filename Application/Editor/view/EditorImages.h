#pragma once
#include "app/ProjectLoad.h"
#include "stage/StageDraw.h"

#include "Bitmap.h"

#include <QImage>
#include <QPainter>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QLabel;

// Shows `image` on `label` unless the label shows that picture already: a new pixmap
// repaints the window under the label, and a paint that set it again would never end.
void ShowImageOnLabel(QLabel* label, const QImage& image);

// The editor's image set over QImage: the 33 slots, the character special bitmaps and,
// for drawing, each picture once more as ARGB with its transparent pixels clear.
class cEditorImages : public IEditorImages {
public:
    bool LoadSlot(int32_t slot, const BitmapLoadDesc& desc) override;
    std::vector<bool> TryLoadSlots(const std::vector<std::pair<int32_t, BitmapLoadDesc>>& pictures) override;
    void ReleaseSlot(int32_t slot) override;
    void FillSlot(int32_t slot, int32_t colourIndex) override;
    void CopySlot(const SheetCopy& copy) override;
    void ResetCharaExc(size_t count) override;
    bool LoadCharaExc(size_t slot, const BitmapLoadDesc& desc) override;

    cBitmap& Slot(int32_t slot) { return m_Slots[static_cast<size_t>(slot)]; }
    size_t CharaExcCount() const { return m_CharaExc.size(); }
    // The picture of a slot ready to draw (null when the slot is empty); with `top` and
    // `bottom`, only those rows of it are sure to be ready.
    const QImage* Drawable(bool specialBitmap, int32_t slot, int32_t top = 0, int32_t bottom = INT32_MAX);

    // The database whose special bitmaps and animation sets the images follow.
    const cDatabase* m_pDatabase = nullptr;

private:
    // A picture as ARGB. An 8-bit one is made a band of rows at a time, as the rows are
    // drawn, with the colours of when it was begun.
    struct Drawn {
        QImage image;
        std::vector<bool> bands;  // made already
        std::array<QRgb, 256> colours{};
    };
    static bool Load(cBitmap& bitmap, const BitmapLoadDesc& desc);
    static void Begin(const cBitmap& bitmap, Drawn& drawn);
    static void MakeRows(const cBitmap& bitmap, Drawn& drawn, int32_t top, int32_t bottom);

    std::array<cBitmap, kEditorBitmapCount> m_Slots;
    std::array<Drawn, kEditorBitmapCount> m_Drawables;
    std::vector<std::unique_ptr<cBitmap>> m_CharaExc;
    std::vector<Drawn> m_CharaExcDrawables;
};

// The program's one image set.
cEditorImages& EditorBitmaps();

// The global colour table of 8-bit pictures from the editor's colour tables.
void ApplyEditorPalette(const EditorPalettes& palettes);

// One block, character or item image with its top-left corner at (x, y), full size or
// halved into the cell's top-right quarter; the mark last.
void DrawObjectImage(QPainter& painter, int32_t x, int32_t y, int32_t objectKind, int32_t graphicKind, int32_t image,
                     int32_t frameColumn, const cEdChara* chara, int32_t markSwitch, int32_t mark, bool half);
void DrawBlockImage(QPainter& painter, int32_t x, int32_t y, const cEdBlock& block, bool half);
void DrawCharaImage(QPainter& painter, int32_t x, int32_t y, const cEdChara& chara, bool half);
void DrawItemImage(QPainter& painter, int32_t x, int32_t y, const cEdItem& item, bool half);
void DrawMark(QPainter& painter, int32_t x, int32_t y, int32_t mark, bool half);
// White lines of 32-dot cells over the area from (0, 0).
void DrawGrid(QPainter& painter, int32_t width, int32_t height);
// Draws the copies computed for one image.
void DrawBlits(QPainter& painter, const std::vector<ImageBlit>& blits);
// A 0x00BBGGRR colour.
QColor ColourOf(uint32_t bgr);
