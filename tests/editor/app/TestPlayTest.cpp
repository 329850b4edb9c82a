// The test play's states with a fake launcher and clock.
#include "app/TestPlay.h"
#include "framework/ShiftJis.h"

#include <gtest/gtest.h>

namespace {

// Stands in for both the editor and the process starter. The flags choose what each call answers,
// and the counters and `started` record which calls arrived, so a test sets flags first and reads
// counters afterwards.
struct FakeEditor : ITestPlayHost, ITestPlayLauncher {
    bool stageOpen = true, hero = true, saves = true, paletteSaves = true, launches = true;
    int saved = 0, paletteSaved = 0, undoCleared = 0, ended = 0, deactivated = 0;
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
    // Counts up with each launch that succeeds, so the first game of a test is process 100 and the
    // second 101; the tests name these numbers directly.
    int32_t nextPid = 100;

    bool StageOpen() override { return stageOpen; }
    bool HasHero() override { return hero; }
    // The comma operator counts the call before the flag is returned, so a refused save still
    // shows up in `saved`.
    bool SaveStage() override { return ++saved, saves; }
    bool SaveCommonPalette() override { return ++paletteSaved, paletteSaves; }
    void ClearUndo() override { ++undoCleared; }
    void GameEnded() override { ++ended; }
    void Deactivate() override { ++deactivated; }
    bool Launch(const std::string& program, const std::vector<std::string>& arguments, int32_t& pid) override
    {
        // A refused launch leaves `started` and `pid` untouched and uses up no process number.
        if (!launches)
            return false;
        started.emplace_back(program, arguments);
        pid = nextPid++;
        return true;
    }
};

class TestPlayTest : public ::testing::Test {
public:
    // `editor_` is passed twice, once as host and once as launcher. The lambdas read `found_` and
    // `now_` at each call, so a test can change them after construction.
    TestPlayTest()
        : play_(state_, editor_, editor_, [this](std::string& program) {
              program = found_ ? "game" : "";
              return found_;
          },
          [this] { return now_; })
    {
        // The blank, the semicolon and the `$(x)` would be split or expanded by a shell, which
        // makes this path a test of argument passing.
        state_.m_strStagePath = "data\\vekm\\a b;$(x).vekm_680";
        state_.bStageModified = state_.bCommonPaletteModified = 1;
    }

    // Box texts are held in Shift-JIS and the expected literals are UTF-8, so they are converted
    // before comparing.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes_.Boxes())
            texts.push_back(SjisToUtf8(box.text));
        return texts;
    }

    ScriptedMessageBoxes boxes_;
    cStageEditState state_;
    FakeEditor editor_;
    bool found_ = true;
    uint32_t now_ = 0xFFFFF000u;  // the clock wraps during the tests
    // Declared last because it works on the members above: they are constructed before it and
    // destroyed after it.
    cTestPlay play_;
};

const char* const kSecondStart = "二重起動はできません！\n二重起動でないのにこのエラーが出る場合はエディタープログラムとゲームプログラムのバージョンが合っていない可能性があります。";

