/*
 * Pins down the constant tables that describe flows, commands, conditions, statuses, states and
 * shot parameters, together with the small functions that work on the same numbers. The table
 * texts are Shift-JIS, so expected Japanese texts are written here in UTF-8 and pass through
 * Utf8ToSjis before they are compared. An entry is looked up by its position, so inserting,
 * removing or reordering a row shifts the meaning of the rows after it; the checks on ends, counts
 * and single rows are there to notice that. The tests share no state and can run in any order.
 */
#include "data/Command.h"
#include "data/CommandKinds.h"
#include "data/Move.h"
#include "data/Shot.h"
#include "framework/ShiftJis.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// The row count is not pinned by this struct, since the size is taken from the table itself. A
// table whose length matters needs its own check, as TriggerKindNames has below.
struct TextTable {
    const char* name;
    const char* const* texts;
    size_t size;  // the end entry included
    const char* first;
    const char* last;
};

// std::size needs the array itself, so a table must be visible with its bound; a plain pointer
// would not compile. #t keeps the table's name for the trace.
#define TABLE(t, first, last) TextTable{#t, t, std::size(t), first, last}

TEST(FlowTablesTest, EveryTextTableHasItsLengthEndsAndTerminator)
{
    const TextTable tables[] = {
        TABLE(TriggerKindNames, "常時", "なし（フローの操作コマンドで実行）"),
        TABLE(FlowIdNames, "-", "Z"),
        TABLE(FlowGroupNames, "-", "z"),
        TABLE(ConditionJudgeNames, "全ての条件が真なら成立", "1つ以上の条件が真なら成立"),
        TABLE(KeyJudgeNames, "全てのキーが真なら成立", "1つだけキーが真なら成立"),
        TABLE(KeyStateNames, "--", "離"),
        TABLE(CompareOpNames, "である", "より下"),
        TABLE(TruthNames, "なら", "でないなら"),
        TABLE(WithinNames, "以内", "外"),
        TABLE(DistanceTargetNames, "主人公", "ターゲット"),
        TABLE(DistanceAxisNames, "横", "円"),
        TABLE(StateConditionNames, "左向き", "画面内にいる"),
        TABLE(SubjectNames, "自分", "ターゲット"),
        TABLE(SubjectSystemNames, "自分", "システム"),
        TABLE(HeroSubjectNames, "主人公", "ターゲット"),
        TABLE(HeroSubjectSystemNames, "主人公", "システム"),
        TABLE(OperandKindNames, "ステータス", "変数"),
        TABLE(ValueKindNames, "定数", "変数"),
        TABLE(VariableKindNames, "コモン変数", "ステージ変数"),
        TABLE(CharaVarNames, "1 キャラ変数-1", "8 キャラ変数-8"),
        TABLE(FlowOperationNames, "開始", "永久停止"),
        TABLE(FlowTargetNames, "このフロー", "IDで指定"),
        TABLE(ArithOpNames, "＝", "X ％"),
        TABLE(CalcModeNames, "通常の計算", "現在値に対する％で指定"),
        TABLE(OnNames, "ON", "ON"),
        TABLE(StageClearTypeNames, "次のステージへ", "ワールドクリア"),
        TABLE(ClearFacingNames, "左向き", "ステージクリア時の向きと同じ"),
        TABLE(MessagePositionNames, "画面中央に表示", "ステージ座標で指定"),
        TABLE(MessageDurationNames, "進行キーが押されるまで表示", "時間で指定"),
        TABLE(TargetSelectNames, "主人公", "キャラ(キャラIDで指定)"),
        TABLE(TargetRangeNames, "全範囲（画面内のキャラ優先）", "画面内のみ"),
        TABLE(ItemPaletteNames, "コモンパレット", "ステージパレット"),
        TABLE(ItemPaletteNamesCommon, "コモンパレット", "コモンパレット"),
        TABLE(EffectPositionNames, "画面中央に表示", "ステージ座標で指定"),
        TABLE(PictureDurationNames, "進行キーが押されるまで表示", "時間で指定"),
        TABLE(PlaybackModeNames, "通常実行", "往復実行"),
        TABLE(ShowHideNames, "表示", "反転(表示⇔非表示)"),
        TABLE(MoveAimTypeNames, "方向で指定", "目標座標で指定"),
        TABLE(WarpAimTypeNames, "方向と距離で指定", "目標座標で指定"),
        TABLE(DirectionNames, "前", "入力方向"),
        TABLE(TargetCoordTypeNames, "配置位置からの相対座標", "画面座標"),
        TABLE(WarpTargetCoordTypeNames, "相対座標", "画面座標"),
        TABLE(RotationNames, "右回り", "左向きなら左回り、右向きなら右回り"),
        TABLE(FacingNames, "左を向く", "最後にブロックが当たった方の逆を向く"),
        TABLE(TimeSpeedDistanceTypeNames, "時間と速度を指定", "速度と距離を指定"),
        TABLE(CircleTimingTypeNames, "時間を指定", "速度を指定"),
        TABLE(JumpTypeNames, "高さがキーで調節できない", "慣性移動速度に応じて高さを決定(主人公のみ有効)"),
        TABLE(DistanceUnitNames, "(hbl)で指定", "(dot)で指定"),
        TABLE(ShotFormationNames, "直進A", "包囲"),
        TABLE(ShotTargetNames, "ターゲット", "自分"),
        TABLE(ShotTrajectoryNames, "直進", "落下"),
        TABLE(BlockSummonTypeNames, "ブロックを召喚", "ブロックがなければ召喚、ブロックがあれば消す"),
        TABLE(SummonPaletteNames, "コモンパレット", "ステージパレット"),
        TABLE(SummonPaletteNamesCommon, "コモンパレット", "コモンパレット"),
        TABLE(SummonSideTypeNames, "パレットの設定に準ずる", "番号で指定"),
    };
    for (const TextTable& t : tables) {
        // All tables fail on the same lines, so the trace is what tells which one it was.
        SCOPED_TRACE(t.name);
        // Guards the size - 2 below: the size is unsigned, so 0 or 1 would wrap around to a huge
        // index.
        ASSERT_GE(t.size, 2u);
        EXPECT_EQ(std::string(t.texts[0]), Utf8ToSjis(t.first));
        // The last real text sits just before the end entry: with the 21 entries of
        // TriggerKindNames it is entry 19, and entry 20 is the empty one.
        EXPECT_EQ(std::string(t.texts[t.size - 2]), Utf8ToSjis(t.last));
        EXPECT_STREQ(t.texts[t.size - 1], "");
        // Stops short of the end entry. An empty text any earlier would look like the end to a
        // reader that walks up to the first empty one.
        for (size_t i = 0; i + 1 < t.size; ++i)
            EXPECT_STRNE(t.texts[i], "") << "entry " << i;
    }
    // 20 trigger kinds and the end entry.
    EXPECT_EQ(std::size(TriggerKindNames), 21u);
    // Entry 0 is "-" in both tables, so the letters count from 1.
    EXPECT_STREQ(FlowIdNames[1], "A");
    EXPECT_STREQ(FlowGroupNames[1], "a");
    EXPECT_EQ(std::string(DirectionNames[4]), Utf8ToSjis("前Y"));
}

