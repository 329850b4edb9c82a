/*
 * Lets the user pick and edit one command of a command list. Tables of rows become dialog
 * templates; a chooser with one button per kind writes table and kind into the command, then
 * creates that kind's dialog and runs it modally. A kind dialog's constructor fills a new command
 * with defaults and binds control ids to fields, OnInitDialog attaches and loads the controls, and
 * OK writes them back. Templates have to be registered before a dialog is constructed, which the
 * base initialisers see to. Row ids and bind calls must agree, and one id can mean different
 * things in different dialogs.
 */
#include "commands/CommandDialogs.h"
#include "commands/CommandDialogsMore.h"

#include "commands/DialogText.h"
#include "commands/ObjectCommandDialogs.h"

#include "data/Database.h"
#include "framework/MessageBox.h"
#include "text/ComboLists.h"

#include <QDialog>

#include <algorithm>
#include <new>

namespace {

// RegisterCmdTemplate gives these ids to the two buttons and cDlgCmd::OnOwnCommand switches on
// them, so both sides must use the same constants.
constexpr uint16_t kOk = 1000;
constexpr uint16_t kCancel = 1001;
// By its Win32 meaning UDS_AUTOBUDDY takes the control created just before as the buddy, which is
// why AddColumn adds a spin directly after its edit field.
constexpr uint32_t kSpinStyle = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;

// One line of a dialog column, turned into one to three controls by AddColumn: the field itself, a
// static in front of it for the label, and a spin.
struct Row {
    // The id the bind calls use; 0xFFFF is for statics that are not looked up.
    uint16_t id;
    CtrlType type;
    // Shift-JIS text. Check boxes and statics show it themselves; for the other types it goes into
    // a separate static, and an empty one leaves that static out.
    const char* label;
    // Id of the spin belonging to an edit field, 0 for none. The same number has to be passed to
    // BindValue.
    uint16_t spin;
};

using Rows = std::vector<Row>;

const char* const kCloneFactor = "\x81{\x95\xAA\x90g\x92l\x81~" /* ＋分身値× */;
// The literal is split after the first byte because a hex escape swallows every hex digit behind
// it: \x89E would be read as one escape. Shift-JIS second bytes are often such letters, so the
// same split appears throughout these tables.
const char* const kFlipIfRight = "\x89" "E\x8C\xFC\x82\xAB\x94z\x92u\x82\xC8\x82\xE7\x94\xBD\x93]" /* 右向き配置なら反転 */;

// Bound by cDlgCmd::BindRunTime; the wait and move-disable dialogs have no other fields.
const Rows kRunTime = {{1113, CtrlType::Edit, "\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)" /* 実行時間(1/10s) */, 1114},
                       {1115, CtrlType::Edit, kCloneFactor, 1116},
                       {1117, CtrlType::CheckBox, "\x95\xC0\x97\xF1\x8E\xC0\x8Ds" /* 並列実行 */, 0}};
// Static 1440 is rewritten with the current ratio by cDlgCmdMove::UpdateCtrls, and 1441 is shown
// and hidden together with it. The circle dialog reuses several of these ids for angles and
// therefore has its own rows.
const Rows kTimeSpeedDistance = {
    {1126, CtrlType::ComboBox, "\x8E\x9E\x8A\xD4\x81" "E\x91\xAC\x93x\x81" "E\x8B\x97\x97\xA3" /* 時間・速度・距離 */, 0},
    {1118, CtrlType::Edit, "\x91\xAC\x93x" /* 速度 */, 1119},
    {1120, CtrlType::Edit, kCloneFactor, 1121},
    {1122, CtrlType::Edit, "\x8B\x97\x97\xA3" /* 距離 */, 1123},
    {11240, CtrlType::Edit, kCloneFactor, 11270},
    {1131, CtrlType::ComboBox, "", 0},
    {1440, CtrlType::Static, "\x8B\x97\x97\xA3(dot)\x81\x80\x91\xAC\x93x\x81@\x81\x81\x81@" /* 距離(dot)÷速度　＝　 */, 0},
    {1441, CtrlType::Static, "\x81\xA6\x8B\x97\x97\xA3(dot)\x81\x80\x91\xAC\x93x\x82\xF0" "0.10\x88\xC8\x8F\xE3(-0.10\x88\xC8\x89\xBA)\x82\xC9\x82\xB7\x82\xE9\x82\xB1\x82\xC6" /* ※距離(dot)÷速度を0.10以上(-0.10以下)にすること */, 0}};
const Rows kInertia = {{1143, CtrlType::CheckBox, "\x8A\xB5\x90\xAB" /* 慣性 */, 0},
                       {1139, CtrlType::Edit, "\x8D\xC5\x91\xE5\x91\xAC\x93x" /* 最大速度 */, 1140},
                       {1141, CtrlType::Edit, "\x95\xFB\x8C\xFC\x93]\x8A\xB7\x8E\x9E\x82\xCC\x91\xAC\x93x\x8F" "C\x90\xB3" /* 方向転換時の速度修正 */, 1142}};
const Rows kAnime = {{1400, CtrlType::CheckBox, "\x88\xDA\x93\xAE\x83" "A\x83j\x83\x81\x82\xC9\x82\xB5\x82\xC8\x82\xA2" /* 移動アニメにしない */, 0},
                     {1263, CtrlType::ComboBox, "\x83" "A\x83j\x83\x81" /* アニメ */, 0}};
// For the charge and homing dialogs. The straight dialog repeats these four ids in its own rows,
// because there check boxes take the place of the two target labels.
const Rows kTargets = {{1135, CtrlType::Edit, "\x96\xDA\x95W\x82\xCC\x83Y\x83\x8CX(bl)" /* 目標のズレX(bl) */, 1136},
                       {1137, CtrlType::Edit, "\x81{(dot)" /* ＋(dot) */, 1138},
                       {1388, CtrlType::Edit, "\x96\xDA\x95W\x82\xCC\x83Y\x83\x8CY(bl)" /* 目標のズレY(bl) */, 1389},
                       {1390, CtrlType::Edit, "\x81{(dot)" /* ＋(dot) */, 1391}};
// Here 1146 switches off horizontal movement. In the straight dialog 1146 means running until the
// target is reached and 1396 switches off horizontal movement, so the constructor has to bind by
// kind.
const Rows kNoMoves = {{1146, CtrlType::CheckBox, "\x89\xA1\x95\xFB\x8C\xFC\x82\xCC\x88\xDA\x93\xAE\x82\xF0\x96\xB3\x8C\xF8\x89\xBB" /* 横方向の移動を無効化 */, 0},
                       {1148, CtrlType::CheckBox, "\x8F" "c\x95\xFB\x8C\xFC\x82\xCC\x88\xDA\x93\xAE\x82\xF0\x96\xB3\x8C\xF8\x89\xBB" /* 縦方向の移動を無効化 */, 0},
                       {1399, CtrlType::CheckBox, "\x83L\x83\x83\x83\x89\x82\xCC\x8C\xFC\x82\xAB\x82\xF0\x95\xCF\x82\xA6\x82\xC8\x82\xA2" /* キャラの向きを変えない */, 0}};

// Copies the parts one after another; their order is the order from top to bottom in the column.
// Pointers are taken so that the initialiser list itself does not copy each vector.
Rows Join(std::initializer_list<const Rows*> parts)
{
    Rows rows;
    for (const Rows* part : parts)
        rows.insert(rows.end(), part->begin(), part->end());
    return rows;
}

// A label with a line break gets 40 pixels instead of 26, whatever the number of breaks, so it has
// room for two lines.
int Height(const Row& row)
{
    return std::string(row.label).find('\n') != std::string::npos ? 40 : 26;
}

// Lays a column out from `y` on; answers its width: the labels as wide as the widest of
// them (130 at least), then the fields.
int AddColumn(DialogTemplate& dialog, const Rows& rows, int x, int& y)
{
    // Smallest widths of the label part and of a row that spans the column. They match: 130 + 2 +
    // 168 for the widest field is 300.
    int labels = 130, wide = 300;
    for (const Row& row : rows) {
        // A spanning row widens the column by its text plus 20; another row widens the label part
        // alone. With a widest label of 180 and short check boxes, fields start at x + 182 and the
        // column is 180 + 2 + 168 = 350 wide.
        const bool whole = row.type == CtrlType::CheckBox || row.type == CtrlType::Static;
        (whole ? wide : labels) = std::max(whole ? wide : labels, TextWidth(row.label) + (whole ? 20 : 0));
    }
    for (const Row& row : rows) {
        const int height = Height(row);
        switch (row.type) {
        case CtrlType::CheckBox:
        case CtrlType::Static:
            dialog.controls.push_back({row.id, row.type, x, y, wide, height - 2, row.label, WS_VISIBLE});
            break;
        default:
            // Without a label the field still starts behind the label part, so it lines up with
            // its neighbours, as 1135 does under its check box in the straight dialog.
            if (*row.label)
                dialog.controls.push_back({0xFFFF, CtrlType::Static, x, y + 3, labels, 20, row.label, WS_VISIBLE});
            dialog.controls.push_back({row.id, row.type, x + labels + 2, y, row.type == CtrlType::ComboBox ? 168 : 100,
                                       24, "", WS_VISIBLE});
            // The spin touches the right edge of the edit field: the field starts at labels + 2
            // and is 100 wide, hence labels + 102.
            if (row.spin)
                dialog.controls.push_back(
                    {row.spin, CtrlType::UpDown, x + labels + 102, y, 16, 24, "", WS_VISIBLE | kSpinStyle});
            break;
        }
        // y belongs to the caller and ends at the first free line, from which RegisterCmdTemplate
        // places the note and the buttons.
        y += height;
    }
    return std::max(wide, labels + 2 + 168);
}

// Lays out one or two columns, then the note, then the buttons below the longer column. For
// kRunTime alone, with labels within 130 pixels, three rows of 26 end at 86, y becomes 90, the
// dialog is 320 wide, the buttons sit at 94 and the height is 130.
void RegisterCmdTemplate(uint16_t id, const char* caption, const Rows& left, const Rows& right, const char* note)
{
    DialogTemplate dialog;
    dialog.id = id;
    dialog.caption = caption;
    int yLeft = 8, yRight = 8;
    const int leftWidth = AddColumn(dialog, left, 8, yLeft);
    // The right column starts 20 pixels behind the left one, 8 + leftWidth + 12; the extra 10 is
    // the margin at the dialog's right edge.
    const int rightWidth = right.empty() ? 0 : AddColumn(dialog, right, leftWidth + 20, yRight) + 10;
    int y = std::max(yLeft, yRight) + 4;
    // The minimums are the narrowest columns added up: 300 + 20 for one, 300 + 20 + 300 + 10 for
    // two.
    const int width = std::max(leftWidth + 20 + rightWidth, right.empty() ? 320 : 630);
    if (note) {
        // The note wraps at the dialog's width; 16 pixels a line.
        const int height = std::max(60, WrappedLines(note, width - 16) * 16 + 4);
        dialog.controls.push_back({0xFFFF, CtrlType::Static, 8, y, width - 16, height, note, WS_VISIBLE});
        y += height + 4;
    }
    dialog.controls.push_back({kOk, CtrlType::DefaultButton, width - 180, y + 4, 80, 26, "OK", WS_VISIBLE});
    dialog.controls.push_back({kCancel, CtrlType::Button, width - 92, y + 4, 80, 26, "\xB7\xAC\xDD\xBE\xD9" /* ｷｬﾝｾﾙ */, WS_VISIBLE});
    dialog.width = width;
    // The buttons end at y + 30, which leaves 10 pixels under them.
    dialog.height = y + 40;
    RegisterDialogTemplate(dialog);
}

// A kind outside the name table gives an empty string rather than null, so a kind stored in a
// command can be named without a check by the caller.
const char* KindName(int32_t kind)
{
    return kind >= 0 && kind < kCommandKindCount ? CommandKindNames[kind].text : "";
}

// Gives the dialog classes one common function type, so that kDialogs can hold a creator for each
// kind. Out of memory yields null, which OpenCmdDlg reports.
template <typename T>
cDlgCmd* Make(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
              cCtrl* owner)
{
    return new (std::nothrow) T(dialogId, parent, target, registry, owner);
}

// The built kinds; later kinds are entered here as their dialogs are written.
const CommandDialogEntry kDialogs[kCommandKindCount] = {
    {},
    {207, 1267, Make<cDlgCmdWait>},
    {208, 1268, Make<cDlgCmdMoveStraight>},
    {259, 1269, Make<cDlgCmdMoveGroundTurn>},
    {260, 1270, Make<cDlgCmdMoveCircle>},
    {261, 1271, Make<cDlgCmdMoveCharge>},
    {214, 1272, Make<cDlgCmdMoveHoming>},
    {262, 1273, Make<cDlgCmdMoveAvoidOffscreen>},
    {273, 1274, Make<cDlgCmdMoveDisable>},
    {263, 1275, Make<cDlgCmdTurn>},
    {243, 1276, Make<cDlgCmdJump>},
    {209, 1277, MakeObjectCommandDialog<cDlgCmdShot>},
    {224, 1278, MakeObjectCommandDialog<cDlgCmdSword>},
    {258, 1279, MakeObjectCommandDialog<cDlgCmdSummonBlock>},
    {256, 1280, MakeObjectCommandDialog<cDlgCmdSummonChara>},
    {257, 1281, MakeObjectCommandDialog<cDlgCmdSummonItem>},
    {225, 1282, MakeObjectCommandDialog<cDlgCmdFlowControl>},
    {245, 1283, MakeObjectCommandDialog<cDlgCmdStageClear>},
    {244, 1284, MakeObjectCommandDialog<cDlgCmdGameWait>},
    {239, 1285, Make<cDlgCmdMessage>},
    {264, 1286, Make<cDlgCmdWarp>},
    {265, 1287, Make<cDlgCmdSetTarget>},
    {215, 1288, Make<cDlgCmdStatus>},
    {266, 1289, Make<cDlgCmdStatus2>},
    {268, 1290, Make<cDlgCmdGetItem>},
    {232, 1291, Make<cDlgCmdChangeGraphic>},
    {230, 1292, Make<cDlgCmdChangeAnimeSet>},
    {227, 1293, Make<cDlgCmdAnime>},
    {234, 1294, Make<cDlgCmdEffect>},
    {213, 1295, Make<cDlgCmdCharaEffect>},
    {231, 1296, Make<cDlgCmdScrEffect>},
    {233, 1297, Make<cDlgCmdPicture>},
    {238, 1298, Make<cDlgCmdScreenColor>},
    {240, 1300, Make<cDlgCmdChangeBack>},
    {228, 1301, Make<cDlgCmdSound>},
    {229, 1302, Make<cDlgCmdBgm>},
    {252, 1303, Make<cDlgCmdCode>},
};

}  // namespace

