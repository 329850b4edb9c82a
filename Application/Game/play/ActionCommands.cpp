/*
 * Carries out the action commands of a character's flows, from shots and summons to warps, targets
 * and status changes. InstallActionCommands ties each command number to a Cmd handler, which gets
 * the character and the run of the command. The shot, sword and summon handlers keep their timing
 * in the run's m_nTick; most others pass the command to a Do function, which reads its settings by
 * index. What a Do function returns is dropped except by CmdStageClear, which stores it as the
 * scene's end request. Handlers that touch the scene need g_pPlayScene set.
 */
#include "play/ActionCommands.h"

#include "app/GameRequests.h"
#include "globals/GameGlobals.h"
#include "play/AnimeSet.h"
#include "play/CharaObj.h"
#include "play/CommandTable.h"
#include "play/ModalWait.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/ShotPattern.h"
#include "play/StageRun.h"
#include "play/StatusOps.h"
#include "play/TargetSearch.h"

#include <algorithm>

namespace {

constexpr int32_t kSideCount = 8;
constexpr double kSqrtTwo = 1.4142135623730951;

// An index has its own meaning in each command: index 1 is the kind of target in flow control, the
// item in a status change and the palette position in DoGetItem.
int32_t Param(const cEdCommand& command, int32_t index)
{
    return command.m_params.CheckedAt(index);
}

// The command's sound unless it is for on-screen users only and the user is off screen.
void PlayCommandSound(const cCharaObj& chara, const cEdCommand& command)
{
    if (command.m_bSoundOnScreenOnly && !chara.m_bOnScreen)
        return;
    RequestDbSound(command.m_wSound);
}

// Kinds that act once per tenth of a second while they run.
template <typename Action>
void RepeatEachTenth(cCharaObj& chara, cCommandRun& run, Action&& action)
{
    // A tick of 0 acts at once. If RunTenthSteps gives 6, the action comes on calls 1, 7, 13 and
    // so on. The command must have an m_pShot, as it is handed on by reference.
    if (run.m_nTick == 0) {
        PlayCommandSound(chara, *run.m_lpCommand);
        action(*run.m_lpCommand->m_pShot);
    }
    if (++run.m_nTick >= RunTenthSteps())
        run.m_nTick = 0;
}

cHeroObj& FirstHero()
{
    return Player.CheckedAt(0);
}

// The running flows a flow-control command aims at.
enum FlowOp : int32_t { kFlowStart, kFlowStop, kFlowPause, kFlowResume, kFlowDelete, kFlowHalt };
enum FlowTarget : int32_t { kThisFlow, kOtherFlows, kFlowsById };

// Layers are found by the flow's serial, which DoAnime stores in them, so they stop, pause and
// resume with their flow. Resuming is the one operation here that leaves m_bBreak alone.
void ControlFlow(cCharaObj& chara, cFlowRun& flow, int32_t op)
{
    switch (op) {
    case kFlowStart:
        flow.Stop(chara);
        RemoveFlowAnimeLayers(chara, flow.m_nSerial);
        flow.Start();
        flow.m_bBreak = 1;
        break;
    case kFlowStop:
        flow.Stop(chara);
        RemoveFlowAnimeLayers(chara, flow.m_nSerial);
        flow.m_bBreak = 1;
        break;
    case kFlowPause:
        flow.Pause();
        PauseFlowAnimeLayers(chara, flow.m_nSerial);
        flow.m_bBreak = 1;
        break;
    case kFlowResume:
        flow.Resume();
        ResumeFlowAnimeLayers(chara, flow.m_nSerial);
        break;
    case kFlowDelete:
        // Only marks the flow: taking it out of m_Flows here would disturb the loop in
        // CmdFlowControl that is walking the list.
        chara.m_bDeleteFlows = 1;
        flow.m_bDeleted = 1;
        flow.m_bBreak = 1;
        break;
    case kFlowHalt:
        flow.Halt(chara);
        RemoveFlowAnimeLayers(chara, flow.m_nSerial);
        flow.m_bBreak = 1;
        break;
    default:
        break;
    }
}

// The position of a character, saved around a warp.
struct SavedPosition {
    // The screen rectangle is not saved, so a restore has to be followed by UpdateScreenRect.
    double x, y, right, bottom;
    int32_t cellL, cellT, cellR, cellB;

