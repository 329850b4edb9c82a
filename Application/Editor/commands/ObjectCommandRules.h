#pragma once
#include "data/Command.h"
#include "data/ParamDescriptor.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Rules of the shot, sword, summon, flow operation, stage clear, game wait and flow
// change dialogs that need no window.

// The values a new command of one of these kinds starts with (the kind as a character
// command runs it: an item command's kind is mapped first). Other kinds are left alone.
void SetObjectCommandDefaults(cEdCommand& command);

// A shot, sword or summon command without its record gets a default one.
void EnsureShotRecord(cEdCommand& command);

// Descriptor i (0 to 2) of a formation or a shot movement type; an empty one for a
// choice outside the table.
const ParamDescriptor& FormationParam(int32_t formation, int32_t i);
const ParamDescriptor& ShotMoveParam(int32_t moveType, int32_t i);

// What a formation does to the shot dialog's aim and launch-position checks and to the
// target combo. `aimSet` is -1 to leave the aim check, 0 to clear it, 1 to tick it.
struct FormationRule {
    bool aimEnabled;
    int32_t aimSet;
    bool shiftEnabled;
    bool targetEnabled;
};
FormationRule FormationRuleOf(int32_t formation);

// The shot graphic number held to 1..120, and the top-left corner of its 16 x 16 cell
// in the shot sheet (columns of 30 cells, 32 dots apart).
int32_t ClampShotGraphic(int32_t number);
std::pair<int32_t, int32_t> ShotCellOrigin(int32_t number);

// One enabling rule: `target` is enabled when the value of `source` (a check box or a
// combo's stored value) is one of the bits of `values` (bit v for value v).
struct EnableRule {
    uint16_t target;
    uint16_t source;
    uint32_t values;
};
// The rules of a dialog by its template id; empty for a dialog with none.
const std::vector<EnableRule>& EnableRulesOf(uint16_t dialogId);
// The enabled state of every rule's target, in rule order, from the values of the
// sources as `valueOf` reads them.
std::vector<std::pair<uint16_t, bool>> DeriveEnables(uint16_t dialogId,
                                                     const std::function<int32_t(uint16_t)>& valueOf);