// Called from the constructors of the chooser and of cDlgCmd, so it runs many times but registers
// once. Each template number must be the one that stands beside the kind in kDialogs, and its rows
// must carry the ids that the kind's constructor binds.
void RegisterCommandTemplates()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterChooserTemplate(IDD_CMD_SELECT);

    // The joined parts are ones other movement dialogs share, so a change to one of them shows up
    // in several dialogs.
    const Rows straightLeft = Join({&kRunTime, &kTimeSpeedDistance, &kInertia, &kAnime});
    // Empty labels follow check boxes 1397 and 1149: the check box names the coordinate and
    // switches it on, the fields under it hold the value.
    const Rows straightRight = {
        {1127, CtrlType::ComboBox, "\x8Ew\x92\xE8\x95\xFB\x96@" /* 指定方法 */, 0},
        {1128, CtrlType::ComboBox, "\x95\xFB\x8C\xFC" /* 方向 */, 0},
        {1130, CtrlType::Edit, "\x8Ap\x93x" /* 角度 */, 1132},
        {1133, CtrlType::Edit, kCloneFactor, 1134},
        {1150, CtrlType::CheckBox, "\x89" "E\x8C\xFC\x82\xAB\x94z\x92u\x82\xC8\x82\xE7\x8Bt\x89\xF1\x93]" /* 右向き配置なら逆回転 */, 0},
        {1398, CtrlType::CheckBox, "\x8E\xC0\x8Ds\x93r\x92\x86\x82\xC5\x83L\x83\x83\x83\x89\x82\xCC\x8C\xFC\x82\xAB\x82\xAA\x95\xCF\x82\xED\x82\xC1\x82\xBD\x82\xE7\x81" "A\x91\xAC\x93x\x82\xF0\x94\xBD\x93]\r\n\x81\xA6\x8C\xFC\x82\xAB\x8C\xC5\x92\xE8\x8E\x9E\x82\xCC\x82\xDD\x97L\x8C\xF8" /* 実行途中でキャラの向きが変わったら、速度を反転 ※向き固定時のみ有効 */, 0},
        {1129, CtrlType::ComboBox, "\x96\xDA\x95W\x8D\xC0\x95W" /* 目標座標 */, 0},
        {1397, CtrlType::CheckBox, "\x96\xDA\x95WX(bl)" /* 目標X(bl) */, 0},
        {1135, CtrlType::Edit, "", 1136},
        {1137, CtrlType::Edit, "\x81{(dot)" /* ＋(dot) */, 1138},
        {1144, CtrlType::CheckBox, kFlipIfRight, 0},
        {1149, CtrlType::CheckBox, "\x96\xDA\x95WY(bl)" /* 目標Y(bl) */, 0},
        {1388, CtrlType::Edit, "", 1389},
        {1390, CtrlType::Edit, "\x81{(dot)" /* ＋(dot) */, 1391},
        {1145, CtrlType::CheckBox, kFlipIfRight, 0},
        {1146, CtrlType::CheckBox, "\x96\xDA\x95W\x8D\xC0\x95W\x82\xC9\x92\x85\x82\xAD\x82\xDC\x82\xC5\x8E\xC0\x8Ds" /* 目標座標に着くまで実行 */, 0},
        {1147, CtrlType::CheckBox, "\x83u\x83\x8C\x82\xF0\x96h\x8E~\x81i\x81\xA6\x8E\xC0\x8Ds\x91\xAC\x93x\x82\xCD\x92\xE1\x89\xBA\x81j" /* ブレを防止（※実行速度は低下） */, 0},
        {1396, CtrlType::CheckBox, "\x89\xA1\x95\xFB\x8C\xFC\x82\xCC\x88\xDA\x93\xAE\x82\xF0\x96\xB3\x8C\xF8\x89\xBB" /* 横方向の移動を無効化 */, 0},
        {1148, CtrlType::CheckBox, "\x8F" "c\x95\xFB\x8C\xFC\x82\xCC\x88\xDA\x93\xAE\x82\xF0\x96\xB3\x8C\xF8\x89\xBB" /* 縦方向の移動を無効化 */, 0},
        {1399, CtrlType::CheckBox, "\x83L\x83\x83\x83\x89\x82\xCC\x8C\xFC\x82\xAB\x82\xF0\x95\xCF\x82\xA6\x82\xC8\x82\xA2" /* キャラの向きを変えない */, 0}};
    RegisterCmdTemplate(207, KindName(CMD_WAIT), kRunTime, {}, nullptr);
    RegisterCmdTemplate(208, KindName(CMD_MOVE_STRAIGHT), straightLeft, straightRight, nullptr);
    // No direction or target rows here; accordingly the constructor skips the keep-facing check
    // 1399 for this kind.
    RegisterCmdTemplate(259, KindName(CMD_MOVE_GROUND_TURN), Join({&kRunTime, &kTimeSpeedDistance}),
                        Join({&kInertia, &kAnime}), nullptr);
    // Reuses ids of the other movements with new meanings: 1118 and 1120 are the angle gained,
    // while 1124 and 11241 are the end angle, which the constructor stores in the distance fields
    // of the record.
    const Rows circleLeft = {
        {1126, CtrlType::ComboBox, "\x8E\x9E\x8A\xD4\x81" "E\x91\xAC\x93x" /* 時間・速度 */, 0},
        {1264, CtrlType::ComboBox, "\x89\xF1\x93]" /* 回転 */, 0},
        {1118, CtrlType::Edit, "\x91\xAC\x93x(\x91\x9D\x89\xC1\x8Ap\x93x)" /* 速度(増加角度) */, 1119},
        {1120, CtrlType::Edit, kCloneFactor, 1121},
        {1382, CtrlType::Edit, "\x8AJ\x8En\x8Ap\x93x" /* 開始角度 */, 1383},
        {1384, CtrlType::Edit, kCloneFactor, 1385},
        {1124, CtrlType::Edit, "\x8FI\x97\xB9\x8Ap\x93x" /* 終了角度 */, 1125},
        {11241, CtrlType::Edit, kCloneFactor, 11271},
        {1183, CtrlType::Edit, "\x94\xBC\x8C" "a(hbl)" /* 半径(hbl) */, 1184},
        {1386, CtrlType::Edit, kCloneFactor, 1387}};
    const Rows circleRight = {
        {1144, CtrlType::CheckBox, "\x89" "E\x8C\xFC\x82\xAB\x94z\x92u\x82\xC8\x82\xE7\x8Bt\x89\xF1\x93]\x81" "A\x8AJ\x8En\x81" "E\x8FI\x97\xB9\x8Ap\x93x\x81{180\x93x" /* 右向き配置なら逆回転、開始・終了角度＋180度 */, 0},
        {1145, CtrlType::CheckBox, "\x89" "E\x8C\xFC\x82\xAB\x94z\x92u\x82\xC8\x82\xE7\x8Bt\x89\xF1\x93]" /* 右向き配置なら逆回転 */, 0},
        {1146, CtrlType::CheckBox, "\x89\xA1\x95\xFB\x8C\xFC\x82\xCC\x88\xDA\x93\xAE\x82\xF0\x96\xB3\x8C\xF8\x89\xBB" /* 横方向の移動を無効化 */, 0},
        {1148, CtrlType::CheckBox, "\x8F" "c\x95\xFB\x8C\xFC\x82\xCC\x88\xDA\x93\xAE\x82\xF0\x96\xB3\x8C\xF8\x89\xBB" /* 縦方向の移動を無効化 */, 0},
        {1399, CtrlType::CheckBox, "\x83L\x83\x83\x83\x89\x82\xCC\x8C\xFC\x82\xAB\x82\xF0\x95\xCF\x82\xA6\x82\xC8\x82\xA2" /* キャラの向きを変えない */, 0},
        {1400, CtrlType::CheckBox, "\x88\xDA\x93\xAE\x83" "A\x83j\x83\x81\x82\xC9\x82\xB5\x82\xC8\x82\xA2" /* 移動アニメにしない */, 0},
        {1263, CtrlType::ComboBox, "\x83" "A\x83j\x83\x81" /* アニメ */, 0}};
    RegisterCmdTemplate(260, KindName(CMD_MOVE_CIRCLE), Join({&kRunTime, &circleLeft}), circleRight, nullptr);
    // Used by the charge dialog alone; the straight dialog has the same angle ids in its own rows.
    const Rows angle = {{1130, CtrlType::Edit, "\x8Ap\x93x" /* 角度 */, 1132},
                        {1133, CtrlType::Edit, kCloneFactor, 1134},
                        {1144, CtrlType::CheckBox, kFlipIfRight, 0},
                        {1145, CtrlType::CheckBox, kFlipIfRight, 0},
                        {1150, CtrlType::CheckBox, "\x89" "E\x8C\xFC\x82\xAB\x94z\x92u\x82\xC8\x82\xE7\x8Bt\x89\xF1\x93]" /* 右向き配置なら逆回転 */, 0}};
    RegisterCmdTemplate(261, KindName(CMD_MOVE_CHARGE), Join({&kRunTime, &kTimeSpeedDistance, &kInertia}),
                        Join({&kTargets, &angle, &kNoMoves, &kAnime}), nullptr);
    // The first two rows have no record field of their own: the constructor binds them to the
    // radius fields, which the circle movement uses for its radius.
    const Rows homing = {{1169, CtrlType::Edit, "\x97U\x93\xB1\x90\xB8\x93x\x82\xCC\x88\xAB\x82\xB3" /* 誘導精度の悪さ */, 1170},
                         {1171, CtrlType::Edit, kCloneFactor, 1172},
                         {1144, CtrlType::CheckBox, kFlipIfRight, 0},
                         {1145, CtrlType::CheckBox, kFlipIfRight, 0},
                         {1147, CtrlType::CheckBox, "\x83u\x83\x8C\x82\xF0\x96h\x8E~\x81i\x81\xA6\x8E\xC0\x8Ds\x91\xAC\x93x\x82\xCD\x92\xE1\x89\xBA\x81j" /* ブレを防止（※実行速度は低下） */, 0}};
    RegisterCmdTemplate(214, KindName(CMD_MOVE_HOMING), Join({&kRunTime, &kTimeSpeedDistance, &kInertia}),
                        Join({&homing, &kTargets, &kNoMoves, &kAnime}), nullptr);
    const Rows avoid = {{1128, CtrlType::ComboBox, "\x95\xFB\x8C\xFC" /* 方向 */, 0},
                        {1399, CtrlType::CheckBox, "\x83L\x83\x83\x83\x89\x82\xCC\x8C\xFC\x82\xAB\x82\xF0\x95\xCF\x82\xA6\x82\xC8\x82\xA2" /* キャラの向きを変えない */, 0}};
    RegisterCmdTemplate(262, KindName(CMD_MOVE_AVOID_OFFSCREEN), Join({&kRunTime, &kTimeSpeedDistance}),
                        Join({&avoid, &kInertia, &kAnime}), nullptr);
    RegisterCmdTemplate(273, KindName(CMD_MOVE_DISABLE), kRunTime, {},
                        "\x81\xA6\x95\xE0\x8Ds\x83L\x83\x83\x83\x89\x82\xC9\x91\xCE\x82\xB5\x82\xC4\x8E\xC0\x8Ds\x82\xB7\x82\xE9\x8F\xEA\x8D\x87\x81" "A\x8F" "d\x97\xCD\x82\xE0\x96\xB3\x8C\xF8\x89\xBB\x82\xB3\x82\xEA\x82\xE9\x82\xCC\x82\xC5\x92n\x82\xC9\x91\xAB\x82\xAA\x92\x85\x82\xA9\x82\xC8\x82\xAD\x82\xC8\x82\xE9\x81" "B\x81i\x8AO\x8C\xA9\x82\xC5\x82\xCD\x83u\x83\x8D\x83" "b\x83N\x82\xC9\x8F\xE6\x82\xC1\x82\xC4\x82\xA2\x82\xE9\x82\xE6\x82\xA4\x82\xC9\x8C\xA9\x82\xA6\x82\xC4\x82\xE0\x81" "A\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xCD\x81u\x83u\x83\x8D\x83" "b\x83N\x82\xC9\x8F\xE6\x82\xC1\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x81v\x82\xC6\x94\xBB\x92" "f\x82\xB7\x82\xE9\x81j" /* ※歩行キャラに対して実行する場合、重力も無効化されるので地に足が着かなくなる。（外見ではブロックに乗っているように見えても、プログラムは「ブロックに乗っていない」と判断する） */);
    // Shared by turn and jump. 1131 is the sound list here but the distance unit in the movement
    // dialogs, where it is bound to an 8-bit field instead of a 16-bit one.
    const Rows sound = {{1263, CtrlType::ComboBox, "\x83" "A\x83j\x83\x81" /* アニメ */, 0}, {1131, CtrlType::ComboBox, "\x8C\xF8\x89\xCA\x89\xB9" /* 効果音 */, 0}};
    // 1127 is the facing here and the way of aiming in the straight dialog.
    const Rows turn = {{1127, CtrlType::ComboBox, "\x8C\xFC\x82\xAB" /* 向き */, 0}};
    RegisterCmdTemplate(263, KindName(CMD_TURN), Join({&kRunTime, &turn, &sound}), {},
                        "\x81\xA6\x82\xB1\x82\xCC\x83R\x83}\x83\x93\x83h\x82\xCD\x8C\xFC\x82\xAB\x8C\xC5\x92\xE8\x8E\x9E\x82\xCC\x82\xDD\x97L\x8C\xF8" /* ※このコマンドは向き固定時のみ有効 */);
    // The four numbers read as two sentences, speed then height, each closed by a static with the
    // unit. They are bound to parameters 1 to 4 in this order, behind the jump type in parameter
    // 0. There are no run time rows, and the constructor does not call BindRunTime.
    const Rows jump = {{1178, CtrlType::ComboBox, "\x83W\x83\x83\x83\x93\x83v\x83^\x83" "C\x83v" /* ジャンプタイプ */, 0},
                       {1309, CtrlType::Edit, "\x8D\xC5\x91\xE5\x83W\x83\x83\x83\x93\x83v\x81@\x81\xA8\x81@\x8A\xB5\x90\xAB\x88\xDA\x93\xAE\x91\xAC\x93x\x82\xAA" /* 最大ジャンプ　→　慣性移動速度が */, 1310},
                       {1305, CtrlType::Edit, "\x88\xC8\x8F\xE3\x82\xC8\x82\xE7\x81" "A\x8D\x82\x82\xB3" /* 以上なら、高さ */, 1306},
                       {0xFFFF, CtrlType::Static, "(hbl)\x82\xCC\x83W\x83\x83\x83\x93\x83v" /* (hbl)のジャンプ */, 0},
                       {1311, CtrlType::Edit, "\x8D\xC5\x8F\xAC\x83W\x83\x83\x83\x93\x83v\x81@\x81\xA8\x81@\x8A\xB5\x90\xAB\x88\xDA\x93\xAE\x91\xAC\x93x\x82\xAA" /* 最小ジャンプ　→　慣性移動速度が */, 1312},
                       {1307, CtrlType::Edit, "\x88\xC8\x89\xBA\x82\xC8\x82\xE7\x81" "A\x8D\x82\x82\xB3" /* 以下なら、高さ */, 1308},
                       {0xFFFF, CtrlType::Static, "(hbl)\x82\xCC\x83W\x83\x83\x83\x93\x83v" /* (hbl)のジャンプ */, 0},
                       {1435, CtrlType::CheckBox, "\x8Eg\x97p\x8E\xD2\x82\xAA\x89\xE6\x96\xCA\x8AO\x82\xC8\x82\xE7\x8D\xC4\x90\xB6\x82\xB5\x82\xC8\x82\xA2" /* 使用者が画面外なら再生しない */, 0}};
    RegisterCmdTemplate(243, KindName(CMD_JUMP), Join({&jump, &sound}), {},
                        "\x81\xA6\x81u\x8D\x82\x82\xB3\x82\xAA\x83L\x81[\x82\xC5\x92\xB2\x90\xDF\x82\xC5\x82\xAB\x82\xE9\x81v\x83W\x83\x83\x83\x93\x83v\x82\xCD\x81" "A\x83W\x83\x83\x83\x93\x83v\x8E\xC0\x8Ds\x82\xA9\x82\xE7\x8D\x82\x82\xB3\x82\xAA\x81u\x8D\xC5\x91\xE5\x83W\x83\x83\x83\x93\x83v\x81v\x82\xC9\x92" "B\x82\xB7\x82\xE9\x82\xDC\x82\xC5\x83W\x83\x83\x83\x93\x83v\x83L\x81[\x82\xCC\x93\xFC\x97\xCD\x82\xF0\x8E\xF3\x82\xAF\x95t\x82\xAF\x82\xDC\x82\xB7\x81" "B\x82\xE0\x82\xB5\x81" "A\x8D\x82\x82\xB3\x82\xAA\x81u\x8D\xC5\x91\xE5\x83W\x83\x83\x83\x93\x83v\x81v\x82\xC9\x92" "B\x82\xB7\x82\xE9\x91O\x82\xC9\x83t\x83\x8D\x81[\x82\xAA\x8FI\x82\xED\x82\xC1\x82\xC4\x82\xB5\x82\xDC\x82\xA4\x82\xC6\x81i\x83R\x83}\x83\x93\x83h\x83\x8A\x83X\x83g\x82\xC9\x82\xA8\x82\xAF\x82\xE9\x8D\xC5\x8C\xE3\x82\xCC\x83R\x83}\x83\x93\x83h\x82\xAA\x8FI\x82\xED\x82\xC1\x82\xC4\x82\xB5\x82\xDC\x82\xA4\x82\xC6\x81j\x82\xBB\x82\xEA\x88\xC8\x8D~\x82\xCD\x83W\x83\x83\x83\x93\x83v\x83L\x81[\x82\xC5\x8D\x82\x82\xB3\x82\xAA\x92\xB2\x90\xDF\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B" /* ※「高さがキーで調節できる」ジャンプは、ジャンプ実行から高さが「最大ジャンプ」に達するまでジャンプキーの入力を受け付けます。もし、高さが「最大ジャンプ」に達する前にフローが終わってしまうと（コマンドリストにおける最後のコマンドが終わってしまうと）それ以降はジャンプキーで高さが調節できません。 */);
}

