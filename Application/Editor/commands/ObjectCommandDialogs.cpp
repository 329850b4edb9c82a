/*
 * Lays out and runs the dialogs for commands that create objects (shots, swords, summons) and for
 * a few plain parameter commands. Row tables become dialog templates, registered once before a
 * window opens. Each constructor then binds the same control ids to fields of the command or its
 * shot record, so table and bindings must agree. On opening and on each control change, rules
 * derive from the current choices which controls are enabled, and which labels, ranges and name
 * lists they show. Those name lists are members because the combos refer to them by address.
 */
#include "commands/ObjectCommandDialogs.h"

#include "commands/DialogText.h"
#include "commands/ObjectCommandRules.h"
#include "data/Block.h"
#include "data/Chara.h"
#include "data/Database.h"
#include "data/Inherit.h"
#include "data/ValidationContext.h"
#include "framework/MessageBox.h"
#include "palette/EditModel.h"
#include "Bitmap.h"
#include "text/ComboLists.h"

#include <QLabel>
#include <QPixmap>

#include <algorithm>

namespace {

constexpr uint16_t kOk = 1000;
constexpr uint16_t kCancel = 1001;
// The sheet number handed to the cell picker when the graphic of a shot is chosen from the list.
constexpr uint16_t kShotSheet = 3;
constexpr uint32_t kSpinStyle = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
constexpr int kColumnWidth = 316;
constexpr int kRowHeight = 25;
constexpr int kCheckIndent = 20;  // a check box's box and the gap before its text

// One line of a column: a control with its label before it (or its own text for check
// boxes, statics and group titles), an up-down partner, and a static id for the label
// when the dialog rewrites it.
struct Row {
    uint16_t id;
    CtrlType type;
    const char* label;
    // 0 means that the row has no up-down.
    uint16_t spin = 0;
    // 0xFFFF marks a label that is never rewritten; with any other id the static is created even
    // when its text is empty.
    uint16_t labelId = 0xFFFF;
    // Extra style bits, added to WS_VISIBLE and passed on to the row's up-down as well.
    uint32_t style = 0;
};
using Column = std::vector<Row>;

// Labels an edit whose value is counted per clone; it follows the edit with the base value.
const char* const kClone = "\x81\x7B\x95\xAA\x90g\x92l\x81\x7E" /* ＋分身値× */;
const char* const kFlipRight = "\x89" "E\x8C\xFC\x82\xAB\x82\xC8\x82\xE7\x94\xBD\x93]" /* 右向きなら反転 */;
const char* const kUserFlipRight = "\x8Eg\x97p\x8E\xD2\x82\xAA\x89" "E\x8C\xFC\x82\xAB\x82\xC8\x82\xE7\x94\xBD\x93]" /* 使用者が右向きなら反転 */;

// Places the rows below each other from y on and leaves y under the last one, which tells Register
// how tall the column became.
void AddColumn(DialogTemplate& dialog, const Column& rows, int x, int& y)
{
    for (const Row& row : rows) {
        // A static's text wraps at its width, a check box's beside its box.
        const int lines = row.type == CtrlType::Static     ? WrappedLines(row.label, 300)
                          : row.type == CtrlType::CheckBox ? WrappedLines(row.label, 300 - kCheckIndent)
                              : 1 + static_cast<int>(std::count(row.label, row.label + std::strlen(row.label), '\n'));
        // Each line after the first adds 16 pixels: a text of three lines gives 25 + 32 = 57.
        const int height = kRowHeight + (lines - 1) * 16;
        // A check box breaks its text only with BS_MULTILINE, so the style is added exactly when
        // more than one line was counted.
        const uint32_t style = WS_VISIBLE | row.style | (row.type == CtrlType::CheckBox && lines > 1 ? BS_MULTILINE : 0);
        switch (row.type) {
        case CtrlType::CheckBox:
        case CtrlType::Static:
        case CtrlType::Button:
            dialog.controls.push_back({row.id, row.type, x, y, row.type == CtrlType::Button ? 80 : 300, height - 2,
                                       row.label, style});
            break;
        case CtrlType::GroupBox:
            // The box is only as high as its own title and does not enclose the rows that follow;
            // it works as a heading.
            dialog.controls.push_back({0xFFFF, CtrlType::GroupBox, x - 4, y, 308, height - 4, row.label, WS_VISIBLE});
            break;
        // The size matches the 16 by 16 bitmap that DrawGraphic puts into it.
        case CtrlType::Picture: dialog.controls.push_back({row.id, row.type, x + 132, y, 16, 16, "", style}); break;
        default:
            // A row without text still gets its static when it has a label id, because
            // SetParamLabels needs a control to write the text into.
            if (*row.label || row.labelId != 0xFFFF)
                dialog.controls.push_back({row.labelId, CtrlType::Static, x, y + 3, 130, 20, row.label, WS_VISIBLE});
            // Edits are 100 wide, so they end at x + 232, just where the up-down begins; combos
            // have no partner and may be wider.
            dialog.controls.push_back({row.id, row.type, x + 132, y,
                                       row.type == CtrlType::ComboBox ? 170 : 100, 23, "", style});
            // Pushed right after its edit, as UDS_AUTOBUDDY pairs an up-down with the control
            // before it. Reusing style means a disabled edit gets disabled arrows too.
            if (row.spin)
                dialog.controls.push_back({row.spin, CtrlType::UpDown, x + 232, y, 16, 23, "", style | kSpinStyle});
            break;
        }
        y += height;
    }
}

// Sets the columns side by side, puts OK and cancel under the tallest one and registers the result
// under the given dialog id.
void Register(uint16_t id, const char* caption, const std::vector<Column>& columns)
{
    DialogTemplate dialog;
    dialog.id = id;
    dialog.caption = caption;
    int bottom = 8;
    for (size_t i = 0; i < columns.size(); ++i) {
        // Each column starts at the top again, while bottom keeps the greatest depth reached so
        // far.
        int y = 8;
        AddColumn(dialog, columns[i], 12 + static_cast<int>(i) * kColumnWidth, y);
        bottom = std::max(bottom, y);
    }
    // Four columns give 4 * 316 + 8 = 1272, which puts the buttons at 1092 and 1180, aligned to
    // the right edge.
    const int width = static_cast<int>(columns.size()) * kColumnWidth + 8;
    dialog.controls.push_back({kOk, CtrlType::DefaultButton, width - 180, bottom + 8, 80, 26, "OK", WS_VISIBLE});
    dialog.controls.push_back({kCancel, CtrlType::Button, width - 92, bottom + 8, 80, 26, "\xB7\xAC\xDD\xBE\xD9" /* ｷｬﾝｾﾙ */, WS_VISIBLE});
    dialog.width = width;
    dialog.height = bottom + 44;
    RegisterDialogTemplate(dialog);
}

const char* KindName(int32_t kind)
{
    // Kind 0 and kinds outside the table get an empty caption rather than a read past the names.
    return kind > 0 && kind < kCommandKindCount ? CommandKindNames[kind].text : "";
}

// Shared by the shot and summon layouts, whose constructors bind these controls through
// BindRunTime. The sword spells out its own rows because its time edit is disabled.
const Column kRunTimeRows = {{1117, CtrlType::CheckBox, "\x95\xC0\x97\xF1\x8E\xC0\x8Ds" /* 並列実行 */},
                             {1113, CtrlType::Edit, "\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)" /* 実行時間(1/10s) */, 1114},
                             {1115, CtrlType::Edit, kClone, 1116}};

// The three edits have empty labels with ids 1151 to 1153: their meaning depends on the formation,
// so UpdateFormation writes the texts. Only the label of the count differs between shots and
// summons.
Column FormationRows(const char* countLabel)
{
    return {{0, CtrlType::GroupBox, "\x83t\x83H\x81[\x83\x81\x81[\x83V\x83\x87\x83\x93" /* フォーメーション */},
            {12641, CtrlType::ComboBox, "\x83t\x83H\x81[\x83\x81\x81[\x83V\x83\x87\x83\x93" /* フォーメーション */},
            {1041, CtrlType::Edit, "", 1051, 1151},
            {1042, CtrlType::Edit, "", 1052, 1152},
            {1043, CtrlType::Edit, "", 1056, 1153},
            {1136, CtrlType::ComboBox, "\x91\xCE\x8F\xDB" /* 対象 */},
            {1069, CtrlType::Edit, countLabel, 1071}};
}

// The counterpart of BindAnimeSound; ids changed here must be changed there.
const Column kAnimeSoundRows = {{0, CtrlType::GroupBox, "\x82\xBB\x82\xCC\x91\xBC" /* その他 */},
                                {1263, CtrlType::ComboBox, "\x83" "A\x83j\x83\x81" /* アニメ */},
                                {1131, CtrlType::ComboBox, "\x8C\xF8\x89\xCA\x89\xB9" /* 効果音 */},
                                {1435, CtrlType::CheckBox, "\x8Eg\x97p\x8E\xD2\x82\xAA\x89\xE6\x96\xCA\x8AO\x82\xC8\x82\xE7\x8D\xC4\x90\xB6\x82\xB5\x82\xC8\x82\xA2" /* 使用者が画面外なら再生しない */}};

// Copies the parts one after another into a new column, so the shared rows can be used in several
// layouts without being altered.
Column Join(std::initializer_list<Column> parts)
{
    Column rows;
    for (const Column& part : parts)
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

// The last combo lists the items of the palette chosen in 1270; OnCtrlChanged refills it when that
// choice changes.
const Column kItemRows = {{1230, CtrlType::ComboBox, "\x83G\x83t\x83" "F\x83N\x83g" /* エフェクト */},
                          {1270, CtrlType::ComboBox, "\x8E\xE6\x93\xBE\x83" "A\x83" "C\x83" "e\x83\x80" /* 取得アイテム */},
                          {12640, CtrlType::ComboBox, "\x82\xCC" /* の */}};

// The ids in these rows are the ones the shot dialog's constructor binds. A row without a binding
// would show a control that reads and writes nothing.
void RegisterShot()
{
    // The number edit, the list button and the preview belong together: the button fills the edit,
    // and the picture shows the cell of the edit's number.
    const Column display = {{0, CtrlType::GroupBox, "\x95\x5C\x8E\xA6" /* 表示 */},
                            {1036, CtrlType::Edit, "\x83O\x83\x89\x83t\x83" "B\x83" "b\x83N" /* グラフィック */, 1037},
                            {1446, CtrlType::Button, "\x88\xEA\x97\x97" /* 一覧 */},
                            {1070, CtrlType::Picture, ""},
                            {1147, CtrlType::CheckBox, "\x93\xA7\x96\xBE" /* 透明 */},
                            {1256, CtrlType::Edit, "Z\x8D\xC0\x95W" /* Z座標 */, 1257}};
    const Column shotCount = {{1259, CtrlType::Edit, "\x95\xAA\x90g\x90\x94" /* 分身数 */, 1260}, {1128, CtrlType::ComboBox, "\x95\xFB\x8C\xFC" /* 方向 */}};
    // Each base value is followed by its amount per clone. The aiming box 1063 and the box 1062
    // can be switched by the formation, see cDlgCmdShot::UpdateFormation.
    const Column launch = {{0, CtrlType::GroupBox, "\x94\xAD\x8E\xCB" /* 発射 */},
                           {1063, CtrlType::CheckBox, "\x83\x5E\x81[\x83Q\x83" "b\x83g\x82\xF0\x91_\x82\xC1\x82\xC4\x8Ap\x93x\x82\xF0\x90\xDD\x92\xE8" /* ターゲットを狙って角度を設定 */},
                           {1130, CtrlType::Edit, "\x8Ap\x93x\x82\xCC\x83Y\x83\x8C" /* 角度のズレ */, 1132},
                           {1133, CtrlType::Edit, kClone, 1134},
                           {1158, CtrlType::CheckBox, "\x8Eg\x97p\x8E\xD2\x82\xAA\x89" "E\x8C\xFC\x82\xAB\x82\xC8\x82\xE7\x8Bt\x89\xF1\x93]\x0A(\x8D\xB6\x89" "E\x91\xCE\x8F\xCC\x82\xC9\x82\xC8\x82\xE9)" /* 使用者が右向きなら逆回転 (左右対称になる) */},
                           {11135, CtrlType::Edit, "\x95\xAA\x8EU\x8Ap\x93x" /* 分散角度 */, 11136},
                           {1062, CtrlType::CheckBox, "\x8Ap\x93x\x82\xC9\x89\x9E\x82\xB6\x82\xC4\x94\xAD\x8E\xCB\x88\xCA\x92u\x82\xF0\x95\xCF\x8DX" /* 角度に応じて発射位置を変更 */},
                           {1040, CtrlType::Edit, "\x94\xAD\x8E\xCB\x88\xCA\x92u\x82\xCC\x83Y\x83\x8CX(dot)" /* 発射位置のズレX(dot) */, 1045},
                           {1046, CtrlType::Edit, kClone, 1047},
                           {1053, CtrlType::CheckBox, kFlipRight},
                           {1048, CtrlType::Edit, "\x94\xAD\x8E\xCB\x88\xCA\x92u\x82\xCC\x83Y\x83\x8CY(dot)" /* 発射位置のズレY(dot) */, 1049},
                           {1050, CtrlType::Edit, kClone, 1054},
                           {1055, CtrlType::CheckBox, kFlipRight},
                           {1263, CtrlType::ComboBox, "\x83" "A\x83j\x83\x81" /* アニメ */},
                           {1131, CtrlType::ComboBox, "\x8C\xF8\x89\xCA\x89\xB9" /* 効果音 */},
                           {1435, CtrlType::CheckBox, "\x8Eg\x97p\x8E\xD2\x82\xAA\x89\xE6\x96\xCA\x8AO\x82\xC8\x82\xE7\x8D\xC4\x90\xB6\x82\xB5\x82\xC8\x82\xA2" /* 使用者が画面外なら再生しない */}};
    // Labels 1154 to 1156 start empty because the three parameters depend on the move type;
    // UpdateMoveType names them.
    const Column power = {{0, CtrlType::GroupBox, "\x90\xAB\x94\x5C" /* 性能 */},
                          {1261, CtrlType::Edit, "\x90\xA8\x97\xCD" /* 勢力 */, 1262},
                          {1148, CtrlType::CheckBox, "\x8Eg\x97p\x8E\xD2\x82\xC6\x93\xAF\x82\xB6" /* 使用者と同じ */},
                          {1266, CtrlType::ComboBox, "\x8B\x90\x91\xE5\x89\xBB" /* 巨大化 */},
                          {1265, CtrlType::ComboBox, "\x88\xDA\x93\xAE\x83\x5E\x83" "C\x83v" /* 移動タイプ */},
                          {1044, CtrlType::Edit, "", 1057, 1154},
                          {1058, CtrlType::Edit, "", 1059, 1155},
                          {1060, CtrlType::Edit, "", 1061, 1156},
                          {1064, CtrlType::CheckBox, "\x83I\x81[\x83g\x83X\x83N\x83\x8D\x81[\x83\x8B\x82\xC6\x83V\x83\x93\x83N\x83\x8D\x81i\x88\xDA\x93\xAE\x83\x5E\x83" "C\x83v\x82\xAA\x97U\x93\xB1\x88\xDA\x93\xAE\x8Cn\x82\xC8\x82\xE7\x90\x84\x8F\xA7\x81j" /* オートスクロールとシンクロ（移動タイプが誘導移動系なら推奨） */},
                          {1118, CtrlType::Edit, "\x91\xAC\x93x" /* 速度 */, 1119},
                          {1120, CtrlType::Edit, kClone, 1121},
                          {1177, CtrlType::CheckBox, "\x89\xC1\x91\xAC\x93x" /* 加速度 */},
                          {1126, CtrlType::Edit, "", 1127},
                          {1129, CtrlType::Edit, kClone, 1135},
                          {0xFFFF, CtrlType::Static, "\x81\xA6\x91\xAC\x93x\x82\xAA" "0\x82\xBE\x82\xC6\x96\xB3\x8C\xF8\x81" "B\x81u\x81\x60\x82\xF0\x91_\x82\xA4\x81v\x81u\x81\x60\x82\xD6\x97U\x93\xB1\x81v\x8Cn\x82\xC9\x82\xCD\x94\xF1\x91\xCE\x89\x9E" /* ※速度が0だと無効。「～を狙う」「～へ誘導」系には非対応 */}};
    // Distance and lifetime each have a check box that turns them on, followed by the value and
    // its amount per clone.
    const Column range = {{1176, CtrlType::CheckBox, "\x94\xF2\x8B\x97\x97\xA3(hbl)" /* 飛距離(hbl) */},
                          {1122, CtrlType::Edit, "", 1123},
                          {11240, CtrlType::Edit, kClone, 11270},
                          {1157, CtrlType::CheckBox, "\x8D\xC5\x8C\xE3\x82\xC9\x8F\xC1\x96\xC5\x82\xB5\x82\xC8\x82\xA2" /* 最後に消滅しない */},
                          {1393, CtrlType::CheckBox, "\x91\xB6\x8D\xDD\x8E\x9E\x8A\xD4(1/10s)" /* 存在時間(1/10s) */},
                          {1394, CtrlType::Edit, "", 1395},
                          {11241, CtrlType::Edit, kClone, 11271},
                          {1146, CtrlType::CheckBox, "\x83V\x83\x87\x83" "b\x83g\x82\xC9\x93\x96\x82\xBD\x82\xE9\x82\xC6\x8F\xC1\x96\xC5" /* ショットに当たると消滅 */},
                          {1124, CtrlType::Edit, "\x8F\xC1\x96\xC5\x92l" /* 消滅値 */, 1125},
                          {1149, CtrlType::CheckBox, "\x83u\x83\x8D\x83" "b\x83N\x82\xF0\x8A\xD1\x92\xCA" /* ブロックを貫通 */},
                          {1150, CtrlType::CheckBox, "\x83L\x83\x83\x83\x89\x82\xF0\x8A\xD1\x92\xCA" /* キャラを貫通 */},
                          {1159, CtrlType::CheckBox, "\x83u\x83\x8D\x83" "b\x83N\x83L\x83\x83\x83\x89\x82\xF0\x8A\xD1\x92\xCA" /* ブロックキャラを貫通 */},
                          {1065, CtrlType::Edit, "\x88\xD0\x97\xCD" /* 威力 */, 1066},
                          {1067, CtrlType::Edit, "\x8F\xD5\x8C\x82(hbl)" /* 衝撃(hbl) */, 1068}};
    // The first column joins four groups and the last one two, which spreads the many settings
    // over four columns.
    Register(209, KindName(CMD_SHOT),
             {Join({display, kRunTimeRows, FormationRows("\x94\xAD\x8E\xCB\x90\x94" /* 発射数 */), shotCount}), launch, power,
              Join({range, kItemRows})});
}

void RegisterSword()
{
    // The run time is disabled from the start, since it is not typed here but taken from the
    // length of the sword type.
    const Column power = {{0, CtrlType::GroupBox, "\x90\xAB\x94\x5C" /* 性能 */},
                          {1117, CtrlType::CheckBox, "\x95\xC0\x97\xF1\x8E\xC0\x8Ds" /* 並列実行 */},
                          {1113, CtrlType::Edit, "\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)" /* 実行時間(1/10s) */, 1114, 0xFFFF, WS_DISABLED},
                          {1261, CtrlType::Edit, "\x90\xA8\x97\xCD" /* 勢力 */, 1262},
                          {1148, CtrlType::CheckBox, "\x8Eg\x97p\x8E\xD2\x82\xC6\x93\xAF\x82\xB6" /* 使用者と同じ */},
                          {1221, CtrlType::ComboBox, "\x83\x5C\x81[\x83h\x83\x5E\x83" "C\x83v" /* ソードタイプ */},
                          {1266, CtrlType::ComboBox, "\x8B\x90\x91\xE5\x89\xBB" /* 巨大化 */},
                          {1065, CtrlType::Edit, "\x88\xD0\x97\xCD" /* 威力 */, 1066},
                          {1067, CtrlType::Edit, "\x8F\xD5\x8C\x82(hbl)" /* 衝撃(hbl) */, 1068}};
    const Column display = {{0, CtrlType::GroupBox, "\x95\x5C\x8E\xA6" /* 表示 */},
                            {1147, CtrlType::CheckBox, "\x93\xA7\x96\xBE" /* 透明 */},
                            {1256, CtrlType::Edit, "Z\x8D\xC0\x95W" /* Z座標 */, 1257}};
    Register(224, KindName(CMD_SWORD), {Join({power, kItemRows}), Join({display, kAnimeSoundRows})});
}

// The three summons share one layout: the kind picks the title, the rows added to the first column
// and the caption, while id is the dialog it is registered under.
void RegisterSummon(uint16_t id, int32_t kind)
{
    Column what = {{0, CtrlType::GroupBox,
                    kind == CMD_SUMMON_BLOCK   ? "\x8F\xA2\x8A\xAB\x83u\x83\x8D\x83" "b\x83N" /* 召喚ブロック */
                    : kind == CMD_SUMMON_CHARA ? "\x8F\xA2\x8A\xAB\x83L\x83\x83\x83\x89" /* 召喚キャラ */
                                               : "\x8F\xA2\x8A\xAB\x83" "A\x83" "C\x83" "e\x83\x80" /* 召喚アイテム */}};
    // 1379 chooses the palette and 1385 the definition in it; the names in the second follow the
    // first.
    what = Join({what, kRunTimeRows,
                 {{1379, CtrlType::ComboBox, ""}, {1385, CtrlType::ComboBox, "\x82\xCC" /* の */}}});
    // Used for characters and items only; the block branch leaves it out, and the constructor
    // binds no lifetime for blocks.
    const Column lifetime = {{1393, CtrlType::CheckBox, "\x91\xB6\x8D\xDD\x8E\x9E\x8A\xD4(1/10s)" /* 存在時間(1/10s) */}, {1394, CtrlType::Edit, "", 1395}};
    // The id 1129 appears for blocks and for characters with different meanings, so the
    // constructor has to bind it according to the kind as well.
    if (kind == CMD_SUMMON_BLOCK)
        what = Join({what,
                     {{1129, CtrlType::ComboBox, "\x8F\xA2\x8A\xAB\x83\x5E\x83" "C\x83v" /* 召喚タイプ */},
                      {1054, CtrlType::CheckBox, "\x8F\xA2\x8A\xAB\x90\xE6\x82\xC9\x81" "A\x83u\x83\x8D\x83" "b\x83N\x82\xC9\x93\x96\x82\xBD\x82\xE9\x8E\xE5\x90l\x8C\xF6\x82\xAA\x82\xA2\x82\xEA\x82\xCE\x8E\xB8\x94s" /* 召喚先に、ブロックに当たる主人公がいれば失敗 */},
                      {1057, CtrlType::CheckBox, "\x8F\xA2\x8A\xAB\x90\xE6\x82\xC9\x81" "A\x83u\x83\x8D\x83" "b\x83N\x82\xC9\x93\x96\x82\xBD\x82\xE9\x93G\x82\xAA\x82\xA2\x82\xEA\x82\xCE\x8E\xB8\x94s" /* 召喚先に、ブロックに当たる敵がいれば失敗 */}}});
    else if (kind == CMD_SUMMON_CHARA)
        what = Join({what, lifetime,
                     {{1129, CtrlType::ComboBox, "\x90\xA8\x97\xCD" /* 勢力 */},
                      {1261, CtrlType::Edit, "", 1262},
                      {1382, CtrlType::CheckBox, "\x8C\xFC\x82\xAB\x94\xBD\x93]\x81i\x8Eg\x97p\x8E\xD2\x82\xCC\x8Bt\x82\xCC\x8C\xFC\x82\xAB\x82\xC9\x82\xC8\x82\xE9\x81j" /* 向き反転（使用者の逆の向きになる） */},
                      {1381, CtrlType::CheckBox, "\x8Al\x93\xBE\x83X\x83R\x83" "A\x82\xF0" "0\x82\xC9\x82\xB7\x82\xE9" /* 獲得スコアを0にする */}}});
    else
        what = Join({what, lifetime});
    // Follows the ids bound by BindFormation, with the direction and the offsets without their
    // amounts per clone, which only the shot has.
    const Column where = Join({{{0, CtrlType::GroupBox, "\x8F\xA2\x8A\xAB\x88\xCA\x92u" /* 召喚位置 */}},
                               FormationRows("\x90\x94" /* 数 */),
                               {{1128, CtrlType::ComboBox, "\x95\xFB\x8C\xFC" /* 方向 */},
                                {1040, CtrlType::Edit, "\x8F\xA2\x8A\xAB\x88\xCA\x92u\x82\xCC\x83Y\x83\x8CX(dot)" /* 召喚位置のズレX(dot) */, 1045},
                                {1053, CtrlType::CheckBox, kUserFlipRight},
                                {1048, CtrlType::Edit, "\x8F\xA2\x8A\xAB\x88\xCA\x92u\x82\xCC\x83Y\x83\x8CY(dot)" /* 召喚位置のズレY(dot) */, 1049},
                                {1055, CtrlType::CheckBox, kUserFlipRight}}});
    Register(id, KindName(kind), {Join({what, kAnimeSoundRows}), where});
}

}  // namespace

void RegisterObjectCommandTemplates()
{
    // Each constructor calls this function, so the flag makes sure that the templates are entered
    // a single time.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterShot();
    RegisterSword();
    // The dialog ids do not follow the order of the kinds, so each pair is given explicitly.
    RegisterSummon(258, CMD_SUMMON_BLOCK);
    RegisterSummon(256, CMD_SUMMON_CHARA);
    RegisterSummon(257, CMD_SUMMON_ITEM);
    // The parameter dialogs are small enough for one column, written directly in the call.
    Register(225, KindName(CMD_FLOW_CONTROL),
             {{{1178, CtrlType::ComboBox, "\x91\x80\x8D\xEC" /* 操作 */},
               {11175, CtrlType::ComboBox, "\x91\x80\x8D\xEC\x91\xCE\x8F\xDB" /* 操作対象 */},
               {1096, CtrlType::ComboBox, "ID" /* ID */}}});
    Register(245, KindName(CMD_STAGE_CLEAR),
             {{{1313, CtrlType::ComboBox, "\x83X\x83" "e\x81[\x83W\x82\xCC\x88\xDA\x8Ds" /* ステージの移行 */},
               {1314, CtrlType::Edit, "\x94\xD4\x8D\x86" /* 番号 */, 1315},
               {1437, CtrlType::CheckBox, "\x83\x8F\x81[\x83\x8B\x83h\x83\x7D\x83" "b\x83v\x82\xCC\x88\xCA\x92u\x82\xF0\x95\xCF\x8DX" /* ワールドマップの位置を変更 */},
               {1316, CtrlType::Edit, "X", 1317},
               {1318, CtrlType::Edit, "Y", 1319},
               {1438, CtrlType::CheckBox, "\x8E\x9F\x82\xCC\x83X\x83" "e\x81[\x83W\x82\xCC\x8F\x89\x8A\xFA\x88\xCA\x92u\x82\xF0\x8B\xAD\x90\xA7\x93I\x82\xC9\x95\xCF\x8DX\x0A" /* 次のステージの初期位置を強制的に変更  */},
               {1320, CtrlType::Edit, "X(bl)", 1321},
               {1322, CtrlType::Edit, "Y(bl)", 1323},
               {1324, CtrlType::ComboBox, "\x8E\xE5\x90l\x8C\xF6\x82\xCC\x8C\xFC\x82\xAB" /* 主人公の向き */}}});
    Register(244, KindName(CMD_GAME_WAIT), {{{1113, CtrlType::Edit, "\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)" /* 実行時間(1/10s) */, 1114}}});
}

namespace {

// The numbered names of a palette's definitions of one kind (0 blocks, 1 characters,
// 2 items); palette 0 common, 1 stage. False when that palette is not loaded.
bool MakeDefinitionNames(std::vector<std::string>& rows, int32_t palette, int32_t kind)
{
    // Any palette number other than 0 means the stage palette, so callers pass just 0 or 1.
    const PaletteLists& lists = palette == 0 ? CommonPaletteLists() : StagePaletteLists();
    // The list is tested together with the kind: a palette that is not loaded drops through to the
    // last branch, and rows keeps its old content.
    if (kind == 0 && lists.blocks)
        MakeNumberedNameList(rows, *lists.blocks);
    else if (kind == 1 && lists.charas)
        MakeNumberedNameList(rows, *lists.charas);
    else if (kind == 2 && lists.items)
        MakeNumberedNameList(rows, *lists.items);
    else
        return false;
    return true;
}

}  // namespace

ObjectCommandEnv& ObjectCommandEnvironment()
{
    // One object for the whole editor, returned by reference so that it can be filled from
    // outside. Its functions may be unset, and the shot dialog tests them before each call.
    static ObjectCommandEnv env;
    return env;
}

// ---------------------------------------------------------------- base

cDlgCmdObject::cDlgCmdObject(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                             cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmd((RegisterObjectCommandTemplates(), dialogId), parent, target, registry, owner), m_nDialogId(dialogId)
{
    // Only a new command gets the defaults; for an existing one they would overwrite what was
    // saved.
    if (m_Target.m_bNew)
        SetObjectCommandDefaults(m_Cmd);
    // The shot, sword and summon constructors dereference m_pShot as soon as this one is done, so
    // the record has to be dealt with here and not when the dialog opens.
    EnsureShotRecord(m_Cmd);
    const CommandEnv& env = CommandEnvironment();
    // Stands in while the environment has no database, so the name lists can be built without a
    // null test for each.
    static const cDatabase kEmpty;
    const cDatabase& database = env.database ? *env.database : kEmpty;
    // The effect list starts with an entry for no effect; the sword types get a null there, as
    // they are given no such text.
    MakeDbNameList(m_EffectNames, database.m_Effects, "\x82\xC8\x82\xB5" /* なし */, 0, 2, 0);
    MakeDbNameList(m_SwordTypeNames, database.m_SwordTypes, nullptr, 0, 2, 0);
}

// The 8-bit number edits and 32-bit check boxes are held in lists of their own, which have to be
// attached to the window like the others.
void cDlgCmdObject::AttachMoreCtrls()
{
    AttachCtrls(this, m_Values8);
    AttachCtrls(this, m_Checks32);
}

void cDlgCmdObject::OnInitDialog()
{
    // The base comes first because UpdateFormation does nothing without a window. AfterInit
    // follows last, for work that needs the controls filled, such as the shot's preview.
    cDlgCmd::OnInitDialog();
    UpdateFormation();
    AfterInit();
}

void cDlgCmdObject::UpdateCtrls()
{
    // Without a window there are no controls to enable.
    if (!m_hWnd)
        return;
    // The rule asks for control values through the callback, so it works from what the dialog
    // shows now, not from the stored command, and needs no knowledge of windows itself.
    for (const auto& [id, on] : DeriveEnables(m_nDialogId, [this](uint16_t id) { return CtrlValue(id); }))
        EnableId(id, on);
}

// Looks the id up in one control list after the other and returns the first match. Number edits
// are not searched, so they give -1 just like an id the dialog does not have; callers compare
// against specific values and therefore pass over such controls.
int32_t cDlgCmdObject::CtrlValue(uint16_t id)
{
    if (auto* box = Check(id))
        return box->GetCheck();
    if (auto* box = CtrlWithId(m_ChecksSigned, id))
        return box->GetCheck();
    if (auto* box = CtrlWithId(m_Checks32, id))
        return box->GetCheck();
    if (auto* combo = Combo8(id))
        return combo->GetSelData();
    if (auto* combo = Combo16(id))
        return combo->GetSelData();
    if (auto* combo = Combo32(id))
        return combo->GetSelData();
    return -1;
}

cCtrlEditVal<int8_t>* cDlgCmdObject::Value8(uint16_t id) { return CtrlWithId(m_Values8, id); }

void cDlgCmdObject::BindValue8(uint16_t id, int8_t* field, int8_t minimum, int8_t maximum, uint16_t spin)
{
    // The field is bound by address, so the record holding it must stay in place while the dialog
    // lives.
    AddEntry(m_Values8).Set(id, field, minimum, maximum, spin, int8_t(1));
}

void cDlgCmdObject::BindFormation()
{
    // Needs a shot record, which the base constructor has seen to. The dialogs for plain
    // parameters never call this.
    cEdShot& shot = *m_Cmd.m_pShot;
    BindCombo(12641, &shot.m_cFormation, ShotFormationNames);
    // The range 0 to 999 is only a start: UpdateFormation replaces it with the range that belongs
    // to the chosen formation.
    BindValue(1041, &shot.m_wFormationParams[0], 0, 999, 1051);
    BindValue(1042, &shot.m_wFormationParams[1], 0, 999, 1052);
    BindValue(1043, &shot.m_wFormationParams[2], 0, 999, 1056);
    BindCombo(1136, &shot.m_cFormationTarget, ShotTargetNames);
    // 127 is the largest value an int8_t can hold, so the count cannot overflow its field.
    BindValue8(1069, &shot.m_cCount, 1, 127, 1071);
    BindCombo(1128, &shot.m_cDirection, DirectionNames);
    BindValue(1040, &shot.m_wOffsetX, -640, 640, 1045);
    BindCheck(1053, &shot.m_bFlipX);
    BindValue(1048, &shot.m_wOffsetY, -640, 640, 1049);
    BindCheck(1055, &shot.m_bFlipY);
}

void cDlgCmdObject::BindAnimeSound()
{
    // Both combos read lists kept in the dialog. The box below silences the sound while the user
    // is off the screen.
    BindDbCombo(1263, &m_Cmd.m_wAnime, m_AnimeNames, false);
    BindDbCombo(1131, &m_Cmd.m_wSound, m_SoundNames, true);
    BindCheck(1435, &m_Cmd.m_bSoundOnScreenOnly);
}

// Shows the definitions of another palette in a combo without losing the chosen number.
void cDlgCmdObject::RefillDefinitions(uint16_t comboId, int32_t palette, int32_t kind)
{
    cCtrlCombo<int16_t>* combo = Combo16(comboId);
    // If the dialog has no such combo or the palette is not loaded, the combo keeps the list it
    // has.
    if (!combo || !MakeDefinitionNames(m_DefNames, palette, kind))
        return;
    // The choice is read before the list is replaced and selected again afterwards. It is kept as
    // a number, so the same number may now stand for another name.
    const int16_t chosen = combo->GetSelData();
    combo->SetItemList(&m_DefNames);
    combo->SelectData(chosen);
    combo->Adjust();
}

// Gives three parameter edits the names, ranges and, if the choice has changed, the defaults of a
// formation or move type. `last` remembers the choice between calls and starts at -1, so the first
// call keeps the stored values. If a dialog opens with choice 2, the values stay; picking 3 then
// loads the defaults of 3, and another call with 3 leaves typed values alone.
void cDlgCmdObject::SetParamLabels(const uint16_t labels[3], const uint16_t edits[3], int8_t* last, int32_t choice,
                                   const ParamDescriptor& (*descriptor)(int32_t, int32_t))
{
    for (int32_t i = 0; i < 3; ++i) {
        const ParamDescriptor& param = descriptor(choice, i);
        // A missing label is skipped without giving up on its edit, and the other way round.
        if (HWND label = GetDlgItem(m_hWnd, labels[i]))
            SetWindowTextSjis(label, param.label);
        cCtrlEditVal<int16_t>* edit = Value16(edits[i]);
        if (!edit)
            continue;
        // An empty label means that this choice does not use the parameter, so its edit is greyed.
        edit->Enable(*param.label != 0);
        // The range is set before the default value, so that the default is not held against the
        // range of the previous choice.
        edit->SetRange(param.minimum, param.maximum);
        edit->OnUpdate();
        if (*last != -1 && *last != choice)
            edit->SetValue(param.defaultValue);
    }
    *last = static_cast<int8_t>(choice);
}

void cDlgCmdObject::UpdateFormation()
{
    // Dialogs without a formation, such as the sword, have no combo 12641 and stop here.
    cCtrlCombo<int8_t>* formation = Combo8(12641);
    if (!m_hWnd || !formation)
        return;
    const int32_t f = formation->GetSelData();
    // Whether a target can be chosen is a property of the formation, taken from its rule.
    EnableId(1136, FormationRuleOf(f).targetEnabled);
    static const uint16_t labels[3] = {1151, 1152, 1153};
    static const uint16_t edits[3] = {1041, 1042, 1043};
    // The remembered formation is separate from the remembered move type, so a change of one does
    // not reset the parameters of the other.
    SetParamLabels(labels, edits, &m_cLastFormation, f, FormationParam);
}

void cDlgCmdObject::OnOwnCommand(WPARAM wParam, LPARAM lParam)
{
    // A new choice in the sound combo is played at once. The message ends here and does not reach
    // the base class.
    if (LoWord(wParam) == 1131 && HiWord(wParam) == CBN_SELCHANGE) {
        PreviewSound(m_hWnd, m_Combos16, 1131);
        return;
    }
    cDlgCmd::OnOwnCommand(wParam, lParam);
}

void cDlgCmdObject::OnCtrlChanged(uint16_t id)
{
    // The formation sets its own controls, so the general update is skipped for it.
    if (id == 12641) {
        UpdateFormation();
        return;
    }
    UpdateCtrls();
    // The item a shot or sword leaves behind, from the palette its source names.
    const int32_t source = CtrlValue(1270);
    // Sources 1 and 2 are the common and the stage palette, which MakeDefinitionNames numbers 0
    // and 1; the 2 selects items. In a dialog without this combo the source is -1 and nothing is
    // refilled.
    if (id == 1270 && (source == 1 || source == 2))
        RefillDefinitions(12640, source - 1, 2);
}

// ---------------------------------------------------------------- shot

cDlgCmdShot::cDlgCmdShot(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                         cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdObject(dialogId, parent, target, registry, owner)
{
    // The reference is taken once for the bindings below, which store addresses inside the record.
    cEdShot& shot = *m_Cmd.m_pShot;
    BindRunTime(true);
    BindValue(1036, &shot.m_wGraphic, 1, 120, 1037);
    BindCheck(1147, &shot.m_bTransparent);
    BindValue8(1256, &shot.m_cZ, 0, 7, 1257);
    BindFormation();
    BindValue8(1259, &shot.m_cShotClones, 0, 20, 1260);
    BindCheck(1063, &shot.m_bAimAtTarget);
    BindValue(1130, &shot.m_wAngle, -7200, 7200, 1132);
    BindValue(1133, &shot.m_wAngleClone, -7200, 7200, 1134);
    BindCheck(1158, &shot.m_bMirrorAngle);
    BindValue(11135, &shot.m_wSpread, 0, 180, 11136);
    BindCheck(1062, &shot.m_bShiftWithAngle);
    BindValue(1046, &shot.m_wOffsetXClone, -640, 640, 1047);
    BindValue(1050, &shot.m_wOffsetYClone, -640, 640, 1054);
    BindAnimeSound();
    BindValue8(1261, &shot.m_cSide, 0, 7, 1262);
    BindCheck(1148, &shot.m_bSameSide);
    AddEntry(m_Combos8).Set(1266, &shot.m_cGiant, GiantNames, 1);
    BindCombo(1265, &shot.m_cTrajectory, ShotTrajectoryNames);
    // As with the formation, these ranges last until UpdateMoveType sets those of the chosen move
    // type.
    BindValue(1044, &shot.m_wTrajectoryParams[0], 0, 999, 1057);
    BindValue(1058, &shot.m_wTrajectoryParams[1], 0, 999, 1059);
    BindValue(1060, &shot.m_wTrajectoryParams[2], 0, 999, 1061);
    BindCheck(1064, &shot.m_bSyncAutoScroll);
    BindValue(1118, &shot.m_wSpeed, -200, 200, 1119);
    BindValue(1120, &shot.m_wSpeedClone, -200, 200, 1121);
    BindCheck(1177, &shot.m_bAccel);
    BindValue(1126, &shot.m_wAccel, -200, 200, 1127);
    BindValue(1129, &shot.m_wAccelClone, -200, 200, 1135);
    // The fields for distance and its switch also serve as the lifetime of summoned characters and
    // items, see cDlgCmdSummon.
    BindCheck(1176, &shot.m_bDistanceOn);
    BindValue(1122, &shot.m_wDistance, 0, 64, 1123);
    BindValue(11240, &shot.m_wDistanceClone, -40, 40, 11270);
    BindCheck(1157, &shot.m_bStayAtEnd);
    BindCheck(1393, &shot.m_bLifetimeOn);
    // A lifetime is at least 1; the amount per clone may be negative, so that later clones vanish
    // sooner.
    BindValue(1394, &shot.m_wLifetime, 1, 999, 1395);
    BindValue(11241, &shot.m_wLifetimeClone, -99, 99, 11271);
    BindCheck(1146, &shot.m_cVanishOnShot);
    BindValue8(1124, &shot.m_cVanishValue, 1, 9, 1125);
    BindCheck(1149, &shot.m_cPierceBlocks);
    BindCheck(1150, &shot.m_cPierceCharas);
    BindCheck(1159, &shot.m_cPierceBlockCharas);
    // A negative power is allowed, down to -999999.
    BindValue(1065, &shot.m_nPower, -999999, 999999, 1066);
    BindValue8(1067, &shot.m_cImpact, -20, 20, 1068);
    BindDbCombo(1230, &shot.m_wEffect, m_EffectNames, false);
    // A command edited in the common palette gets a different list of sources than one edited
    // elsewhere.
    BindCombo(1270, &shot.m_cHitItemSource, nEditSource == kEditCommonPalette ? ItemSourceNamesCommon : ItemSourceNames);
    // The combo keeps the address of m_DefNames, so the names can be filled in by the next step
    // and still be shown.
    AddEntry(m_Combos16).Set(12640, &shot.m_wHitItem, &m_DefNames, 1);
    // The names are needed only if the stored source is one of the two palettes; source 2, for
    // example, loads palette 1, the stage.
    if (shot.m_cHitItemSource == 1 || shot.m_cHitItemSource == 2)
        MakeDefinitionNames(m_DefNames, shot.m_cHitItemSource - 1, 2);
}

void cDlgCmdShot::AfterInit()
{
    // Names the move parameters and draws the preview once, as no control has changed yet to
    // trigger either.
    UpdateMoveType();
    OnPaint();
}

void cDlgCmdShot::UpdateFormation()
{
    cCtrlCombo<int8_t>* formation = Combo8(12641);
    if (!m_hWnd || !formation)
        return;
    // The formation also decides about aiming, which only the shot dialog offers, so this is
    // handled before the common part.
    const FormationRule rule = FormationRuleOf(formation->GetSelData());
    if (auto* aim = Check(1063)) {
        aim->Enable(rule.aimEnabled);
        // A negative aimSet leaves the tick as the user has it; 0 or 1 forces it.
        if (rule.aimSet >= 0)
            aim->SetCheck(static_cast<uint8_t>(rule.aimSet));
    }
    EnableId(1062, rule.shiftEnabled);
    // The common part sets the target, the labels and the three parameters.
    cDlgCmdObject::UpdateFormation();
}

void cDlgCmdShot::UpdateMoveType()
{
    cCtrlCombo<int8_t>* type = Combo8(1265);
    if (!m_hWnd || !type)
        return;
    static const uint16_t labels[3] = {1154, 1155, 1156};
    static const uint16_t edits[3] = {1044, 1058, 1060};
    // Shares the routine of the formation but passes its own edits, descriptors and remembered
    // choice.
    SetParamLabels(labels, edits, &m_cLastMoveType, type->GetSelData(), ShotMoveParam);
}

void cDlgCmdShot::OnPaint() { DrawGraphic(1070); }

// Draws the cell of the number in edit 1036 into the picture control.
void cDlgCmdShot::DrawGraphic(uint16_t pictureId)
{
    auto* picture = m_hWnd ? qobject_cast<QLabel*>(GetDlgItem(m_hWnd, pictureId)) : nullptr;
    cCtrlEditVal<int16_t>* number = Value16(1036);
    // The value may be read only after initialization; before that, or without the controls, the
    // picture is left as it is.
    if (!m_bInitialized || !picture || !number)
        return;
    cBitmap work;
    work.Create(16, 16, 32, 0);
    // Clearing first gives an empty picture when no sheet is available, instead of undefined
    // pixels.
    work.Fill(0u);
    const auto [x, y] = ShotCellOrigin(number->GetValue());
    const ObjectCommandEnv& env = ObjectCommandEnvironment();
    // The sheet comes from a function in the environment that may be unset or return null; both
    // cases lead to the empty picture.
    const cBitmap* sheet = env.shotSheet ? env.shotSheet() : nullptr;
    if (sheet && !sheet->Image().isNull())
        work.Blt(0, 0, 16, 16, *sheet, x, y);
    // The pixmap is made from the image here, so the local bitmap can go at the end of the
    // function.
    picture->setPixmap(QPixmap::fromImage(work.Image()));
}

void cDlgCmdShot::OnOwnCommand(WPARAM wParam, LPARAM lParam)
{
    // The list button opens the cell picker, whose result is taken over only when it was closed
    // with OK; a cancel leaves the number as it was.
    if (LoWord(wParam) == 1446) {
        const ObjectCommandEnv& env = ObjectCommandEnvironment();
        int16_t cell = 0;
        if (env.pickCell && env.pickCell(&cell, kShotSheet, this, nullptr) == IDOK)
            if (auto* number = Value16(1036))
                number->SetValue(cell);
    } else if (LoWord(wParam) == kOk || LoWord(wParam) == kCancel) {
        // These two can close the dialog, so the return skips the preview below.
        cDlgCmdObject::OnOwnCommand(wParam, lParam);
        return;
    } else {
        cDlgCmdObject::OnOwnCommand(wParam, lParam);
    }
    // The preview follows the number as it is typed.
    OnPaint();
}

void cDlgCmdShot::OnCtrlChanged(uint16_t id)
{
    // The move type has no part in the general update here: it renames its three parameters and
    // nothing else, while other ids go to the base class.
    if (id == 1265)
        UpdateMoveType();
    else
        cDlgCmdObject::OnCtrlChanged(id);
    // Drawn again after any change, since the changed control may have been the graphic number.
    OnPaint();
}

// ---------------------------------------------------------------- sword

cDlgCmdSword::cDlgCmdSword(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                           cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdObject(dialogId, parent, target, registry, owner)
{
    cEdShot& shot = *m_Cmd.m_pShot;
    // Bound one by one instead of through BindRunTime, because the sword's layout has no row for
    // the time per clone.
    BindCheck(1117, &m_Cmd.m_cParallel);
    BindValue(1113, &m_Cmd.m_wTime, 1, 9999, 1114);
    BindValue8(1261, &shot.m_cSide, 0, 7, 1262);
    BindCheck(1148, &shot.m_bSameSide);
    // The sword type is stored in m_cTrajectory, the field that holds the move type in a shot.
    // What the field means therefore depends on the command's kind.
    AddEntry(m_Combos8).Set(1221, &shot.m_cTrajectory, &m_SwordTypeNames, 0);
    AddEntry(m_Combos8).Set(1266, &shot.m_cGiant, GiantNames, 1);
    BindValue(1065, &shot.m_nPower, -999999, 999999, 1066);
    BindValue8(1067, &shot.m_cImpact, -20, 20, 1068);
    BindDbCombo(1230, &shot.m_wEffect, m_EffectNames, false);
    BindCombo(1270, &shot.m_cHitItemSource, nEditSource == kEditCommonPalette ? ItemSourceNamesCommon : ItemSourceNames);
    AddEntry(m_Combos16).Set(12640, &shot.m_wHitItem, &m_DefNames, 1);
    // Same step as in the shot dialog: the stored source decides whose item names are ready when
    // the window opens.
    if (shot.m_cHitItemSource == 1 || shot.m_cHitItemSource == 2)
        MakeDefinitionNames(m_DefNames, shot.m_cHitItemSource - 1, 2);
    BindCheck(1147, &shot.m_bTransparent);
    BindValue8(1256, &shot.m_cZ, 0, 7, 1257);
    BindAnimeSound();
}

void cDlgCmdSword::UpdateSwordTime()
{
    cCtrlCombo<int8_t>* type = Combo8(1221);
    cCtrlEditVal<int16_t>* time = Value16(1113);
    if (!m_hWnd || !type || !time)
        return;
    // The time is looked up from the chosen sword type and put into the disabled edit, from where
    // it reaches m_wTime like a typed value.
    time->SetValue(CurrentValidationContext().SwordTypeLength(type->GetSelData()));
}

void cDlgCmdSword::OnCtrlChanged(uint16_t id)
{
    // Only a newly chosen type changes the time, and the general update is not run for it.
    if (id == 1221) {
        UpdateSwordTime();
        return;
    }
    cDlgCmdObject::OnCtrlChanged(id);
}

// ---------------------------------------------------------------- summons

cDlgCmdSummon::cDlgCmdSummon(int32_t kind, uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                             cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdObject(dialogId, parent, target, registry, owner), m_nKind(kind)
{
    cEdShot& shot = *m_Cmd.m_pShot;
    BindRunTime(true);
    // Again the command's own palette decides which sources are offered.
    BindCombo(1379, &shot.m_cSummonPalette,
              nEditSource == kEditCommonPalette ? SummonPaletteNamesCommon : SummonPaletteNames);
    // Bound by address; the names are filled in at the end of this constructor.
    AddEntry(m_Combos16).Set(1385, &shot.m_wSummonDef, &m_DefNames, 1);
    BindFormation();
    BindAnimeSound();
    switch (kind) {
    case CMD_SUMMON_BLOCK:
        // For a block, 1129 is the way of summoning; for a character the same id is bound to its
        // side, matching the two layouts.
        BindCombo(1129, &shot.m_cBlockSummonType, BlockSummonTypeNames);
        BindCheck(1054, &shot.m_bFailOnHero);
        BindCheck(1057, &shot.m_bFailOnEnemy);
        break;
    case CMD_SUMMON_CHARA:
        BindCombo(1129, &shot.m_cSummonSide, SummonSideTypeNames);
        // The side goes up to 8 here, while shots and swords stop at 7.
        BindValue8(1261, &shot.m_cSide, 0, 8, 1262);
        BindCheck(1382, &shot.m_bFaceAway);
        BindCheck(1381, &shot.m_bNoScore);
        // Falls through on purpose: a character has a lifetime just like an item.
        [[fallthrough]];
    default:
        // The lifetime of a summoned character or item lives in the range fields.
        BindCheck(1393, &shot.m_bDistanceOn);
        // The upper limit is 9999 here, although the same field is limited to 64 as a shot's
        // distance.
        BindValue(1394, &shot.m_wDistance, 1, 9999, 1395);
        break;
    }
    // Any stored palette other than 1 counts as the common one. The subtraction yields 0, 1 or 2
    // for block, character and item, so the three kinds have to stay consecutive in this order.
    MakeDefinitionNames(m_DefNames, shot.m_cSummonPalette == 1 ? 1 : 0, kind - CMD_SUMMON_BLOCK);
}

void cDlgCmdSummon::UpdateCtrls()
{
    cDlgCmdObject::UpdateCtrls();
    // The names are refilled on each update, not only when the palette changes; RefillDefinitions
    // keeps the chosen number, so a repeat does no harm to it.
    const int32_t source = CtrlValue(1379);
    if (m_hWnd && (source == 0 || source == 1))
        RefillDefinitions(1385, source, m_nKind - CMD_SUMMON_BLOCK);
}

// ---------------------------------------------------------------- parameter dialogs

cDlgCmdFlowControl::cDlgCmdFlowControl(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                                       cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdObject(dialogId, parent, target, registry, owner)
{
    // Three parameters are used, so a shorter list leaves the combos unbound and the dialog opens
    // without reading past the end.
    if (m_Cmd.m_params.size() < 3)
        return;
    BindCombo(1178, &m_Cmd.m_params[0], FlowOperationNames);
    BindCombo(11175, &m_Cmd.m_params[1], FlowTargetNames);
    BindCombo(1096, &m_Cmd.m_params[2], FlowIdNames);
}

cDlgCmdStageClear::cDlgCmdStageClear(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                                     cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdObject(dialogId, parent, target, registry, owner)
{
    // The bindings reach up to index 8, so at least nine values are needed.
    if (m_Cmd.m_params.size() < 9)
        return;
    // The pointers lead into the list's storage, so the parameters must not be resized while the
    // dialog is open.
    int32_t* p = &m_Cmd.m_params[0];
    BindCombo(1313, &p[0], StageClearTypeNames);
    BindValue(1314, &p[1], 1, 99, 1315);
    // Parameters are 32-bit values, so their check boxes go into m_Checks32 and not into the lists
    // for byte flags.
    AddEntry(m_Checks32).Set(1437, &p[2]);
    // Edits 1316 and 1318 hold the position on the world map that the box above turns on; 1320 and
    // 1322 do the same for the start position in the next stage.
    BindValue(1316, &p[3], 0, 999, 1317);
    BindValue(1318, &p[4], 0, 999, 1319);
    AddEntry(m_Checks32).Set(1438, &p[5]);
    BindValue(1320, &p[6], 0, 999, 1321);
    BindValue(1322, &p[7], 0, 999, 1323);
    BindCombo(1324, &p[8], ClearFacingNames);
}

// If the parameter list is empty the edit is left unbound, so nothing is written on OK.
cDlgCmdGameWait::cDlgCmdGameWait(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                                 cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdObject(dialogId, parent, target, registry, owner)
{
    // The run-time edit holds the wait itself; the command's run time stays 0.
    if (!m_Cmd.m_params.empty())
        BindValue(1113, &m_Cmd.m_params[0], 0, 999, 1114);
}
