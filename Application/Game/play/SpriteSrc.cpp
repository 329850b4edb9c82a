/*
 * Works out which sheet surface and which pixel position a sprite is copied from, and draws mini
 * pictures and marks straight to a target. SelectSpriteSurfaces has to run first, because it sets
 * the form flag that cSpriteSrc::Select reads at its end to fill pChosen and pChosenOther. Select
 * also keeps the surfaces of the other form and the other facing, so a caller can switch without
 * choosing again. DrawMiniSprite ignores the flag and takes the second form where a sheet has two.
 */
#include "play/SpriteSrc.h"

#include "draw/DrawContext.h"
#include "globals/GameGlobals.h"
#include "play/FieldObj.h"

int32_t g_bSpriteFirstForm = 0;
DDSURFACEDATA* g_pMarkSheet = nullptr;
DDSURFACEDATA* g_pShotWorkSheet = nullptr;
DDSurfaceArray CharaSpecialSurfaces;

namespace {

constexpr int32_t kCell = 32;
constexpr int32_t kSheetColumn = 15;     // cells per column of a sheet
constexpr int32_t kShotColumn = 30;
// Eight sheets with two facings each fill surfaces 4 to 19 and, 18 further on, 22 to 37.
constexpr int32_t kCharaSheets = 8;
constexpr int32_t kCharaFacingFrames = 20;  // frames from 20 on show the right facing

// Image 3 with part 2 gives index 10. The index is computed in 64 bits so that a large image
// number cannot overflow, and an entry beyond the array gives null.
DDSURFACEDATA* SpecialSurface(int32_t image, int32_t part)
{
    const int64_t index = 4LL * image - 4 + part;
    if (image < 1 || index >= static_cast<int64_t>(CharaSpecialSurfaces.surfaces.size()))
        return nullptr;
    return &CharaSpecialSurfaces.surfaces[static_cast<size_t>(index)];
}

// The special bitmap's cell layout: cell flag and scale of database entry `image`.
void SpecialCellLayout(int32_t image, int32_t& cell, int32_t& scale)
{
    cell = 0;
    scale = 1;
    if (image < 0 || static_cast<size_t>(image) >= Database.m_BmpCharaExcs.size())
        return;
    const cEdBmpCharaExc& entry = Database.m_BmpCharaExcs[static_cast<size_t>(image)];
    // The limits 1 to 16 keep 16 / scale in SpecialCellPos at 1 or more, so its divisions never
    // meet a zero. Other entries keep the plain layout of 32-pixel cells, 16 to a row.
    if (entry.m_bGiant && entry.m_nGiantSize >= 1 && entry.m_nGiantSize <= 16) {
        cell = 1;
        scale = entry.m_nGiantSize;
    }
}

void SpecialCellPos(int32_t frame, int32_t cell, int32_t scale, int32_t& sx, int32_t& sy)
{
    if (cell) {
        // Scaled cells share the width of 16 plain ones: scale 3 gives 5 cells of 96 pixels per
        // row, so frame 7 lies at 192, 96.
        const int32_t perRow = 16 / scale;
        sx = kCell * scale * (frame % perRow);
        sy = kCell * scale * (frame / perRow);
    } else {
        sx = kCell * (frame % 16);
        sy = kCell * (frame / 16);
    }
}

}  // namespace

void SelectSpriteSurfaces(int32_t videoStretch)
{
    g_bSpriteFirstForm = (lpDTCon == nullptr && videoStretch) ? 1 : 0;
    g_pMarkSheet = UserSurface(g_bSpriteFirstForm ? kSurfMark : kSurfMark + 1);
    g_pShotWorkSheet = UserSurface(kSurfShotWork);
}