// One environment for the whole program, made at the first call and filled from outside. The base
// constructor reads the database while it builds the name lists, so it has to be set before a
// dialog is created; PreviewSound looks again at each call.
CommandEnv& CommandEnvironment()
{
    static CommandEnv env;
    return env;
}

// Kind 0 and kinds outside the table give an empty entry instead of an error. Callers test its
// create member before they use the rest.
const CommandDialogEntry& CommandDialogOf(int32_t kind)
{
    static const CommandDialogEntry none;
    return kind > 0 && kind < kCommandKindCount ? kDialogs[kind] : none;
}

void RegisterChooserTemplate(uint16_t id)
{
    DialogTemplate chooser;
    chooser.id = id;
    chooser.caption = "\x83R\x83}\x83\x93\x83h" /* コマンド */;
    for (int32_t row = 1; row < kCmdSelectRows; ++row) {
        const int column = (row - 1) / 15;
        const int line = (row - 1) % 15;
        chooser.controls.push_back({CommandButtonOfRow(row), CtrlType::Button, 8 + column * 196, 8 + line * 28, 188, 26,
                                    "", WS_VISIBLE});
    }
    // Sized for three columns of fifteen, 600 x 436. More than 45 buttons would lie outside the
    // dialog, so the width has to grow with kCmdSelectRows.
    chooser.width = 3 * 196 + 12;
    chooser.height = 15 * 28 + 16;
    RegisterDialogTemplate(chooser);
}

