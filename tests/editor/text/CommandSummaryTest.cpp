/*
 * Checks the one-line summary that FormatCommandSummary writes for an editor command: a head with
 * the time, the command's name and its details, parted by ◆. The fixture fills a small project,
 * and Command, Move and Shot build the commands, the latter two with the extra record that
 * movements and shots read. Tables of such commands go through Row and ExpectRows, while the last
 * tests cover the item list, kinds outside the lists and guarded reads. The expected rows depend
 * on the names, indices and frame times set in the fixture, so a change there can alter rows in
 * more than one test.
 */
#include "text/CommandSummary.h"

#include "TextTestSupport.h"
#include "data/ItemCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A project with a few named entries in every list the summaries read.
class CommandSummaryTest : public ::testing::Test {
protected:
    CommandSummaryTest()
    {
        db.m_AnimeSets.resize(2);
        db.m_AnimeSets[1].m_strName = S("歩行");
        db.m_Animes.resize(3);
        db.m_Animes[1].m_strName = "run";
        // Three frames of 4 add up to the head 12 in the row that runs this anime.
        db.m_Animes[1].m_Frames.resize(3);
        for (cEdAnimeFrame& frame : db.m_Animes[1].m_Frames)
            frame.m_nTime = 4;
        db.m_Animes[2].m_strName = "long";
        db.m_Animes[2].m_Frames.resize(2);
        // 5000 + 6000 = 11000 exceeds 9999, the limit an anime's head is cut to.
        db.m_Animes[2].m_Frames[0].m_nTime = 5000;
        db.m_Animes[2].m_Frames[1].m_nTime = 6000;
        db.m_SwordTypes.resize(2);
        db.m_SwordTypes[1].m_strName = "blade";
        db.m_Effects.resize(2);
        db.m_Effects[1].m_strName = "boom";
        db.m_Effects[1].m_Frames.resize(2);
        // The sum 40000 does not fit a signed 16-bit number, so the head becomes 40000 - 65536 =
        // -25536. Unlike an anime's sum, it is not limited to 9999.
        db.m_Effects[1].m_Frames[0].m_nTime = 20000;
        db.m_Effects[1].m_Frames[1].m_nTime = 20000;
        db.m_CharaEffects.resize(2);
        db.m_CharaEffects[1].m_strName = "burst";
        // The first parameter is the length shown in the head: 12 for entry 1, or 24 when it runs
        // back and forth. Entry 0 is the "no effect" choice, whose row expects 0.
        db.m_CharaEffects[0].m_nParams[0] = 0;
        db.m_CharaEffects[1].m_nParams[0] = 12;
        db.m_ScrEffects.resize(2);
        db.m_ScrEffects[1].m_strName = "shake";
        db.m_ScrEffects[1].m_nParams[0] = 7;
        db.m_Pictures.resize(2);
        db.m_Pictures[1].m_strName = "title";
        db.m_Sounds.resize(2);
        // Entry 0 needs a name because a sound index beyond the table falls back to it: sound 99
        // has to read "none".
        db.m_Sounds[0].m_strName = "none";
        db.m_Sounds[1].m_strName = "beep";
        db.m_Bgms.resize(2);
        db.m_Bgms[1].m_strName = "theme";
        common.m_Blocks.resize(3);
        common.m_Blocks[2].m_strName = "wall";
        common.m_Charas.resize(2);
        common.m_Charas[1].m_strName = "slime";
        common.m_Items.resize(2);
        common.m_Items[1].m_strName = "coin";
        stage.m_Charas.resize(2);
        stage.m_Charas[1].m_strName = "bat";
        stage.m_Items.resize(6);
        stage.m_Items[5].m_strName = "key";
        commonVars.resize(4);
        commonVars[3].m_strName = "gold";
        stageVars.resize(3);
        stageVars[2].m_strName = "door";
    }

    std::string Row(const cEdCommand& command, int32_t itemList = 0)
    {
        // The old text must be gone afterwards, also for kinds outside the lists, where the
        // expected row is empty.
        std::string text = "stale";
        FormatCommandSummary(text, command, itemList, context);
        return U(text);
    }

