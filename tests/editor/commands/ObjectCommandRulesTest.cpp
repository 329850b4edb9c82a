/*
 * Checks the rules behind the object command editor without opening a dialog. One group of tests
 * builds commands through NewCommand and compares the defaults that come out, among them the shot
 * record that only some kinds carry. The rest ask the rule lookups directly: formation and
 * movement parameters, the cell of a shot graphic, and which dialog controls are enabled for given
 * control values. The tests share no state, and most of them walk a local table of cases and print
 * the failing kind or number.
 */
#include "commands/CommandRules.h"
#include "commands/ObjectCommandRules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Table and kind are set before the two rule calls because the command is the only thing those
// calls are given. The parameter list is sized first and the defaults are filled in after that.
cEdCommand NewCommand(int32_t table, int32_t kind)
{
    cEdCommand command;
    command.m_cTable = static_cast<int8_t>(table);
    command.m_cKind = static_cast<int8_t>(kind);
    ResizeCommandParams(command);
    SetObjectCommandDefaults(command);
    return command;
}

TEST(ObjectCommandRules, NewShotAndSwordDefaults)
{
    const cEdCommand shot = NewCommand(0, CMD_SHOT);
    // ASSERT rather than EXPECT, so that a missing record ends the test here instead of being
    // dereferenced below.
    ASSERT_TRUE(shot.m_pShot);
    EXPECT_EQ(shot.m_wTime, 1);
    EXPECT_EQ(shot.m_wAnime, 1);
    EXPECT_EQ(shot.m_wSound, 1);
    EXPECT_EQ(shot.m_pShot->m_wGraphic, 1);
    EXPECT_EQ(shot.m_pShot->m_wSpeed, 20);
    EXPECT_EQ(shot.m_pShot->m_nPower, 1);
    EXPECT_EQ(shot.m_pShot->m_cPierceBlocks, 1);
    EXPECT_EQ(shot.m_pShot->m_cZ, 3);
    EXPECT_EQ(shot.m_pShot->m_wEffect, 1);
    EXPECT_EQ(shot.m_pShot->m_bSameSide, 1);
    EXPECT_EQ(shot.m_pShot->m_cGiant, 1);

    const cEdCommand sword = NewCommand(0, CMD_SWORD);
    ASSERT_TRUE(sword.m_pShot);
    EXPECT_EQ(sword.m_wTime, 0) << "the sword's run time follows its type";
    EXPECT_EQ(sword.m_pShot->m_cPierceBlocks, 1);
    EXPECT_EQ(sword.m_pShot->m_cPierceCharas, 1);
    EXPECT_EQ(sword.m_pShot->m_cVanishOnShot, 0);
    EXPECT_EQ(sword.m_pShot->m_nPower, 10);
    EXPECT_EQ(sword.m_pShot->m_cZ, 3);
}

TEST(ObjectCommandRules, NewSummonDefaultsPerKind)
{
    struct Case {
        int32_t kind;
        uint8_t failHero, failEnemy, flipX, noScore, lifetimeOn;
        int16_t lifetime;
    };
    // Values follow the member order of Case. A block summon fails on enemies and has no lifetime,
    // while the character and item summons have the lifetime switched on at 100.
    const Case cases[] = {
        {CMD_SUMMON_BLOCK, 0, 1, 1, 0, 0, 0},
        {CMD_SUMMON_CHARA, 0, 0, 1, 1, 1, 100},
        {CMD_SUMMON_ITEM, 0, 0, 1, 1, 1, 100},
    };
    for (const Case& c : cases) {
        const cEdCommand command = NewCommand(0, c.kind);
        ASSERT_TRUE(command.m_pShot) << c.kind;
        const cEdShot& shot = *command.m_pShot;
        EXPECT_EQ(command.m_wTime, 1) << c.kind;
        EXPECT_EQ(shot.m_wSummonDef, 1) << c.kind;
        EXPECT_EQ(shot.m_bFailOnHero, c.failHero) << c.kind;
        EXPECT_EQ(shot.m_bFailOnEnemy, c.failEnemy) << c.kind;
        EXPECT_EQ(shot.m_bFlipX, c.flipX) << c.kind;
        EXPECT_EQ(shot.m_bNoScore, c.noScore) << c.kind;
        EXPECT_EQ(shot.m_bDistanceOn, c.lifetimeOn) << c.kind;
        EXPECT_EQ(shot.m_wDistance, c.lifetime) << c.kind;
    }
}