// Row and kind are the same number. The ids skip 1299: row 32 gives 1298 and row 33 gives 1300, in
// step with the second column of kDialogs. Row 0 and rows past the end give 0.
uint16_t CommandButtonOfRow(int32_t row)
{
    if (row < 1 || row >= kCmdSelectRows)
        return 0;
    return static_cast<uint16_t>(row <= 32 ? 1266 + row : 1267 + row);
}

// ---------------------------------------------------------------- chooser

namespace {

// The command set with table number 0. The null entry means that there is no condition on opening
// a dialog, and the last one asks for the parent's list to be redrawn as messages are handled.
const CommandChooserKinds kCharaKinds{IDD_CMD_SELECT,
                                      RegisterCommandTemplates,
                                      0,
                                      [](int32_t kind) { return CommandDialogOf(kind); },
                                      KindName,
                                      nullptr,
                                      true};

}  // namespace

cDlgCmdSelect::cDlgCmdSelect(cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
                             cCtrl* owner, int32_t centre)
    : cDlgCmdSelect(kCharaKinds, parent, target, registry, owner, centre)
{
}

// The comma expression registers the templates before the base class receives the dialog id; as a
// statement in the body it would come too late.
cDlgCmdSelect::cDlgCmdSelect(const CommandChooserKinds& kinds, cDialog* parent, const cListEditContext& target,
                             cWindowRegistry* registry, cCtrl* owner, int32_t centre)
    : cBoundDialog((kinds.registerTemplates(), kinds.dialogId), parent, 1, registry, owner, centre), m_Kinds(kinds),
      m_Target(target), m_pOwnerList(owner)
{
    m_bLiveReadBack = 0;
    // Row 0 stays unused so that a row index is also a kind.
    m_Rows.resize(kCmdSelectRows);
    for (int32_t row = 1; row < kCmdSelectRows; ++row) {
        const CommandDialogEntry entry = m_Kinds.dialogOf(row);
        // Template id 0 marks a kind without a dialog: OnInitDialog hides its button and
        // OnOwnCommand ignores it.
        m_Rows[static_cast<size_t>(row)].Set(CommandButtonOfRow(row), entry.create ? entry.dialogId : 0,
                                             &m_pKindDialog, 0);
    }
    // The controls have no unused first entry, unlike the rows: control i belongs to row i + 1.
    m_ButtonCtrls.resize(kCmdSelectRows - 1);
    for (int32_t i = 0; i + 1 < kCmdSelectRows; ++i)
        m_ButtonCtrls[static_cast<size_t>(i)].m_Bind.Set(CommandButtonOfRow(i + 1));
    auto* command = static_cast<cEdCommand*>(m_Target.m_pElement);
    // A command from another table, or of a kind without a dialog, cannot be opened directly.
    // Treating it as new keeps the chooser visible, and the dialog chosen then starts from its
    // defaults.
    if (command && !m_Target.m_bNew &&
        (command->m_cTable != m_Kinds.table || !m_Kinds.dialogOf(command->m_cKind).create))
        m_Target.m_bNew = 1;
}

