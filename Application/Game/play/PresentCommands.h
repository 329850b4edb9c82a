#pragma once
#include "data/Command.h"

#include <cstdint>

class cCharaObj;
class cCommandRun;

// The commands that show or play something: message (19), effects (28 to 30),
// picture (31), screen colour (32), background (33), sound (34) and music (35); the
// code command (36) lies with the code language. The Cmd functions are the flow command handlers; the Do functions take the
// command definition and are shared with item command lists.

void CmdMessage(cCharaObj& chara, cCommandRun& run);
void CmdEffect(cCharaObj& chara, cCommandRun& run);
void CmdCharaEffect(cCharaObj& chara, cCommandRun& run);
void CmdScrEffect(cCharaObj& chara, cCommandRun& run);
void CmdPicture(cCharaObj& chara, cCommandRun& run);
void CmdScreenColor(cCharaObj& chara, cCommandRun& run);
void CmdChangeBack(cCharaObj& chara, cCommandRun& run);
void CmdSound(cCharaObj& chara, cCommandRun& run);
void CmdBgm(cCharaObj& chara, cCommandRun& run);

// `chain`: a message of the same run opened before, so no opening sound and key lock.
int DoMessage(cCharaObj& chara, cEdCommand& command, int32_t chain);
int DoEffect(cCharaObj& chara, cEdCommand& command);
int DoCharaEffect(cCharaObj& chara, cEdCommand& command);
int DoScrEffect(cCharaObj& chara, cEdCommand& command);
int DoPicture(cCharaObj& chara, cEdCommand& command);
int DoScreenColor(cCharaObj& chara, cEdCommand& command);
int DoChangeBack(cCharaObj& chara, cEdCommand& command);
int DoSound(cCharaObj& chara, cEdCommand& command);
int DoBgm(cCharaObj& chara, cEdCommand& command);

// Places a w x h rectangle in stage dots by a position type of the effect and picture
// commands: 0 screen centre, 1 the character's centre, 2 the hero's centre, 3 a screen
// cell, 4 a stage cell; (dx, dy) is added.
void CalcEffectPos(double& x, double& y, int32_t w, int32_t h, cCharaObj& chara, int32_t type, int32_t cellX,
                   int32_t cellY, int32_t dx, int32_t dy);
