#pragma once
#include <atomic>
#include "draw/Surface.h"
#include "play/BlockCharaIndex.h"
#include "framework/CheckedVector.h"
#include "play/EffectRun.h"
#include "play/ScreenColor.h"
#include "play/EffectObj.h"
#include "play/MessageObj.h"
#include "play/ModalWait.h"
#include "play/PictureObj.h"
#include "play/ScrollAxis.h"
#include "play/ShotObj.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class cBlockCell;
class cEdBlock;
class cCharaObj;
class cCommandRun;
class cEdChara;
class cEdCondition;
class cEdItem;
class cEdShot;
class cFlowRun;
class cHeroObj;
class cInputDev;
class cItemObj;
class cNpcObj;
class cSaveData;
class Font;
struct DDSURFACEDATA;
struct StageSetupLinks;

// A character special bitmap kept by the play scene: its file and whether the picture
// is larger than the screen.
struct cSpecialBitmapSlot {
    std::string m_strFile;
    int32_t m_bLarger = 0;
};

// The play scene (scene 4): the members that the running objects reach through the
// global pointer to the running scene.
class PlayScene {
public:
    int32_t m_nState = -1;         // 3: the pause
    int32_t m_nTimeLeft = 0;       // seconds of the time limit, at most 999
    int32_t m_bTimeOff = 0;        // the time limit neither counts nor shows
    cEffectRun m_ScrEffect;        // effect number 0: no screen effect
    cScreenColor m_ScreenColor;

    // Drawing of a frame: flags playing, frozen, time sound and caption.
    void Draw(int32_t playing, int32_t frozen, int32_t timeSound, int32_t caption);
    void DrawHero(int32_t frozen);
    // 1 when a dead character has finished its death drawing and may be removed.
    int DrawChara(cNpcObj& chara, int32_t frozen);
    void ScrollBacks();
    void DrawBacks(DDSURFACEDATA* target, int32_t layer);
    void DrawBlocks(DDSURFACEDATA* target, int32_t layer);
    void DrawPictures(DDSURFACEDATA* target, int32_t layer, int32_t frozen);
    void DrawStatus(DDSURFACEDATA* target);
    void DrawTimeLimit(DDSURFACEDATA* target, int32_t timeSound);
    // The caption of a test play (`testPlay`) or of a play started by the editor.
    void DrawCaption(DDSURFACEDATA* target, int32_t testPlay, int32_t byEditor);
    void BuildSightMask(DDSURFACEDATA* mask, DDSURFACEDATA* work);
    // The screen colour over the finished frame, and one frame of the screen effect.
    void DrawScreenColor(int32_t frozen);
    void RunScrEffect(int32_t frozen);
    // The objects of the other lists for one frame: the shots of Z layer `layer` (all
    // shots when `zLayers` is 0) in a draw batch, the effect objects in a draw batch and
    // the message objects; finished effects and messages are removed.
    void DrawShots(DDSURFACEDATA* target, int32_t layer, int32_t zLayers, int32_t frozen);
    void DrawEffectObjects(DDSURFACEDATA* target, int32_t frozen);
    void DrawMessageObjects(DDSURFACEDATA* target, int32_t frozen);
    // Removes every message object with its window surface.
    void ClearMessages();
    // What follows the end of the hero's death drawing (the next try, the retry menu or
    // the game over).
    void EndHeroDeath();
    // Takes a character whose death drawing has ended out of play and destroys it.
    void RemoveDeadChara(std::list<cNpcObj>::iterator chara);

