// One frame of play: the prologue (close, pause and replay keys, input, play time and
// time limit) and the stage's logic steps in their fixed order, then the drawing.
#include "framework/Log.h"
#include "globals/GameGlobals.h"
#include "input/InputBackend.h"
#include "input/InputDev.h"
#include "play/FlowRun.h"
#include "play/PlayHost.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/Replay.h"
#include "play/StageRun.h"
#include "sound/FrameTiming.h"

#include <algorithm>
#include <cassert>

namespace {

constexpr int32_t kStateIntro = 1;
constexpr int32_t kStatePause = 3;
constexpr int32_t kStateStageEnd = 4;
constexpr int32_t kSoundPause = 4;
constexpr int32_t kSoundHeroDies = 8;
constexpr int32_t kSoundDefeat = 9;
constexpr int32_t kVkSpace = 0x20;
// 99 minutes 59.99 seconds, the last value below 100 minutes.
constexpr int32_t kMaxPlayTime = 599999;  // hundredths of a second
constexpr int32_t kMaxTimeLeft = 999;
constexpr int32_t kTriggerAlways = 0;

void Sound(int32_t n)
{
    if (g_pPlayHost != nullptr)
        g_pPlayHost->RequestSound(n);
}

bool IsReplayPlayback()
{
    return g_pPlayHost != nullptr && g_pPlayHost->GameMode() == kGameModeReplay;
}

bool Crushed(const cCharaObj& chara)
{
    return (chara.m_bContactL && chara.m_bContactR) || (chara.m_bContactU && chara.m_bContactD);
}

}  // namespace

int PlayScene::CheckPauseKey()
{
    // The high bit means the key is down at this moment, so holding space counts as well as
    // pressing it.
    if (!(GetAsyncKeyState(kVkSpace) & 0x8000))
        return 0;
    Sound(kSoundPause);
    // Saved here because StateMain overwrites both right after this returns 1.
    m_nResumeState = m_nState;
    m_nResumePhase = m_nPhase;
    return 1;
}

void PlayScene::CountPlayTime()
{
    if (m_nPlayTime >= kMaxPlayTime)
        return;
    ++m_nPlayFrames;
    // Worked out from the frame count instead of adding up, so rounding does not build up: 1 frame
    // gives 1, 3 give 5 and 60 give 100 hundredths.
    m_nPlayTime = std::min(static_cast<int32_t>(static_cast<int64_t>(m_nPlayFrames) * 100 / 60), kMaxPlayTime);
}

// Adds delta on the frames that CountCycle lets through and returns 1 when no time is left. The
// result stays between 0 and 999: 1 with delta -1 gives 0 and returns 1. The 64-bit sum keeps a
// large delta from overflowing.
int PlayScene::CountDownTimeLimit(int32_t delta)
{
    if (m_bTimeOff || !CountCycle(1, 60))
        return 0;
    const int64_t left = static_cast<int64_t>(m_nTimeLeft) + delta;
    if (left > kMaxTimeLeft) {
        m_nTimeLeft = kMaxTimeLeft;
        return 0;
    }
    if (left <= 0) {
        m_nTimeLeft = 0;
        return 1;
    }
    m_nTimeLeft = static_cast<int32_t>(left);
    return 0;
}

// Takes a character out of the list and returns the position after it. The target relations, block
// index and side group refer to the object, so they must let go before the erase destroys it.
std::list<cNpcObj>::iterator PlayScene::EraseChara(std::list<cNpcObj>::iterator chara)
{
    chara->ReleaseTargetRelations();
    m_BlockCharaIndex.Removed(*chara);
    const size_t side = static_cast<size_t>(chara->m_nSide);
    // The cast turned a negative side into a huge index, so this one test covers both ends.
    if (side < m_CharaGroups.size())
        m_CharaGroups[side].remove(&*chara);
    return Charas.erase(chara);
}

