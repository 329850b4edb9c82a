/*
 * Turns the loaded stage in CurStage into a running one. BuildRunningStage drives the phases,
 * which pass their results on through the scene and the global lists: the scroll axes give the
 * block map its size and pitch, the hero is created and the camera centred on it, and the placed
 * characters and items follow. Emptying the old object lists, seeding the random numbers and
 * requesting music are separate calls that BuildRunningStage does not make. Stage cells count from
 * the stage's own corner, while object positions and block indexes include a border of 10 cells on
 * each side.
 */
#include "play/StageSetup.h"

#include "app/WindowRequests.h"
#include "draw/DrawContext.h"
#include "framework/Log.h"
#include "globals/GameGlobals.h"
#include "play/BlockMap.h"
#include "play/GameRandom.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/Replay.h"
#include "play/ShotObj.h"
#include "play/StageResources.h"
#include "play/StageRun.h"

#include <cmath>
#include <vector>

// Atomic because the window thread and the game code share these two values.
std::atomic<int32_t> g_nStageBgm{0};
std::atomic<int32_t> g_nStageBgmLoop{0};

namespace {

constexpr int32_t kBorderCells = 10;
constexpr int32_t kSides = 8;
constexpr int32_t kStageVarCount = 255;
constexpr int32_t kGroupFlagCount = 60;
constexpr int32_t kNoTimeLimit = 999;

double CellCentre(int32_t cell)
{
    // Cell 0 gives (0 + 10) * 32 + 16 = 336, the middle of the first cell inside the border.
    return (cell + kBorderCells) * 32 + 16;
}

void MoveRect(cFieldObj& object, double dx, double dy)
{
    // Opposite edges move by the same amount, so the size is kept. The boxes are refreshed
    // afterwards because they would otherwise still belong to the old position.
    object.m_dX += dx;
    object.m_dRight += dx;
    object.m_dY += dy;
    object.m_dBottom += dy;
    object.UpdateBoxesX();
    object.UpdateBoxesY();
}

bool AnyFlag(const cStageSlot& slot)
{
    return slot.m_bLeft || slot.m_bRight || slot.m_bTop || slot.m_bBottom;
}

}  // namespace

void RequestBgm(IWindowRequests& window, int32_t bgm, int32_t parameter)
{
    // Stored before the request is sent, so that the window thread finds the new parameter when it
    // handles the message.
    g_nStageBgmLoop = parameter;
    window.SendRequest(WM_GAME_BGM, kBgmRequestSlot, bgm);
}

void RequestStageBgm(IWindowRequests& window, int32_t restartBgm)
{
    const int32_t bgm = CurStage.m_nBgm;
    const int32_t playing = g_nStageBgm;
    bool request;
    // With BGM 5 playing and 5 wanted, a restart requests it again unless m_bBgmKeep is set. BGM 0
    // is requested on every restart, even if 0 is already recorded as playing.
    if (restartBgm)
        request = !(CurStage.m_bBgmKeep && playing == bgm) || bgm == 0;
    else
        request = bgm != playing;
    if (request)
        RequestBgm(window, bgm, CurStage.m_bBgmLoop);
}

void ClearStageObjects(PlayScene& scene)
{
    // CreatePlacedObjects indexes the character groups by side, so the groups must exist before it
    // runs. They hold addresses of objects in Charas and are therefore emptied before that list.
    scene.m_ShotGroups.assign(kSides, {});
    scene.m_Shots.clear();
    scene.m_CharaGroups.assign(kSides, {});
    scene.m_BlockCharaIndex.Close();
    Charas.clear();
    Items.clear();
}

void SeedStageRandom(PlayScene& scene, uint32_t now)
{
    StageSetupLinks* links = scene.m_pSetupLinks;
    ReplayObjects* replay = links != nullptr ? links->replay : nullptr;
    // Playback takes the seed from the record and rewinds both read positions, so that the
    // recorded keys meet the same random draws from the start.
    if (links != nullptr && links->gameMode == kGameModeReplay && replay != nullptr && replay->buffers[0]) {
        cReplayData& record = *replay->buffers[0];
        scene.m_nRandSeed = record.m_nRandSeed;
        record.m_nDirIndex = record.m_nButtonIndex = 0;
        record.m_nDirFrames = record.m_nButtonFrames = 0;
    } else if (SystemData.m_bReplaySaveKeys && replay != nullptr && replay->buffers[0] && replay->buffers[1]) {
        *replay->buffers[1] = *replay->buffers[0];
        if (replay->startSaves[0] && replay->startSaves[1]) {
            *replay->startSaves[1] = *replay->startSaves[0];
            if (replay->progress)
                *replay->startSaves[0] = *replay->progress;
        }
        replay->buffers[0]->Clear();
        scene.m_nRandSeed = now;
        // The seed is stored after Clear so that the new recording carries it. When neither branch
        // is taken, m_nRandSeed keeps the value it had.
        replay->buffers[0]->m_nRandSeed = now;
    }
    GameSrand(scene.m_nRandSeed);
}

