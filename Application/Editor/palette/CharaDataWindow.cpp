/*
 * Registers the chara window's dialog templates, mostly from row tables, and runs its pages over
 * one chara definition. Each page edits its own copy, m_Work, through controls bound to addresses
 * inside that copy, so replacing the copy means binding again. Leaving a page reads its controls
 * back and refreshes the other pages with the result. Enabling and previews read the live
 * controls, since m_Work lags behind them until the next read back. Apply first leaves the current
 * page and then stores the copy held by page 1, which by then carries the edits of all pages.
 */
#include "palette/CharaDataWindow.h"

#include "data/CommandKinds.h"
#include "data/Database.h"
#include "framework/MessageBox.h"
#include "lists/ListResources.h"
#include "palette/BlockDataWindow.h"
#include "palette/ConditionDialogs.h"
#include "palette/DataMoveDialog.h"
#include "palette/DefinitionHolder.h"
#include "palette/PaletteRules.h"
#include "text/ComboLists.h"
#include "text/ConditionRow.h"
#include "view/EditorImages.h"

#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>

#include <new>

namespace {

// One table row turns into up to four controls in RegisterRowsPage: a caption at its left, the
// control itself, a spin button if `spin` is not 0, and an inheritance box if `flag` is 0 or more.
struct Row {
    uint16_t id;
    CtrlType type;
    const char* label;
    uint16_t spin;
    int8_t flag;  // the inheritance group whose box sits on this row, -1 none
    int8_t lines = 1;  // a check box whose text wraps onto two lines: 2
};
// Id 0 marks a column break: RegisterRowsPage moves to the second column and creates no control
// for it.
constexpr Row kBreak{0, CtrlType::Static, "", 0, -1};

const char* const kInheritLabel = "\x8Cp\x8F\xB3\x81\xA8" /* 継承→ */;
const char* const kCloneFactor = "\x81{\x95\xAA\x90g\x92l\x81~" /* ＋分身値× */;
const char* const kFlipIfRight = "\x89" "E\x8C\xFC\x82\xAB\x94z\x92u\x82\xC8\x82\xE7\x94\xBD\x93]" /* 右向き配置なら反転 */;
const char* const kRunType = "\x8E\xC0\x8Ds\x83^\x83" "C\x83v" /* 実行タイプ */;
const char* const kJudgeType = "\x94\xBB\x92\xE8\x83^\x83" "C\x83v" /* 判定タイプ */;
const char* const kInvincibleEffectNames[11] = {"\x82\xC8\x82\xB5" /* なし */, "\x94\x92" /* 白 */, "\x8D\x95" /* 黒 */, "\x90\xD4" /* 赤 */, "\x97\xCE" /* 緑 */, "\x90\xC2" /* 青 */,
                                                "\x89\xA9" /* 黄 */, "\x90\xD4\x8E\x87" /* 赤紫 */, "\x90\xC2\x8E\x87" /* 青紫 */, "4\x90" "F" /* 4色 */, ""};

// Row order is screen order, and each bound id here must be one that the page's Bind uses. Ids are
// unique within one page only: 1263 is an edit field on page 1 and a combo box on page 2.
const std::vector<Row> kPage1 = {
    {1268, CtrlType::ComboBox, "\x8Cp\x8F\xB3\x83p\x83\x8C\x83" "b\x83g" /* 継承パレット */, 0, -1},
    {1269, CtrlType::ComboBox, "\x8Cp\x8F\xB3\x83" "f\x81[\x83^" /* 継承データ */, 0, -1},
    {1002, CtrlType::Edit, "\x83L\x83\x83\x83\x89\x96\xBC" /* キャラ名 */, 0, 0},
    {1256, CtrlType::ComboBox, "\x91\x80\x8D\xEC" /* 操作 */, 0, 1},
    {1257, CtrlType::ComboBox, "\x83v\x83\x8C\x83" "C\x83\x84\x81[\x94\xD4\x8D\x86" /* プレイヤー番号 */, 0, -1},
    {1261, CtrlType::Edit, "\x90\xA8\x97\xCD" /* 勢力 */, 1262, 2},
    {1263, CtrlType::Edit, "\x83L\x83\x83\x83\x89ID" /* キャラID */, 1264, 3},
    {1044, CtrlType::ListBox, "\x8Fo\x8C\xBB\x8F\xF0\x8C\x8F" /* 出現条件 */, 0, 4},
    {1255, CtrlType::ComboBox, kJudgeType, 0, -1},
    {1051, CtrlType::CheckBox, "\x88\xEA\x93x\x8F\xF0\x8C\x8F\x82\xAA\x90\xAC\x97\xA7\x82\xB7\x82\xE9\x82\xC6\x81" "A\x88\xC8\x8C\xE3\x96\xB3\x8F\xF0\x8C\x8F\x82\xC5\x90\xAC\x97\xA7" /* 一度条件が成立すると、以後無条件で成立 */, 0, -1},
    kBreak,
    {1052, CtrlType::CheckBox, "\x89" "E\x8C\xFC\x82\xAB" /* 右向き */, 0, 5},
    {1259, CtrlType::Edit, "\x95\xAA\x90g\x90\x94" /* 分身数 */, 1260, 6},
    {1040, CtrlType::Edit, "\x8F\x89\x8A\xFA\x88\xCA\x92u\x82\xCC\x83Y\x83\x8CX(dot)" /* 初期位置のズレX(dot) */, 1045, 7},
    {1046, CtrlType::Edit, kCloneFactor, 1047, -1},
    {1053, CtrlType::CheckBox, kFlipIfRight, 0, -1},
    {1048, CtrlType::Edit, "\x8F\x89\x8A\xFA\x88\xCA\x92u\x82\xCC\x83Y\x83\x8CY(dot)" /* 初期位置のズレY(dot) */, 1049, 8},
    {1050, CtrlType::Edit, kCloneFactor, 1054, -1},
    {1055, CtrlType::CheckBox, kFlipIfRight, 0, -1},
};

// Rows with id 0xFFFF are plain text and are never bound. Rows 1036, 1038 and 11040 also make
// RegisterRowsPage add a picker button or a picture, so moving them moves those too.
const std::vector<Row> kPage2 = {
    {1254, CtrlType::ComboBox, "\x83O\x83\x89\x83t\x83" "B\x83" "b\x83N" /* グラフィック */, 0, 9},
    {1036, CtrlType::Edit, "\x82\xCC" /* の */, 1037, -1},
    {1038, CtrlType::Edit, "\x83Y\x83\x8C" /* ズレ */, 1039, -1},
    {1263, CtrlType::ComboBox, "\x83" "A\x83j\x83\x81\x83Z\x83" "b\x83g" /* アニメセット */, 0, 10},
    {1256, CtrlType::Edit, "Z\x8D\xC0\x95W" /* Z座標 */, 1257, 11},
    {0xFFFF, CtrlType::Static, "\x81\xA6\x92l\x82\xAA\x91\xE5\x82\xAB\x82\xA2\x82\xD9\x82\xC7\x8E\xE8\x91O\x82\xC9\x95\\\x8E\xA6\x82\xB3\x82\xEA\x82\xDC\x82\xB7" /* ※値が大きいほど手前に表示されます */, 0, -1},
    {1258, CtrlType::ComboBox, "\x93\xA7\x96\xBE" /* 透明 */, 0, 12},
    {1270, CtrlType::ComboBox, "\x8F\x89\x8A\xFA\x82\xCC\x83L\x83\x83\x83\x89\x83G\x83t\x83" "F\x83N\x83g" /* 初期のキャラエフェクト */, 0, 13},
    {1452, CtrlType::ComboBox, kRunType, 0, -1},
    {1186, CtrlType::CheckBox, "\x83\x8B\x81[\x83v\x8E\xC0\x8Ds" /* ループ実行 */, 0, -1},
    {1264, CtrlType::ComboBox, "\x8E\x80\x96S\x8E\x9E\x82\xCC\x83L\x83\x83\x83\x89\x83G\x83t\x83" "F\x83N\x83g" /* 死亡時のキャラエフェクト */, 0, 14},
    {1179, CtrlType::ComboBox, kRunType, 0, -1},
    kBreak,
    {1260, CtrlType::ComboBox, "\x83}\x81[\x83N" /* マーク */, 0, 15},
    {11040, CtrlType::Edit, "", 1047, -1},
    {1059, CtrlType::CheckBox, "\x8C\xFC\x82\xAB\x8C\xC5\x92\xE8\x81i\x8E\xA9\x93\xAE\x82\xC5\x90i\x8Ds\x95\xFB\x8C\xFC\x82\xD6\x8C\xFC\x82\xA9\x82\xC8\x82\xA2\x81j" /* 向き固定（自動で進行方向へ向かない） */, 0, 16},
    {1265, CtrlType::ComboBox, "\x94\xF2\x8Ds" /* 飛行 */, 0, 17},
    {1261, CtrlType::ComboBox, "\x96\xB3\x93G" /* 無敵 */, 0, 18},
    {1271, CtrlType::ComboBox, "\x96\xB3\x93G\x83G\x83t\x83" "F\x83N\x83g" /* 無敵エフェクト */, 0, -1},
    {0xFFFF, CtrlType::Static, "\x81\xAA\x81\xA6" "Direct3D\x8Eg\x97p\x8E\x9E\x82\xCC\x82\xDD\x97L\x8C\xF8" /* ↑※Direct3D使用時のみ有効 */, 0, -1},
    {1262, CtrlType::ComboBox, "\x83u\x83\x8D\x83" "b\x83N" /* ブロック */, 0, 19},
    {1266, CtrlType::ComboBox, "\x8B\x90\x91\xE5\x89\xBB" /* 巨大化 */, 0, 20},
    {1061, CtrlType::CheckBox, "\x83I\x81[\x83g\x83X\x83N\x83\x8D\x81[\x83\x8B\x82\xC6\x83V\x83\x93\x83N\x83\x8D\x81i\x94\xF2\x8Ds\x82\xCC\x8E\xE5\x90l\x8C\xF6\x82\xA9\x94\xF2\x8Ds\x82\xC5\x97U\x93\xB1\x88\xDA\x93\xAE\x82\xB7\x82\xE9\x93G\x82\xC8\x82\xE7\x90\x84\x8F\xA7\x81j" /* オートスクロールとシンクロ（飛行の主人公か飛行で誘導移動する敵なら推奨） */, 0, 21, 2},
    {1267, CtrlType::ComboBox, "\x8E\x8B\x8A" "E" /* 視界 */, 0, 22},
    {1268, CtrlType::Edit, "\x94\xCD\x88\xCD(hbl)" /* 範囲(hbl) */, 1269, -1},
};

const std::vector<Row> kPage3 = {
    {1061, CtrlType::Edit, "HP", 1062, 23},
    {1063, CtrlType::Edit, "SP", 1064, 24},
    {1231, CtrlType::ComboBox, "\x91\xCC\x93\x96\x82\xBD\x82\xE8\x82\xCC\x93\x96\x82\xBD\x82\xE8\x94\xBB\x92\xE8\x94\xCD\x88\xCD" /* 体当たりの当たり判定範囲 */, 0, 25},
    {1065, CtrlType::Edit, "\x91\xCC\x93\x96\x82\xBD\x82\xE8\x82\xCC\x88\xD0\x97\xCD" /* 体当たりの威力 */, 1066, 26},
    {1067, CtrlType::Edit, "\x91\xCC\x93\x96\x82\xBD\x82\xE8\x82\xCC\x8F\xD5\x8C\x82(hbl)" /* 体当たりの衝撃(hbl) */, 1068, 27},
    {1230, CtrlType::ComboBox, "\x91\xCC\x93\x96\x82\xBD\x82\xE8\x82\xCC\x83G\x83t\x83" "F\x83N\x83g" /* 体当たりのエフェクト */, 0, 28},
    {1081, CtrlType::Edit, "\x96h\x8C\xE4\x97\xCD" /* 防御力 */, 1082, 29},
    {1069, CtrlType::Edit, "\x8F\xD5\x8C\x82\x91\xCF\x90\xAB" /* 衝撃耐性 */, 1070, 30},
    kBreak,
    {1259, CtrlType::Edit, "\x8A\xB5\x90\xAB\x88\xDA\x93\xAE\x8E\x9E\x82\xCC\x8E~\x82\xDC\x82\xE8\x82\xE2\x82\xB7\x82\xB3" /* 慣性移動時の止まりやすさ */, 1260, 31},
    {0xFFFF, CtrlType::Static, "\x8Ds\x93\xAE\x8F\xF0\x8C\x8F" /* 行動条件 */, 0, -1},
    {1257, CtrlType::ComboBox, "\x94\xCD\x88\xCD" /* 範囲 */, 0, 32},
    {1078, CtrlType::ComboBox, kJudgeType, 0, -1},
    {1180, CtrlType::CheckBox, "\x83O\x83\x8B\x81[\x83v\x82\xA0\x82\xE8" /* グループあり */, 0, 33},
    {1079, CtrlType::Edit, "\x83O\x83\x8B\x81[\x83v\x94\xD4\x8D\x86" /* グループ番号 */, 1080, -1},
    {1071, CtrlType::Edit, "\x83X\x83R\x83" "A" /* スコア */, 1072, 34},
    {1077, CtrlType::CheckBox, "\x83L\x83\x83\x83\x89\x82\xC6\x93\xAF\x88\xCA\x92u\x82\xCC\x83" "A\x83" "C\x83" "e\x83\x80\x82\xF0\x8F\x8A\x8E\x9D" /* キャラと同位置のアイテムを所持 */, 0, 35},
};

// The order fits button ids 1041 to 1043 on page 1, where PageCommand treats 1041 as insert, 1042
// as edit and 1043 as delete.
const char* const kInsertEditDelete[3] = {"\x91}\x93\xFC" /* 挿入 */, "\x95\xD2\x8FW" /* 編集 */, "\x8D\xED\x8F\x9C" /* 削除 */};

// The head shared by all pages: the step buttons 1021 and 1022, the number 1023, and picture 1060,
// which cPageCharaBase::OnPaint fills. Picture 1006 starts without WS_VISIBLE.
void AddHeader(DialogTemplate& page)
{
    page.controls.push_back({1006, CtrlType::Picture, 0, 0, 0, 0, "", 0});
    page.controls.push_back({1021, CtrlType::Button, 8, 8, 30, 24, "\x81\xA9" /* ← */, WS_VISIBLE});
    page.controls.push_back({1022, CtrlType::Button, 42, 8, 30, 24, "\x81\xA8" /* → */, WS_VISIBLE});
    page.controls.push_back({1023, CtrlType::Static, 80, 12, 80, 20, "No.999", WS_VISIBLE});
    page.controls.push_back({1060, CtrlType::Picture, 180, 4, 32, 32, "", WS_VISIBLE});
}

// Lays the rows out from the top in two columns, y being the top of the next free row. A plain row
// takes 28 units (24 high plus 4), a list 114 plus 28 for its buttons.
void RegisterRowsPage(uint16_t id, const char* caption, const std::vector<Row>& rows)
{
    DialogTemplate page;
    page.id = id;
    page.caption = caption;
    AddHeader(page);
    const uint32_t spin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
    int x = 8, y = 44, bottom = 0;
    for (const Row& row : rows) {
        // The first column's depth is kept in `bottom` because y starts over. On page 1 the
        // columns end at 438 and 268, so the page becomes max(438, 268) + 8 = 446 high.
        if (row.id == 0) {
            bottom = std::max(bottom, y);
            x = 500;
            y = 44;
            continue;
        }
        // Check boxes and static texts carry their own text, so they start at the column's edge
        // and get no separate caption.
        const bool wide = row.type == CtrlType::CheckBox || row.type == CtrlType::Static;
        const int height = row.type == CtrlType::ListBox ? 110 : row.lines > 1 ? 40 : 24;
        if (!wide && *row.label)
            page.controls.push_back({0xFFFF, CtrlType::Static, x, y + 3, 168, 20, row.label, WS_VISIBLE});
        // In the first column (x = 8) an edit field starts at 178 and is 90 wide, its spin button
        // follows at 268, and the inheritance box stands at 418.
        const int left = wide ? x : x + 170;
        const int width = wide ? 400 : row.type == CtrlType::Edit ? 90 : 220;
        const uint32_t wraps = row.lines > 1 ? BS_MULTILINE : 0;
        page.controls.push_back({row.id, row.type, left, y, width, height, wide ? row.label : "", WS_VISIBLE | wraps});
        if (row.spin)
            page.controls.push_back({row.spin, CtrlType::UpDown, left + width, y, 16, 24, "", WS_VISIBLE | spin});
        // `flag` indexes CharaInheritGroups, which supplies the box's id. For a wrapped check box
        // of height 40 the box drops by (40 - 24) / 2 = 8 to stay centred.
        if (row.flag >= 0)  // beside the middle of a wrapped check box
            page.controls.push_back({CharaInheritGroups[row.flag].box, CtrlType::CheckBox, x + 410,
                                     row.lines > 1 ? y + (height - 24) / 2 : y, 70, 24, kInheritLabel, WS_VISIBLE});
        y += height + 4;
        // The condition list gets its three buttons in a line of their own below it, hence the
        // further 28 added to y.
        if (row.id == 1044) {
            for (int i = 0; i < 3; ++i)
                page.controls.push_back({static_cast<uint16_t>(1041 + i), CtrlType::Button, x + 170 + i * 74, y, 70, 24,
                                         kInsertEditDelete[i], WS_VISIBLE});
            y += 28;
        }
        // y has already moved past this row, so y - 28 is the row's own top. x + 290 clears the
        // spin button, which ends at x + 276.
        if (id == IDD_PAGE_CHARA2 && (row.id == 1036 || row.id == 11040))
            page.controls.push_back({static_cast<uint16_t>(row.id == 1036 ? 1446 : 1445), CtrlType::Button, x + 290,
                                     y - 28, 50, 24, "\x88\xEA\x97\x97" /* 一覧 */, WS_VISIBLE});
        // Two rows back from the next free one is y - 56, the top of row 1036. The preview
        // therefore stands beside that row's picker button, which ends at x + 340.
        if (id == IDD_PAGE_CHARA2 && row.id == 1038)
            page.controls.push_back({1070, CtrlType::Picture, x + 350, y - 56, 32, 32, "", WS_VISIBLE});
    }
    // These four edit fields exist in the template but start hidden; AttachAndShow hides them
    // again each time it attaches the page.
    if (id == IDD_PAGE_CHARA3)
        for (uint16_t hidden = 1073; hidden <= 1076; ++hidden)
            page.controls.push_back({hidden, CtrlType::Edit, 0, 0, 10, 10, "", 0});
    page.width = 990;
    page.height = std::max(bottom, y) + 8;
    page.style = WS_CHILD;
    RegisterDialogTemplate(page);
}

// Places the controls of page 4 by coordinates instead of from a row table. The `add` helper
// always sets WS_VISIBLE, so controls that need another style, such as spin buttons or ones that
// start hidden, are pushed directly.
void RegisterFlowPage()
{
    DialogTemplate page;
    page.id = IDD_PAGE_CHARA4;
    page.caption = "4";
    AddHeader(page);
    auto add = [&page](uint16_t id, CtrlType type, int x, int y, int w, int h, const char* text) {
        page.controls.push_back({id, type, x, y, w, h, text, WS_VISIBLE});
    };
    auto label = [&add](int x, int y, const char* text) { add(0xFFFF, CtrlType::Static, x, y + 3, 96, 20, text); };
    const uint32_t spin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
    add(1024, CtrlType::CheckBox, 240, 8, 80, 24, "\x8Cp\x8F\xB3" /* 継承 */);
    // Three columns as wide and as tall as the first page: the flows, the flow's settings
    // (the item host's OK and cancel under them), its keys and commands.
    constexpr int kButtonsTop = 414;
    // The list runs from 44 to 410, which leaves a gap of 4 above the buttons at kButtonsTop.
    add(1082, CtrlType::ListBox, 8, 44, 200, kButtonsTop - 48, "");
    add(1066, CtrlType::Button, 8, kButtonsTop, 70, 24, kInsertEditDelete[0]);
    add(1067, CtrlType::Button, 82, kButtonsTop, 70, 24, kInsertEditDelete[2]);
    int x = 220, y = 44;
    label(x, y, "ID");
    add(1096, CtrlType::ComboBox, x + 100, y, 80, 24, "");
    add(0xFFFF, CtrlType::Static, x + 190, y + 3, 66, 20, "\x83O\x83\x8B\x81[\x83v" /* グループ */);
    add(1097, CtrlType::ComboBox, x + 260, y, 80, 24, "");
    y += 28;
    label(x, y, "\x83^\x83" "C\x83~\x83\x93\x83O" /* タイミング */);
    add(1089, CtrlType::ComboBox, x + 100, y, 280, 24, "");
    y += 28;
    add(1417, CtrlType::Static, x, y, 380, 20, " ");
    y += 24;
    label(x, y, "\x83\x81\x83\x82" /* メモ */);
    add(1468, CtrlType::Edit, x + 100, y, 280, 24, "");
    y += 28;
    add(1416, CtrlType::CheckBox, x, y, 300, 24, "\x83" "e\x83X\x83g\x83v\x83\x8C\x83" "C\x90\xEA\x97p" /* テストプレイ専用 */);
    y += 30;
    label(x, y, "\x8A\xEE\x96{\x8F\xF0\x8C\x8F" /* 基本条件 */);
    y += 24;
    add(1086, CtrlType::ListBox, x, y, 380, 110, "");
    y += 114;
    for (int i = 0; i < 3; ++i)
        add(static_cast<uint16_t>(1083 + i), CtrlType::Button, x + i * 74, y, 70, 24, kInsertEditDelete[i]);
    y += 28;
    label(x, y, kJudgeType);
    add(1087, CtrlType::ComboBox, x + 100, y, 280, 24, "");
    y += 28;
    add(1088, CtrlType::CheckBox, x, y, 380, 24, "\x88\xEA\x93x\x90\xAC\x97\xA7\x82\xB7\x82\xE9\x82\xC6\x81" "A\x88\xC8\x8C\xE3\x96\xB3\x8F\xF0\x8C\x8F\x82\xC5\x90\xAC\x97\xA7" /* 一度成立すると、以後無条件で成立 */);
    x = 612;
    y = 44;
    label(x, y, "\x83L\x81[\x8F\xF0\x8C\x8F" /* キー条件 */);
    y += 24;
    add(1094, CtrlType::ListBox, x, y, 370, 80, "");
    y += 84;
    for (int i = 0; i < 3; ++i)
        add(static_cast<uint16_t>(1091 + i), CtrlType::Button, x + i * 74, y, 70, 24, kInsertEditDelete[i]);
    y += 28;
    add(0xFFFF, CtrlType::Static, x, y + 3, 230, 20, "\x8F\xF0\x8C\x8F\x82\xAA\x95\xA1\x90\x94\x8E\x9E\x82\xCC\x93\xFC\x97\xCD\x82\xCC\x82\xB5\x82\xE2\x82\xB7\x82\xB3" /* 条件が複数時の入力のしやすさ */);
    add(1081, CtrlType::Edit, x + 232, y, 60, 24, "");
    page.controls.push_back({1090, CtrlType::UpDown, x + 292, y, 16, 24, "", WS_VISIBLE | spin});
    y += 28;
    add(1433, CtrlType::CheckBox, x, y, 370, 40, "\x89\x9F\x82\xB5\x82\xC1\x95\xFA\x82\xB5\x82\xC9\x82\xE6\x82\xE9\x98" "A\x91\xB1\x8E\xC0\x8Ds\x82\xF0\x8B\x96\x89\xC2\n\x81\xA6\x8D\xC5\x8C\xE3\x82\xCC\x83L\x81[\x82\xAA\x81u1\x81`\x81\x87\x81v\x82\xCC\x8E\x9E\x82\xCC\x82\xDD\x97L\x8C\xF8" /* 押しっ放しによる連続実行を許可 ※最後のキーが「1～∞」の時のみ有効 */);
    y += 44;
    label(x, y, "\x83R\x83}\x83\x93\x83h" /* コマンド */);
    y += 24;
    // The command list takes whatever height is left: y is 276 here, so it is 414 - 4 - 276 = 134
    // high and ends at 410, level with the flow list.
    add(1095, CtrlType::ListBox, x, y, 370, kButtonsTop - 4 - y, "");
    y = kButtonsTop;
    // These ids do not follow the button order: edit, in the middle, is 1070 and delete is 1069,
    // so they cannot be counted up as in the loops above.
    const uint16_t commandButtons[3] = {1068, 1070, 1069};
    for (int i = 0; i < 3; ++i)
        add(commandButtons[i], CtrlType::Button, x + i * 74, y, 70, 24, kInsertEditDelete[i]);
    page.controls.push_back({1046, CtrlType::Button, 0, 0, 10, 10, "\x83" "e\x83X\x83g" /* テスト */, 0});
    page.controls.push_back({1000, CtrlType::Button, 420, kButtonsTop, 80, 24, "OK", 0});
    page.controls.push_back({1001, CtrlType::Button, 510, kButtonsTop, 80, 24, "\xB7\xAC\xDD\xBE\xD9" /* ｷｬﾝｾﾙ */, 0});
    page.width = 990;
    // 414 + 32 = 446, the same height that RegisterRowsPage computes for page 1. If rows are added
    // there, kButtonsTop has to follow to keep the pages level.
    page.height = kButtonsTop + 32;
    page.style = WS_CHILD;
    RegisterDialogTemplate(page);
}

}  // namespace

