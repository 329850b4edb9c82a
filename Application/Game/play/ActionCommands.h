#pragma once
#include "data/Command.h"
#include "data/Shot.h"

#include <cstdint>

class cCharaObj;
class cCommandRun;

// The commands that act on the game: shots, swords and summons (11 to 15), flow control
// (16), stage clear, game wait, warp, target, second status and item commands, graphics
// and animations (17 to 27; the status operation 22 has its own file). The Cmd functions are the flow command handlers; the Do
// functions take the command definition and are shared with item command lists.

void CmdShot(cCharaObj& chara, cCommandRun& run);
void CmdSword(cCharaObj& chara, cCommandRun& run);
void CmdSummonBlock(cCharaObj& chara, cCommandRun& run);
void CmdSummonChara(cCharaObj& chara, cCommandRun& run);
void CmdSummonItem(cCharaObj& chara, cCommandRun& run);
void CmdFlowControl(cCharaObj& chara, cCommandRun& run);
void CmdStageClear(cCharaObj& chara, cCommandRun& run);
void CmdGameWait(cCharaObj& chara, cCommandRun& run);
void CmdWarp(cCharaObj& chara, cCommandRun& run);
void CmdSetTarget(cCharaObj& chara, cCommandRun& run);
void CmdStatus2(cCharaObj& chara, cCommandRun& run);
void CmdGetItem(cCharaObj& chara, cCommandRun& run);
void CmdChangeGraphic(cCharaObj& chara, cCommandRun& run);
void CmdChangeAnimeSet(cCharaObj& chara, cCommandRun& run);
void CmdAnime(cCharaObj& chara, cCommandRun& run);

// 1: the stage ends as cleared.
int DoStageClear(cCharaObj& chara, cEdCommand& command);
int DoGameWait(cCharaObj& chara, cEdCommand& command);
// 0 nothing done, 1 the character is held on the screen, 2 warped (or kept in place).
int DoWarp(cCharaObj& chara, cEdCommand& command);
int DoSetTarget(cCharaObj& chara, cEdCommand& command);
int DoStatus2(cCharaObj& chara, cEdCommand& command);
int DoGetItem(cCharaObj& chara, cEdCommand& command);
int DoChangeGraphic(cCharaObj& chara, cEdCommand& command);
int DoChangeAnimeSet(cCharaObj& chara, cEdCommand& command);
int DoAnime(cCharaObj& chara, cEdCommand& command);

// The owner of an animation layer started while no flow runs: no flow serial matches it.
constexpr int32_t kNoOwnerFlow = -1;