    cDatabase db;
    cPalette common;
    cPalette stage;
    GValInfoList commonVars;
    GValInfoList stageVars;
    // This initializer runs before the constructor body fills the lists, so the rows can show
    // those names only because the context refers to the members above. Keep it declared after
    // them, as members are initialized in order of declaration.
    CommandSummaryContext context{db, common, stage, commonVars, stageVars};
};

// Creates no movement or shot record, which the "without its record" rows rely on. Parameters are
// found by position, so any that a summary reads past the end of params count as guarded reads.
cEdCommand Command(int kind, std::vector<int32_t> params = {}, int16_t time = 0, int8_t parallel = 0)
{
    cEdCommand command;
    command.m_cKind = static_cast<int8_t>(kind);
    command.m_params.assign(params.begin(), params.end());
    command.m_wTime = time;
    command.m_cParallel = parallel;
    return command;
}

cEdCommand Move(int kind, std::function<void(cEdMove&)> set, int16_t time = 0)
{
    cEdCommand command = Command(kind, {}, time);
    // The record has to exist before set runs, because set receives a reference to it. Fields that
    // set leaves alone keep their defaults, which is where 速10 comes from in rows that give no
    // speed.
    CreateMove(command.m_pMove);
    set(*command.m_pMove);
    return command;
}

// The time defaults to 1 here, not to 0 as in Command and Move, hence the head 1 in shot rows that
// pass no time.
cEdCommand Shot(int kind, std::function<void(cEdShot&)> set, int16_t time = 1)
{
    cEdCommand command = Command(kind, {}, time);
    CreateShot(command.m_pShot);
    set(*command.m_pShot);
    return command;
}

struct RowCase {
    const char* what;
    // The case tables are built from initializer lists, which copy their elements, so a copied
    // command must still carry its movement or shot record for the row to come out right.
    cEdCommand command;
    const char* row;
};

// This is a free function without access to the fixture, so each test passes its Row as a lambda
// that captures this.
void ExpectRows(const std::vector<RowCase>& cases, const std::function<std::string(const cEdCommand&)>& row)
{
    for (const RowCase& c : cases)
        EXPECT_EQ(row(c.command), c.row) << c.what;
}