    int32_t m_nEndRequest = 0;     // 0 none, 1 stage end, 2 hero death
    cScrollAxis m_ScrollX;
    cScrollAxis m_ScrollY;
    cCharaObj* m_pRunChara = nullptr;
    cFlowRun* m_pRunFlow = nullptr;
    cCommandRun* m_pRunCommand = nullptr;
    int32_t m_nSubStep = 0;        // logic step of this frame, 1 for the first
    int32_t m_bCheckDeaths = 0;
    CheckedVector<int32_t> m_StageVars;
    CheckedVector<uint8_t> m_GroupFlags;  // 60 character groups
    std::list<cMessageObj> m_Messages;
    std::list<cEffectObj> m_Effects;
    int32_t m_bItemMessage = 0;    // an item's message command ran in the current list
    std::list<cShotObj> m_Shots;   // every running shot and sword
    CheckedVector<std::list<cCharaObj*>> m_CharaGroups;  // running characters by side, 8 lists
    CheckedVector<std::list<cShotObj*>> m_ShotGroups;    // running shots by side, 8 lists
    int32_t m_nCharaSerial = 0;    // ids of the next created character, item and shot
    int32_t m_nItemSerial = 0;
    int32_t m_nShotSerial = 0;
    CheckedVector<int32_t> m_SummonedBlocks;  // cells changed by the current toggle volley
    std::atomic<int32_t> m_bCloseRequest{0};  // WM_CLOSE came while a modal loop ran (window thread)
    int32_t m_nFps = 0;            // frames counted in the last full second

    // Appearance and flow conditions; 1 when the owner exists (may start).
    int CheckBlockConditions(cBlockCell& cell);
    int CheckCharaConditions(cCharaObj& chara);
    int CheckItemConditions(cItemObj& item);
    int CheckFlowConditions(cFlowRun& run, cCharaObj& chara);
    int CheckConditionList(CheckedVector<cEdCondition>& list, int32_t judge, cCharaObj& subject);
    int CheckCondition(cEdCondition& condition, cCharaObj& subject);

    // Summons at the top left (x, y) of a 32 x 32 box. The serials are counted up for
    // every object created.
    void SummonChara(std::list<cNpcObj>& charas, double x, double y, int32_t side, int32_t facing,
                     int32_t summonerFacing, const cEdShot& record, const cEdChara& def, int32_t& serial);
    void SummonItem(std::list<cItemObj>& items, double x, double y, int32_t facing, const cEdShot& record,
                    const cEdItem& def, int32_t& serial);
    int SummonBlock(double x, double y, int32_t facing, const cEdShot& record, const cEdBlock& def);

    // Stage set-up.
    CheckedVector<int32_t> m_SubStepSchedule;  // per logic step: 1 tests characters against shots
    int32_t m_nStepCount = 0;
    int32_t m_nPlayFrames = 0;
    int32_t m_nPlayTime = 0;       // hundredths of a second
    int32_t m_nBannerCount = 0;
    int32_t m_nBannerCount2 = 0;
    uint32_t m_nRandSeed = 0;
    int32_t m_bDespawnCharas = 0;
    int32_t m_bDespawnBlockCharas = 0;
    int32_t m_bDespawnItems = 0;
    int32_t m_nFrame = 0;
    int32_t m_nNextStage = 0;
    // What the set-up reaches outside the scene; set by whoever runs the scene.
    StageSetupLinks* m_pSetupLinks = nullptr;

    void SetStage(int32_t load, int32_t restartBgm);
    void CreatePlacedCharas(std::list<cNpcObj>& list, int32_t column, int32_t row, int32_t& counter, const cEdChara& entry,
                            const cItemObj* carried);
    void CreatePlacedItems(std::list<cItemObj>& list, int32_t column, int32_t row, int32_t& counter, const cEdItem& entry);