// Runs its body once per program. The page base's constructor calls it in a comma expression
// before it passes the template id on, so the templates exist by the time any page is built.
void RegisterCharaTemplates()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterListResources();
    RegisterRowsPage(IDD_PAGE_CHARA1, "1", kPage1);
    RegisterRowsPage(IDD_PAGE_CHARA2, "2", kPage2);
    RegisterRowsPage(IDD_PAGE_CHARA3, "3", kPage3);
    RegisterFlowPage();
}

namespace {

// Without a database this returns a static empty one, so the page constructors can build their
// name lists without a check and the returned reference stays valid.
const cDatabase& DatabaseOf(const PaletteProject& project)
{
    static const cDatabase kEmpty;
    return project.database ? *project.database : kEmpty;
}

// Guarantees at least one flow and one inheritance flag per group. Flags added here are 0 and
// existing ones keep their value. BindInheritBoxes takes the address of each flag, so the vector
// must have its full size before binding starts.
void EnsureFlow(cEdChara& chara)
{
    if (chara.m_flows.empty())
        chara.m_flows.push_back(cEdFlow());
    if (chara.m_bbInherit.size() < static_cast<size_t>(cEdChara::kInheritGroupCount))
        chara.m_bbInherit.resize(cEdChara::kInheritGroupCount, 0);
}

}  // namespace