TEST(FlowTablesTest, CommandKindsCarryTheirParameterCounts)
{
    // The position is the command kind, so a new kind in the middle moves all counts after it.
    // Kind 22, for example, takes 18 parameters.
    const int counts[kCommandKindCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0, 3, 9, 1,
                                           17, 0, 10, 18, 3, 2, 3, 1, 1, 8, 3, 3, 14, 8, 2, 1, 2, 0};
    // Unlike the plain text tables, this one has no end entry: kinds 0 to 36 fill all 37 rows.
    // Asserted first because the loop indexes the table by kind.
    ASSERT_EQ(std::size(CommandKindNames), 37u);
    for (int k = 0; k < kCommandKindCount; ++k)
        EXPECT_EQ(CommandKindNames[k].value, counts[k]) << "kind " << k;
    EXPECT_STREQ(CommandKindNames[0].text, "");
    EXPECT_EQ(std::string(CommandKindNames[CMD_WAIT].text), Utf8ToSjis("ウエイト"));
    EXPECT_EQ(std::string(CommandKindNames[CMD_MESSAGE].text), Utf8ToSjis("メッセージ"));
    EXPECT_EQ(std::string(CommandKindNames[CMD_STATUS].text), Utf8ToSjis("ステータスの操作"));
    EXPECT_EQ(std::string(CommandKindNames[CMD_CODE].text), Utf8ToSjis("コードの実行"));

    ASSERT_EQ(std::size(ConditionKindNames), 8u);
    EXPECT_STREQ(ConditionKindNames[0], "");
    EXPECT_EQ(std::string(ConditionKindNames[COND_COMMON_VAR]), Utf8ToSjis("コモン変数条件"));
    EXPECT_EQ(std::string(ConditionKindNames[COND_DISTANCE]), Utf8ToSjis("距離条件"));
}