void cDlgCmdSelect::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    AttachCtrls(this, m_ButtonCtrls);
    // The controls have to be attached by now, since both the text and the hiding go through them.
    for (int32_t i = 0; i + 1 < kCmdSelectRows; ++i) {
        const DlgButtonEntry& row = m_Rows[static_cast<size_t>(i + 1)];
        auto& button = m_ButtonCtrls[static_cast<size_t>(i)].m_Ctrl;
        if (row.m_nTemplateId)
            button.SetText(m_Kinds.nameOf(i + 1));
        else
            button.Show(0);
    }
    DataToControls();
    auto* command = static_cast<cEdCommand*>(m_Target.m_pElement);
    if (command && !m_Target.m_bNew) {
        // The kind's dialog opens at once; the chooser stays unseen.
        m_bUnseen = true;
        HideUnseen();
        // Posted rather than sent, so initialisation finishes before the modal dialog starts. The
        // message carries the id of the kind's button and takes the same path as a click, through
        // OnOwnCommand to Choose.
        PostMessage(m_hWnd, WM_COMMAND, MakeWParam(CommandButtonOfRow(command->m_cKind), 0), 0);
    }
    m_bInitialized = 1;
}

// Answers the result of the kind's dialog, or 0 when opening is refused, the kind has no dialog or
// memory runs out. The latter alone shows a message here.
int32_t cDlgCmdSelect::OpenCmdDlg(int32_t kind)
{
    if (m_Kinds.canOpen && !m_Kinds.canOpen())
        return 0;
    const CommandDialogEntry entry = m_Kinds.dialogOf(kind);
    if (!entry.create)
        return 0;
    // The new dialog gets the chooser as parent but the chooser's own target and owner list, so it
    // edits the same command.
    cDlgCmd* dialog = entry.create(entry.dialogId, this, m_Target, m_pWindowRegistry, m_pOwnerList);
    if (!dialog) {
        ReportOutOfMemory();
        return 0;
    }
    // Kept in the member whose address the constructor gave to the rows. The dialog lives on the
    // heap and is deleted here once DoModal has returned.
    m_pKindDialog = dialog;
    const int32_t result = dialog->DoModal(0);
    DeleteDialog(m_pKindDialog);
    return result;
}