    // Block map probes: indexes of the cell that treats the object most strongly.
    int32_t FindHitCellOnEdge(const cCharaObj& object, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    int32_t FindFloorCell(const cCharaObj& object);
    int32_t FindHitCellAtCorners(int32_t columnL, int32_t rowT, int32_t columnR, int32_t rowB, int32_t side);
    int IsPlaceBlocked(const cCharaObj& chara);
    int OverlapsOtherChara(const cCharaObj& chara, std::list<cNpcObj>& list);
    int IsCellOccupied(int32_t cell, int32_t column, int32_t row, const cEdShot& summon);

    // Block collision passes: 0, or 2 when the character dies.
    int BlockPassX(cCharaObj& chara);
    int BlockPassX2(cCharaObj& chara);
    int PushOutLeftWall(cCharaObj& chara);
    int PushOutRightWall(cCharaObj& chara);
    int BlockPassY(cCharaObj& chara);
    int PushOutFloor(cCharaObj& chara);
    int PushOutCeiling(cCharaObj& chara);
    int CheckFloorBlock(cCharaObj& chara);
    void KeepInViewX(cHeroObj& hero);
    int KeepInViewY(cHeroObj& hero);

    // The frame of play and the hit passes.
    int KillChara(cCharaObj& chara, std::list<cNpcObj>& list);
    void UpdateActivity();
    int32_t m_nPhase = 0;
    std::list<cPictureObj> m_Pictures;
    cModalWait m_Wait;
    int32_t m_bSuppressButtons = 0;
    int32_t m_bRankable = 0;
    CheckedVector<int32_t> m_RankPos;     // 5 places, -1 none
    CheckedVector<int32_t> m_RankValues;  // 5 values
    std::string m_strRankName;
    int32_t m_bRanked = 0;

    // Stage end, totals and rankings.
    void EndStage();
    void TallyStage();
    void StateStageEnd();
    void RegisterRanking();
    int32_t StageResult();
    int NextPartPath(std::string& path, int32_t part);
    int IsLastPart(int32_t part);
    // Extra lives by score from `oldTotal` to the run total; each with its notice.
    void GiveExtraLives(int32_t oldTotal);

    // The scene's frames: Init on the first frame, then the state of m_nState.
    void Frame();
    void Init();
    void FadeIn();
    void Exit();
    void StateIntro();
    void StateMain();
    void StatePause();
    void StateRetryMenu();
    void StateGameOver();
    // The buttons still held from the press that left a menu or a wait are dropped until
    // every button is up: a press is taken once.
    void DropHeldButtons(cInputDev& device);
    int32_t m_nResumeState = 0;  // state and phase to go back to from the pause menu
    int32_t m_nResumePhase = 0;
    // A new try costs a life: 0 when none is left.
    int UseLife(cSaveData& save);
    // The record of a new game: lives, scores, counters, replay buffers, rankings.
    void ResetPlayRecord();

    // One frame of play.
    int CheckPauseKey();
    void CountPlayTime();
    int CountDownTimeLimit(int32_t delta);
    CheckedVector<cSpecialBitmapSlot> m_SpecialSlots;  // 8 slots

    // Block characters and riding. The pass gives 2 when the character dies (destroyed
    // by a touch or crushed), else 0.
    int BlockCharaPass(cCharaObj& chara, std::list<cNpcObj>& list);
    int CarryRider(cCharaObj& chara, std::list<cNpcObj>& list);
    // Searches over the character list: the block character within 5 dots under the
    // feet, whether the ridden one is there, and whether the corners of the character
    // (now or at `start`) all lie in block characters.
    cNpcObj* FindBlockCharaBelow(cCharaObj& chara);
    int IsRiddenCharaBelow(cCharaObj& chara);
    int IsEmbeddedInBlockCharas(cCharaObj& chara, const RectD& start);
    void ResolveBlockCharasOnAxis(cCharaObj& chara, std::list<cNpcObj>& list, int32_t horizontal);
    int OverlapsBlockCharaExcept(cCharaObj& chara, std::list<cNpcObj>& list, int32_t exceptId);
    cBlockCharaIndex m_BlockCharaIndex;  // live while a logic step runs

    // Hits, items and deaths: 0 go on, 1 the stage has ended, 2 the hero dies.
    int DetectHits(std::list<cNpcObj>& list);
    int RemoveDeadCharas();
    int DefeatChara(cCharaObj& chara);
    int HeroTakesItems(cHeroObj& hero);
    int ApplyFloorEffect(cHeroObj& hero);
    int TakeFloorBlockItem(cHeroObj& hero);
    // Takes a character out of play (targets, homing shots, side list, the list); the
    // next node.
    std::list<cNpcObj>::iterator EraseChara(std::list<cNpcObj>::iterator node);
};

// The running play scene; null while none exists.
extern PlayScene* g_pPlayScene;

// Releases every picture surface and removes every picture object.
void ReleasePictures(PlayScene& scene);

// Of the game program: a test play of a stage named on the command line, the program
// started by the editor, and the once-a-frame turn of the cycling palette colours.
extern int32_t g_bTestPlay;
extern int32_t g_bLaunchedByEditor;
void CyclePaletteColours();

// Removes every occurrence of `pointer` from the vector, keeping the order of the
// others; true when one was removed.
template <typename T>
bool RemovePointer(std::vector<T*>& vector, const T* pointer)
{
    const size_t before = vector.size();
    std::erase(vector, pointer);
    return vector.size() != before;
}