TEST_F(CommandSummaryTest, HeadsByTimeParallelAndEstimate)
{
    // Timing type 2 sets speed and distance but no time, so the head is an estimate marked with
    // "?". Speed 16 and distance 4 give 6.7 in half blocks but 0.4 in dots, and speed 0 has to
    // give 0.0 instead of dividing by zero.
    const auto speedDistance = [](int8_t unit, int16_t speed) {
        // The inner function is called after speedDistance has returned, so it must hold unit and
        // speed by value; references would dangle.
        return [=](cEdMove& m) {
            m.m_cTimingType = 2;
            m.m_wDistance = 4;
            m.m_wSpeed = speed;
            m.m_cDistanceUnit = unit;
        };
    };
    // Parallel flag 1 adds "P-", while 2 does not. Some heads wrap to 16 bits: 70000 - 65536 =
    // 4464, and the screen colour's 1000 × 100 = 100000 ends up as -31072. Changing the colour
    // back shows 10, not multiplied by its count of 3. A circle with timing type 1 ignores its
    // time of 3 and estimates 30.0 from speed 20 and angle 360. A jump of type 2 writes its fifth
    // parameter before its third, 4～7.
    ExpectRows(
        {
            {"parallel wait", Command(1, {}, 30, 1), "P-30 ◆ ウエイト ◆"},
            {"parallel flag 2 is not parallel", Command(1, {}, 30, 2), "30 ◆ ウエイト ◆"},
            {"straight by time and speed",
             Move(2, [](cEdMove& m) { m.m_wSpeed = 15; }, 20), "20 ◆ 直線移動 ◆ 前 時20 速15"},
            {"speed and distance in half blocks", Move(2, speedDistance(0, 16)), "6.7? ◆ 直線移動 ◆ 前 速16 距4"},
            {"speed and distance in dots", Move(2, speedDistance(1, 16)), "0.4? ◆ 直線移動 ◆ 前 速16 距4dot"},
            {"unit 2 counts as half blocks", Move(2, speedDistance(2, 16)), "6.7? ◆ 直線移動 ◆ 前 速16 距4"},
            {"speed 0 estimates 0", Move(5, speedDistance(0, 0)), "0.0? ◆ 突撃移動 ◆ 速0 距4"},
            {"circle by speed",
             Move(4, [](cEdMove& m) { m.m_cTimingType = 1; m.m_wSpeed = 20; m.m_wDistance = 360; }, 3),
             "30.0? ◆ 円移動 ◆ 速20 角0～360"},
            {"circle by time",
             Move(4, [](cEdMove& m) { m.m_wSpeed = 20; m.m_wAngle = 90; m.m_wDistance = -90; }, 3),
             "3 ◆ 円移動 ◆ 時3 角90～-90"},
            {"parallel jump", Command(10, {2, 100, 7, 0, 4}, 1, 1), "P-? ◆ ジャンプ ◆ 高さ4～7"},
            {"jump type 1", Command(10, {1, 100, 7, 0, 4}), "? ◆ ジャンプ ◆ 高さ7"},
            {"jump type 3", Command(10, {3, 100, 7, 0, 4}), "? ◆ ジャンプ ◆"},
            {"game wait as 16 bits", Command(18, {70000}), "4464 ◆ ゲームウエイト ◆"},
            {"parallel zero head", Command(17, {}, 0, 1), "P-0 ◆ ステージクリア ◆"},
            {"screen colour wraps to 16 bits", Command(32, {1, 2, 3, 50, 0, 1000, 1, 100}),
             "-31072 ◆ 画面の色を変更 ◆ R1 G2 B3 50% 瞬間表示 × 100"},
            {"screen colour back", Command(32, {1, 2, 3, 50, 1, 10, 0, 3}), "10 ◆ 画面の色を変更 ◆ 元に戻す"},
        },
        [this](const cEdCommand& c) { return Row(c); });
}

TEST_F(CommandSummaryTest, MovementTexts)
{
    // Targets show "-" for a coordinate that is switched off, except in kind 7, which writes both
    // coordinates whatever the switches say. A timing type outside the list drops all details,
    // whereas an unknown direction only leaves its name blank, which explains the double space
    // before 時0.
    ExpectRows(
        {
            {"angle behind the direction",
             Move(2, [](cEdMove& m) { m.m_wAngle = 30; m.m_cDirection = 3; }, 5), "5 ◆ 直線移動 ◆ 右30 時5 速10"},
            {"target with Y only",
             Move(2, [](cEdMove& m) { m.m_cAimType = 1; m.m_bTargetXOn = 0; m.m_bTargetYOn = 1; m.m_wTargetY = 3; m.m_cTimingType = 1; m.m_wDistance = 2; m.m_cDistanceUnit = 1; }, 5),
             "5 ◆ 直線移動 ◆ 目標(-,3) 時5 距2dot"},
            {"target with neither", Move(2, [](cEdMove& m) { m.m_cAimType = 1; m.m_bTargetXOn = 0; m.m_bTargetYOn = 0; }),
             "0 ◆ 直線移動 ◆ 目標(-,-) 時0 速10"},
            {"avoidance writes both targets",
             Move(7, [](cEdMove& m) { m.m_cAimType = 1; m.m_bTargetXOn = 0; m.m_bTargetYOn = 0; m.m_wTargetX = -2; m.m_wTargetY = 3; }),
             "0 ◆ 画面外回避移動 ◆ 目標(-2,3) 時0 速10"},
            {"setting type outside the list", Move(3, [](cEdMove& m) { m.m_cTimingType = 7; }, 4), "4 ◆ 地上折り返し移動 ◆"},
            {"direction outside the list", Move(2, [](cEdMove& m) { m.m_cDirection = 40; }), "0 ◆ 直線移動 ◆  時0 速10"},
            {"movement without its record", Command(2, {}, 9), "9 ◆ 直線移動 ◆"},
            {"circle without its record", Command(4, {}, 9), "9 ◆ 円移動 ◆"},
            {"warp by direction", Move(20, [](cEdMove& m) { m.m_cDirection = 6; m.m_wDistance = 2; }),
             "0 ◆ ワープ ◆ 方向と距離で指定 上 距2"},
            {"warp to coordinates",
             Move(20, [](cEdMove& m) { m.m_cAimType = 2; m.m_cTargetCoordType = 1; m.m_wTargetX = 4; m.m_wTargetY = -1; }),
             "0 ◆ ワープ ◆ 目標座標で指定 絶対座標 (4,-1)"},
            {"warp without its record", Command(20), "0 ◆ ワープ ◆"},
        },
        [this](const cEdCommand& c) { return Row(c); });
}