// Decides who runs in this step. The characters are walked twice because any member can raise its
// group's flag: one early in the list may be woken by one near the end, so the range tests must
// all finish before the group tests.
void PlayScene::UpdateActivity()
{
    cHeroObj& hero = Player.CheckedAt(0);
    hero.m_bActive = 1;
    hero.m_bOnScreen = 1;
    std::fill(m_GroupFlags.begin(), m_GroupFlags.end(), 0);
    for (cNpcObj& chara : Charas) {
        if (CheckCharaConditions(chara)) {
            chara.m_bActive = 1;
            chara.m_bOnScreen = chara.IsOnScreen() ? 1 : 0;
            chara.UpdateActiveByRange(m_GroupFlags);
        } else {
            chara.m_bActive = 0;
            chara.m_bOnScreen = 0;
        }
    }
    // An inactive character stops at the first operand; its m_bInRange may date from an earlier
    // step and must not be read.
    for (cNpcObj& chara : Charas)
        chara.m_bRunsThisStep = chara.m_bActive && chara.UpdateActiveByGroup(m_GroupFlags) ? 1 : 0;
    for (cItemObj& item : Items) {
        if (CheckItemConditions(item)) {
            item.m_bActive = 1;
            item.m_bOnScreen = item.IsOnScreen() ? 1 : 0;
        } else {
            item.m_bActive = 0;
            item.m_bOnScreen = 0;
        }
    }
    for (cShotObj& shot : m_Shots) {
        shot.m_bActive = 1;
        shot.m_bOnScreen = shot.IsOnScreen() ? 1 : 0;
    }
}

namespace {

// The steps of one frame; each pass returns true when the frame ends.
class cFrameSteps {
public:
    explicit cFrameSteps(PlayScene& scene) : m_Scene(scene), m_Hero(Player.CheckedAt(0)) {}

    bool RunStep(int32_t number);

private:
    void Existence();
    void Prepare();
    bool BlockCharas();
    bool HeroStep();
    bool OtherCharas();
    void Shots();
    void Despawn();
    bool HeroPasses();

    // The kill of a character whose own update ran its HP out.
    bool KillAfterUpdate(std::list<cNpcObj>::iterator& it);
    // The kill of a character that died in a collision pass.
    bool KillAfterPass(std::list<cNpcObj>::iterator& it);
    // Moves a character through the blocks: MoveX, the horizontal block pass, gravity,
    // MoveY and the vertical block pass; raises `remove` when it left the stage and
    // `death` when it died.
    void MoveThroughBlocks(cNpcObj& chara, bool& remove, bool& death);
    // The end of a character's step: a death kills it, a removal takes it out, else its
    // impact speeds decay. True when the frame ends.
    bool FinishCharaStep(std::list<cNpcObj>::iterator& it, bool death, bool remove);
    // The hero's death: the cause lines (crushes with the contact flags first), then D.
    bool HeroDies(const char* cause, bool crushed);
    bool HeroDeath();
    bool EndOrDeath(int result);
    void RemoveShot(std::list<cShotObj>::iterator& it);