void ShapeScrollAxis(cScrollAxis& axis, int32_t index, int32_t cells)
{
    axis.m_nAxis = index;
    axis.m_nViewSize = index == 0 ? 640 : 480;
    axis.m_nBorderCells = kBorderCells;
    axis.m_nPaddedCells = cells + 2 * kBorderCells;
    // The 640 is the two borders in pixels, 2 * 10 * 32, on either axis; it is not the view width.
    axis.m_nPaddedSize = cells * 32 + 640;
    axis.m_nStageStart = kBorderCells * 32;
    axis.m_nStageEnd = (cells + kBorderCells) * 32;
    if (axis.m_nStageEnd < 0)
        axis.m_nStageEnd = 0;
    if (index == 0) {
        int32_t shift = 0;
        // Finds the smallest power of two that holds the padded row of cells + 20, so that a row
        // index can be formed by shifting. A stage 20 cells wide has 40 padded cells and gets
        // shift 6, pitch 64; one 12 wide has exactly 32 and gets shift 5. The limit of 30 keeps
        // the pitch within int32_t.
        while (shift < 30 && (int64_t{1} << shift) <= cells + 19)
            ++shift;
        axis.m_nPitchShift = shift;
        axis.m_nPitch = 1 << shift;
    } else {
        axis.m_nPitchShift = 0;
        axis.m_nPitch = axis.m_nPaddedCells;
    }
}

void SetupScrollAxes(PlayScene& scene)
{
    const cStage& stage = CurStage;
    ShapeScrollAxis(scene.m_ScrollX, 0, stage.m_nWidth);
    scene.m_ScrollX.SetAutoSpeed(stage.m_nScrollKindX, stage.m_nAutoScrollX);
    scene.m_ScrollX.SetRange(stage.m_nScrollLeft, stage.m_nScrollRight, stage.m_bScrollLimitLeft,
                             stage.m_bScrollLimitRight);
    ShapeScrollAxis(scene.m_ScrollY, 1, stage.m_nHeight);
    scene.m_ScrollY.SetAutoSpeed(stage.m_nScrollKindY, stage.m_nAutoScrollY);
    scene.m_ScrollY.SetRange(stage.m_nScrollTop, stage.m_nScrollBottom, stage.m_bScrollLimitTop,
                             stage.m_bScrollLimitBottom);
}

void BuildBlockMap(PlayScene& scene)
{
    // Needs both axes shaped first. The product is taken in 64 bits so that it cannot overflow,
    // and a negative count becomes an empty map.
    const int64_t cells = int64_t{scene.m_ScrollX.m_nPitch} * scene.m_ScrollY.m_nPaddedCells;
    cBlockCell empty;
    empty.m_wGraphic = 0;
    BlockMap.clear();
    BlockMap.assign(static_cast<size_t>(cells > 0 ? cells : 0), empty);
    for (cBlockCell& cell : BlockMap) {
        cell.m_wGraphic = 0;
        cell.m_cBlockType = 0;
        cell.m_bNoSummonChange = 0;
    }
    const int32_t shift = scene.m_ScrollX.m_nPitchShift;
    CurStage.m_Blocks.ForEach([shift](const cEdBlock& block, int16_t column, int16_t row) {
        // With shift 6, column 3 and row 2 give 13 + (12 << 6) = 781. The shift must be the one
        // the map was sized with, or blocks land in the wrong rows.
        const int32_t index = (column + kBorderCells) + ((row + kBorderCells) << shift);
        cBlockCell& cell = BlockMap.CheckedAt(index);
        cell = cBlockCell(block);
        // The cell keeps stage coordinates without the border, unlike its index in the map.
        cell.m_wCol = column;
        cell.m_wRow = row;
    });
}