TEST_F(CommandSummaryTest, ShotSwordAndSummons)
{
    // A sword takes its type from m_cTrajectory, the field that holds the aim in a shot, so 1
    // means "blade" here. Summon numbers are padded to three digits after any sign, as in -001. An
    // index or palette that does not exist keeps its number and leaves the name blank, but an
    // unknown block summon type drops the details altogether.
    ExpectRows(
        {
            {"shot",
             Shot(11, [](cEdShot& s) { s.m_cFormation = 2; s.m_cCount = 3; s.m_cShotClones = 1; s.m_wAngle = 15; s.m_wSpeed = 20; s.m_nPower = 5; s.m_cTrajectory = 1; }),
             "1 ◆ ショット ◆ 拡散 数3(1) 前15 速20 威5 主人公を狙う"},
            {"shot without its record", Command(11, {}, 2), "2 ◆ ショット ◆"},
            {"sword", Shot(12, [](cEdShot& s) { s.m_cTrajectory = 1; s.m_nPower = 3; }, 40), "40 ◆ ソード ◆ blade 威3"},
            {"summon block", Shot(13, [](cEdShot& s) { s.m_wSummonDef = 2; }), "1 ◆ ブロック召喚 ◆ 「002 wall」"},
            {"erase blocks", Shot(13, [](cEdShot& s) { s.m_cBlockSummonType = 1; }), "1 ◆ ブロック召喚 ◆ ブロックを消す"},
            {"summon type outside", Shot(13, [](cEdShot& s) { s.m_cBlockSummonType = 3; }), "1 ◆ ブロック召喚 ◆"},
            {"block beyond the palette", Shot(13, [](cEdShot& s) { s.m_wSummonDef = 5; s.m_cBlockSummonType = 2; }),
             "1 ◆ ブロック召喚 ◆ 「005 」"},
            {"negative definition", Shot(14, [](cEdShot& s) { s.m_wSummonDef = -1; }), "1 ◆ キャラ召喚 ◆ 「-001 」"},
            {"stage character", Shot(14, [](cEdShot& s) { s.m_cSummonPalette = 1; s.m_wSummonDef = 1; }),
             "1 ◆ キャラ召喚 ◆ 「001 bat」"},
            {"palette outside", Shot(15, [](cEdShot& s) { s.m_cSummonPalette = 2; s.m_wSummonDef = 1; }),
             "1 ◆ アイテム召喚 ◆ 「001 」"},
            {"common item", Shot(15, [](cEdShot& s) { s.m_wSummonDef = 1; }), "1 ◆ アイテム召喚 ◆ 「001 coin」"},
            {"get stage item", Command(24, {1, 5}, 3), "3 ◆ アイテムの取得 ◆ 「005 key」"},
        },
        [this](const cEdCommand& c) { return Row(c); });
}