void cDlgCmdSelect::HideUnseen()
{
    // Without the unseen mark nothing happens, so a chooser opened for a new command stays on the
    // screen even though Choose calls this as well.
    if (!m_bUnseen || !m_hWnd)
        return;
    m_hWnd->setAttribute(Qt::WA_DontShowOnScreen);  // runs modally, never mapped (a window manager would place it on the screen)
}

// Turns the command into the chosen kind and closes with the result of that kind's dialog: 1 after
// cDlgCmd's OK, 0 after its cancel. Without an element there is nothing to edit and the result is
// 0.
void cDlgCmdSelect::Choose(int32_t kind)
{
    HideUnseen();
    auto* command = static_cast<cEdCommand*>(m_Target.m_pElement);
    if (!command) {
        Close(0);
        return;
    }
    // Written before the dialog is created, because its constructor works on this same command and
    // its caption is taken from the stored kind.
    command->m_cTable = static_cast<int8_t>(m_Kinds.table);
    command->m_cKind = static_cast<int8_t>(kind);
    Close(OpenCmdDlg(kind));
}

void cDlgCmdSelect::OnOwnCommand(WPARAM wParam, LPARAM)
{
    // The row found is used as the kind directly, which holds because the constructor filled row n
    // from kind n.
    const int32_t row = DlgButtonRowOf(m_Rows, LoWord(wParam));
    if (row > 0 && m_Rows[static_cast<size_t>(row)].m_nTemplateId)
        Choose(row);
    else if (LoWord(wParam) == IDCANCEL)
        Close(0);  // Escape: the chooser has no cancel button
}

LRESULT cDlgCmdSelect::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Handled ahead of the base class: closing the window counts as cancelling and answers 0.
    if (message == WM_CLOSE) {
        Close(0);
        return 1;
    }
    LRESULT result = cBoundDialog::DialogProc(window, message, wParam, lParam);
    // Comes after the base handling, so the list is redrawn from the state this message left
    // behind. The parent may be absent.
    if (m_Kinds.redrawParent && m_pParentDialog)
        m_pParentDialog->RedrawList();
    return result;
}

// Null without a context or when memory runs out, so the caller has to test the result. The
// context is read here, to pass on the target command.
cDialog* MakeCommandChooser(const cListEditorArgs& args)
{
    if (!args.m_pContext)
        return nullptr;
    return new (std::nothrow) cDlgCmdSelect(args.m_pParent, *args.m_pContext, args.m_pRegistry, args.m_pAnchor,
                                            args.m_bCentre);
}

// ---------------------------------------------------------------- base

cDlgCmd::cDlgCmd(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
                 cCtrl* owner)
    : cBoundDialog((RegisterCommandTemplates(), dialogId), parent, 1, registry, owner, 1), m_Target(target),
      m_Cmd(*static_cast<cEdCommand*>(target.m_pElement))
{
    m_bLiveReadBack = 0;
    // Has to come before the derived constructors bind controls to elements of m_params: a resize
    // after that could move the elements and leave the bound pointers dangling. The element itself
    // must not be null, since m_Cmd refers to it; the chooser checks this in Choose.
    ResizeCommandParams(m_Cmd);
    const CommandEnv& env = CommandEnvironment();
    // Stands in while no database is set, so the dialog still opens, with name lists built from
    // empty tables.
    static const cDatabase kEmpty;
    const cDatabase& database = env.database ? *env.database : kEmpty;
    // Both lists are members because BindDbCombo passes on their address, not their contents.
    // Their leading entry stands for none.
    MakeDbNameList(m_AnimeNames, database.m_Animes, "\x82\xC8\x82\xB5" /* なし */, 0, 2, 0);
    MakeDbNameList(m_SoundNames, database.m_Sounds, "\x82\xC8\x82\xB5" /* なし */, 0, 2, 0);
}

// The order matters: controls are attached before DataToControls fills them, and UpdateCtrls comes
// next because derived dialogs decide from the filled controls what is enabled. The initialised
// mark is set last.
void cDlgCmd::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    // KindName knows the kinds of table 0 alone; a command from another table keeps the caption of
    // its template.
    if (m_Cmd.m_cTable == 0)
        SetWindowTextSjis(m_hWnd, KindName(m_Cmd.m_cKind));
    AttachCtrls(this, m_Values16);
    AttachCtrls(this, m_Values32);
    AttachCtrls(this, m_Reals);
    AttachCtrls(this, m_Combos8);
    AttachCtrls(this, m_Combos16);
    AttachCtrls(this, m_Combos32);
    AttachCtrls(this, m_Checks);
    AttachCtrls(this, m_ChecksSigned);
    AttachCtrlsUnlisted(this, m_Texts);
    // The place for derived dialogs to attach controls kept outside the lists above, still ahead
    // of the loading of values.
    AttachMoreCtrls();
    DataToControls();
    UpdateCtrls();
    m_bInitialized = 1;
}

// Closing the window is the same as cancel: it answers 0 without calling ControlsToData.
LRESULT cDlgCmd::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        Close(0);
        return 1;
    }
    return cBoundDialog::DialogProc(window, message, wParam, lParam);
}

void cDlgCmd::OnOwnCommand(WPARAM wParam, LPARAM)
{
    switch (LoWord(wParam)) {
    case kOk:
        // A refusal leaves the dialog open with the entered values still in the controls and
        // nothing written to the command. OkAllowed is expected to explain the refusal itself.
        if (!OkAllowed())
            return;
        ControlsToData();
        Close(1);
        return;
    case kCancel: Close(0); return;
    default: break;
    }
}

// A control that does not exist, or a dialog without a window, counts as disabled.
bool cDlgCmd::IsEnabled(uint16_t id) const
{
    HWND control = m_hWnd ? GetDlgItem(m_hWnd, id) : nullptr;
    return control && control->isEnabled();
}

bool cDlgCmd::IsShown(uint16_t id) const
{
    HWND control = m_hWnd ? GetDlgItem(m_hWnd, id) : nullptr;
    // Asks for the control's own hidden state. In Qt, isVisible would also be false while the
    // dialog around it is not on the screen.
    return control && !control->isHidden();
}

// These lookups give null when the id is not bound in that particular list, so callers must test
// the result. The width of the bound field decides the list: 1131 is found by Combo8 in a movement
// dialog and by Combo16 in turn and jump.
cCtrlEditVal<int16_t>* cDlgCmd::Value16(uint16_t id) { return CtrlWithId(m_Values16, id); }
cCtrlEditVal<int32_t>* cDlgCmd::Value32(uint16_t id) { return CtrlWithId(m_Values32, id); }
cCtrlCombo<int8_t>* cDlgCmd::Combo8(uint16_t id) { return CtrlWithId(m_Combos8, id); }
cCtrlCombo<int16_t>* cDlgCmd::Combo16(uint16_t id) { return CtrlWithId(m_Combos16, id); }
cCtrlCombo<int32_t>* cDlgCmd::Combo32(uint16_t id) { return CtrlWithId(m_Combos32, id); }
cCtrlCheck<uint8_t>* cDlgCmd::Check(uint16_t id) { return CtrlWithId(m_Checks, id); }

// Bound number fields are switched through their own control object. Other ids, such as check
// boxes and combos, fall through to the plain window call.
void cDlgCmd::EnableId(uint16_t id, bool enable)
{
    if (auto* value = Value16(id))
        value->Enable(enable);
    else if (auto* value32 = Value32(id))
        value32->Enable(enable);
    else if (auto* real = CtrlWithId(m_Reals, id))
        real->Enable(enable);
    else
        EnableWindow(GetDlgItem(m_hWnd, id), enable);
}

// The type of the field picks the overload and with it the list. The pointer is kept for loading
// and for OK, so the field has to stay in place while the dialog is open. Binding belongs in the
// constructor, because OnInitDialog attaches just what is listed by then.
void cDlgCmd::BindValue(uint16_t id, int16_t* field, int16_t minimum, int16_t maximum, uint16_t spin)
{
    AddEntry(m_Values16).Set(id, field, minimum, maximum, spin, int16_t(1));
}