void CreateStageHero(PlayScene& scene)
{
    Player.assign(1, cHeroObj());
    WriteECLog("A");
    cHeroObj& hero = Player.CheckedAt(0);
    // The stage's hero entry takes the changes below as a record of its own.
    const int32_t heroIndex = CurStage.FindHeroIndex();
    cEdChara placed = CurStage.m_Charas.CheckedAt(heroIndex);
    const bool override = SaveData.m_bNextStart != 0;
    // The direction is changed before Create so that the hero is made with it. The start cell is
    // changed only after Create, and SetCellPos below then moves the hero there.
    if (override)
        placed.m_cFacingRight = static_cast<int8_t>(SaveData.m_nNextStartDir);
    hero.Create(scene.m_nCharaSerial++, placed, CellCentre(placed.m_wCol), CellCentre(placed.m_wRow));
    if (override) {
        placed.m_wCol = static_cast<int16_t>(SaveData.m_nNextStartX);
        placed.m_wRow = static_cast<int16_t>(SaveData.m_nNextStartY);
    }
    CurStage.m_Charas.Replace(heroIndex, placed);
    hero.SetCellPos(placed.m_wCol, placed.m_wRow);
    // The offset is relative to the cell, so it has to follow SetCellPos, which would otherwise
    // discard it.
    MoveRect(hero, placed.CalcParam1(0, placed.m_cFacingRight), placed.CalcParam2(0, placed.m_cFacingRight));
    if (CurStage.m_bTakeStock)
        SaveData.CarryOverHpSp(0, hero.m_nHp, hero.m_nSp);
    hero.m_Anime.SetAnime(hero.m_bNoGravity ? 2 : 0, 1);

    WriteECLog("B");
    // Puts the middle of the hit box at the middle of the 640 x 480 view. A left edge of 656 and a
    // width of 32 give 656 - 320 + 16 = 352, and Clamp then keeps the result within the scroll
    // limits.
    scene.m_ScrollX.m_dPos = hero.m_dX - 320 + hero.m_nHitW / 2;
    scene.m_ScrollX.Clamp();
    scene.m_ScrollY.m_dPos = hero.m_dY - 240 + hero.m_nHitH / 2;
    scene.m_ScrollY.Clamp();
    hero.UpdateScreenRect();
    // Without a drawing layer there is no mask to draw.
    if (hero.m_nSightR > 0 && bDDInitialized)
        scene.BuildSightMask(&SightMaskSurface, &SightWorkSurface);
}

void PlayScene::CreatePlacedCharas(std::list<cNpcObj>& list, int32_t column, int32_t row, int32_t& counter,
                                   const cEdChara& entry, const cItemObj* carried)
{
    const cEdChara def = entry;
    // An entry with 0 clones still makes one character. The copy number i goes to Create and to
    // the offset calculation, so copies can differ in position.
    const int32_t copies = def.m_cClones + 1;
    for (int32_t i = 0; i < copies; ++i) {
        cNpcObj chara;
        chara.Create(counter, def, carried, CellCentre(column), CellCentre(row), static_cast<int16_t>(i));
        chara.PlaceAtCell(column, row);
        MoveRect(chara, def.CalcParam1(i, def.m_cFacingRight), def.CalcParam2(i, def.m_cFacingRight));
        if (!chara.IsInsideArea(1)) {
            // The local object ends with this pass, so references to its address are turned to
            // null here, or to the copy in the list further down. A dropped character does not
            // advance the counter, and the next one gets its serial number.
            RetargetHeroRecord(&chara, nullptr);
            continue;
        }
        chara.ClampX();
        chara.ClampY();
        list.push_back(chara);
        RetargetHeroRecord(&chara, &list.back());
        list.back().UpdateScreenRect();
        ++counter;
    }
}

void PlayScene::CreatePlacedItems(std::list<cItemObj>& list, int32_t column, int32_t row, int32_t& counter,
                                  const cEdItem& entry)
{
    cItemObj item;
    item.SetFromDef(counter, entry, 0);
    item.PlaceAtCell(column, row);
    MoveRect(item, entry.m_wOffsetX, entry.m_wOffsetY);
    if (!item.IsInsideArea(1))
        return;
    // The qualified calls use the base class versions even if cItemObj has its own. An item
    // outside the area has already been dropped, so clamping does not pull it back in.
    item.cFieldObj::ClampX(kClampWholeStage);
    item.cFieldObj::ClampY(kClampWholeStage);
    list.push_back(item);
    list.back().UpdateScreenRect();
    ++counter;
}

void CreatePlacedObjects(PlayScene& scene)
{
    scene.m_StageVars.assign(kStageVarCount, 0);

    // Marks by index the items that characters carry. Characters are handled first so that the
    // marks are complete before the items are placed.
    std::vector<bool> taken(CurStage.m_Items.size(), false);
    CurStage.m_Charas.ForEachPositioned([&](const cEdChara& entry) {
        // Only entries with control 1 are created here; the hero comes from CreateStageHero.
        if (entry.m_cControl != 1)
            return;
        const int32_t k = entry.m_nCarriedItem;
        if (k < 0) {
            scene.CreatePlacedCharas(Charas, entry.m_wCol, entry.m_wRow, scene.m_nCharaSerial, entry, nullptr);
            return;
        }
        // One carried item serves all copies of the character and has to live only until the call
        // returns. It uses up an item serial number even if no copy is kept.
        cItemObj carried;
        carried.SetFromDef(scene.m_nItemSerial++, CurStage.m_Items.CheckedAt(k), 1);
        scene.CreatePlacedCharas(Charas, entry.m_wCol, entry.m_wRow, scene.m_nCharaSerial, entry, &carried);
        if (static_cast<size_t>(k) < taken.size())
            taken[static_cast<size_t>(k)] = true;
    });

    WriteECLog("10");
    size_t i = 0;
    CurStage.m_Items.ForEachPositioned([&](const cEdItem& entry) {
        // The index advances with each visited entry, placed or not, so the visits must follow the
        // order of m_Items for the marks to match.
        if (!taken[i++])
            scene.CreatePlacedItems(Items, entry.m_wCol, entry.m_wRow, scene.m_nItemSerial, entry);
    });

    WriteECLog("11");
    WriteECLog("12");
    WriteECLog("C");
    WriteECLog("D");
    cHeroObj& hero = Player.CheckedAt(0);
    // The groups store addresses. Charas is a std::list, so adding or removing other characters
    // leaves these valid, but a removed character must also leave its group. Each m_nSide has to
    // be within the 8 groups.
    scene.m_CharaGroups.CheckedAt(hero.m_nSide).push_back(&hero);
    for (cNpcObj& chara : Charas)
        scene.m_CharaGroups.CheckedAt(chara.m_nSide).push_back(&chara);
}