TEST_F(TestPlayTest, StageTestPlaySavesAndPassesThePathAsOneArgument)
{
    play_.TestPlay(0);
    ASSERT_EQ(editor_.started.size(), 1u);
    EXPECT_EQ(editor_.started[0].first, "game");
    EXPECT_EQ(editor_.started[0].second, std::vector<std::string>{state_.m_strStagePath});
    EXPECT_TRUE(play_.Running());
    EXPECT_EQ(editor_.saved, 1);
    EXPECT_EQ(editor_.paletteSaved, 1);
    EXPECT_EQ(editor_.undoCleared, 1);
    EXPECT_EQ(editor_.deactivated, 1);
    EXPECT_EQ(state_.bStageModified, 0);
    EXPECT_EQ(state_.bCommonPaletteModified, 0);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(TestPlayTest, ACommonPaletteThatWasNotSavedStaysUnsaved)
{
    editor_.paletteSaves = false;
    play_.TestPlay(0);
    EXPECT_EQ(editor_.paletteSaved, 1);
    EXPECT_EQ(editor_.started.size(), 1u) << "the game still starts";
    EXPECT_EQ(state_.bStageModified, 0);
    EXPECT_EQ(state_.bCommonPaletteModified, 1) << "asked for again when the editor closes";
}

TEST_F(TestPlayTest, WholeGameSavesTheOpenStageButPassesNoPath)
{
    play_.TestPlay(1);
    ASSERT_EQ(editor_.started.size(), 1u);
    EXPECT_TRUE(editor_.started[0].second.empty());
    EXPECT_EQ(editor_.saved, 1);
    editor_.stageOpen = false;
    // Ends the first game (process 100). Without it the second TestPlay would count as a second
    // start and launch nothing.
    play_.OnNotice(0, 100);
    play_.TestPlay(1);
    EXPECT_EQ(editor_.started.size(), 2u);
    EXPECT_EQ(editor_.saved, 1);  // no stage: nothing saved
}

TEST_F(TestPlayTest, SecondStartIsSilentInsideTheWindowAndRefusedAfter)
{
    play_.TestPlay(0);
    // 2999 after the start is still silent; one more makes 3000, the first value at which the
    // message appears.
    now_ += 2999;
    play_.TestPlay(0);
    EXPECT_TRUE(boxes_.Boxes().empty());
    now_ += 1;
    play_.TestPlay(0);
    EXPECT_EQ(Texts(), std::vector<std::string>{kSecondStart});
    EXPECT_EQ(editor_.started.size(), 1u);
    EXPECT_TRUE(play_.Running());
}

TEST_F(TestPlayTest, FailuresReturnToIdleWithTheirMessage)
{
    const struct {
        const char* name;
        std::function<void(TestPlayTest&)> arrange;
        const char* text;
        // Deactivate is expected once in this case although the launch fails, and not at all when
        // an earlier check stops the start.
        bool idleLaunch;  // the launcher was asked
    } cases[] = {
        {"no program", [](TestPlayTest& t) { t.found_ = false; }, "ゲームプログラムが見つかりません！", false},
        {"empty path", [](TestPlayTest& t) { t.state_.m_strStagePath.clear(); },
         "ステージファイルのパスが無効です！\n1度はステージを保存しないと、テストプレイは実行できません！", false},
        {"no hero", [](TestPlayTest& t) { t.editor_.hero = false; }, "プレイヤーが配置されていません！", false},
        {"save failed", [](TestPlayTest& t) { t.editor_.saves = false; },
         "ステージファイルのパスが無効です！\n1度ステージを保存する必要があります！", false},
        {"no start", [](TestPlayTest& t) { t.editor_.launches = false; }, "ゲームプログラムが呼び出せません！", true},
    };
    for (const auto& c : cases) {
        state_.m_strStagePath = "data\\vekm\\s.vekm_680";
        // Assigned in place, so `play_` keeps working on the same object. `play_` itself is not
        // renewed: a case that failed to return to idle would also spoil the next one.
        editor_ = FakeEditor();
        found_ = true;
        boxes_.Clear();
        c.arrange(*this);
        play_.TestPlay(0);
        EXPECT_FALSE(play_.Running()) << c.name;
        EXPECT_EQ(Texts(), std::vector<std::string>{c.text}) << c.name;
        EXPECT_TRUE(editor_.started.empty()) << c.name;
        EXPECT_EQ(editor_.deactivated, c.idleLaunch ? 1 : 0) << c.name;
    }
}

TEST_F(TestPlayTest, EndNoticeOrChildExitEndsOnlyForTheChild)
{
    play_.TestPlay(0);
    play_.OnNotice(0, 999);  // another process
    play_.OnNotice(1, 100);  // started
    play_.OnChildExit(999);
    EXPECT_TRUE(play_.Running());
    EXPECT_EQ(editor_.ended, 0);
    play_.OnNotice(0, 100);
    EXPECT_FALSE(play_.Running());
    EXPECT_EQ(editor_.ended, 1);
    play_.OnChildExit(100);  // already over
    EXPECT_EQ(editor_.ended, 1);

    // A game that dies without its notice: the next start works at once.
    play_.TestPlay(0);
    // The second game has process number 101. The clock has not moved since its start, so if it
    // still counted as running the next TestPlay would be dropped silently; the count of 3 below
    // rules that out.
    play_.OnChildExit(101);
    EXPECT_FALSE(play_.Running());
    play_.TestPlay(0);
    EXPECT_EQ(editor_.started.size(), 3u);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST(GameNotice, ParsesTwelveLittleEndianBytes)
{
    // Three 32-bit values, low byte first: 0x39 + 0x30 * 256 = 57 + 12288 = 12345 for the process
    // number.
    const uint8_t bytes[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0x39, 0x30, 0, 0};
    int32_t kind = -1, value = -1, pid = -1;
    ASSERT_TRUE(ParseGameNotice(bytes, 12, kind, value, pid));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(pid, 12345);
    // The length must be exactly 12; one byte fewer or more is refused.
    EXPECT_FALSE(ParseGameNotice(bytes, 11, kind, value, pid));
    EXPECT_FALSE(ParseGameNotice(bytes, 13, kind, value, pid));
}

} // namespace
