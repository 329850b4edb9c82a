// The whole set-up of a stage. Besides the phases of StageSetup.cpp it reaches the
// drawing, the hit passes and the frame of play.
#include "data/CommandKinds.h"
#include "draw/DrawContext.h"
#include "draw/PaletteFill.h"
#include "draw/VirtualBackBuffer.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/Timer.h"
#include "globals/GameGlobals.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/Replay.h"
#include "play/StageRun.h"
#include "play/StageSetup.h"
#include "sound/FrameTiming.h"

#include <cstring>
#include <new>

namespace {

// In replay mode StageSettings is first refilled from the replay file, so AssignSettings has to
// come after it. Absent replay objects or a failed load request a fatal close.
void LoadStageSettings(PlayScene& scene)
{
    StageSetupLinks* links = scene.m_pSetupLinks;
    if (links != nullptr && links->gameMode == kGameModeReplay) {
        ReplayObjects* replay = links->replay;
        if (replay == nullptr || replay->buffers[0] == nullptr || replay->progress == nullptr ||
            !LoadReplayFile(*replay->buffers[0], links->replayPath.c_str(), CurStage, StageSettings,
                            *replay->progress))
            RequestFatalClose();
    }
    CurStage.AssignSettings(StageSettings, 0);
}

// Edits a copy of the placed hero and puts it back with Replace, so that the carried status
// reaches CurStage. With m_bTakeStock off the hero stays as the stage placed it.
void CarryStatusToPlacedHero()
{
    if (!CurStage.m_bTakeStock)
        return;
    const int32_t heroIndex = CurStage.FindHeroIndex();
    cEdChara placed = CurStage.m_Charas.CheckedAt(heroIndex);
    SaveData.CarryOverToStage(0, placed, CurStage.m_nTimeLimit, CurStage.m_nBgm);
    CurStage.m_Charas.Replace(heroIndex, placed);
}

// Clears held keys, histories and repeat counts so that input from before the set-up does not act
// in the new stage. A null list is accepted, since SetStage passes one when it has no setup links.
void ResetInputDevices(CheckedVector<cInputDev>* devices)
{
    if (devices == nullptr)
        return;
    for (cInputDev& device : *devices) {
        device.ClearDirections();
        device.ClearButtons();
        device.ClearHistory();
        device.ResetKeyHistories();
        device.m_nRepeatCountX = 0;
        device.m_nRepeatCountY = 0;
        device.m_bPressLatch = 0;
    }
}

// Applies only to 8-bit DirectDraw with a palette. The working entries are reset from GamePalette
// before they are sent, so that both agree again.
void RestoreStagePalette()
{
    if (nDDBpp != 8 || lpDTCon != nullptr || lpDDPalette == nullptr)
        return;
    std::memcpy(DDPaletteEntries, GamePalette, sizeof(DDPaletteEntries));
    lpDDPalette->SetEntries(0, 0, 256, DDPaletteEntries);
}

// Trigger 18 before the first frame: the hero's flows, then every character's; the
// characters that ask to be erased or ran out of HP leave.
void RunStartFlows(PlayScene& scene)
{
    RunFlowsByTrigger(Player.CheckedAt(0), TRG_BEFORE_STAGE);
    for (auto it = Charas.begin(); it != Charas.end();) {
        RunFlowsByTrigger(*it, TRG_BEFORE_STAGE);
        // The erase request is tested first, so a character that asks to leave at 0 HP goes
        // without KillChara.
        if (it->m_bErase) {
            // EraseChara gives the iterator to continue from; the loop steps forward itself only
            // when the character stays.
            it = scene.EraseChara(it);
        } else if (it->m_nHp <= 0) {
            scene.KillChara(*it, Charas);
            it = scene.EraseChara(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

// The order matters: old objects are cleared, settings and the carried hero are put into CurStage,
// the stage is built, and only then can flows run on its characters. With `load` other than 1 the
// settings already in CurStage are kept.
void PlayScene::SetStage(int32_t load, int32_t restartBgm)
{
    try {
        WriteECLog("In SetStage");
        m_nFrame = 0;
        ClearStageObjects(*this);
        if (load == 1)
            LoadStageSettings(*this);
        SeedStageRandom(*this, timeGetTime());
        CarryStatusToPlacedHero();
        if (m_pSetupLinks != nullptr && m_pSetupLinks->window != nullptr)
            RequestStageBgm(*m_pSetupLinks->window, restartBgm);
        BuildRunningStage(*this);
        // Replays and editor test plays start from zero totals. This precedes SaveStartStatus so
        // that the saved starting status has the zeros too.
        if (m_pSetupLinks != nullptr && (m_pSetupLinks->gameMode == kGameModeReplay || m_pSetupLinks->editorTestPlay)) {
            SaveData.m_nTotalScore = 0;
            SaveData.m_nTimeLeftTotal = 0;
            SaveData.m_nClearTimeTotal = 0;
            SaveData.m_nHpLeftTotal = 0;
            SaveData.m_nSpLeftTotal = 0;
        }
        SaveData.SaveStartStatus();
        ResetInputDevices(m_pSetupLinks != nullptr ? m_pSetupLinks->inputDevices : nullptr);
        MenuCursor.Reset();
        CountCycle(0, 0);
        RestoreStagePalette();
        if (m_pSetupLinks != nullptr && m_pSetupLinks->frameRate != nullptr)
            *m_pSetupLinks->frameRate = CurStage.m_nFrameRate;
        // UpdateActivity follows the start flows because they may remove characters.
        RunStartFlows(*this);
        UpdateActivity();
        DDUseVirtualBackBuffer(0);
        WriteECLog("Out SetStage");
    } catch (const std::bad_alloc&) {
        // メモリ不足により、ステージの初期設定に失敗しました！
        ErrMesBoxF("\x83\x81\x83\x82\x83\x8A\x95\x73\x91\xAB\x82\xC9\x82\xE6\x82\xE8\x81\x41\x83\x58\x83\x65\x81\x5B\x83\x57"
                   "\x82\xCC\x8F\x89\x8A\xFA\x90\xDD\x92\xE8\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x49");
        // Only a failed allocation is handled here; other exceptions pass on to the caller.
        RequestFatalClose();
    }
}
