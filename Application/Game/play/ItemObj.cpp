/*
 * Sets items up from their definitions, places them on stage cells and gives them to characters.
 * SetFromDef has to run before PlaceAtCell, which reads the stored definition for the size.
 * GiveItem queues the overhead picture and the sound, then runs the item's commands on the
 * character and hands their result back to the caller.
 */
#include "play/ItemObj.h"

#include "app/GameRequests.h"
#include "globals/GameGlobals.h"
#include "play/CharaObj.h"
#include "play/ItemCommands.h"
#include "play/MessageObj.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"

namespace {

constexpr int32_t kCellSize = 32;

// Frame 0 for 15 frames, frame 1 for 15 frames, repeated; every step locked.
const cAnimeCounter::Table& ItemAnimeTable()
{
    static const cAnimeCounter::Table table = [] {
        cAnimeCounter::Table t;
        CheckedVector<AnimeStep> steps;
        steps.push_back(AnimeStep{0, 15, 1});
        steps.push_back(AnimeStep{1, 15, 1});
        steps.push_back(AnimeStep{-2, 0, 1});
        t.push_back(steps);
        return t;
    }();
    return table;
}

}  // namespace

void cItemObj::SetFromDef(int32_t id, const cEdItem& def, int32_t carried)
{
    m_Def = def;
    if (m_Def.m_cGiant == 0)
        m_Def.m_cGiant = 1;
    const HitRange& range = CurStage.m_ItemChara;
    const int32_t w = range.width;
    const int32_t h = range.height;
    // The hit box is centred in the 32-pixel cell: a width of 20 gives a left margin of 16 - 10 =
    // 6.
    cFieldObj::Init(id, 0, 0, 0, m_Def.m_wGraphic, &ItemAnimeTable(), 0, (kCellSize >> 1) - (w >> 1),
                    (kCellSize >> 1) - (h >> 1), w, h, kCellSize, kCellSize, 0, 1, 0);
    m_bFollowScroll = 0;
    m_bCarried = carried;
    if (carried)
        m_bActive = 1;
    else
        SetSizeFactor(m_Def.m_cGiant, 1);
}

void cItemObj::PlaceAtCell(int32_t column, int32_t row)
{
    const PlayScene& scene = *g_pPlayScene;
    m_dX = (column + scene.m_ScrollX.m_nBorderCells) * kCellSize + m_nBaseHotX + 0.5;
    m_dY = (row + scene.m_ScrollY.m_nBorderCells) * kCellSize + m_nBaseHotY;
    AdjustForResize(m_Def.m_cGiant, 1);
    ClampX(kClampWholeStage);
    ClampY(kClampWholeStage);
}

void cItemObj::KeepFeetOnResize(int32_t factor, int32_t oldFactor)
{
    if (factor == oldFactor)
        return;
    // Growing from factor 1 to 2 with a base hit height of 20 and offset of 6 lifts the item by
    // 26, so its feet stay put.
    m_dY -= static_cast<double>((factor - oldFactor) * (m_nBaseHitH + m_nBaseHotY));
    ClampY(kClampWholeStage);
}

int cCharaObj::RunItemCommands(CheckedVector<cEdCommand>& commands)
{
    if (g_pPlayScene != nullptr)
        g_pPlayScene->m_bItemMessage = 0;
    for (cEdCommand& command : commands) {
        const int result = RunItemCommand(*this, command);
        // Death is tested before the command's own result, so 2 wins over it and the remaining
        // commands do not run.
        if (m_nHp < 1)
            return 2;
        if (result != 0)
            return result;
    }
    return m_nHp < 1 ? 2 : 0;
}

void cCharaObj::PostItemMessage(int32_t pictureKind, int32_t picture, int32_t frame)
{
    // The time of 30 equals kRiseFrames in the message code, so the picture starts at its anchor
    // and rises from there.
    cMessageObj message;
    message.Set(kMessagePicture, "", pictureKind, picture, frame, kAnchorAboveTarget, 0, 0, 0, 0, 0, 1,
                kMessageTimed, 30, 0, m_nId, 0, 0, 0, 0, 0, 0, 0, 0);
    g_pPlayScene->m_Messages.push_back(message);
}

int GiveItem(cItemObj* item, cCharaObj* chara)
{
    if (item == nullptr || chara == nullptr || item->m_nImage == 0 || item->m_Def.m_cPickup == kPickupNever ||
        !item->m_bActive)
        return 0;
    const cEdItem& def = item->m_Def;
    if (def.m_bOverHead)
        chara->PostItemMessage(def.m_cGraphicKind, def.m_wGraphic, def.m_wFrame);
    RequestDbSound(def.m_wSound);
    return chara->RunItemCommands(item->m_Def.m_commands);
}