TEST(FlowTablesTest, ItemCommandKindsMapOntoTheCharacterKindsFifteenHigher)
{
    // Table 1 marks an item command. Its kind 7 is character kind 7 + 15 = 22, which is
    // CMD_STATUS, and so it takes that kind's 18 parameters.
    cEdCommand item;
    item.m_cTable = 1;
    item.m_cKind = 7;
    EXPECT_EQ(item.CharaKind(), CMD_STATUS);
    EXPECT_EQ(cEdCommand::ParamCount(1, 7), 18);
    // The flow change exists for items alone, so its count cannot come from the character table;
    // CharaKind answers CMD_NONE for it below.
    EXPECT_EQ(cEdCommand::ParamCount(1, FCMD_FLOW_CHANGE), 2);
    EXPECT_EQ(cEdCommand::ParamCount(1, 21), 0);  // code
    // One past the last kind of each table gives -1, not 0, which is a valid count: item kind 21
    // maps to 36, the last character kind, and 22 would map to 37.
    EXPECT_EQ(cEdCommand::ParamCount(1, 22), -1);
    EXPECT_EQ(cEdCommand::ParamCount(0, 37), -1);
    item.m_cKind = FCMD_FLOW_CHANGE;
    EXPECT_EQ(item.CharaKind(), CMD_NONE);
}

TEST(FlowTablesTest, StatusAndStateRowsHoldTheirRanges)
{
    EXPECT_EQ(std::size(CharaStatusTable), 15u);
    EXPECT_EQ(std::size(SystemStatusTable), 5u);
    EXPECT_EQ(std::string(CharaStatusTable[1].text), "HP");
    EXPECT_EQ(CharaStatusTable[1].bHasMax, 1);
    EXPECT_EQ(CharaStatusTable[3].bHasMax, 0);
    // The operand may reach further down than the status itself, so the two limits are separate
    // columns.
    EXPECT_EQ(CharaStatusTable[7].nOperandMin, -121);
    EXPECT_EQ(CharaStatusTable[7].nMax, 119);
    EXPECT_EQ(CharaStatusTable[5].bPercent, 0);
    EXPECT_EQ(CharaStatusTable[10].nMin, -20);
    EXPECT_EQ(std::string(CharaStatusTable[14].text), Utf8ToSjis("倒したら獲得するスコア"));
    EXPECT_EQ(SystemStatusTable[1].nMin, -480);
    EXPECT_EQ(std::string(SystemStatusTable[4].text), Utf8ToSjis("残り人数"));

    // Expected values of one state. The last option's text is enough to show that the option list
    // is complete and in order at its end.
    struct Row {
        int state;
        size_t options;
        int min, max, def;
        const char* lastOption;
    };
    // For most rows the range is the option positions, such as 0 to 3 for four options. State 5
    // differs: its ten options go with the values 1 to 10, and its default is 1.
    const Row rows[] = {
        {0, 1, 0, 0, 0, "ON"},
        {1, 2, 0, 1, 0, "ON"},
        {3, 4, 0, 3, 0, "ON (ブロックに当たると即死)"},
        {4, 3, 0, 2, 0, "ON (ショットがすり抜ける)"},
        {5, 10, 1, 10, 1, "×100"},
        {6, 2, 0, 1, 0, "ON"},
    };
    for (const Row& r : rows) {
        const StateDescriptor& s = CharaStateTable[static_cast<size_t>(r.state)];
        SCOPED_TRACE(r.state);
        EXPECT_EQ(s.options.size(), r.options);
        EXPECT_EQ(s.nMin, r.min);
        EXPECT_EQ(s.nMax, r.max);
        EXPECT_EQ(s.nDefault, r.def);
        EXPECT_EQ(s.options.back(), Utf8ToSjis(r.lastOption));
    }
    EXPECT_EQ(CharaStateTable[5].text, Utf8ToSjis("巨大化"));
    // Asserted because options[1] is read below.
    ASSERT_EQ(ScrollStateTable[1].options.size(), 2u);
    EXPECT_EQ(ScrollStateTable[1].text, Utf8ToSjis("縦スクロール"));
    EXPECT_EQ(ScrollStateTable[0].options[1], Utf8ToSjis("オートスクロール"));
}

