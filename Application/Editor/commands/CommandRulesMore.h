#pragma once
#include "data/Command.h"

#include <cstdint>
#include <utility>
#include <vector>

// The rules of the dialogs of the kinds "メッセージ" to "コードの実行" that need no window.

// The values a new command of the kinds 19 to 36 starts with; other kinds are left alone.
void SetMoreCommandDefaults(cEdCommand& command, int32_t kind);

// An existing warp without its movement record gets a default one.
void EnsureWarpRecord(cEdCommand& command);

// "一時停止" decides the parallel flag on "OK": paused runs alone.
inline int8_t ParallelOfPause(int32_t pause) { return pause ? 0 : 1; }

// What an update does to a dialog: enabled states in order (a later entry wins) and
// check boxes set to a state.
struct CtrlRule {
    std::vector<std::pair<uint16_t, bool>> enable;
    std::vector<std::pair<uint16_t, int32_t>> check;
    bool Enabled(uint16_t id) const;  // the last word on `id`; false when none
    bool Has(uint16_t id) const;
};

// The message dialog.
struct MessageInputs {
    int32_t erase = 0, showVariables = 0, autoUpdate = 0, position = 0, displayTime = 0, idOn = 0;
};
CtrlRule MessageCtrls(const MessageInputs& in);

// The warp dialog by its setting type and target type.
CtrlRule WarpCtrls(int32_t mode, int32_t targetType);

// The target setting dialog by the target kind, "全勢力" and "対象キャラID".
CtrlRule TargetCtrls(int32_t kind, int32_t allForces, int32_t idOn);

// The effect dialog by the effect row and the position.
CtrlRule EffectCtrls(int32_t effect, int32_t position);

// The picture dialog.
CtrlRule PictureCtrls(int32_t picture, int32_t position, int32_t displayTime, int32_t idOn);

// The screen colour dialog by "元の色に戻す" and "瞬間表示".
CtrlRule ScreenColorCtrls(int32_t restore, int32_t flash);

// The graphic change dialog's ranges by the graphic kind; `exclusiveCount` is the
// number of entries of the character special bitmap table.
struct GraphicChangeRange {
    bool shiftOn = false;
    int32_t shiftMin = -999, shiftMax = 999;
    int32_t imageMin = 1, imageMax = 119;
    bool pickerOn = true;
};
GraphicChangeRange GraphicChangeRanges(int32_t graphicKind, int32_t exclusiveCount);

// The status operation dialog: its choices as the controls show them.
struct StatusOpInputs {
    int32_t leftKind = 0, leftSubject = 0, leftStatus = 0, leftVarKind = 0;
    int32_t rightKind = 0, rightSubject = 0, rightStatus = 0, rightVarKind = 0;
};
// The rows a variable combo shows: the character variables, the common or the stage
// variable names; kNone when it is disabled.
enum StatusVarRows : int32_t { kVarRowsNone = -1, kVarRowsChara = 0, kVarRowsCommon = 1, kVarRowsStage = 2 };
StatusVarRows StatusLeftVarRows(const StatusOpInputs& in);
StatusVarRows StatusRightVarRows(const StatusOpInputs& in);
// The whole dialog's update (left side, right side, 1399).
CtrlRule StatusOpCtrls(const StatusOpInputs& in);
// A left-hand status chosen: "％で指定", the calculation and the bar; none when the left
// side is a variable but 1398 and 11180 off.
CtrlRule StatusChoiceCtrls(const StatusOpInputs& in);
// The status descriptor of a subject's status; null outside the table.
const StatusDescriptor* StatusOf(int32_t subject, int32_t status);
// The state descriptor of a subject's state; null outside the table.
const StateDescriptor* StateOf(int32_t subject, int32_t state);

// The left-hand status chosen last in any status operation dialog while the editor runs.
int32_t& LastStatusIndex();
