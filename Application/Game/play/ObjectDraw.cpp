/*
 * Draws the hero, its sight mask and the items onto a target surface. For an item the frozen flag
 * stops the animation but not the drawing. The hero's hit display is drawn through a callback
 * after the character, so it lies on top.
 */
#include "draw/Distortion.h"
#include "draw/DrawContext.h"
#include "draw/PaletteFill.h"
#include "globals/GameGlobals.h"
#include "play/HeroObj.h"
#include "play/ItemObj.h"
#include "play/SpriteSrc.h"
#include "play/StageResources.h"

void cHeroObj::Draw(DDSURFACEDATA* target, int32_t frozen)
{
    cCharaObj::Draw(target, frozen);
    const int32_t paletteCycles = (lpDTCon == nullptr && nDDBpp == 8 && SystemData.m_bColorAnimation) ? 1 : 0;
    StepHitDisplay(paletteCycles, [target](int32_t mode, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
        if (mode == 1)
            DDFillRect(target, x, y, w, h, static_cast<uint32_t>(colour));
        else if (mode == 2)
            DDDrawFrame(target, x, y, w, h, 1, static_cast<uint32_t>(colour));
    });
}

void cHeroObj::DrawSight(DDSURFACEDATA* target)
{
    int32_t x = 0;
    int32_t y = 0;
    // SightWindow sets x and y, the corner of the 640 by 480 part of the mask to show, so it must
    // run before the blit.
    if (target == nullptr || !SightWindow(SightMaskSurface.nWidth, SightMaskSurface.nHeight, x, y))
        return;
    DDBlt(target, 0, 0, 640, 480, &SightMaskSurface, x, y, kBltTransparent);
}

void cItemObj::Draw(DDSURFACEDATA* target, int32_t frozen)
{
    if (m_Def.m_bTransparent)
        return;
    if (!frozen)
        m_Anime.Advance();
    const int32_t frame = m_Anime.GetFrame();
    cSpriteSrc src;
    src.Select(kUseItem, m_Def.m_cGraphicKind, m_nImage, m_Def.m_wFrame, this, frame);
    const int32_t factor = m_Def.m_cGiant;
    // A cell source has its own scale and is stretched only when that differs from the factor:
    // scale 1 with factor 2 stretches, scale 2 with factor 2 is copied as it is.
    const bool stretch = src.bCell ? src.nScale != factor : factor > 1;
    if (stretch)
        DDBltStretch(target, m_nScrLeft, m_nScrTop, m_nDrawW, m_nDrawH, src.pChosen, src.sx, src.sy,
                     m_nBaseDrawW * src.nScale, m_nBaseDrawH * src.nScale, kBltTransparent);
    else
        DDBlt(target, m_nScrLeft, m_nScrTop, m_nDrawW, m_nDrawH, src.pChosen, src.sx, src.sy, kBltTransparent);
    if (m_Def.m_cMarkDisplay == 1)
        DrawMark(target, *this, m_Def.m_wMark, factor);
}