// This clipboard and the three after it are function-local statics, created at the first call and
// kept until the program ends. They are returned by reference, so a caller can assign to them and
// rows can pass from one window to the next.
CheckedVector<cEdFlow>& SharedFlowClipboard()
{
    static CheckedVector<cEdFlow> clipboard;
    return clipboard;
}

CheckedVector<cEdCondition>& SharedFlowConditionClipboard()
{
    static CheckedVector<cEdCondition> clipboard;
    return clipboard;
}

CheckedVector<cEdKeyCond>& SharedKeyCondClipboard()
{
    static CheckedVector<cEdKeyCond> clipboard;
    return clipboard;
}

CheckedVector<cEdCommand>& SharedCommandClipboard()
{
    static CheckedVector<cEdCommand> clipboard;
    return clipboard;
}

// ---------------------------------------------------------------- page base

cPageCharaBase::cPageCharaBase(uint16_t templateId, int32_t index, cSheetCharaData* sheet, PaletteProject& project,
                               cWindowRegistry* registry, cDialog* host)
    : cDefinitionPage((RegisterCharaTemplates(), templateId), host, host ? 1 : 2, registry, project), m_nIndex(index),
      m_pOwnerSheet(host ? nullptr : sheet)
{
}

// Makes `chara` the page's working copy and builds every binding anew, since the old entries may
// point at vector elements that the assignment replaced. EnsureFlow has to come before the binding
// calls. Pages 1 to 3 call this from their own constructors, because a call from the base
// constructor could not reach their Bind.
void cPageCharaBase::Refresh(const cEdChara& chara)
{
    m_Work = chara;
    EnsureFlow(m_Work);
    m_Combos8.resize(0);
    m_Combos16.resize(0);
    m_Values8.resize(0);
    m_Values16.resize(0);
    m_Values32.resize(0);
    m_Checks.resize(0);
    m_ChecksSigned.resize(0);
    m_InheritChecks.resize(0);
    m_Texts.resize(0);
    m_Buttons.resize(0);
    Buttons({1021, 1022});
    BindInheritBoxes();
    Bind();
    // With a window already open, the control table still refers to the dropped entries, so it is
    // emptied before the new ones attach. m_bInitialized stays 0 meanwhile, which keeps OnPaint
    // from reading controls that are half set up. Without a window, OnInitDialog does the
    // attaching later.
    if (m_hWnd) {
        m_bInitialized = 0;
        m_Controls.clear();
        AttachAndShow();
    }
}

