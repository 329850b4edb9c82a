#pragma once
#include "data/CellLayer.h"
#include "data/Condition.h"
#include "data/Chara.h"
#include "framework/CheckedVector.h"

#include <array>
#include <cstdint>
#include <vector>

// The enabling rules and value ranges of the block page, the condition dialogs, the
// character group window and the cell picker: plain code the windows follow.

// ---- block page

// The source-kind rows the inheritance combo offers for an origin (0 none .. 3 default):
// 3 for a placed block, 2 for a stage palette entry, else 1 (and the combo is disabled).
int32_t InheritKindRowCount(int32_t origin);
// The item-source rows: 3 for origins 0 and 1, else 2.
int32_t ItemSourceRowCount(int32_t origin);

// The controls of the block page's eleven inherited field groups, by flag; 0 ends a row.
extern const uint16_t BlockInheritGroupCtrls[11][7];
constexpr uint16_t kBlockInheritFirstCheck = 1024;

struct ValueRange {
    int32_t minimum;
    int32_t maximum;
};

// The image number, frame and picker of the block and item pages by graphic kind.
struct GraphicKindRule {
    ValueRange image;
    ValueRange frame;
    bool frameEnabled;
    bool pickEnabled;
};
// `specialCount`: entries of the character special bitmap list (entry 0 included). With
// fewer than two the image number stays 1 .. 1.
GraphicKindRule GraphicKindRuleOf(int32_t graphicKind, int32_t specialCount);

// The action parameter of a block by action.
struct BlockActionRule {
    int32_t minimum;
    int32_t maximum;
    int32_t defaultValue;
    bool Enabled() const { return minimum != 0 || maximum != 0; }
};
BlockActionRule BlockActionRuleOf(int32_t action);

// ---- condition dialogs

// The range of a compared status and whether "％で指定" may be used.
struct StatusRule {
    ValueRange range;
    bool percent;
};
StatusRule ConditionStatusRule(bool system, int32_t status);

// Which list a variable combo of the status condition shows.
enum VariableListKind : int32_t { kVarListNone = 0, kVarListChara = 1, kVarListCommon = 2, kVarListStage = 3 };

// One side of the status condition: the variable combo's list and the rename button.
struct VariableSideRule {
    VariableListKind list;
    bool comboEnabled;
    bool renameEnabled;
};
// `operandKind` 0 status, 1 variable (the left kind; on the right side 2 and 3 of the
// right kind mean status and variable).
VariableSideRule VariableSide(bool isStatus, bool isVariable, int32_t subject, int32_t status, int32_t variableKind);

// Enabled controls of "ステータス条件" for its condition.
struct StatusCondEnables {
    bool leftSubject, leftStatus, leftVarKind;
    VariableSideRule left;
    bool value, randomLow, randomHigh;
    bool rightSubject, rightStatus, rightVarKind;
    VariableSideRule right;
};
StatusCondEnables StatusCondEnablesOf(const cEdCondition& condition);

// The defaults a new condition of the kind gets.
void SetNewConditionDefaults(cEdCondition& condition, int32_t kind);

// ---- character group window

constexpr int32_t kCharaGroupCount = 60;
// The check box of a group number.
uint16_t CharaGroupBoxId(int32_t group);
// The groups used by the placed characters that have "グループあり"; numbers outside
// 0 .. 59 are ignored.
std::array<uint8_t, kCharaGroupCount> CharaGroupFlags(const CellLayer<cEdChara>& cells);

// ---- graphic cell picker

constexpr int32_t kPickerColumns = 8;
constexpr int32_t kPickerRows = 15;
// The cell under a point of the sheet, counted column by column; -1 outside it.
int32_t PickerCellAt(int32_t x, int32_t y);
// The sheet of a graphic kind: 1 character, 2 item, 3 shot, -1 for "専用bmp", else 0.
int32_t PickerSheetOfGraphicKind(int32_t graphicKind);

// ---- character data window

// The image number, offset and picker of the character page 2 by graphic kind.
GraphicKindRule CharaGraphicKindRuleOf(int32_t graphicKind, int32_t specialCount);

// One inheritance group of the character window: its page (0 .. 3), its "継承→" box and
// the controls the ticked box disables (0 ends a row).
struct CharaInheritGroup {
    int32_t page;
    uint16_t box;
    uint16_t ctrls[6];
};
extern const CharaInheritGroup CharaInheritGroups[cEdChara::kInheritGroupCount];

// What the enabling of pages 1 to 3 reads from the page.
struct CharaPageInputs {
    int32_t page = 0;        // 0 .. 2
    int32_t origin = 0;      // EditOrigin
    std::array<uint8_t, cEdChara::kInheritGroupCount> inherit{};  // the ticked boxes
    int32_t sourceKind = 0;  // page 1: its combo; pages 2 and 3: the copy
    int32_t operation = 1;   // 0 player, 1 computer
    int32_t sightKind = 0;
    int32_t graphicKind = 1;
    int32_t markKind = 0;
    int32_t actionRange = 0;
    int32_t hasGroup = 0;
};

struct CharaPageEnables {
    std::vector<std::pair<uint16_t, bool>> enable;  // in order; a later entry wins
    bool clearHasGroup = false;                     // untick "グループあり"
};

// The enabled states of a page: the boxes, the inheritance groups, the operation rule,
// then the change handlers; a rule never touches a ticked group.
CharaPageEnables DeriveCharaPage(const CharaPageInputs& in);