void cSpriteSrc::Select(int32_t use, int32_t kind, int32_t image, int32_t frame, const cFieldObj* object,
                        int32_t offset)
{
    // The cell fields and pointers are reset so that one struct can be used again; nColorFlag and
    // pDrawState stay as the caller left them.
    bCell = 0;
    nScale = 1;
    const int32_t facing = (use == kUseRunning && object != nullptr && object->m_nDir != 0) ? 1 : 0;
    pNormal = pSecond = pNormalOther = pSecondOther = nullptr;
    switch (kind) {
    case kSpriteBlock:
        pNormal = pNormalOther = UserSurface(kSurfBlock);
        pSecond = pSecondOther = UserSurface(kSurfBlock + 1);
        // Pictures are numbered down the columns: image 17 is column 1, row 2, at 32, 64.
        sx = kCell * (image / kSheetColumn);
        sy = kCell * (image % kSheetColumn);
        break;
    case kSpriteChara: {
        const int32_t sheet = image / kSheetColumn;
        int32_t face = facing;
        // A running character's facing comes from the object. For other uses the frame carries it:
        // frame 22 means facing 1, column 2.
        if (use == kUseRunning) {
            sx = kCell * (frame + offset);
        } else if (frame >= kCharaFacingFrames) {
            face = 1;
            sx = kCell * (frame - kCharaFacingFrames);
        } else {
            sx = kCell * frame;
        }
        sy = kCell * (image % kSheetColumn);
        const int32_t first = kSurfCharaSheet + 2 * sheet;
        DDSURFACEDATA* sheetSurface = UserSurface(first + face);
        // A cell off the sheet, or a missing sheet, is replaced by the top left cell of sheet 0,
        // the same for both facings.
        const bool outside = image < 0 || sheet >= kCharaSheets || sheetSurface == nullptr || sx < 0 ||
                             sx >= sheetSurface->nWidth || sy >= sheetSurface->nHeight;
        if (outside) {
            pNormal = pNormalOther = UserSurface(kSurfCharaSheet);
            pSecond = pSecondOther = UserSurface(kSurfCharaSheet + kSurfSecondForm);
            sx = sy = 0;
        } else {
            // Image 17 is on sheet 1, so first is 6: facing 1 gives surface 7 and its opposite 6,
            // and in the second form 25 and 24.
            pNormal = sheetSurface;
            pNormalOther = UserSurface(first + (1 - face));
            pSecond = UserSurface(first + face + kSurfSecondForm);
            pSecondOther = UserSurface(first + (1 - face) + kSurfSecondForm);
        }
        break;
    }
    case kSpriteItem:
        pNormal = pNormalOther = UserSurface(kSurfItem);
        pSecond = pSecondOther = UserSurface(kSurfItem + 1);
        // Each item is two cells wide, and only a running item moves on by its offset: image 16
        // with offset 1 lies at 96, 32.
        sx = 2 * kCell * (image / kSheetColumn) + (use == kUseItem ? kCell * offset : 0);
        sy = kCell * (image % kSheetColumn);
        break;
    case kSpriteShot: {
        const int32_t face = use == kUseRunning ? facing : 0;
        // The shot work sheets have no second form, so both form pointers get the same surface.
        // Frame and offset play no part here.
        pNormal = pSecond = UserSurface(kSurfShotWork + face);
        pNormalOther = pSecondOther = UserSurface(kSurfShotWork + 1 - face);
        sx = 2 * kCell * (image / kShotColumn);
        sy = kCell * (image % kShotColumn);
        break;
    }
    case kSpriteSpecial: {
        SpecialCellLayout(image, bCell, nScale);
        const int32_t shown = use == kUseRunning ? frame + offset : frame;
        SpecialCellPos(shown, bCell, nScale, sx, sy);
        pNormal = SpecialSurface(image, facing);
        pNormalOther = SpecialSurface(image, 1 - facing);
        pSecond = SpecialSurface(image, 2 + facing);
        // Parts 2 and 3 are the second form, so 3 - facing is the opposite of 2 + facing.
        pSecondOther = SpecialSurface(image, 3 - facing);
        break;
    }
    default:
        // An unknown kind leaves the surface pointers null.
        sx = sy = 0;
        break;
    }
    pChosen = g_bSpriteFirstForm ? pNormal : pSecond;
    pChosenOther = g_bSpriteFirstForm ? pNormalOther : pSecondOther;
}

void DrawMiniSprite(DDSURFACEDATA* target, int32_t x, int32_t y, int32_t kind, int32_t image, int32_t frame)
{
    constexpr int32_t kMini = 16;
    switch (kind) {
    case kSpriteBlock:
        DDBltStretch(target, x, y, kMini, kMini, UserSurface(kSurfBlock + 1), kCell * (image / kSheetColumn),
                     kCell * (image % kSheetColumn), kCell, kCell, kBltTransparent);
        break;
    case kSpriteChara: {
        const int32_t sheet = image / kSheetColumn;
        if (sheet < 0 || sheet >= kCharaSheets)
            return;
        DDBltStretch(target, x, y, kMini, kMini, UserSurface(kSurfCharaSheet + 2 * sheet + kSurfSecondForm),
                     kCell * frame, kCell * (image % kSheetColumn), kCell, kCell, kBltTransparent);
        break;
    }
    case kSpriteItem:
        // The mini item sheet has columns 32 pixels apart but rows of 16, so image 16 is read from
        // 32, 16 without stretching.
        DDBlt(target, x, y, kMini, kMini, UserSurface(kSurfItemMini), kCell * (image / kSheetColumn),
              kMini * (image % kSheetColumn), kBltTransparent);
        break;
    case kSpriteShot:
        DDBltStretch(target, x, y, kMini, kMini, UserSurface(kSurfShotWork), 2 * kCell * (image / kShotColumn),
                     kCell * (image % kShotColumn), kCell, kCell, kBltTransparent);
        break;
    case kSpriteSpecial: {
        int32_t cell = 0;
        int32_t scale = 1;
        int32_t sx = 0;
        int32_t sy = 0;
        SpecialCellLayout(image, cell, scale);
        SpecialCellPos(frame, cell, scale, sx, sy);
        // The whole scaled cell is shrunk to 16 x 16, for example from 96 x 96 at scale 3.
        DDBltStretch(target, x, y, kMini, kMini, SpecialSurface(image, 2), sx, sy, kCell * scale, kCell * scale,
                     kBltTransparent);
        break;
    }
    default:
        break;
    }
}

void DrawMark(DDSURFACEDATA* target, const cFieldObj& object, int32_t mark, int32_t sizeFactor)
{
    // Until SelectSpriteSurfaces has set a mark sheet, the second form is used.
    DDSURFACEDATA* sheet = g_pMarkSheet != nullptr ? g_pMarkSheet : UserSurface(kSurfMark + 1);
    const int32_t mx = kCell * (mark / kSheetColumn);
    const int32_t my = kCell * (mark % kSheetColumn);
    if (sizeFactor > 1)
        DDBltStretch(target, object.m_nScrLeft, object.m_nScrTop, object.m_nDrawW, object.m_nDrawH, sheet, mx, my,
                     kCell, kCell, kBltTransparent);
    else
        DDBlt(target, object.m_nScrLeft, object.m_nScrTop, kCell, kCell, sheet, mx, my, kBltTransparent);
}