// Binds the boxes of those groups that the table assigns to this page. Each entry holds the
// address of an element of m_bbInherit, so that vector must not be resized until the next Refresh.
void cPageCharaBase::BindInheritBoxes()
{
    for (int32_t flag = 0; flag < cEdChara::kInheritGroupCount; ++flag)
        if (CharaInheritGroups[flag].page == m_nIndex)
            AddEntry(m_InheritChecks).Set(CharaInheritGroups[flag].box, &m_Work.m_bbInherit[static_cast<size_t>(flag)]);
}

void cPageCharaBase::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    AttachAndShow();
}

// The order matters: controls are attached before data goes into them, and Derive follows the data
// because Rules reads the controls. OnPaint comes last, since it draws nothing until
// m_bInitialized is 1.
void cPageCharaBase::AttachAndShow()
{
    AttachCtrls(this, m_Combos8);
    AttachCtrls(this, m_Combos16);
    AttachCtrls(this, m_Values8);
    AttachCtrls(this, m_Values16);
    AttachCtrls(this, m_Values32);
    AttachCtrls(this, m_Checks);
    AttachCtrls(this, m_ChecksSigned);
    AttachCtrls(this, m_InheritChecks);
    AttachCtrls(this, m_Texts);
    AttachCtrls(this, m_Buttons);
    AttachLists();
    ShowWindow(GetDlgItem(m_hWnd, 1006), false);
    // Controls of the templates that these pages never show: "EX" and "お金" of page 3,
    // the test button and the OK and cancel of the item host on page 4.
    static const std::vector<uint16_t> kUnused[4] = {{}, {}, {1073, 1074, 1075, 1076}, {1046, 1000, 1001}};
    // Masking with 3 keeps the subscript inside the four lists; page indexes 0 to 3 stay as they
    // are.
    for (uint16_t id : kUnused[m_nIndex & 3])
        ShowWindow(GetDlgItem(m_hWnd, id), false);
    ShowStepping();
    DataToControls();
    DataToLists();
    ShowNumber();
    Derive();
    m_bInitialized = 1;
    OnPaint();
}