    PlayScene& m_Scene;
    cHeroObj& m_Hero;
};

// The block character index over Charas for the length of one logic step.
class cIndexedStep {
public:
    // Opens the index for one step; the destructor closes it on every way out of RunStep,
    // including the early returns.
    explicit cIndexedStep(cBlockCharaIndex& index) : m_Index(index) { m_Index.Open(Charas); }
    ~cIndexedStep()
    {
        assert(m_Index.MatchesList());
        m_Index.Close();
    }
    cIndexedStep(const cIndexedStep&) = delete;
    cIndexedStep& operator=(const cIndexedStep&) = delete;

private:
    cBlockCharaIndex& m_Index;
};

// Returns true when the frame must stop. Block characters move first, then the hero, then the
// others, so the blocks have reached their new places before the rest collide with them. m_bDead
// is asked again before each part since an earlier one can kill the hero; with a dead hero the
// characters are not stepped, while shots and scrolling go on.
bool cFrameSteps::RunStep(int32_t number)
{
    const cIndexedStep indexed(m_Scene.m_BlockCharaIndex);
    m_Scene.m_nSubStep = number;
    ++m_Scene.m_nStepCount;
    m_Scene.UpdateActivity();
    if (!m_Hero.m_bDead)
        Existence();
    Prepare();
    m_Scene.m_ScrollX.Advance();
    m_Scene.m_ScrollY.Advance();
    if (!m_Hero.m_bDead && BlockCharas())
        return true;
    if (!m_Hero.m_bDead && HeroStep())
        return true;
    if (!m_Hero.m_bDead && OtherCharas())
        return true;
    Shots();
    // Limited to the first step, so this runs at most once a frame however many steps RunSteps
    // asks for.
    if (number == 1 && !m_Hero.m_bDead)
        Despawn();
    return HeroPasses();
}

void cFrameSteps::Existence()
{
    for (auto it = Charas.begin(); it != Charas.end();) {
        // Counts down before the test, so a life of 3 lasts three more steps and ends in the
        // fourth. Dead characters keep their count.
        if (!it->m_bDead && it->m_nLife != cFieldObj::kUnlimitedLife && --it->m_nLife < 0)
            it = m_Scene.EraseChara(it);
        else
            ++it;
    }
    for (auto it = Items.begin(); it != Items.end();) {
        if (it->m_nLife != cFieldObj::kUnlimitedLife && --it->m_nLife < 0) {
            // The hero must drop its contact with the item before the object is destroyed.
            m_Hero.ForgetItemContact(&*it);
            it = Items.erase(it);
        } else {
            ++it;
        }
    }
}

// Has to run before anything moves: the step's contacts start from nothing, and the saved
// rectangle is what HeroDies puts back after a crush.
void cFrameSteps::Prepare()
{
    for (cNpcObj& chara : Charas) {
        chara.TickHitImmunity();
        chara.ClearContacts();
        chara.SavePrevRect();
    }
    m_Hero.TickHitImmunity();
    m_Hero.ClearContacts();
    m_Hero.SavePrevRect();
    m_Hero.KeepPrevFloor();
}

// Moves the iterator on itself, so the caller continues without an increment. With the status
// death effect on, a result other than 1 keeps the character in the list and plays the defeat
// sound; with it off the character is erased in any case. A non-zero result ends the frame.
bool cFrameSteps::KillAfterUpdate(std::list<cNpcObj>::iterator& it)
{
    const int result = m_Scene.KillChara(*it, Charas);
    if (SystemData.m_bStatusDeathEffect) {
        if (result == 1) {
            it = m_Scene.EraseChara(it);
            return true;
        }
        Sound(kSoundDefeat);
        ++it;
    } else {
        it = m_Scene.EraseChara(it);
    }
    return result != 0;
}

// Does not look at the death-effect setting: the sound plays every time, and only result 1 erases.
// The iterator moves on here too.
bool cFrameSteps::KillAfterPass(std::list<cNpcObj>::iterator& it)
{
    Sound(kSoundDefeat);
    const int result = m_Scene.KillChara(*it, Charas);
    if (result == 1) {
        it = m_Scene.EraseChara(it);
        return true;
    }
    ++it;
    return result != 0;
}

void cFrameSteps::MoveThroughBlocks(cNpcObj& chara, bool& remove, bool& death)
{
    remove = chara.MoveX() == 4;
    death = m_Scene.BlockPassX(chara) == 2;
    chara.ApplyGravity();
    const int moved = chara.MoveY();
    // These are the codes of cNpcObj::MoveY: 7 for a walker that dies, 8 for a flyer to remove.
    death = death || moved == 7;
    remove = remove || moved == 8;
    // The pass stands left of the || so that it still runs when death is already set.
    death = m_Scene.BlockPassY(chara) == 2 || death;
}

bool cFrameSteps::FinishCharaStep(std::list<cNpcObj>::iterator& it, bool death, bool remove)
{
    // Death wins over removal, so a character that meets both still goes through KillChara.
    if (death)
        return KillAfterPass(it);
    if (remove) {
        it = m_Scene.EraseChara(it);
    } else {
        // Decays after both moves, so this step used the impact speed at its full value.
        it->DecayImpactX();
        it->DecayImpactY();
        ++it;
    }
    return false;
}

bool cFrameSteps::BlockCharas()
{
    for (auto it = Charas.begin(); it != Charas.end();) {
        cNpcObj& chara = *it;
        if (!chara.IsBlockChara() || chara.m_bDead || !chara.m_bActive || !chara.m_bRunsThisStep) {
            ++it;
            continue;
        }
        RunFlowsByTrigger(chara, kTriggerAlways);
        if (chara.Update(0) != 0) {
            if (KillAfterUpdate(it))
                return true;
            continue;
        }
        if (m_Scene.m_bCheckDeaths && m_Scene.RemoveDeadCharas())
            return true;
        bool remove = false;
        bool death = false;
        MoveThroughBlocks(chara, remove, death);
        if (FinishCharaStep(it, death, remove))
            return true;
    }
    return false;
}

// Ends the frame in any case; the stage ends only if Die returns 1.
bool cFrameSteps::HeroDeath()
{
    Sound(kSoundHeroDies);
    if (m_Hero.Die() == 1) {
        m_Scene.EndStage();
        m_Scene.m_nState = kStateStageEnd;
    }
    return true;
}

bool cFrameSteps::HeroDies(const char* cause, bool crushed)
{
    if (crushed) {
        WriteECLogF("Player[P1].LRUD = %d,%d,%d,%d", m_Hero.m_bContactL, m_Hero.m_bContactR, m_Hero.m_bContactU,
                    m_Hero.m_bContactD);
        m_Hero.RestorePrevRect();
    }
    WriteECLog(cause);
    return HeroDeath();
}

// Reads the hero pass results in one place: 1 ends the stage, 2 kills the hero, anything else lets
// the step go on.
bool cFrameSteps::EndOrDeath(int result)
{
    if (result == 1) {
        m_Scene.EndStage();
        m_Scene.m_nState = kStateStageEnd;
        return true;
    }
    if (result == 2)
        return HeroDeath();
    return false;
}

// Moves the hero one axis at a time: X with its blocks, then gravity and Y with theirs. A death
// skips the remaining checks, and the cause written to the log tells which check fired.
bool cFrameSteps::HeroStep()
{
    cHeroObj& hero = m_Hero;
    RunFlowsByTrigger(hero, kTriggerAlways);
    if (hero.Update(0) != 0)
        return HeroDeath();
    if (m_Scene.m_nEndRequest == 1 || m_Scene.m_nEndRequest == 2)
        return EndOrDeath(m_Scene.m_nEndRequest);
    if (m_Scene.m_bCheckDeaths && m_Scene.RemoveDeadCharas())
        return true;
    m_Scene.ApplyFloorEffect(hero);
    if (hero.m_bRiding)
        m_Scene.CarryRider(hero, Charas);

    hero.MoveX();
    m_Scene.KeepInViewX(hero);
    if (m_Scene.BlockPassX(hero) == 2)
        return HeroDies("Dead 1", false);
    m_Scene.KeepInViewX(hero);
    hero.ApplyGravity();
    if (hero.MoveY() == 7)
        return HeroDies("Dead 2", false);
    if (m_Scene.KeepInViewY(hero) == 2)
        return HeroDies("Dead 3", false);
    if (m_Scene.BlockPassY(hero) == 2)
        return HeroDies("Dead 4", false);
    if (m_Scene.KeepInViewY(hero) == 2)
        return HeroDies("Dead 5", false);

    // A hero changing its form cannot be crushed.
    const auto mayDie = [&hero] { return !hero.m_bDead && hero.m_nModeChangeWait == 0; };
    if (Crushed(hero) && hero.m_nModeChangeWait == 0)
        return HeroDies("Dead SP", true);
    // The pass is called first and mayDie asked after it, so a form change prevents the death but
    // not the collision handling.
    if (m_Scene.BlockCharaPass(hero, Charas) == 2 && mayDie())
        return HeroDies("Dead 6", false);
    if ((hero.m_bContactL || hero.m_bContactR) && m_Scene.BlockPassX2(hero) == 2 && mayDie())
        return HeroDies("Dead 7", false);
    if ((hero.m_bContactU || hero.m_bContactD) && m_Scene.CheckFloorBlock(hero) == 2 && mayDie())
        return HeroDies("Dead 8", false);
    if (Crushed(hero) && hero.m_nModeChangeWait == 0)
        return HeroDies("Dead 9", true);
    hero.DecayImpactX();
    hero.DecayImpactY();
    return false;
}

bool cFrameSteps::OtherCharas()
{
    for (auto it = Charas.begin(); it != Charas.end();) {
        cNpcObj& chara = *it;
        if (chara.IsBlockChara() || chara.m_bDead || !chara.m_bActive || !chara.m_bRunsThisStep) {
            ++it;
            continue;
        }
        RunFlowsByTrigger(chara, kTriggerAlways);
        if (chara.Update(0) != 0) {
            // An erase request skips KillChara and the defeat sound; the character just leaves the
            // list.
            if (chara.m_bErase) {
                it = m_Scene.EraseChara(it);
                continue;
            }
            if (KillAfterUpdate(it))
                return true;
            continue;
        }
        if (m_Scene.m_bCheckDeaths && m_Scene.RemoveDeadCharas())
            return true;
        if (chara.m_bRiding)
            m_Scene.CarryRider(chara, Charas);
        bool remove = false;
        bool death = false;
        MoveThroughBlocks(chara, remove, death);
        death = m_Scene.BlockCharaPass(chara, Charas) == 2 || death;
        // The results of these two are not used for a death here, while in HeroStep a 2 from
        // either can kill.
        m_Scene.BlockPassX2(chara);
        m_Scene.CheckFloorBlock(chara);
        if (FinishCharaStep(it, Crushed(chara) || death, remove))
            return true;
    }
    return false;
}

void cFrameSteps::RemoveShot(std::list<cShotObj>::iterator& it)
{
    // The group holds the shot's address, so it is removed there before the shot is destroyed.
    m_Scene.m_ShotGroups.CheckedAt(it->m_nSide).remove(&*it);
    it = m_Scene.m_Shots.erase(it);
}

void cFrameSteps::Shots()
{
    for (auto it = m_Scene.m_Shots.begin(); it != m_Scene.m_Shots.end();) {
        cShotObj& shot = *it;
        if (shot.Step() != 0) {
            RemoveShot(it);
            continue;
        }
        // Naming the base class calls its gravity directly, without virtual dispatch.
        shot.cFieldObj::ApplyGravity();
        shot.MoveY();
        shot.MoveX();
        // Checked in the first step of a frame only, with slot settings that differ between
        // control 0 and the rest. Objects with m_bIsShot unset skip this test but not the block
        // test below.
        if (m_Scene.m_nSubStep == 1 && shot.m_bIsShot) {
            const StageSlotGroup group = shot.m_nCtrl == 0 ? kSlotHeroShots : kSlotEnemyShots;
            if (shot.IsBeyondDespawnMargin(CurStage.m_Slots[group])) {
                RemoveShot(it);
                continue;
            }
        }
        if (shot.HitsBlock()) {
            RemoveShot(it);
            continue;
        }
        ++it;
    }
}

// Removes what has gone beyond its margin, without KillChara or a sound. Block characters, other
// characters and items each have their own switch and slot settings; dead or inactive characters
// are left in place.
void cFrameSteps::Despawn()
{
    for (auto it = Charas.begin(); it != Charas.end();) {
        cNpcObj& chara = *it;
        const bool block = chara.IsBlockChara();
        const bool on = block ? m_Scene.m_bDespawnBlockCharas : m_Scene.m_bDespawnCharas;
        const StageSlotGroup group = block ? kSlotBlockEnemies : kSlotEnemies;
        if (on && !chara.m_bDead && chara.m_bActive && chara.IsBeyondDespawnMargin(CurStage.m_Slots[group]))
            it = m_Scene.EraseChara(it);
        else
            ++it;
    }
    if (!m_Scene.m_bDespawnItems)
        return;
    for (auto it = Items.begin(); it != Items.end();) {
        if (it->IsBeyondDespawnMargin(CurStage.m_Slots[kSlotItems])) {
            m_Hero.ForgetItemContact(&*it);
            it = Items.erase(it);
        } else {
            ++it;
        }
    }
}

// Comes after all movement, so hits and pickups use the step's final positions. A result of 1 or 2
// from one pass keeps the later ones from running.
bool cFrameSteps::HeroPasses()
{
    if (m_Hero.m_bDead)
        return false;
    if (EndOrDeath(m_Scene.TakeFloorBlockItem(m_Hero)))
        return true;
    if (!m_Hero.m_bDead && EndOrDeath(m_Scene.DetectHits(Charas)))
        return true;
    if (!m_Hero.m_bDead && EndOrDeath(m_Scene.HeroTakesItems(m_Hero)))
        return true;
    return false;
}

}  // namespace