TEST_F(CommandSummaryTest, OptionCommandsAndTexts)
{
    // Seventeen zeros are the base, and each copy below changes only the parameters under test.
    // Parameter 6 chooses the duration: 0 waits for a key and shows "?", 1 lasts until the end and
    // shows "∞", and 2 takes the time from parameter 7, here 25.
    cEdCommand message = Command(19, std::vector<int32_t>(17, 0));
    message.m_strText = S("こんにちは");
    cEdCommand timedMessage = message;
    timedMessage.m_params[6] = 2;
    timedMessage.m_params[7] = 25;
    timedMessage.m_cParallel = 1;
    cEdCommand untilEnd = message;
    untilEnd.m_params[6] = 1;
    untilEnd.m_cParallel = 1;
    cEdCommand erase = message;
    // Parameter 15 turns the message into an erase: the row drops the text, and the head becomes 0
    // instead of the "?" that parameter 6 would give.
    erase.m_params[15] = 1;
    erase.m_cParallel = 1;
    cEdCommand code = Command(36);
    code.m_strText = "hp = hp + 1";
    // Erasing an effect or a picture shows "P-0" although these commands have parallel flag 0.
    // Looping leaves the length at 12, as only the back and forth run doubles it. The trailing
    // space of "turn outside" is part of the result: the separator is written before a name that
    // turns out blank. An unknown picture duration leaves the head itself empty.
    ExpectRows(
        {
            {"turn", Command(9, {5}, 1), "1 ◆ 向き変更 ◆ 最後にブロックが当たった方の逆を向く"},
            {"turn outside", Command(9, {6}, 1), "1 ◆ 向き変更 ◆ "},
            {"flow by id", Command(16, {1, 2, 3}), "0 ◆ フローの操作 ◆ 終了 IDで指定(C)"},
            {"flow this", Command(16, {0, 0, 3}), "0 ◆ フローの操作 ◆ 開始 このフロー"},
            {"message until a key", message, "? ◆ メッセージ ◆ こんにちは"},
            {"message for a time", timedMessage, "P-25 ◆ メッセージ ◆ こんにちは"},
            {"message until the end", untilEnd, "P-∞ ◆ メッセージ ◆ こんにちは"},
            {"message erase", erase, "P-0 ◆ メッセージ ◆ メッセージの消去"},
            {"target", Command(21, {2}), "0 ◆ ターゲットの設定 ◆ 最も近いキャラ"},
            {"graphic", Command(25, {1, 2, 3}), "0 ◆ グラフィックの変更 ◆"},
            {"anime set", Command(26, {1}), "0 ◆ 基本アニメセットの変更 ◆ 歩行"},
            {"anime", Command(27, {1}), "12 ◆ アニメの実行 ◆ run"},
            {"anime limited to 9999", Command(27, {2}, 0, 1), "P-9999 ◆ アニメの実行 ◆ long"},
            {"effect sum as 16 bits", Command(28, {1}), "-25536 ◆ エフェクトの実行 ◆ boom"},
            {"effect erase", Command(28, {0}), "P-0 ◆ エフェクトの実行 ◆ エフェクトの消去"},
            {"chara effect back and forth", Command(29, {1, 2, 0}), "24 ◆ キャラエフェクトの実行 ◆ burst 往復実行"},
            {"chara effect looped", Command(29, {1, 0, 1}), "12 ◆ キャラエフェクトの実行 ◆ burst ループ実行"},
            {"chara effect none", Command(29, {0, 0, 0}), "0 ◆ キャラエフェクトの実行 ◆ なし"},
            {"screen effect reversed", Command(30, {1, 1, 1}), "7 ◆ 画面エフェクトの実行 ◆ shake 反転実行 ループ実行"},
            {"picture for a time", Command(31, {1, 0, 0, 0, 0, 0, 0, 0, 2, 30}), "30 ◆ ピクチャーの表示 ◆ title"},
            {"picture duration outside", Command(31, {1, 0, 0, 0, 0, 0, 0, 0, 5, 30}), " ◆ ピクチャーの表示 ◆ title"},
            {"picture erase", Command(31, std::vector<int32_t>(14, 0)), "P-0 ◆ ピクチャーの表示 ◆ ピクチャーの消去"},
            {"background", Command(33, {3, 2}), "0 ◆ 背景の変更 ◆ 3番 を 反転(表示⇔非表示)"},
            {"sound", Command(34, {1}), "0 ◆ 効果音の再生 ◆ beep"},
            {"bgm", Command(35, {1, 0}), "0 ◆ BGMの再生 ◆ theme"},
            {"code", code, "0 ◆ コードの実行 ◆ hp = hp + 1"},
        },
        [this](const cEdCommand& c) { return Row(c); });
}