void SetDespawnSwitches(PlayScene& scene)
{
    const StageSlots& slots = CurStage.m_Slots;
    // One marked edge of a slot is enough to turn its switch on.
    scene.m_bDespawnCharas = AnyFlag(slots[kSlotEnemies]);
    scene.m_bDespawnBlockCharas = AnyFlag(slots[kSlotBlockEnemies]);
    scene.m_bDespawnItems = AnyFlag(slots[kSlotItems]);
}

void BuildSubStepSchedule(CheckedVector<int32_t>& schedule, int32_t steps, int32_t precision)
{
    if (steps < 1) {
        schedule.clear();
        return;
    }
    // A negative precision would never finish the loop below; it counts as every step.
    if (precision <= 0) {
        schedule.assign(static_cast<size_t>(steps), 1);
        return;
    }
    schedule.assign(static_cast<size_t>(steps), 0);
    // Spreads the tests evenly over the frame: 6 steps with precision 2 advance by 3.0 and flag
    // steps 0 and 3. With more tests than steps, several fall on the same step, so 2 steps with
    // precision 4 flag both.
    const double step = static_cast<double>(steps) / precision;
    double a = 0.0;
    int32_t count = 0;
    do {
        schedule.CheckedAt(static_cast<int32_t>(a)) = 1;
        a += step;
        ++count;
    } while (static_cast<int32_t>(a) < steps);
    // If the position reaches the end before all tests are counted, the last step is flagged as
    // well.
    if (count < precision)
        schedule.CheckedAt(steps - 1) = 1;
}

void ResetStageCounters(PlayScene& scene)
{
    scene.m_nEndRequest = 0;
    scene.m_nBannerCount = 0;
    scene.m_nBannerCount2 = 0;
    if (CurStage.m_bTimeLimit) {
        scene.m_bTimeOff = 0;
        scene.m_nTimeLeft = CurStage.m_nTimeLimit;
    } else {
        // Without a limit the counter still gets a definite value, and m_bTimeOff tells the two
        // cases apart.
        scene.m_nTimeLeft = kNoTimeLimit;
        scene.m_bTimeOff = 1;
    }
    scene.m_nPlayFrames = 0;
    scene.m_nPlayTime = 0;
    scene.m_GroupFlags.assign(kGroupFlagCount, 0);
    scene.m_nNextStage = 0;
    scene.m_nSubStep = 0;
    scene.m_nStepCount = 0;
    SaveData.m_nStageScore = 0;
}

void BuildRunningStage(PlayScene& scene)
{
    if (scene.m_pSetupLinks != nullptr && scene.m_pSetupLinks->lastBgmRequest != nullptr)
        *scene.m_pSetupLinks->lastBgmRequest = 0;
    // Reset before any object is created: the hero takes character serial 0 and the placed
    // characters continue from 1.
    scene.m_nCharaSerial = scene.m_nItemSerial = scene.m_nShotSerial = 0;
    // Setting the level to its own value recomputes what depends on it, including the step count
    // that RunSteps returns for the schedule below.
    CurStage.SetHitLevel(CurStage.m_nHitLevel);
    SetupScrollAxes(scene);
    BuildBlockMap(scene);
    // The hero needs the shaped axes for the camera and must exist before CreatePlacedObjects,
    // which puts it in its side group.
    CreateStageHero(scene);
    CreatePlacedObjects(scene);
    SetDespawnSwitches(scene);
    scene.ClearMessages();
    scene.m_Effects.clear();
    scene.m_ScrEffect.Clear();
    scene.m_ScreenColor = cScreenColor();
    ReleasePictures(scene);
    BuildSubStepSchedule(scene.m_SubStepSchedule, RunSteps(), CurStage.m_nHitPrecision);
    ResetStageCounters(scene);
}