// Brings m_Work up to date. The controls are read only while a window exists, but the lists are
// written back in either case.
void cPageCharaBase::ReadBack()
{
    if (m_hWnd)
        ControlsToData();
    ListsToData();
}

// Called when the page is left: its edits go into m_Work and from there into every other page of
// the sheet. A hosted page has no owner sheet, so its edits stay in its own copy.
void cPageCharaBase::KillActive()
{
    ReadBack();
    if (m_pOwnerSheet)
        m_pOwnerSheet->ShareData(m_nIndex, m_Work);
}

// Loads the controls from m_Work again when the page comes to the front. Derive must follow the
// loading, as it judges by what the controls show. A page whose window does not exist yet skips
// all this.
void cPageCharaBase::SetActive()
{
    if (!m_hWnd)
        return;
    m_bInitialized = 0;
    DataToControls();
    DataToLists();
    Derive();
    ShowNumber();
    m_bInitialized = 1;
    OnPaint();
}

void cPageCharaBase::Derive()
{
    if (m_hWnd)
        Rules();
}

// Gathers the inputs, lets DeriveCharaPage decide, then applies the answer. Inputs start from
// m_Work, which covers values edited on other pages; those whose controls are on this page are
// then overwritten with the live selection, because m_Work does not yet hold a change just made.
void cPageCharaBase::Rules()
{
    CharaPageInputs in;
    in.page = m_nIndex;
    in.origin = nEditSource;
    for (int32_t flag = 0; flag < cEdChara::kInheritGroupCount; ++flag)
        if (CharaInheritGroups[flag].page == m_nIndex)
            if (cCtrlCheck<uint8_t>* box = InheritBox(flag))
                in.inherit[static_cast<size_t>(flag)] = box->GetCheck() ? 1 : 0;
    in.sourceKind = m_Work.m_cInheritKind;
    in.operation = m_Work.m_cControl;
    in.sightKind = m_Work.m_cSight;
    in.graphicKind = m_Work.m_cGraphicKind;
    in.markKind = m_Work.m_cMarkDisplay;
    in.actionRange = m_Work.m_cActionRange;
    in.hasGroup = m_Work.m_bHasGroup;
    // Leaves `value` as taken from m_Work when this page binds no such combo.
    auto combo = [this](uint16_t id, int32_t& value) {
        if (cCtrlCombo<int8_t>* c = Combo8(id))
            value = c->GetSelData();
    };
    switch (m_nIndex) {
    case 0:
        combo(1268, in.sourceKind);
        combo(1256, in.operation);
        break;
    case 1:
        combo(1267, in.sightKind);
        combo(1254, in.graphicKind);
        combo(1260, in.markKind);
        break;
    case 2:
        combo(1257, in.actionRange);
        if (cCtrlCheck<uint8_t>* group = Check(1180))
            in.hasGroup = group->GetCheck();
        break;
    default: break;
    }
    const CharaPageEnables enables = DeriveCharaPage(in);
    // A page that binds no check box 1180 gets null from Check and clears nothing.
    if (enables.clearHasGroup)
        if (cCtrlCheck<uint8_t>* group = Check(1180))
            group->SetCheck(0);
    for (const auto& [id, on] : enables.enable)
        EnableId(id, on);
}

// Moves to the neighbouring entry of page 1's list copy, so a page without an owner sheet stops
// after the read back. StepEdit works on a separate copy, which leaves m_Work as it was if the
// step is refused. Only this page is refreshed here; the others receive the new record when
// KillActive shares it, which Apply also triggers.
void cPageCharaBase::Step(int32_t step)
{
    ReadBack();
    cPageChara1* first = m_pOwnerSheet ? m_pOwnerSheet->Page1() : nullptr;
    if (!first)
        return;
    cEdChara work = m_Work;
    if (!StepEdit(m_Project, work, first->m_ListCopy, step))
        return;
    Refresh(work);
    SelectFirstRows();
}

// Reads the controls first so that values just typed are not lost, lets ApplyInherit change
// m_Work, then shows the result. m_bInitialized is put back to its former value rather than set to
// 1, so a call during loading does not mark the page ready too early. The lists are not reloaded.
void cPageCharaBase::ReapplyInherit()
{
    ControlsToData();
    m_Work.ApplyInherit();
    const int32_t initialized = m_bInitialized;
    m_bInitialized = 0;
    DataToControls();
    m_bInitialized = initialized;
}

// The step buttons work alike on every page and are handled here; each other command goes to the
// page's own PageCommand.
void cPageCharaBase::OnOwnCommand(WPARAM wParam, LPARAM)
{
    const uint16_t id = LoWord(wParam);
    if (id == 1021 || id == 1022) {
        Step(id == 1021 ? -1 : +1);
        return;
    }
    PageCommand(id, HiWord(wParam));
}

// Looks for the changed id among this page's inheritance boxes first. Any other control is passed
// to PageChanged, where each page decides what has to follow.
void cPageCharaBase::OnCtrlChanged(uint16_t id)
{
    for (int32_t flag = 0; flag < cEdChara::kInheritGroupCount; ++flag) {
        if (CharaInheritGroups[flag].page != m_nIndex || CharaInheritGroups[flag].box != id)
            continue;
        // Ticking a box applies the inheritance at once. Clearing it keeps the values now shown
        // and only works out again which controls are enabled.
        if (InheritBox(flag)->GetCheck())
            ReapplyInherit();
        Derive();
        OnPaint();
        return;
    }
    PageChanged(id);
}

// These lookups give null when the page binds no control of that width and id. EnableId relies on
// this to try one width after another.
cCtrlEditVal<int8_t>* cPageCharaBase::Value8(uint16_t id) { return CtrlWithId(m_Values8, id); }
cCtrlEditVal<int32_t>* cPageCharaBase::Value32(uint16_t id) { return CtrlWithId(m_Values32, id); }
cCtrlCheck<uint8_t>* cPageCharaBase::Check(uint16_t id) { return CtrlWithId(m_Checks, id); }

// Null for a flag out of range or a group that belongs to another page, so callers such as Rules
// test the result before using it.
cCtrlCheck<uint8_t>* cPageCharaBase::InheritBox(int32_t flag)
{
    if (flag < 0 || flag >= cEdChara::kInheritGroupCount || CharaInheritGroups[flag].page != m_nIndex)
        return nullptr;
    return CtrlWithId(m_InheritChecks, CharaInheritGroups[flag].box);
}

// Number fields are enabled through their own Enable, found by trying 8, 16 and 32 bits in turn.
// Combos, check boxes and buttons are in none of these lists and are enabled as plain windows.
void cPageCharaBase::EnableId(uint16_t id, bool enable)
{
    if (auto* v8 = Value8(id))
        v8->Enable(enable);
    else if (auto* v16 = Value16(id))
        v16->Enable(enable);
    else if (auto* v32 = Value32(id))
        v32->Enable(enable);
    else
        EnableWindow(GetDlgItem(m_hWnd, id), enable);
}

// Draws the chara into a 32 by 32 image and puts it on the label. An id that is missing or is not
// a QLabel makes the cast return null, and nothing is drawn.
void cPageCharaBase::DrawPicture(uint16_t id, const cEdChara& shown)
{
    auto* label = qobject_cast<QLabel*>(GetDlgItem(m_hWnd, id));
    if (!label)
        return;
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    {
        // The inner block ends the painter before the image is used; a QImage should not be handed
        // on while a QPainter is still active on it.
        QPainter painter(&picture);
        DrawCharaImage(painter, 0, 0, shown, false);
    }
    label->resize(32, 32);
    ShowImageOnLabel(label, picture);
}