void PlayScene::StateMain()
{
    if (m_bCloseRequest) {
        if (g_pPlayHost != nullptr)
            g_pPlayHost->PostClose();
        return;
    }
    if (CheckPauseKey()) {
        m_nPhase = 0;
        m_nState = kStatePause;
        return;
    }
    if (g_pPlayHost != nullptr && g_pPlayHost->CheckReplaySaveKeys())
        return;
    ++m_nFrame;

    cHeroObj& hero = Player.CheckedAt(0);
    CheckedVector<cInputDev>* devices = g_pPlayHost != nullptr ? &g_pPlayHost->InputDevices() : nullptr;
    if (devices != nullptr && !devices->empty()) {
        cInputDev& device = devices->front();
        if (!IsReplayPlayback()) {
            // Blocked keys are cleared before recording, so a replay holds the input the hero was
            // allowed to use.
            if (hero.m_bNoDirKeys)
                device.ClearDirections();
            if (hero.m_bNoButtons)
                device.ClearButtons();
            DropHeldButtons(device);
            device.RecordHistory();
            device.UpdateKeyHistories();
            if (SystemData.m_bReplaySaveKeys)
                ReplayData0.Record(device);
        } else {
            device.ClearDirections();
            device.ClearButtons();
            // At the end of the recording the start status is restored and the stage set again, so
            // playback starts over from the intro.
            if (ReplayData0.Play(device)) {
                SaveData.RestoreStartStatus(1);
                SetStage(1, 1);
                m_nState = kStateIntro;
                return;
            }
            device.m_nDirNumber = cInputDev::DirNumber(device.m_wDirections);
            device.RecordHistory();
            device.UpdateKeyHistories();
        }
    }

    CountPlayTime();
    // The count stands first so that it also runs with a dead hero; only a second death is held
    // back.
    if (CountDownTimeLimit(-1) == 1 && !hero.m_bDead) {
        Sound(kSoundHeroDies);
        if (hero.Die() == 1) {
            EndStage();
            m_nState = kStateStageEnd;
        }
        return;
    }

    // Reset once a frame, outside the step loop, so a second step does not start with fresh
    // latches.
    hero.ResetFlowLatches();
    for (cNpcObj& chara : Charas)
        if (!chara.m_bDead)
            chara.ResetFlowLatches();
    for (cNpcObj& chara : Charas)
        chara.m_bHoldScrX = chara.m_bHoldScrY = 0;
    hero.m_bHoldScrX = hero.m_bHoldScrY = 0;

    cFrameSteps steps(*this);
    // A step that returns true leaves before Draw, so such a frame is not drawn here. RunSteps is
    // asked again before each step.
    for (int32_t step = 1; step <= RunSteps(); ++step)
        if (steps.RunStep(step))
            return;
    Draw(1, 0, 1, 1);
}
