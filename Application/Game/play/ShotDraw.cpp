/*
 * Draws a shot or sword at the screen rectangle already stored in the object. Shots take a 16-dot
 * cell from a user surface chosen by direction, and swords take the current position's source
 * rectangle from the pictures of their type. Enlarged objects are stretched from their base size,
 * using a second set of pictures unless the first form is asked for.
 */
#include "draw/Font.h"
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "globals/GameGlobals.h"
#include "play/ShotObj.h"
#include "play/StageDraw.h"
#include "play/TargetSearch.h"

namespace {

constexpr int32_t kShotSheet = 20;  // user surfaces 20 (left) and 21 (right)
constexpr int32_t kShotCell = 16;
constexpr int32_t kShotRows = 30;

}  // namespace

void cShotObj::Draw(DDSURFACEDATA* target, int32_t frozen)
{
    if (m_Def.m_bTransparent)
        return;
    const bool stretched = SizeFactor() > 1;
    const bool firstForm = UsesFirstSpriteForm();

    if (m_bIsShot) {
        // Drawing also drives the animation, so a frozen frame reads the current picture without
        // advancing it.
        const int32_t frame = frozen ? m_Anime.GetFrame() : m_Anime.Advance();
        const int32_t graphic = m_Def.m_wGraphic;
        // Each graphic has two frames side by side, in columns of 30 rows: graphic 31 at frame 1
        // is read from x 48, y 16.
        const int32_t sx = ((graphic / kShotRows) * 2 + frame) * kShotCell;
        const int32_t sy = (graphic % kShotRows) * kShotCell;
        const int32_t secondForm = stretched && !firstForm ? 1 : 0;
        const int32_t index = ShotSheetIndex(kShotSheet + m_nDir, secondForm, SpriteSettings.bSecondSheets,
                                             [](int32_t n) {
                                                 const DDSURFACEDATA* sd = UserSurface(n);
                                                 return sd != nullptr && (sd->lpDT != nullptr || sd->lpDDPart != nullptr);
                                             });
        DDSURFACEDATA* sheet = UserSurface(index);
        if (sheet == nullptr)
            return;
        if (!stretched)
            DDBlt(target, m_nScrLeft, m_nScrTop, m_nDrawW, m_nDrawH, sheet, sx, sy, kBltTransparent);
        else
            DDBltStretch(target, m_nScrLeft, m_nScrTop, m_nDrawW, m_nDrawH, sheet, sx, sy, m_nBaseDrawW,
                         m_nBaseDrawH, kBltTransparent);
        return;
    }

    // For swords m_cTrajectory holds the sword type; the unsigned cast keeps values above 127 from
    // becoming negative indexes.
    const int32_t type = static_cast<uint8_t>(m_Def.m_cTrajectory);
    const cEdSwordPos& pos = Database.m_SwordTypes.CheckedAt(type).m_Positions.CheckedAt(m_nSwordPos);
    // Four pictures per type, left before right, then the two linked copies: type 3 facing right
    // is 13, or 15 in the second form.
    size_t image = static_cast<size_t>(type) * 4 + static_cast<size_t>(m_nDir != 0 ? 1 : 0);
    if (stretched && !firstForm)
        image += 2;  // the linked copies
    if (image >= SwordImages.surfaces.size())
        return;  // the sword's pictures were not loaded
    DDSURFACEDATA* picture = &SwordImages.surfaces[image];
    if (!stretched)
        DDBlt(target, m_nScrLeft, m_nScrTop, m_nDrawW, m_nDrawH, picture, pos.m_nSrcX, pos.m_nSrcY, kBltTransparent);
    else
        DDBltStretch(target, m_nScrLeft, m_nScrTop, m_nDrawW, m_nDrawH, picture, pos.m_nSrcX, pos.m_nSrcY,
                     m_nBaseDrawW, m_nBaseDrawH, kBltTransparent);
}