void cDlgCmd::BindValue(uint16_t id, int32_t* field, int32_t minimum, int32_t maximum, uint16_t spin)
{
    AddEntry(m_Values32).Set(id, field, minimum, maximum, spin, 1);
}

void cDlgCmd::BindCheck(uint16_t id, uint8_t* field) { AddEntry(m_Checks).Set(id, field); }
// Goes into a separate list that Check does not search, so a box bound to a signed field cannot be
// read through that lookup.
void cDlgCmd::BindCheck(uint16_t id, int8_t* field) { AddEntry(m_ChecksSigned).Set(id, field); }
void cDlgCmd::BindCombo(uint16_t id, int8_t* field, const char* const* items) { AddEntry(m_Combos8).Set(id, field, items, 0); }
void cDlgCmd::BindCombo(uint16_t id, int32_t* field, const char* const* items) { AddEntry(m_Combos32).Set(id, field, items, 0); }

// The list is kept by address, so it must live as long as the dialog; the members filled by the
// base constructor do.
void cDlgCmd::BindDbCombo(uint16_t id, int16_t* field, std::vector<std::string>& rows, bool)
{
    AddEntry(m_Combos16).Set(id, field, &rows, 0);
}

void cDlgCmd::BindText(uint16_t id) { AddEntry(m_Texts).Set(id); }

void cDlgCmd::BindRunTime(bool parallel)
{
    // In tenths of a second, as the label says: 1 to 9999 is 0.1 to 999.9 seconds.
    BindValue(1113, &m_Cmd.m_wTime, 1, 9999, 1114);
    BindValue(1115, &m_Cmd.m_wTimeClone, -500, 500, 1116);
    // Without this the box 1117 is left unbound and its field in the command is not touched by the
    // dialog.
    if (parallel)
        BindCheck(1117, &m_Cmd.m_cParallel);
}

// ---------------------------------------------------------------- wait and movements