TEST_F(CommandSummaryTest, StatusOperations)
{
    // Unset parameters are 0. Parameter 0 chooses status or variable as the destination, 1 and 2
    // the variable list and number, 3 and 4 the subject and status, and 5 the operator. Parameter
    // 6 chooses the value: 0 the constant in 7, 1 the range from 8 to 9, 2 the status in 12 and
    // 13, 3 the variable in 10 and 11. Parameter 14 adds the percent sign.
    auto status = [](std::initializer_list<std::pair<int, int32_t>> set) {
        cEdCommand command = Command(22, std::vector<int32_t>(18, 0));
        for (const auto& [index, value] : set)
            command.m_params[static_cast<size_t>(index)] = value;
        return command;
    };
    auto status2 = [](int32_t subject, int32_t state, int32_t value) { return Command(23, {subject, state, value}); };
    // Status 0 is a character variable, whose number comes from parameter 2 on the left and 11 on
    // the right; number 0 gives an empty name. In ステータスの操作2 an unknown state keeps the sentence
    // with blanks in it, but an unknown subject drops the sentence. Giant values count from 1, so
    // 2 gives ×4 and 0 gives nothing.
    ExpectRows(
        {
            {"common variable plus a constant", status({{0, 1}, {2, 3}, {5, 1}, {7, 10}}), "0 ◆ ステータスの操作 ◆ 「003 gold」を ＋ 10"},
            {"stage variable set to a variable",
             status({{0, 1}, {1, 1}, {2, 2}, {6, 3}, {10, 0}, {11, 3}}), "0 ◆ ステータスの操作 ◆ 「002 door」を ＝ 「003 gold」"},
            {"own character variable", status({{2, 2}, {7, 5}}), "0 ◆ ステータスの操作 ◆ 自分 の 「2 キャラ変数-2」を ＝ 5"},
            {"target HP in percent by a range",
             status({{3, 1}, {4, 1}, {5, 2}, {6, 1}, {8, -3}, {9, 3}, {14, 1}}), "0 ◆ ステータスの操作 ◆ ターゲット の HP を － -3～3%"},
            {"system score from a status",
             status({{3, 2}, {4, 3}, {5, 3}, {6, 2}, {12, 0}, {13, 0}, {11, 8}}),
             "0 ◆ ステータスの操作 ◆ スコア を × 自分 の 「8 キャラ変数-8」"},
            {"from a system status", status({{6, 2}, {12, 2}, {13, 4}, {4, 2}}), "0 ◆ ステータスの操作 ◆ 自分 の SP を ＝ 残り人数"},
            {"from a target status", status({{6, 2}, {12, 1}, {13, 11}, {4, 2}}), "0 ◆ ステータスの操作 ◆ 自分 の SP を ＝ ターゲット の 防御力"},
            {"value kind outside", status({{6, 4}}), "0 ◆ ステータスの操作 ◆ 自分 の 「」を ＝"},
            {"subject outside", status({{3, 3}, {7, 1}}), "0 ◆ ステータスの操作 ◆ ＝ 1"},
            {"state", status2(1, 4, 2), "0 ◆ ステータスの操作2 ◆ ターゲット の 無敵 を ON (ショットがすり抜ける) にする"},
            {"giant counts from 1", status2(0, 5, 2), "0 ◆ ステータスの操作2 ◆ 自分 の 巨大化 を ×4 にする"},
            {"giant 0 names nothing", status2(0, 5, 0), "0 ◆ ステータスの操作2 ◆ 自分 の 巨大化 を  にする"},
            {"scroll", status2(2, 1, 1), "0 ◆ ステータスの操作2 ◆ 縦スクロール を オートスクロール にする"},
            {"state outside", status2(0, 9, 0), "0 ◆ ステータスの操作2 ◆ 自分 の  を  にする"},
            {"subject outside", status2(3, 0, 0), "0 ◆ ステータスの操作2 ◆"},
        },
        [this](const cEdCommand& c) { return Row(c); });
}