    explicit SavedPosition(const cCharaObj& c)
        : x(c.m_dX), y(c.m_dY), right(c.m_dRight), bottom(c.m_dBottom), cellL(c.m_nCellL), cellT(c.m_nCellT),
          cellR(c.m_nCellR), cellB(c.m_nCellB)
    {
    }
    void Restore(cCharaObj& c) const
    {
        c.m_dX = x;
        c.m_dY = y;
        c.m_dRight = right;
        c.m_dBottom = bottom;
        c.m_nCellL = cellL;
        c.m_nCellT = cellT;
        c.m_nCellR = cellR;
        c.m_nCellB = cellB;
    }
};

// Moves by `d` dots in resolved direction `dir` (2 to 11); 1 on each changed axis.
void MoveInDirection(cCharaObj& chara, int32_t dir, double d, bool& movedX, bool& movedY)
{
    // Divided by the root of 2 so that the slanted path is d long: 16 dots give about 11.31 on
    // each axis.
    const double diagonal = d / kSqrtTwo;
    double dx = 0.0;
    double dy = 0.0;
    switch (dir) {
    case 2: dx = -d; break;
    case 3: dx = d; break;
    case 6: dy = -d; break;
    case 7: dy = d; break;
    case 8: dx = -diagonal; dy = -diagonal; break;
    case 9: dx = -diagonal; dy = diagonal; break;
    case 10: dx = diagonal; dy = -diagonal; break;
    case 11: dx = diagonal; dy = diagonal; break;
    default: break;
    }
    movedX = dir == 2 || dir == 3 || dir >= 8;
    movedY = dir == 6 || dir == 7 || dir >= 8;
    chara.m_dX += dx;
    chara.m_dY += dy;
}

enum WarpSetting : int32_t { kWarpDirection, kWarpFromTarget, kWarpToPoint };
enum WarpCoords : int32_t { kWarpRelative, kWarpAbsolute, kWarpScreen };

// The character search of the target command over one list of a side.
enum TargetKind : int32_t { kTargetHero, kTargetSelf, kTargetNearest, kTargetById };

cCharaObj* SearchSide(std::list<cCharaObj*>& list, cCharaObj& chara, const cEdCommand& command)
{
    const CharaFilter filter{Param(command, 8), Param(command, 9), Param(command, 4), Param(command, 5),
                             Param(command, 6), Param(command, 7), chara.m_nId};
    return FindCharaByCriteria(CentreX(chara), CentreY(chara), list, Param(command, 3), filter);
}

cCharaObj* FindNearestTarget(cCharaObj& chara, const cEdCommand& command)
{
    CheckedVector<std::list<cCharaObj*>>& groups = g_pPlayScene->m_CharaGroups;
    if (!Param(command, 2))
        return SearchSide(groups.CheckedAt(Param(command, 1)), chara, command);
    // What each side yields goes into a second search with the same criteria, which picks among at
    // most eight.
    std::list<cCharaObj*> winners;
    for (int32_t side = 0; side < kSideCount; ++side) {
        std::list<cCharaObj*>& list = groups.CheckedAt(side);
        if (list.empty())
            continue;
        if (cCharaObj* found = SearchSide(list, chara, command))
            winners.push_back(found);
    }
    return SearchSide(winners, chara, command);
}

cCharaObj* FindTargetById(cCharaObj& chara, const cEdCommand& command)
{
    CheckedVector<std::list<cCharaObj*>>& groups = g_pPlayScene->m_CharaGroups;
    const auto search = [&](std::list<cCharaObj*>& list) {
        return FindCharaInList(list, Param(command, 8), Param(command, 9), Param(command, 4), Param(command, 5),
                               Param(command, 6), Param(command, 7), chara.m_nId);
    };
    if (!Param(command, 2))
        return search(groups.CheckedAt(Param(command, 1)));
    // Takes the first match in side order 0 to 7; unlike FindNearestTarget it does not compare the
    // finds of different sides.
    for (int32_t side = 0; side < kSideCount; ++side)
        if (cCharaObj* found = search(groups.CheckedAt(side)))
            return found;
    return nullptr;
}

enum Status2Item : int32_t { kVanish, kTransparent, kFixFacing, kFlight, kInvincible, kGiant, kSyncScroll };

}  // namespace

void CmdShot(cCharaObj& chara, cCommandRun& run)
{
    RepeatEachTenth(chara, run, [&](cEdShot& def) { FireShot(&g_pPlayScene->m_Shots, chara, run, def); });
}

