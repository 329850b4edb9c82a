#pragma once
#include "data/Command.h"

#include <cstdint>
#include <string>
#include <vector>

// The rules of the command dialogs that need no window.

// The parameter list sized to the count of the command's kind in the table its kind flag
// names: leading values kept, zeros appended, the tail dropped. A kind outside the table
// leaves the list empty.
void ResizeCommandParams(cEdCommand& command);

// The values a new command of a character command kind starts with (kinds 1 to 10; the
// movement kinds get a new movement record). Other kinds are left as they are.
void SetNewCommandDefaults(cEdCommand& command, int32_t kind);

// A movement kind (2 to 8) whose record is missing gets a default one.
void EnsureMoveRecord(cEdCommand& command);

// Distance (dots) divided by speed as the movement dialogs show it; 0 for speed 0.
double MoveRatio(int32_t distance, int32_t distanceUnit, int32_t speed);
// "OK" is refused while the ratio lies strictly between -0.10 and 0.10.
bool MoveRatioAccepted(double ratio);
// The text of control 1440.
std::string MoveRatioText(double ratio);

// What the movement dialogs' enabling depends on, read from the controls.
struct MoveCtrlInputs {
    int32_t kind = 0;
    int32_t aimType = 0;
    int32_t direction = 0;
    int32_t targetType = 0;
    int32_t targetXOn = 0;
    int32_t targetYOn = 0;
    int32_t timingType = 0;
    int32_t inertia = 0;
    int32_t noMoveAnime = 0;
    int32_t distance = 0;
    int32_t distanceUnit = 0;
    int32_t speed = 0;
};

struct MoveCtrlState {
    std::vector<std::pair<uint16_t, bool>> enable;  // in order; a later entry wins
    bool clearFlips = false;                          // untick 1144 and 1145
    bool ratioShown = false;                          // 1440 and 1441
    std::string ratioText;                            // 1440 while shown
};

// The enabled states of a movement dialog (UpdateCtrls); none for the wait and the
// movement disable dialog.
MoveCtrlState DeriveMoveCtrls(const MoveCtrlInputs& in);

// The jump dialog: the jump type's enabled state of 1309, 1311 and 1307; -1 leaves them.
int32_t JumpExtraEnabled(int32_t jumpType);