TEST_F(CommandSummaryTest, ItemListNamesItsOwnKinds)
{
    // The same kind number means different commands in the two lists: 1 is a flow change for items
    // but a wait for characters. The command's own m_cTable is set along with the itemList
    // argument so that both point to the item list.
    cEdCommand flowChange = Command(1, {0, 0});
    flowChange.m_cTable = 1;
    cEdCommand clear = Command(2, std::vector<int32_t>(9, 0));
    clear.m_cTable = 1;
    cEdCommand sound = Command(19, {1});
    sound.m_cTable = 1;
    EXPECT_EQ(Row(flowChange, 1), "0 ◆ フローの変更 ◆");
    EXPECT_EQ(Row(clear, 1), "0 ◆ ステージクリア ◆");
    EXPECT_EQ(Row(sound, 1), "0 ◆ 効果音の再生 ◆ beep");
    // Every item kind summarises as the character kind it runs as.
    for (int kind = 2; kind < kFlowCommandKindCount; ++kind)
        EXPECT_EQ(ItemCommandSummaries[kind], CharaCommandSummaries[kind + kItemCommandKindOffset]) << kind;
}

TEST_F(CommandSummaryTest, KindsOutsideTheTablesGiveAnEmptyRow)
{
    // Valid character kinds run from 1 to 36, so 0 and 37 are the nearest misses, while -128 and
    // 127 are the ends of the int8_t that holds the kind.
    const int kinds[] = {0, -1, -128, 37, 127};
    for (int kind : kinds)
        EXPECT_EQ(Row(Command(kind, {}, 5)), "") << kind;
    // Kind 22 is valid in the character list, but the item list is shorter.
    EXPECT_EQ(Row(Command(22, {}, 5), 1), "");
    // An unknown m_cTable only costs the command its name: the time and both separators remain,
    // unlike the empty row for an unknown kind.
    cEdCommand otherTable = Command(1, {}, 5);
    otherTable.m_cTable = 3;
    EXPECT_EQ(Row(otherTable), "5 ◆  ◆");
}

TEST_F(CommandSummaryTest, GuardedReadsReportAndGoOnWithEntryZero)
{
    struct Case {
        const char* what;
        cEdCommand command;
        const char* row;
        // Number of guarded reads expected. The empty parameter list costs two, for the operation
        // and the way the flow is chosen; both read as 0, which means this flow, so the ID is
        // never read. An item index beyond its palette costs none and just gives a blank name.
        int guards;
    } cases[] = {
        {"sound beyond the table", Command(34, {99}), "0 ◆ 効果音の再生 ◆ none", 1},
        {"short parameter list", Command(16, {}), "0 ◆ フローの操作 ◆ 開始 このフロー", 2},
        {"variable beyond the names", Command(22, {1, 0, 9, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}),
         "0 ◆ ステータスの操作 ◆ 「009 」を ＝ 4", 1},
        {"palette index needs no guard", Command(24, {0, 9}), "0 ◆ アイテムの取得 ◆ 「009 」", 0},
    };
    for (const Case& c : cases) {
        // A new counter for each case keeps the counts apart, and it has to exist before Row runs.
        GuardCounter guards;
        EXPECT_EQ(Row(c.command), c.row) << c.what;
        EXPECT_EQ(guards.Count(), c.guards) << c.what;
    }
}

} // namespace