cDlgCmdMove::cDlgCmdMove(int32_t kind, uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                         cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmd(dialogId, parent, target, registry, owner), m_nKind(kind)
{
    // Defaults come before any binding, so that the pointers taken below refer to the final
    // contents of the command.
    if (m_Target.m_bNew)
        SetNewCommandDefaults(m_Cmd, kind);
    // Runs for existing commands too, since the bindings below need a movement record to point
    // into.
    EnsureMoveRecord(m_Cmd);
    BindRunTime(true);
    // Wait and move-disable have just the run time rows in their templates. The same exit is taken
    // if there is still no record, which leaves only the run time bound.
    if (kind == CMD_WAIT || kind == CMD_MOVE_DISABLE || !m_Cmd.m_pMove)
        return;
    // The controls are bound to members of this record, so it must not be replaced while the
    // dialog is open.
    cEdMove& move = *m_Cmd.m_pMove;
    // The circle movement shares ids such as 1118 and 1126 with the others but has its own lists
    // and ranges, so exactly one of the two branches may bind them.
    const bool timeSpeedDistance = kind != CMD_MOVE_CIRCLE;
    if (timeSpeedDistance) {
        BindCombo(1126, &move.m_cTimingType, TimeSpeedDistanceTypeNames);
        BindValue(1118, &move.m_wSpeed, -200, 200, 1119);
        BindValue(1120, &move.m_wSpeedClone, -200, 200, 1121);
        BindValue(1122, &move.m_wDistance, 1, 64, 1123);
        BindValue(11240, &move.m_wDistanceClone, -40, 40, 11270);
        BindCombo(1131, &move.m_cDistanceUnit, DistanceUnitNames);
        BindCheck(1143, &move.m_bInertia);
        BindValue(1139, &move.m_wMaxSpeed, 0, 200, 1140);
        // A real number from 0.0 to 9.9 that the spin changes by 0.1.
        AddEntry(m_Reals).Set(1141, &move.m_dTurnFactor, 0.0, 9.9, 1142, 0.1);
        BindText(1440);
        BindText(1441);
    } else {
        BindCombo(1126, &move.m_cTimingType, CircleTimingTypeNames);
        BindCombo(1264, &move.m_cDirection, RotationNames);
        BindValue(1118, &move.m_wSpeed, -180, 180, 1119);
        BindValue(1120, &move.m_wSpeedClone, -180, 180, 1121);
        // Angles are in degrees, so 7200 allows twenty full turns in either direction.
        BindValue(1382, &move.m_wAngle, -7200, 7200, 1383);
        BindValue(1384, &move.m_wAngleClone, -7200, 7200, 1385);
        // The end angle is kept in the distance field. The record's meaning therefore depends on
        // the kind of the command.
        BindValue(1124, &move.m_wDistance, -7200, 7200, 1125);
        BindValue(11241, &move.m_wDistanceClone, -7200, 7200, 11271);
        BindValue(1183, &move.m_wRadius, 0, 20, 1184);
        BindValue(1386, &move.m_wRadiusClone, -20, 20, 1387);
    }
    BindCheck(1400, &move.m_bNoMoveAnime);
    BindDbCombo(1263, &m_Cmd.m_wAnime, m_AnimeNames, false);
    // The ground turn template has no row with this id, so there is nothing to bind.
    if (kind != CMD_MOVE_GROUND_TURN)
        BindCheck(1399, &move.m_bKeepFacing);
    // Two groups that several kinds share; they are called below just for kinds whose templates
    // contain the rows.
    auto targets = [&] {
        BindValue(1135, &move.m_wTargetX, -640, 640, 1136);
        BindValue(1388, &move.m_wTargetY, -640, 640, 1389);
        BindValue(1137, &move.m_wTargetXDot, -640, 640, 1138);
        BindValue(1390, &move.m_wTargetYDot, -640, 640, 1391);
    };
    auto angle = [&] {
        BindValue(1130, &move.m_wAngle, -7200, 7200, 1132);
        BindValue(1133, &move.m_wAngleClone, -7200, 7200, 1134);
    };
    switch (kind) {
    case CMD_MOVE_STRAIGHT:
        angle();
        targets();
        BindCombo(1127, &move.m_cAimType, MoveAimTypeNames);
        BindCombo(1128, &move.m_cDirection, DirectionNames);
        BindCombo(1129, &move.m_cTargetCoordType, TargetCoordTypeNames);
        BindCheck(1397, &move.m_bTargetXOn);
        BindCheck(1149, &move.m_bTargetYOn);
        // For this kind 1146 is the until-target box, so horizontal blocking is bound to 1396
        // further down. The shared case below binds 1146 the other way.
        BindCheck(1146, &move.m_bUntilTarget);
        BindCheck(1144, &move.m_bFlipX);
        BindCheck(1145, &move.m_bFlipY);
        BindCheck(1398, &move.m_bReverseOnTurn);
        BindCheck(1147, &move.m_bNoJitter);
        BindCheck(1150, &move.m_bMirrorAngle);
        BindCheck(1396, &move.m_bNoHorizontal);
        BindCheck(1148, &move.m_bNoVertical);
        break;
    case CMD_MOVE_CIRCLE:
    case CMD_MOVE_CHARGE:
    case CMD_MOVE_HOMING:
        // Charge and homing add their own fields first. The four checks after this block are
        // common to all three kinds; circle needs nothing more than those.
        if (kind == CMD_MOVE_CHARGE) {
            targets();
            angle();
            BindCheck(1150, &move.m_bMirrorAngle);
        } else if (kind == CMD_MOVE_HOMING) {
            // The inaccuracy of the homing, 0 to 10, is stored in the radius field, and its clone
            // amount in the radius clone field.
            BindValue(1169, &move.m_wRadius, 0, 10, 1170);
            BindValue(1171, &move.m_wRadiusClone, 0, 10, 1172);
            targets();
            BindCheck(1147, &move.m_bNoJitter);
        }
        BindCheck(1144, &move.m_bFlipX);
        BindCheck(1145, &move.m_bFlipY);
        BindCheck(1146, &move.m_bNoHorizontal);
        BindCheck(1148, &move.m_bNoVertical);
        break;
    case CMD_MOVE_AVOID_OFFSCREEN: BindCombo(1128, &move.m_cDirection, DirectionNames); break;
    default: break;
    }
}

// Reads the controls and not the record, so the result follows what is being typed before OK. It
// is 0.0 in dialogs that lack one of the three controls.
double cDlgCmdMove::CurrentRatio()
{
    cCtrlEditVal<int16_t>* distance = Value16(1122);
    cCtrlEditVal<int16_t>* speed = Value16(1118);
    cCtrlCombo<int8_t>* unit = Combo8(1131);
    if (!distance || !speed || !unit)
        return 0.0;
    return MoveRatio(distance->GetValue(), unit->GetSelData(), speed->GetValue());
}

// Collects the present choices, lets DeriveMoveCtrls decide and applies the answer. It keeps no
// state of its own, so it can run again after any change.
void cDlgCmdMove::UpdateCtrls()
{
    if (!m_hWnd)
        return;
    MoveCtrlInputs in;
    in.kind = m_nKind;
    // An id missing from the dialog reads as 0, which lets this one body serve every movement
    // kind.
    auto combo = [this](uint16_t id) { return Combo8(id) ? Combo8(id)->GetSelData() : 0; };
    auto check = [this](uint16_t id) { return Check(id) ? Check(id)->GetCheck() : 0; };
    auto value = [this](uint16_t id) { return Value16(id) ? Value16(id)->GetValue() : 0; };
    in.aimType = combo(1127);
    in.direction = combo(1128);
    in.targetType = combo(1129);
    in.targetXOn = check(1397);
    in.targetYOn = check(1149);
    in.timingType = combo(1126);
    in.inertia = check(1143);
    in.noMoveAnime = check(1400);
    in.distance = value(1122);
    in.distanceUnit = combo(1131);
    in.speed = value(1118);
    const MoveCtrlState state = DeriveMoveCtrls(in);
    // Clears the boxes themselves, as disabling alone would leave a tick that OK writes back.
    // Dialogs without these boxes are skipped by the null test.
    if (state.clearFlips)
        for (uint16_t id : {uint16_t(1144), uint16_t(1145)})
            if (auto* box = Check(id))
                box->SetCheck(0);
    for (const auto& [id, on] : state.enable)
        EnableId(id, on);
    // Only templates with the time, speed and distance rows contain this static. 1441 stands in
    // the same rows, so one test covers both.
    if (GetDlgItem(m_hWnd, 1440)) {
        ShowWindow(GetDlgItem(m_hWnd, 1440), state.ratioShown);
        ShowWindow(GetDlgItem(m_hWnd, 1441), state.ratioShown);
        // A hidden ratio keeps its old text; it is set again the next time it is shown.
        if (state.ratioShown)
            SetWindowTextSjis(GetDlgItem(m_hWnd, 1440), state.ratioText);
    }
}

bool cDlgCmdMove::OkAllowed()
{
    cCtrlCombo<int8_t>* timing = Combo8(1126);
    // The ratio matters only when entry 2 of the timing list is selected. Circle is let through
    // first, because its 1126 offers a different list; wait and move-disable pass because they
    // have no such combo.
    if (m_nKind == CMD_MOVE_CIRCLE || !timing || timing->GetSelData() != 2 || MoveRatioAccepted(CurrentRatio()))
        return true;
    ErrMesBoxToF(m_hWnd, "%s", "\x81u\x8B\x97\x97\xA3\x81\x80\x91\xAC\x93x\x81v\x82\xF0" "0.10\x88\xC8\x8F\xE3\x81" "A\x82\xDC\x82\xBD\x82\xCD-0.10\x88\xC8\x89\xBA\x82\xC9\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81I" /* 「距離÷速度」を0.10以上、または-0.10以下にして下さい！ */);
    return false;
}

// ---------------------------------------------------------------- turn and jump

cDlgCmdTurn::cDlgCmdTurn(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                         cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmd(dialogId, parent, target, registry, owner)
{
    if (m_Target.m_bNew)
        SetNewCommandDefaults(m_Cmd, CMD_TURN);
    BindRunTime(true);
    // The combo points into the parameter vector, so it is bound only if there is an element to
    // point at.
    if (!m_Cmd.m_params.empty())
        BindCombo(1127, &m_Cmd.m_params[0], FacingNames);
    BindDbCombo(1263, &m_Cmd.m_wAnime, m_AnimeNames, false);
    BindDbCombo(1131, &m_Cmd.m_wSound, m_SoundNames, true);
}

void cDlgCmdTurn::OnOwnCommand(WPARAM wParam, LPARAM lParam)
{
    // Picking a sound plays it at once. The message ends here; all others go on to the base class,
    // which handles OK and cancel.
    if (LoWord(wParam) == 1131 && HiWord(wParam) == CBN_SELCHANGE) {
        PreviewSound(m_hWnd, m_Combos16, 1131);
        return;
    }
    cDlgCmd::OnOwnCommand(wParam, lParam);
}

cDlgCmdJump::cDlgCmdJump(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                         cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmd(dialogId, parent, target, registry, owner)
{
    if (m_Target.m_bNew)
        SetNewCommandDefaults(m_Cmd, CMD_JUMP);
    // All five parameters or none are bound. With a shorter vector the pointers below would run
    // past its end.
    if (m_Cmd.m_params.size() >= 5) {
        int32_t* p = &m_Cmd.m_params[0];
        BindCombo(1178, &p[0], JumpTypeNames);
        // Parameters 1 and 2 are speed and height of the largest jump, 3 and 4 those of the
        // smallest: speeds from 0 to 200, heights from 1 to 20.
        BindValue(1309, &p[1], 0, 200, 1310);
        BindValue(1305, &p[2], 1, 20, 1306);
        BindValue(1311, &p[3], 0, 200, 1312);
        BindValue(1307, &p[4], 1, 20, 1308);
    }
    BindCheck(1435, &m_Cmd.m_bSoundOnScreenOnly);
    BindDbCombo(1263, &m_Cmd.m_wAnime, m_AnimeNames, false);
    BindDbCombo(1131, &m_Cmd.m_wSound, m_SoundNames, true);
}

void cDlgCmdJump::UpdateCtrls()
{
    cCtrlCombo<int32_t>* type = Combo32(1178);
    if (!m_hWnd || !type)
        return;
    // A negative answer leaves the fields as they are, 0 disables them and a positive one enables
    // them. The height of the largest jump, 1305, is not in the list and stays editable.
    const int32_t enabled = JumpExtraEnabled(type->GetSelData());
    if (enabled >= 0)
        for (uint16_t id : {uint16_t(1309), uint16_t(1311), uint16_t(1307)})
            EnableId(id, enabled != 0);
}

void cDlgCmdJump::OnOwnCommand(WPARAM wParam, LPARAM lParam)
{
    // The same preview as in the turn dialog; other commands continue to the base class.
    if (LoWord(wParam) == 1131 && HiWord(wParam) == CBN_SELCHANGE) {
        PreviewSound(m_hWnd, m_Combos16, 1131);
        return;
    }
    cDlgCmd::OnOwnCommand(wParam, lParam);
}

// Plays the sound selected in the combo with this id and answers 1 if it started. A missing combo
// or database gives 0 without a message.
int32_t PreviewSound(HWND owner, cCtrlEntryVector<cCtrlCombo<int16_t>, ComboBind<int16_t>>& combos, uint16_t id)
{
    auto* entry = FindCtrlById(combos, id);
    const CommandEnv& env = CommandEnvironment();
    if (!entry || !env.database)
        return 0;
    const int32_t index = entry->m_Ctrl.GetSelData();
    // Entry 0 is the one for none, and the upper test covers a stored index beyond the sounds of
    // the database. Neither is an error, so no box appears.
    if (index <= 0 || static_cast<size_t>(index) >= env.database->m_Sounds.size())
        return 0;
    // A player that is not set and one that fails both lead to the box below.
    if (env.playSound && env.playSound(env.database->m_Sounds[static_cast<size_t>(index)].m_strFileName))
        return 1;
    ErrMesBoxToF(owner, "%s", "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94s\x81I" /* 読み込み失敗！ */);
    return 0;
}