void CmdSword(cCharaObj& chara, cCommandRun& run)
{
    // The tick is not set back in this handler, so a sword comes out once per run, not every tenth
    // like a shot.
    if (run.m_nTick == 0) {
        PlayScene& scene = *g_pPlayScene;
        cEdCommand& command = *run.m_lpCommand;
        PlayCommandSound(chara, command);
        cEdShot& def = *command.m_pShot;
        // The trajectory byte serves as the index of the sword type; the cast keeps it from going
        // negative, so -56 selects type 200.
        const cEdSwordType& type = Database.m_SwordTypes.CheckedAt(static_cast<uint8_t>(def.m_cTrajectory));
        const cEdSwordPos& first = type.m_Positions.CheckedAt(0);
        cShotParams params;
        params.w = first.m_nSrcWidth;  // kept with the sword; its set-up reads the type itself
        params.h = first.m_nSrcHeight;
        cShotObj sword;
        sword.Init(scene.m_nShotSerial, chara, CMD_SWORD, def, params);
        // Init took the current serial, so the count steps on only after it. The target is then
        // cleared on the last shot of the scene, which relies on AddShotToScene putting the sword
        // at the end.
        AddShotToScene(sword);
        ++scene.m_nShotSerial;
        scene.m_Shots.back().m_pTarget = nullptr;
    }
    ++run.m_nTick;
}

void CmdSummonBlock(cCharaObj& chara, cCommandRun& run)
{
    RepeatEachTenth(chara, run, [&](cEdShot& def) { SummonBlockByCommand(chara, run, def); });
}

void CmdSummonChara(cCharaObj& chara, cCommandRun& run)
{
    RepeatEachTenth(chara, run, [&](cEdShot& def) { SummonCharaByCommand(chara, run, def); });
}

void CmdSummonItem(cCharaObj& chara, cCommandRun& run)
{
    RepeatEachTenth(chara, run, [&](cEdShot& def) { SummonItemByCommand(chara, run, def); });
}

void CmdFlowControl(cCharaObj& chara, cCommandRun& run)
{
    const cEdCommand& command = *run.m_lpCommand;
    const int32_t op = Param(command, 0);
    cFlowRun* running = g_pPlayScene->m_pRunFlow;
    switch (Param(command, 1)) {
    case kThisFlow:
        if (running != nullptr)
            ControlFlow(chara, *running, op);
        break;
    // With no flow running, `running` is null and this reaches every flow of the character.
    case kOtherFlows:
        for (cFlowRun& flow : chara.m_Flows)
            if (&flow != running)
                ControlFlow(chara, flow, op);
        break;
    case kFlowsById: {
        const int32_t id = Param(command, 2);
        // Id 0 matches nothing; any other id reaches each flow that carries it, the running one
        // included.
        for (cFlowRun& flow : chara.m_Flows)
            if (id != 0 && flow.m_lpFlow != nullptr && flow.m_lpFlow->m_cId == id)
                ControlFlow(chara, flow, op);
        break;
    }
    default:
        break;
    }
}

int DoStageClear(cCharaObj& /*chara*/, cEdCommand& command)
{
    PlayScene& scene = *g_pPlayScene;
    // Kind 0 goes to the number after m_nPart (3 gives 4), 1 takes the stage from parameter 1, 2
    // asks for stage 0, and another value leaves m_nNextStage as it is.
    switch (Param(command, 0)) {
    case 0:
        scene.m_nNextStage = SaveData.m_nPart + 1;
        break;
    case 1:
        scene.m_nNextStage = Param(command, 1);
        break;
    case 2:
        scene.m_nNextStage = 0;
        break;
    default:
        break;
    }
    if (Param(command, 2)) {
        // Holds the map position within the right and bottom edges: on a map 20 wide, 25 becomes
        // 19.
        SaveData.m_nMapX = std::min(Param(command, 3), WorldMap.m_nWidth - 1);
        SaveData.m_nMapY = std::min(Param(command, 4), WorldMap.m_nHeight - 1);
        SaveData.m_pStartPage = nullptr;
    }
    if (Param(command, 5)) {
        SaveData.m_bFromStage = 1;
        SaveData.m_nReturnX = Param(command, 6);
        SaveData.m_nReturnY = Param(command, 7);
        // 2 does not name a direction of its own here but means the way the hero faces now.
        const int32_t facing = Param(command, 8);
        SaveData.m_nMapDir = facing == 2 ? FirstHero().m_nDir : facing;
    } else {
        SaveData.m_bFromStage = 0;
    }
    return 1;
}

void CmdStageClear(cCharaObj& chara, cCommandRun& run)
{
    g_pPlayScene->m_nEndRequest = DoStageClear(chara, *run.m_lpCommand);
}