// Skips drawing until the page is initialised, because Shown reads controls that may not be
// attached or filled before then.
void cPageCharaBase::OnPaint()
{
    if (m_hWnd && m_bInitialized)
        DrawPicture(1060, Shown());
}

// Closing one page of the sheet closes the whole sheet, with false passed to Finish, while a
// hosted page closes only itself. The close message returns at once and never reaches the base
// handler. A right click is handled after the base has processed it.
LRESULT cPageCharaBase::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        if (m_pOwnerSheet)
            m_pOwnerSheet->Finish(false);
        else
            Close(0);
        return 1;
    }
    const LRESULT result = cBoundDialog::DialogProc(window, message, wParam, lParam);
    if (message == WM_RBUTTONUP)
        OnRightButtonUp();
    return result;
}

// The field's type picks the overload and with it the entry list, so changing a field's width also
// changes whether Value8, Value16 or Value32 finds its control. The entry refers to the field
// itself, which must therefore live as long as the binding.
void cPageCharaBase::Value(uint16_t id, int8_t* field, int8_t minimum, int8_t maximum, uint16_t spin)
{
    AddEntry(m_Values8).Set(id, field, minimum, maximum, spin, int8_t(1));
}
void cPageCharaBase::Value(uint16_t id, int16_t* field, int16_t minimum, int16_t maximum, uint16_t spin)
{
    AddEntry(m_Values16).Set(id, field, minimum, maximum, spin, int16_t(1));
}
void cPageCharaBase::Value(uint16_t id, int32_t* field, int32_t minimum, int32_t maximum, uint16_t spin)
{
    AddEntry(m_Values32).Set(id, field, minimum, maximum, spin, 1);
}
void cPageCharaBase::Combo(uint16_t id, int8_t* field, const char* const* items, int32_t first)
{
    AddEntry(m_Combos8).Set(id, field, items, first);
}
// The names come by pointer, so callers pass vectors that are members of the page and outlive the
// entry.
void cPageCharaBase::Combo(uint16_t id, int8_t* field, const std::vector<std::string>* items, int32_t first)
{
    AddEntry(m_Combos8).Set(id, field, items, first);
}
void cPageCharaBase::Combo(uint16_t id, int16_t* field, const std::vector<std::string>* items, int32_t first)
{
    AddEntry(m_Combos16).Set(id, field, items, first);
}
void cPageCharaBase::CheckBox(uint16_t id, uint8_t* field) { AddEntry(m_Checks).Set(id, field); }
void cPageCharaBase::CheckBox(uint16_t id, int8_t* field) { AddEntry(m_ChecksSigned).Set(id, field); }
void cPageCharaBase::Text(uint16_t id, std::string* field, int32_t maxChars)
{
    AddEntry(m_Texts).Set(id, field, maxChars, 1);
}
void cPageCharaBase::Buttons(std::initializer_list<uint16_t> ids)
{
    for (uint16_t id : ids)
        AddEntry(m_Buttons).Set(id);
}

// ---------------------------------------------------------------- page 1

cPageChara1::cPageChara1(cSheetCharaData& sheet, PaletteProject& project, cWindowRegistry* registry)
    : cPageCharaBase(IDD_PAGE_CHARA1, 0, &sheet, project, registry)
{
    TakeEntryList(m_ListCopy);
    // With no definition set for editing, the page starts from a default one, and Refresh gives it
    // its first flow.
    Refresh(lpEditChara ? *lpEditChara : cEdChara());
}

// EditConditionRow receives the address of m_pChooser, so the chooser it leaves there belongs to
// this page and is deleted with it.
cPageChara1::~cPageChara1()
{
    DeleteDialog(m_pChooser);
}

// Lists the charas of the source named by m_Work.m_cInheritKind, which must be set beforehand. The
// list is cleared first, so a kind without a source, or a source without charas, leaves it empty.
void cPageChara1::FillSourceNames()
{
    m_SourceNames.clear();
    const PaletteLists* source = InheritSourceLists(m_Work.m_cInheritKind);
    if (source && source->charas)
        MakeEntryNames(m_SourceNames, *source->charas);
}

void cPageChara1::Bind()
{
    // Where the edited definition comes from decides which sources it may inherit from: a placed
    // chara, a stage palette entry and anything else each get a list of their own.
    const char* const* kinds = nEditSource == kEditPlaced          ? InheritSourceNames
                               : nEditSource == kEditStagePalette ? InheritSourceNamesCommon
                                                                  : InheritSourceNamesNone;
    FillSourceNames();
    Combo(1268, &m_Work.m_cInheritKind, kinds);
    Combo(1269, &m_Work.m_wInheritIndex, &m_SourceNames, 1);
    Text(1002, &m_Work.m_strName, 20);
    Combo(1256, &m_Work.m_cControl, ControlNames);
    Combo(1257, &m_Work.m_cPlayer, PlayerNumberNames);
    Value(1261, &m_Work.m_cFaction, 0, 7, 1262);
    Value(1263, &m_Work.m_cCharaId, 0, 99, 1264);
    Combo(1255, &m_Work.m_cJudge, ConditionJudgeNames);
    CheckBox(1051, &m_Work.m_bLatch);
    CheckBox(1052, &m_Work.m_cFacingRight);
    Value(1259, &m_Work.m_cClones, 0, 32, 1260);
    Value(1040, &m_Work.m_wOffsetX, -640, 640, 1045);
    Value(1046, &m_Work.m_wOffsetXClone, -640, 640, 1047);
    Value(1048, &m_Work.m_wOffsetY, -640, 640, 1049);
    Value(1050, &m_Work.m_wOffsetYClone, -640, 640, 1054);
    CheckBox(1053, &m_Work.m_bMirrorX);
    CheckBox(1055, &m_Work.m_bMirrorY);
    Buttons({1041, 1042, 1043});
    const ListInstance* instance = FindListInstance(IDD_PAGE_CHARA1, 1044);
    // The list edits m_Work.m_conditions by way of m_WorkConditions and m_EditCondition. The row
    // formatter captures nothing, so it does not depend on this page.
    SetListBinding<cEdCondition>(m_cgConditions.m_Bind, *instance, &m_Work.m_conditions, &m_WorkConditions,
                                 &m_EditCondition, [](std::string& text, int32_t row, const cEdCondition* condition) {
                                     // The environment is fetched for every row, so the text
                                     // follows the variable lists set at that time; an empty list
                                     // stands in for one that is not set.
                                     static GValInfoList none;
                                     const ConditionEnv& env = ConditionEnvironment();
                                     ConditionRowContext context{1, env.commonVariables ? *env.commonVariables : none,
                                                                 env.stageVariables ? *env.stageVariables : none};
                                     FormatConditionRow(text, row, *condition, context);
                                 });
}

// The editor factory is set before the list is attached. It returns null without a context or when
// memory runs out.
void cPageChara1::AttachLists()
{
    m_cgConditions.m_Ctrl.SetEditorFactory([](const cListEditorArgs& args) -> cDialog* {
        return args.m_pContext ? new (std::nothrow) cDlgCondSelect(args.m_pParent, *args.m_pContext, args.m_pRegistry)
                               : nullptr;
    });
    AttachCtrl(this, m_cgConditions);
    ConfigureListCommands(m_cgConditions.m_Ctrl, *FindListInstance(IDD_PAGE_CHARA1, 1044));
    // The shared clipboard is taken over only while the list's own is empty. Refresh comes through
    // here again, and rows copied in this window must not be replaced by older shared ones.
    if (m_cgConditions.m_Ctrl.m_Clipboard.empty())
        m_cgConditions.m_Ctrl.m_Clipboard = SharedConditionClipboard();
}

