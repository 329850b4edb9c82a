/*
 * Draws one frame of the stage from back to front, and advances what is tied to drawing, such as
 * background scrolling and the removal of characters whose death has played out. Draw sets the
 * order and calls the layer methods; DrawHero and RemoveDeadChara handle the cases where drawing
 * ends a life. The order of the calls is the order of overlap, so moving one changes what covers
 * what.
 */
#include "draw/DrawBatch.h"
#include "draw/DrawContext.h"
#include "draw/VirtualBackBuffer.h"
#include "globals/GameGlobals.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/SpriteSrc.h"
#include "play/StageResources.h"

#include <algorithm>

namespace {

constexpr int32_t kZLayers = 8;
constexpr int32_t kPauseState = 3;

}  // namespace

void PlayScene::Draw(int32_t playing, int32_t frozen, int32_t timeSound, int32_t caption)
{
    DDSURFACEDATA* shotWork = UserSurface(kSurfShotWork);
    DDSURFACEDATA* shotWork2 = UserSurface(kSurfShotWork + 1);
    // Losing either work sheet rebuilds the pair, and the flags are cleared so that this happens
    // once per loss.
    if (shotWork != nullptr && shotWork2 != nullptr && (shotWork->bLost || shotWork2->bLost)) {
        BuildShotSheets();
        shotWork->bLost = 0;
        shotWork2->bLost = 0;
    }
    // Switched before the first drawing call of the frame, ahead of RunScrEffect near the end.
    if (m_ScrEffect.m_nEffect != 0)
        DDUseVirtualBackBuffer(1);

    DDSURFACEDATA* target = &BackBuffer;
    ScrollBacks();
    DrawBacks(target, 0);
    // With hiding on, a pause shows only the backgrounds and the screen colour.
    if (!playing && m_nState == kPauseState && SystemData.m_bHideInPause) {
        DrawBacks(target, 1);
        DrawScreenColor(frozen);
        return;
    }
    DrawPictures(target, 0, frozen);
    DrawBlocks(target, 0);

    const int32_t zLayers = CurStage.m_bUseZ ? kZLayers : 1;
    // Without Z order a single pass draws everything. Within a pass the hero comes first and so
    // lies under the items, characters and shots.
    for (int32_t z = 0; z < zLayers; ++z) {
        cHeroObj* hero = Player.empty() ? nullptr : &Player[0];
        if (hero != nullptr && (!CurStage.m_bUseZ || hero->m_Def.m_cZ == z))
            DrawHero(frozen);

        DDBeginBatch(1);
        for (cItemObj& item : Items) {
            if (!item.m_bActive || (CurStage.m_bUseZ && item.m_Def.m_cZ != z))
                continue;
            item.UpdateScreenRect();
            item.Draw(target, frozen);
        }
        DDFlushBatch();

        for (auto it = Charas.begin(); it != Charas.end();) {
            if (CurStage.m_bUseZ && it->m_Def.m_cZ != z) {
                ++it;
                continue;
            }
            // The next position is taken before drawing, because RemoveDeadChara erases the
            // current element; the other list iterators stay valid.
            auto next = std::next(it);
            if (DrawChara(*it, frozen))
                RemoveDeadChara(it);
            it = next;
        }

        DrawShots(target, z, CurStage.m_bUseZ, frozen);
    }

    DrawBlocks(target, 1);
    DrawBacks(target, 1);
    if (!Player.empty())
        Player[0].DrawSight(target);
    DrawPictures(target, 1, frozen);
    DrawEffectObjects(target, frozen);
    DrawMessageObjects(target, frozen);
    RunScrEffect(frozen);
    DrawStatus(target);
    DrawTimeLimit(target, timeSound);
    if (caption)
        DrawCaption(target, g_bTestPlay, g_bLaunchedByEditor);
    CyclePaletteColours();
    DrawScreenColor(frozen);
}

void PlayScene::DrawHero(int32_t frozen)
{
    cHeroObj& hero = Player.CheckedAt(0);
    hero.UpdateScreenRect();
    if (hero.m_bDead != 1) {
        hero.Draw(&BackBuffer, frozen);
        hero.DrawHpGauge(&BackBuffer);
        hero.DrawSpGauge(&BackBuffer);
        return;
    }
    // A nonzero result means the death drawing is over.
    if (hero.DrawDeath(&BackBuffer, frozen))
        EndHeroDeath();
}

void PlayScene::RemoveDeadChara(std::list<cNpcObj>::iterator chara)
{
    // Riders are released before the erase, so that none keeps the id of a character that is gone.
    const int32_t id = chara->m_nId;
    for (cNpcObj& other : Charas) {
        if (&other != &*chara && other.m_bRiding && other.m_nRiddenId == id) {
            other.m_bRiding = 0;
            other.m_nRiddenId = 0;
        }
    }
    for (cHeroObj& hero : Player) {
        if (hero.m_bRiding && hero.m_nRiddenId == id) {
            hero.m_bRiding = 0;
            hero.m_nRiddenId = 0;
        }
    }
    EraseChara(chara);
}