int DoGameWait(cCharaObj& /*chara*/, cEdCommand& command)
{
    PlayScene& scene = *g_pPlayScene;
    // The parameter counts units of six frames, so 15 waits 90 frames.
    const int32_t frames = Param(command, 0) * 6;
    cMessageObj message;
    message.Set(0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, kMessageTimed, frames, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // An empty message stands in the list for the length of the wait. The pop_back after
    // RunModalWait expects it to be the last one still, so the wait must not leave others behind
    // it.
    scene.m_Messages.push_back(message);
    scene.m_Wait.m_nKind = 0;
    scene.m_Wait.m_nKeyLock = 0;
    scene.m_Wait.m_bKeyWait = 0;
    scene.m_Wait.m_nCountDown = frames;
    RunModalWait(scene);
    scene.m_Messages.pop_back();
    return 0;
}

void CmdGameWait(cCharaObj& chara, cCommandRun& run)
{
    DoGameWait(chara, *run.m_lpCommand);
}

// Tries the new position on the character itself and undoes it when the place is not allowed.
// Gives 0 when there is no warp to make, 1 for a warp to a screen point and 2 for the rest; 1 and
// 2 also come back after an undone warp.
int DoWarp(cCharaObj& chara, cEdCommand& command)
{
    if (!command.m_pMove)
        return 0;
    PlayScene& scene = *g_pPlayScene;
    const cEdMove& move = *command.m_pMove;
    const int32_t setting = move.m_cAimType;
    if (setting == kWarpFromTarget && chara.m_pTarget == nullptr)
        return 0;
    const SavedPosition saved(chara);
    chara.m_bHoldScrX = 0;
    chara.m_bHoldScrY = 0;
    // Counts in steps of 16 dots and grows with the clone number: distance 3, clone distance 1 and
    // clone 2 give (3 + 2) * 16 = 80.
    const double distance = (move.m_wDistance + move.m_wDistanceClone * chara.m_sCloneNo) * 16.0;
    bool clampX = true;
    bool clampY = true;
    switch (setting) {
    case kWarpDirection:
        MoveInDirection(chara, chara.ResolveDir(move.m_cDirection), distance, clampX, clampY);
        break;
    case kWarpFromTarget: {
        cCharaObj& target = *chara.m_pTarget;
        // Puts centre on centre. A target at x 100 with hot spot 16 and width 32 has its centre at
        // 100; a character with hot spot 8 and width 48 then gets x 100 + 8 - 24 = 84.
        chara.m_dX = target.m_dX - target.m_nHotX + target.m_nDrawW / 2 + chara.m_nHotX - chara.m_nDrawW / 2;
        chara.m_dY = target.m_dY - target.m_nHotY + target.m_nDrawH / 2 + chara.m_nHotY - chara.m_nDrawH / 2;
        // These flags are not passed on: matching the centres can change both axes, so both are
        // clamped whichever way the distance goes.
        bool movedX = false;
        bool movedY = false;
        MoveInDirection(chara, target.ResolveDir(move.m_cDirection), distance, movedX, movedY);
        break;
    }
    case kWarpToPoint: {
        int32_t h = move.m_wTargetXDot + 32 * move.m_wTargetX;
        int32_t v = move.m_wTargetYDot + 32 * move.m_wTargetY;
        if (chara.m_nDir == 1) {
            if (move.m_bFlipX)
                h = -h;
            if (move.m_bFlipY)
                v = -v;
        }
        switch (move.m_cTargetCoordType) {
        case kWarpRelative:
            chara.m_dX += h;
            chara.m_dY += v;
            break;
        case kWarpAbsolute:
            // Uses the cell and dot fields directly, so the flips for direction 1 have no effect
            // on an absolute point.
            chara.SetCellPosX(move.m_wTargetX);
            chara.SetCellPosY(move.m_wTargetY);
            chara.m_dX += move.m_wTargetXDot;
            chara.m_dY += move.m_wTargetYDot;
            break;
        case kWarpScreen:
            // Adding the hot spot puts the character's left edge, not its x, at h dots from the
            // scroll position.
            chara.m_dX = chara.m_nHotX + scene.m_ScrollX.m_dPos + h;
            chara.m_dY = chara.m_nHotY + scene.m_ScrollY.m_dPos + v;
            break;
        default:
            break;
        }
        break;
    }
    default:
        return 0;
    }
    if (clampX)
        chara.ClampX();
    if (clampY)
        chara.ClampY();
    chara.UpdateScreenRect();
    if (!chara.IsInsideArea(0) || scene.IsPlaceBlocked(chara)) {
        saved.Restore(chara);
        chara.ClampX();
        chara.ClampY();
        chara.UpdateScreenRect();
    } else if (!chara.IsFlying()) {
        // Without this a falling character would carry its speed into the new place.
        chara.m_dVy = 0.0;
    }
    if (setting == kWarpToPoint && move.m_cTargetCoordType == kWarpScreen) {
        // Taken last, when the rectangle has been worked out again for the final position, whether
        // the warp stood or was undone.
        chara.m_nHoldScrX = chara.m_nScrLeft;
        chara.m_nHoldScrY = chara.m_nScrTop;
        chara.m_bHoldScrX = 1;
        chara.m_bHoldScrY = 1;
        return 1;
    }
    return 2;
}

void CmdWarp(cCharaObj& chara, cCommandRun& run)
{
    DoWarp(chara, *run.m_lpCommand);
}

int DoSetTarget(cCharaObj& chara, cEdCommand& command)
{
    // The link runs both ways, so the old target must forget the character before m_pTarget
    // changes; otherwise its m_vTargetedBy would keep an entry that no longer holds. A search that
    // finds nothing leaves the character without a target.
    if (chara.m_pTarget != nullptr) {
        CheckedVector<cCharaObj*>& list = chara.m_pTarget->m_vTargetedBy;
        list.erase(std::remove(list.begin(), list.end(), &chara), list.end());
    }
    cCharaObj* target = nullptr;
    switch (Param(command, 0)) {
    case kTargetHero:
        target = &FirstHero();
        break;
    case kTargetSelf:
        target = &chara;
        break;
    case kTargetNearest:
        target = FindNearestTarget(chara, command);
        break;
    case kTargetById:
        target = FindTargetById(chara, command);
        break;
    default:
        break;
    }
    chara.m_pTarget = target;
    if (target != nullptr) {
        CheckedVector<cCharaObj*>& list = target->m_vTargetedBy;
        if (std::find(list.begin(), list.end(), &chara) == list.end())
            list.push_back(&chara);
    }
    return 0;
}

void CmdSetTarget(cCharaObj& chara, cCommandRun& run)
{
    DoSetTarget(chara, *run.m_lpCommand);
}

int DoStatus2(cCharaObj& chara, cEdCommand& command)
{
    const int32_t item = Param(command, 1);
    const int32_t value = Param(command, 2);
    PlayScene& scene = *g_pPlayScene;
    const int32_t subjectKind = Param(command, 0);
    if (subjectKind == kSubjectSystem) {
        if (item == 0)
            CurStage.m_nScrollKindX = value;
        else if (item == 1)
            CurStage.m_nScrollKindY = value;
        ReapplyAutoScroll(item);
        return 0;
    }
    cCharaObj* subject = subjectKind == kSubjectSelf ? &chara : subjectKind == kSubjectTarget ? chara.m_pTarget : nullptr;
    if (subject == nullptr)
        return 0;
    const bool player = subject->m_Def.m_cControl == 0;
    switch (item) {
    case kVanish:
        // A player-controlled subject loses its hit points, while others are marked for erasing.
        // The death check is asked for only when the subject is not the acting character.
        if (player)
            subject->m_nHp = 0;
        else
            subject->m_bErase = 1;
        if (subject != &chara)
            scene.m_bCheckDeaths = 1;
        break;
    case kTransparent:
        subject->m_Def.m_bTransparent = static_cast<uint8_t>(value);
        break;
    case kFixFacing:
        subject->m_Def.m_cFixedFacing = static_cast<int8_t>(value);
        break;
    case kFlight:
        if (player)
            FirstHero().SetMotionMode(value, 1);
        break;
    case kInvincible:
        subject->m_Def.m_cInvincible = static_cast<int8_t>(value);
        break;
    case kGiant:
        // Comes before the assignment because it needs the old size as well as the new one.
        subject->SetSizeFactor(value, subject->m_Def.m_cGiant);
        subject->m_Def.m_cGiant = static_cast<int8_t>(value);
        if (player)
            FirstHero().BuildHitDisplay();
        break;
    case kSyncScroll:
        subject->m_Def.m_bSyncAutoScroll = static_cast<uint8_t>(value);
        subject->m_bFollowScroll = value;
        break;
    default:
        break;
    }
    return 0;
}

void CmdStatus2(cCharaObj& chara, cCommandRun& run)
{
    DoStatus2(chara, *run.m_lpCommand);
}

// The outcome goes into m_nEndRequest, replacing what stood there, and the return value is 0 in
// either case. An unknown palette sets the request to 0.
int DoGetItem(cCharaObj& /*chara*/, cEdCommand& command)
{
    PlayScene& scene = *g_pPlayScene;
    CheckedVector<cEdItem>* items = nullptr;
    switch (Param(command, 0)) {
    case 0:
        items = &CommonPalette.m_Items;
        break;
    case 1:
        items = &CurStage.m_PaletteItems;
        break;
    default:
        scene.m_nEndRequest = 0;
        return 0;
    }
    // A copy: the item's commands may change the palettes or run this command again.
    CheckedVector<cEdCommand> commands = items->CheckedAt(Param(command, 1)).m_commands;
    scene.m_nEndRequest = FirstHero().RunItemCommands(commands);
    return 0;
}

void CmdGetItem(cCharaObj& chara, cCommandRun& run)
{
    DoGetItem(chara, *run.m_lpCommand);
}

int DoChangeGraphic(cCharaObj& chara, cEdCommand& command)
{
    chara.m_Def.m_cGraphicKind = static_cast<int8_t>(Param(command, 0));
    chara.m_Def.m_wGraphic = static_cast<int16_t>(Param(command, 1));
    chara.m_nImage = Param(command, 1);
    chara.m_Def.m_wGraphicShift = static_cast<int16_t>(Param(command, 2));
    return 0;
}

void CmdChangeGraphic(cCharaObj& chara, cCommandRun& run)
{
    DoChangeGraphic(chara, *run.m_lpCommand);
}

int DoChangeAnimeSet(cCharaObj& chara, cEdCommand& command)
{
    SetAnime(chara, Param(command, 0), 0);
    return 0;
}

void CmdChangeAnimeSet(cCharaObj& chara, cCommandRun& run)
{
    DoChangeAnimeSet(chara, *run.m_lpCommand);
}

int DoAnime(cCharaObj& chara, cEdCommand& command)
{
    // The table has one row, which is why SetAnime below selects row 0; the table must be in place
    // before that call.
    cAnimeCounter::Table table(1, AnimeStepTable.CheckedAt(Param(command, 0)));
    cAnimeLayer layer;
    layer.m_Anime.SetTable(table);
    layer.m_bTimed = 0;
    layer.m_nLenLeft = 0;
    layer.m_nCmdFrames = 0;
    const cFlowRun* flow = g_pPlayScene->m_pRunFlow;
    // The serial lets ControlFlow remove, pause or resume this layer along with the flow that made
    // it.
    layer.m_nOwner = flow != nullptr ? flow->m_nSerial : kNoOwnerFlow;
    layer.m_bPaused = 0;
    layer.m_Anime.SetAnime(0, 1);
    chara.m_AnimeLayers.push_front(std::move(layer));
    return 0;
}

void CmdAnime(cCharaObj& chara, cCommandRun& run)
{
    DoAnime(chara, *run.m_lpCommand);
}

// These commands reach their handlers through this registration, so it has to run before the first
// of them is carried out.
void InstallActionCommands()
{
    RegisterCommandHandler(CMD_SHOT, CmdShot);
    RegisterCommandHandler(CMD_SWORD, CmdSword);
    RegisterCommandHandler(CMD_SUMMON_BLOCK, CmdSummonBlock);
    RegisterCommandHandler(CMD_SUMMON_CHARA, CmdSummonChara);
    RegisterCommandHandler(CMD_SUMMON_ITEM, CmdSummonItem);
    RegisterCommandHandler(CMD_FLOW_CONTROL, CmdFlowControl);
    RegisterCommandHandler(CMD_STAGE_CLEAR, CmdStageClear);
    RegisterCommandHandler(CMD_GAME_WAIT, CmdGameWait);
    RegisterCommandHandler(CMD_WARP, CmdWarp);
    RegisterCommandHandler(CMD_SET_TARGET, CmdSetTarget);
    RegisterCommandHandler(CMD_STATUS2, CmdStatus2);
    RegisterCommandHandler(CMD_GET_ITEM, CmdGetItem);
    RegisterCommandHandler(CMD_CHANGE_GRAPHIC, CmdChangeGraphic);
    RegisterCommandHandler(CMD_CHANGE_ANIMESET, CmdChangeAnimeSet);
    RegisterCommandHandler(CMD_ANIME, CmdAnime);
}