void cPageChara1::ListsToData() { m_cgConditions.m_Ctrl.CtrlToData(); }

void cPageChara1::DataToLists()
{
    m_cgConditions.m_Ctrl.DataToCtrl();
    m_cgConditions.m_Ctrl.SetCurSel(0, 1);
}

// Combo 1257 is hidden after the base rules, whatever they decided about it. It is still bound, so
// m_cPlayer goes through loading and read back like the other fields.
void cPageChara1::Rules()
{
    cPageCharaBase::Rules();
    if (m_hWnd)
        ShowWindow(GetDlgItem(m_hWnd, 1257), false);
}

// The new kind goes into m_Work first, because FillSourceNames reads it from there. Both branches
// end in ReapplyInherit, which shows the outcome in the controls.
void cPageChara1::OnSourceKindChanged()
{
    cCtrlCombo<int8_t>* kind = Combo8(1268);
    const int8_t value = kind ? kind->GetSelData() : 0;
    m_Work.m_cInheritKind = value;
    if (value == 0) {
        for (size_t i = 0; i < m_InheritChecks.size(); ++i)
            m_InheritChecks[i].m_Ctrl.SetCheck(0);
        ControlsToData();
        // The loop above reaches only the boxes of this page. Filling the whole vector also clears
        // the groups whose boxes are on other pages, so kind 0 leaves nothing inherited.
        m_Work.m_bbInherit.Fill(0);
    } else {
        // The index combo must get its items again, as another source kind has other charas.
        FillSourceNames();
        if (auto* index = CtrlWithId(m_Combos16, 1269))
            index->SetItemList(&m_SourceNames);
    }
    ReapplyInherit();
}

// Picking another source entry applies the inheritance again, and a new facing redraws the
// preview. Derive runs after every change, including those that need no step of their own.
void cPageChara1::PageChanged(uint16_t id)
{
    switch (id) {
    case 1268: OnSourceKindChanged(); break;
    case 1269: ReapplyInherit(); break;
    case 1052: OnPaint(); break;
    default: break;
    }
    Derive();
}

// A copy of m_Work with the facing box as it stands now, so the preview follows the box without a
// read back.
cEdChara cPageChara1::Shown()
{
    cEdChara shown = m_Work;
    if (m_hWnd)
        if (auto* facing = CtrlWithId(m_ChecksSigned, 1052))
            shown.m_cFacingRight = static_cast<int8_t>(facing->GetCheck());
    return shown;
}

void cPageChara1::EditCondition(int32_t isNew)
{
    EditConditionRow(m_cgConditions.m_Ctrl, m_WorkConditions, &m_pChooser, m_pWindowRegistry, isNew, 1);
}