TEST(ObjectCommandRules, NewParameterCommandsInBothTables)
{
    struct Case {
        // The kind number has a meaning only together with its table: kind 2 of table 1 must give
        // the same nine parameters as CMD_STAGE_CLEAR of table 0.
        int32_t table, kind;
        int8_t parallel;
        std::vector<int32_t> params;
    };
    const Case cases[] = {
        {0, CMD_FLOW_CONTROL, 1, {0, 0, 0}},
        {0, CMD_STAGE_CLEAR, 0, {0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {0, CMD_GAME_WAIT, 0, {20}},
        {1, 2, 0, {0, 1, 0, 0, 0, 0, 0, 0, 1}},  // the item table's stage clear
        {1, 3, 0, {20}},                         // and game wait
    };
    for (const Case& c : cases) {
        const cEdCommand command = NewCommand(c.table, c.kind);
        EXPECT_EQ(command.m_wTime, 0) << c.kind;
        EXPECT_EQ(command.m_cParallel, c.parallel) << c.kind;
        // Copying into a plain vector makes the comparison cover the length as well as the values,
        // so a list with one extra zero fails too.
        EXPECT_EQ(std::vector<int32_t>(command.m_params.begin(), command.m_params.end()), c.params) << c.kind;
        EXPECT_FALSE(command.m_pShot) << c.kind;
    }
}

TEST(ObjectCommandRules, ExistingCommandWithoutRecordGetsOne)
{
    // These commands skip the sizing and default steps of NewCommand, so the record found
    // afterwards can only come from EnsureShotRecord or the command's own constructor. The game
    // wait below rules out the constructor, as it ends up with no record.
    for (int32_t kind : {CMD_SHOT, CMD_SWORD, CMD_SUMMON_BLOCK, CMD_SUMMON_CHARA, CMD_SUMMON_ITEM}) {
        cEdCommand command;
        command.m_cKind = static_cast<int8_t>(kind);
        EnsureShotRecord(command);
        ASSERT_TRUE(command.m_pShot) << kind;
        EXPECT_EQ(command.m_pShot->m_cGiant, 1) << "a default record";
    }
    cEdCommand wait;
    wait.m_cKind = CMD_GAME_WAIT;
    EnsureShotRecord(wait);
    EXPECT_FALSE(wait.m_pShot);
}

TEST(ObjectCommandRules, FormationRules)
{
    struct Case {
        int32_t formation;
        bool aimEnabled;
        // It is -1 in the rows where aim stays enabled, and 0 or 1 in the rows where aim is
        // disabled and so has a fixed setting.
        int32_t aimSet;
        bool shift, target;
        // Labels are compared as raw Shift-JIS bytes. A hex escape runs on while hex digits
        // follow, and here the "(" ends the last one.
        std::string label1;
        int16_t default1;
    };
    const Case cases[] = {
        {0, true, -1, true, false, "\x8A\xD4\x8A\x75(hbl)", 0},  // 直進A 間隔(hbl)
        {1, true, -1, false, false, "\x8A\xD4\x8A\x75(hbl)", 0},
        {2, true, -1, true, false, "\x8A\x70\x93\x78", 30},       // 拡散 角度
        {3, false, 1, false, true, "\x8A\xD4\x8A\x75(hbl)", 0},   // 落雷
        {4, false, 0, false, false, "", 0},                      // 爆発
        {5, false, 1, false, true, "\x8B\x97\x97\xA3(hbl)", 6},  // 包囲 距離(hbl)
    };
    for (const Case& c : cases) {
        const FormationRule rule = FormationRuleOf(c.formation);
        EXPECT_EQ(rule.aimEnabled, c.aimEnabled) << c.formation;
        EXPECT_EQ(rule.aimSet, c.aimSet) << c.formation;
        EXPECT_EQ(rule.shiftEnabled, c.shift) << c.formation;
        EXPECT_EQ(rule.targetEnabled, c.target) << c.formation;
        EXPECT_EQ(std::string(FormationParam(c.formation, 0).label), c.label1) << c.formation;
        EXPECT_EQ(FormationParam(c.formation, 0).defaultValue, c.default1) << c.formation;
    }
    EXPECT_EQ(FormationParam(3, 1).minimum, 1);
    EXPECT_EQ(FormationParam(3, 1).maximum, 50);
    // Formations run from 0 to 5, so 6 is the first number past the end. The lookup still has to
    // return a readable empty label, because the test dereferences it.
    EXPECT_EQ(*FormationParam(6, 0).label, 0) << "outside the table";
    EXPECT_EQ(ShotMoveParam(8, 0).defaultValue, 4);
    EXPECT_EQ(ShotMoveParam(8, 2).maximum, 359);
    EXPECT_EQ(ShotMoveParam(4, 1).defaultValue, 999);
    EXPECT_EQ(*ShotMoveParam(0, 0).label, 0);
    EXPECT_EQ(*ShotMoveParam(-1, 0).label, 0);
}

TEST(ObjectCommandRules, ShotGraphicIsClampedBeforeItsCellIsTaken)
{
    // Cells lie in columns of 30, 32 apart across and 16 apart down: x is number / 30 * 32 and y
    // is number % 30 * 16. So 29 gives 0 and 464, and 30 starts the next column at 32 and 0.
    // Numbers are first clamped to 1..120, so 0 and -5 land on the cell of 1, and 999 on that of
    // 120, at 128 and 0.
    const std::pair<int32_t, std::pair<int32_t, int32_t>> cases[] = {
        {1, {0, 16}}, {29, {0, 464}}, {30, {32, 0}}, {120, {128, 0}}, {0, {0, 16}}, {-5, {0, 16}}, {999, {128, 0}},
    };
    for (const auto& [number, origin] : cases)
        EXPECT_EQ(ShotCellOrigin(number), origin) << number;
    EXPECT_EQ(ClampShotGraphic(500), 120);
}

TEST(ObjectCommandRules, EnablingTables)
{
    struct Case {
        uint16_t dialog;
        std::map<uint16_t, int32_t> values;
        // Lists just the controls the row is about. Further controls reported by the rules are not
        // compared.
        std::map<uint16_t, bool> expected;
    };
    const Case cases[] = {
        // shot: force by "使用者と同じ", the optional values by their boxes, the item by its source
        {209, {{1148, 1}, {1177, 0}, {1176, 1}, {1393, 0}, {1146, 1}, {1270, 0}},
         {{1261, false}, {1126, false}, {1129, false}, {1122, true}, {11240, true}, {1157, true}, {1394, false},
          {11241, false}, {1124, true}, {12640, false}}},
        {209, {{1148, 0}, {1270, 2}}, {{1261, true}, {12640, true}}},
        {224, {{1148, 0}, {1270, 1}}, {{1261, true}, {12640, true}}},
        // block summon: "ブロックを消す" disables what is summoned
        {258, {{1129, 1}}, {{1379, false}, {1385, false}, {1054, false}, {1057, false}}},
        {258, {{1129, 2}}, {{1379, true}, {1385, true}, {1054, true}, {1057, true}}},
        {256, {{1393, 1}, {1129, 0}}, {{1394, true}, {1261, false}}},
        {256, {{1393, 0}, {1129, 2}}, {{1394, false}, {1261, true}}},
        {257, {{1393, 1}}, {{1394, true}}},
        {225, {{11175, 0}}, {{1096, false}}},
        {225, {{11175, 2}}, {{1096, true}}},
        {245, {{1313, 1}, {1437, 0}, {1438, 1}},
         {{1314, true}, {1316, false}, {1318, false}, {1320, true}, {1322, true}, {1324, true}}},
        {245, {{1313, 2}, {1437, 1}, {1438, 0}},
         {{1314, false}, {1316, true}, {1318, true}, {1320, false}, {1322, false}, {1324, false}}},
        // flow change: add, change, delete
        {217, {{1178, 0}}, {{1096, false}, {1179, true}}},
        {217, {{1178, 1}}, {{1096, true}, {1179, true}}},
        {217, {{1178, 2}}, {{1096, true}, {1179, false}}},
    };
    for (const Case& c : cases) {
        // A control that the row does not mention reads as 0, so rows name only the values that
        // matter to them.
        auto valueOf = [&c](uint16_t id) {
            auto found = c.values.find(id);
            return found == c.values.end() ? 0 : found->second;
        };
        // If the rules report a control more than once, the last entry is the one kept here.
        std::map<uint16_t, bool> got;
        for (const auto& [id, on] : DeriveEnables(c.dialog, valueOf))
            got[id] = on;
        // at() throws for a control the rules did not report, so a missing rule fails the test
        // instead of passing as disabled.
        for (const auto& [id, on] : c.expected)
            EXPECT_EQ(got.at(id), on) << "dialog " << c.dialog << " control " << id;
    }
    EXPECT_TRUE(EnableRulesOf(244).empty()) << "the game wait has no rule";
}

}  // namespace