TEST(FlowTablesTest, ParameterDescriptorsGiveThreePerChoice)
{
    // Each choice owns three consecutive descriptors, used or not, so parameter p of choice c
    // (both from 0) is at 3 * c + p. The end entry of the name table has no descriptors, hence the
    // - 1.
    EXPECT_EQ(std::size(ShotFormationParams), 3 * (std::size(ShotFormationNames) - 1));
    EXPECT_EQ(std::size(ShotTrajectoryParams), 3 * (std::size(ShotTrajectoryNames) - 1));
    const ParamDescriptor& rows = ShotFormationParams[3 * 3 + 1];  // 落雷, parameter 2
    EXPECT_EQ(std::string(rows.label), Utf8ToSjis("列の数"));
    EXPECT_EQ(rows.minimum, 1);
    EXPECT_EQ(rows.maximum, 50);
    EXPECT_EQ(ShotFormationParams[2 * 3].defaultValue, 30);
    // A parameter the choice does not use keeps its place in the table with an empty label.
    EXPECT_STREQ(ShotFormationParams[4 * 3].label, "");
    // Choice 8, third parameter: 8 * 3 + 2 = 26.
    const ParamDescriptor& wave = ShotTrajectoryParams[8 * 3 + 2];
    EXPECT_EQ(std::string(wave.label), Utf8ToSjis("開始角度"));
    // A start angle of 360 would repeat 0, so the range ends at 359.
    EXPECT_EQ(wave.maximum, 359);
    EXPECT_EQ(ShotTrajectoryParams[5 * 3 + 1].defaultValue, 999);
    EXPECT_EQ(std::string(ShotTrajectoryParams[7 * 3 + 2].label), Utf8ToSjis("対象勢力"));
}

TEST(FlowTablesTest, InputDirectionFollowsTheKeyOrTheFacing)
{
    // Indexed by key position. Entry 0 is a filler that is not compared, because without a key the
    // result depends on the facing.
    const int expected[9] = {0, 2, 3, 6, 7, 8, 9, 10, 11};
    for (int position = 1; position <= 8; ++position) {
        // With a key held the facing must make no difference, so both facings expect the same
        // direction.
        EXPECT_EQ(ResolveInputDirection(position, 0), expected[position]);
        EXPECT_EQ(ResolveInputDirection(position, 1), expected[position]);
    }
    // Without a key the facing decides: 1 gives direction 3 and 0 gives direction 2, the same
    // results as key positions 2 and 1.
    EXPECT_EQ(ResolveInputDirection(0, 1), 3);
    EXPECT_EQ(ResolveInputDirection(0, 0), 2);
    EXPECT_EQ(ResolveInputDirection(9, 1), 3);   // outside the table: as no key
    EXPECT_EQ(ResolveInputDirection(-1, 0), 2);
}

} // namespace