// Returns true when the command was for the condition list. Every notification of list 1044 counts
// as handled, though only a double click opens the editor. Changes made here end with CtrlToData,
// so m_Work.m_conditions matches the rows shown.
bool cPageChara1::PageCommand(uint16_t id, uint16_t code)
{
    auto& list = m_cgConditions.m_Ctrl;
    switch (id) {
    case 1044:
        if (code == LBN_DBLCLK)
            EditCondition(0);
        return true;
    case 1042: EditCondition(0); return true;
    case 1043:
        list.Delete(list.m_nCurRow, 0);
        list.CtrlToData();
        return true;
    // The insert button and two menu commands lead to the same insertion.
    case 1041:
    case 40033:
    case 40042: EditCondition(1); return true;
    default: break;
    }
    // Other commands are offered to the list as a shortcut first and as a menu entry second; if
    // neither takes it, the caller gets false.
    if (list.OnAccelCommand(MakeWParam(id, code)) || list.OnMenuCommand(MakeWParam(id, code))) {
        list.CtrlToData();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- page 2

cPageChara2::cPageChara2(cSheetCharaData& sheet, PaletteProject& project, cWindowRegistry* registry)
    : cPageCharaBase(IDD_PAGE_CHARA2, 1, &sheet, project, registry)
{
    const cDatabase& database = DatabaseOf(project);
    // Rules passes this count on, since the permitted image range of a graphic kind can depend on
    // it.
    m_nSpecialCount = static_cast<int32_t>(database.m_BmpCharaExcs.size());
    // Both name lists are filled before Refresh, which binds the combos to them.
    MakeDbNameList(m_AnimeSets, database.m_AnimeSets, nullptr, 0, 2, 1);
    MakeDbNameList(m_CharaEffects, database.m_CharaEffects, "\x82\xC8\x82\xB5" /* なし */, 0, 3, 0);
    Refresh(lpEditChara ? *lpEditChara : cEdChara());
}

void cPageChara2::Bind()
{
    Combo(1254, &m_Work.m_cGraphicKind, GraphicKindNames);
    Value(1036, &m_Work.m_wGraphic, 1, 999, 1037);
    Value(1038, &m_Work.m_wGraphicShift, -999, 999, 1039);
    Combo(1263, &m_Work.m_wAnimeSet, &m_AnimeSets);
    Value(1256, &m_Work.m_cZ, 0, 7, 1257);
    // This combo overload takes an int8_t pointer and the field has another type, hence the cast;
    // the selection is stored in the field's own byte.
    Combo(1258, reinterpret_cast<int8_t*>(&m_Work.m_bTransparent), TransparentNames);
    Combo(1270, &m_Work.m_wEffect, &m_CharaEffects);
    Combo(1452, &m_Work.m_cEffectRun, PlaybackModeNames);
    CheckBox(1186, &m_Work.m_bEffectLoop);
    Combo(1264, &m_Work.m_wDeathEffect, &m_CharaEffects);
    Combo(1179, &m_Work.m_cDeathEffectRun, PlaybackModeNames);
    Combo(1260, &m_Work.m_cMarkDisplay, MarkDisplayNames);
    Value(11040, &m_Work.m_wMark, 0, 119, 1047);
    CheckBox(1059, &m_Work.m_cFixedFacing);
    Combo(1265, &m_Work.m_cFlight, FlightNames);
    Combo(1261, &m_Work.m_cInvincible, InvincibleNames);
    Combo(1271, &m_Work.m_cInvincibleEffect, kInvincibleEffectNames);
    Combo(1262, &m_Work.m_cBlock, BlockOnOffNames);
    Combo(1266, &m_Work.m_cGiant, GiantNames, 1);
    CheckBox(1061, &m_Work.m_bSyncAutoScroll);
    Combo(1267, &m_Work.m_cSight, SightNames);
    Value(1268, &m_Work.m_cSightRange, 0, 40, 1269);
    Buttons({1446, 1445});
}

// Adjusts the image and shift fields to the graphic kind selected in the combo. While box 9, the
// inheritance box of the graphic row, is ticked, ranges and picker button stay as the base rules
// left them.
void cPageChara2::Rules()
{
    cPageCharaBase::Rules();
    cCtrlCheck<uint8_t>* box = InheritBox(9);
    if (box && box->GetCheck())
        return;
    const GraphicKindRule rule = CharaGraphicKindRuleOf(Combo8(1254)->GetSelData(), m_nSpecialCount);
    for (auto [id, range] : {std::pair{uint16_t(1036), rule.image}, std::pair{uint16_t(1038), rule.frame}}) {
        cCtrlEditVal<int16_t>* value = Value16(id);
        value->SetRange(static_cast<int16_t>(range.minimum), static_cast<int16_t>(range.maximum));
        // The value is read and shown again after the range changes, so the field displays what it
        // holds under the new limits.
        value->ShowValue(value->GetValue(), 1);
    }
    // This has to follow the base rules, which would otherwise have the last word on the picker
    // button.
    EnableId(1446, rule.pickEnabled);
}

// Derive comes first because a new graphic kind changes the ranges of 1036 and 1038, and the
// preview then reads those fields.
void cPageChara2::PageChanged(uint16_t id)
{
    Derive();
    if (id == 1254 || id == 1036 || id == 1038 || id == 11040 || id == 1265 || id == 1261 || id == 1262 ||
        id == 1260)
        OnPaint();
}

// Both picker buttons work on a local copy of the number and write it back only on IDOK, so a
// cancelled choice changes nothing. Button 1446 picks by the kind now selected, 1445 always with
// kind 4.
bool cPageChara2::PageCommand(uint16_t id, uint16_t)
{
    if (id == 1446) {
        int16_t cell = Value16(1036)->GetValue();
        if (SelectGraphicCellByKind(&cell, Combo8(1254)->GetSelData(), this, nullptr) == IDOK)
            Value16(1036)->SetValue(cell);
        return true;
    }
    if (id == 1445) {
        int16_t cell = Value16(11040)->GetValue();
        if (SelectGraphicCell(&cell, 4, this, nullptr) == IDOK)
            Value16(11040)->SetValue(cell);
        return true;
    }
    return false;
}

// Overlays the live selections that affect the picture on a copy of m_Work. Before the window
// exists there are no controls to read, and the stored values are returned.
cEdChara cPageChara2::Shown()
{
    cEdChara shown = m_Work;
    if (!m_hWnd)
        return shown;
    shown.m_cGraphicKind = Combo8(1254)->GetSelData();
    shown.m_wGraphic = Value16(1036)->GetValue();
    shown.m_wGraphicShift = Value16(1038)->GetValue();
    shown.m_wAnimeSet = CtrlWithId(m_Combos16, 1263)->GetSelData();
    shown.m_cFlight = Combo8(1265)->GetSelData();
    shown.m_cInvincible = Combo8(1261)->GetSelData();
    shown.m_cBlock = Combo8(1262)->GetSelData();
    shown.m_cMarkDisplay = Combo8(1260)->GetSelData();
    shown.m_wMark = Value16(11040)->GetValue();
    return shown;
}

// The same picture is drawn twice: the base fills 1060 in the page head, and this adds 1070 beside
// the graphic fields.
void cPageChara2::OnPaint()
{
    cPageCharaBase::OnPaint();
    if (m_hWnd && m_bInitialized)
        DrawPicture(1070, Shown());
}

// ---------------------------------------------------------------- page 3

cPageChara3::cPageChara3(cSheetCharaData& sheet, PaletteProject& project, cWindowRegistry* registry)
    : cPageCharaBase(IDD_PAGE_CHARA3, 2, &sheet, project, registry)
{
    MakeDbNameList(m_Effects, DatabaseOf(project).m_Effects, "\x82\xC8\x82\xB5" /* なし */, 0, 2, 0);
    Refresh(lpEditChara ? *lpEditChara : cEdChara());
}

void cPageChara3::Bind()
{
    // The limit for the large numbers on this page. HP starts at 1 while SP and defence may be 0;
    // body power and score may go down to -999999.
    constexpr int32_t kBig = 999999;
    Value(1061, &m_Work.m_nHp, 1, kBig, 1062);
    Value(1063, &m_Work.m_nSp, 0, kBig, 1064);
    Combo(1231, &m_Work.m_cBodyHitRange, BodyHitRangeNames);
    Value(1065, &m_Work.m_nBodyPower, -kBig, kBig, 1066);
    Value(1067, &m_Work.m_cBodyImpact, -20, 20, 1068);
    Combo(1230, &m_Work.m_wBodyEffect, &m_Effects);
    Value(1081, &m_Work.m_nDefence, 0, kBig, 1082);
    Value(1069, &m_Work.m_cImpactResist, 0, 20, 1070);
    Value(1259, &m_Work.m_wStopEase, 0, 200, 1260);
    Combo(1257, &m_Work.m_cActionRange, ActionRangeNames);
    Combo(1078, &m_Work.m_cActionJudge, ActionJudgeNames);
    CheckBox(1180, &m_Work.m_bHasGroup);
    Value(1079, &m_Work.m_wGroup, 0, 59, 1080);
    Value(1071, &m_Work.m_nScore, -kBig, kBig, 1072);
    CheckBox(1077, &m_Work.m_bCarryItem);
}

void cPageChara3::Rules()
{
    cPageCharaBase::Rules();
}

// ---------------------------------------------------------------- sheet

void cSheetCharaData::CreatePages()
{
    // The order must match the index each page gives its base, since Page and ShareData look pages
    // up by position. A failed allocation yields a null entry, and the window opens only if
    // TakePages accepts the set.
    if (TakePages({new (std::nothrow) cPageChara1(*this, m_Project, m_pWindowRegistry),
                   new (std::nothrow) cPageChara2(*this, m_Project, m_pWindowRegistry),
                   new (std::nothrow) cPageChara3(*this, m_Project, m_pWindowRegistry),
                   new (std::nothrow) cPageChara4(*this, m_Project, m_pWindowRegistry)}))
        Open("\x83L\x83\x83\x83\x89\x83" "f\x81[\x83^" /* キャラデータ */);
}

// Must run before ShowPage on a page change: leaving shares the edits, and the next page then
// loads them from its refreshed copy. An index without a page does nothing.
void cSheetCharaData::LeavePage(int32_t index)
{
    if (cPageCharaBase* left = Page(index))
        left->KillActive();
}

void cSheetCharaData::ShowPage(int32_t index)
{
    if (cPageCharaBase* shown = Page(index))
        shown->SetActive();
}

cPageCharaBase* cSheetCharaData::Page(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Pages.size()
               ? static_cast<cPageCharaBase*>(m_Pages[static_cast<size_t>(index)])
               : nullptr;
}

// The cast holds because CreatePages puts cPageChara1 first. The result is null while there are no
// pages.
cPageChara1* cSheetCharaData::Page1() const
{
    return static_cast<cPageChara1*>(Page(0));
}

// Refreshes every page but the source, whose m_Work is the very object `chara` refers to and needs
// no copying onto itself.
void cSheetCharaData::ShareData(int32_t source, const cEdChara& chara)
{
    for (int32_t i = 0; i < 4; ++i)
        if (i != source)
            if (cPageCharaBase* page = Page(i))
                page->Refresh(chara);
}

// Stores the edit from whichever page is in front. If page 3 is shown, KillActive reads it and
// copies the record to pages 1, 2 and 4, so page 1's m_Work is complete when ApplyEdit takes it
// together with the list copy.
void cSheetCharaData::Apply()
{
    // Falls back on the last shown page when the sheet reports no current one.
    cPageCharaBase* current = Page(GetCurPage() < 0 ? m_nShownPage : GetCurPage());
    cPageChara1* first = Page1();
    if (!current || !first)
        return;
    current->KillActive();
    if (current == first)
        first->ReadBack();
    // Remembers the page through the caller's pointer, which may be null but must otherwise
    // outlive the window.
    if (m_pLastPage)
        *m_pLastPage = m_nShownPage;
    ApplyEdit(m_Project, first->m_Work, first->m_ListCopy);
}

// Saves page 1's copied conditions beyond this window; AttachLists picks them up when a later
// window's list has none of its own.
void cSheetCharaData::StoreClipboards()
{
    if (Page1())
        SharedConditionClipboard() = Page1()->m_cgConditions.m_Ctrl.m_Clipboard;
}

// Holds at most one chara window and owns it; assigning another to the slot destroys the previous
// one.
std::unique_ptr<cSheetCharaData>& CharaWindowHolder()
{
    static std::unique_ptr<cSheetCharaData> holder;
    return holder;
}

cSheetCharaData* OpenCharaWindow(PaletteProject& project, cWindowRegistry* registry, int32_t* lastPage,
                                 std::function<void()> onClosed)
{
    // The holder is passed as a function, so the helper can reach the slot itself. The registry
    // appears twice, once for the helper and once among the values the new window is built from.
    return OpenHeldDefinitionWindow(CharaWindowHolder, registry, project, registry, lastPage, std::move(onClosed));
}
