#include "play/Replay.h"

#include "app/WindowRequests.h"
#include "data/GameSaveLinks.h"
#include "data/SaveData.h"
#include "data/StageFixtures.h"
#include "framework/FileDialog.h"
#include "framework/FileProblem.h"
#include "framework/MessageBox.h"
#include "headless/input/HeadlessInput.h"

#include <sys/stat.h>
#include <chrono>
#include <thread>
#include <utility>

namespace {

// The window thread as far as the replay requests go: it records every request and
// hands the replay ones to their handlers before returning.
class FakeWindow : public IWindowRequests {
public:
    LRESULT SendRequest(uint32_t message, WPARAM wParam, LPARAM) override
    {
        // Noted before the handler runs, so the list keeps the order of sending.
        sent.emplace_back(message, static_cast<int>(wParam));
        if (message == WM_GAME_SAVE_REPLAY)
            requests->OnSaveReplay(static_cast<int32_t>(wParam));
        else if (message == WM_GAME_OPEN_REPLAY)
            requests->OnOpenReplay();
        return 0;
    }
    std::vector<std::pair<uint32_t, int>> sent;
    // Set after construction, because the requests object is itself built with this window.
    cReplayRequests* requests = nullptr;
};

// A window thread that takes its time: the request returns at once and is handled on
// another thread a little later.
class SlowWindow : public IWindowRequests {
public:
    // Destroying a thread that is still joinable would end the program.
    ~SlowWindow() override
    {
        if (worker.joinable())
            worker.join();
    }
    LRESULT SendRequest(uint32_t message, WPARAM, LPARAM) override
    {
        if (message != WM_GAME_OPEN_REPLAY)
            return 0;
        // An earlier worker has to be finished first, since assigning over a joinable thread ends
        // the program as well.
        if (worker.joinable())
            worker.join();
        worker = std::thread([this] {
            // The delay makes the request return well before its handler has run, so a caller that
            // did not wait would find no result.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            requests->OnOpenReplay();
        });
        return 0;
    }
    cReplayRequests* requests = nullptr;
    std::thread worker;
};

class ReplayRequestTest : public StageTest {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        SetStockCharaType(&EdCharaStockType());
        SetInputBackend(&input);
        // Counts attempts to close the game; the tests expect none after a failed save or load.
        SetFatalCloseHook([this] { ++closeRequests; });
        SaveSmallStage("s.vekm_680");
        ASSERT_EQ(running.Load("s.vekm_680"), 1);
        loaded.AssignSettings(running, 1);
        // The proposed replay name is taken from this path, giving s_00 for the first save.
        progress.m_strStage = "data\\vekm\\s.vekm_680";
        // Marks the previous try's progress, so a test can tell which of the two was saved.
        starts[1].m_nTotalScore = 222;
        ASSERT_EQ(::mkdir("user_data", 0755), 0);
        ASSERT_EQ(::mkdir("user_data/vekr", 0755), 0);
        window.requests = &requests;
    }
    void TearDown() override
    {
        // The hook and the input backend refer to this fixture's members, so both are removed
        // before it goes away.
        SetFatalCloseHook(nullptr);
        SetInputBackend(nullptr);
        SetStockCharaType(nullptr);
        StageTest::TearDown();
    }

    // Plays one frame with exactly the given keys held; releasing the rest first keeps keys from
    // carrying over between calls. Returns what the key check returns, where 1 means the frame
    // ends.
    int Frame(std::vector<int32_t> keys, int32_t mode = 0, int32_t enabled = 1)
    {
        input.ReleaseAllKeys();
        for (int32_t key : keys)
            input.SetKey(key, true);
        return requests.CheckReplaySaveKeys(mode, enabled);
    }
    // Two equal frames make one run, which is enough for the buffer to count as recorded and lets
    // its direction identify it.
    void RecordSomething(cReplayData& replay, uint16_t directions)
    {
        cInputDev device;
        device.m_wDirections = directions;
        replay.Record(device);
        replay.Record(device);
    }
    using Sent = std::vector<std::pair<uint32_t, int>>;

    HeadlessInput input;
    ScriptedFileDialogs dialogs;
    int closeRequests = 0;
    cStage running{StageForm::Game};
    cStage loaded{StageForm::Game};
    cReplayData buffers[2];
    cSaveData starts[2];
    cSaveData progress;
    FakeWindow window;
    // Declared last because it is given the window and the addresses of the members above, which
    // therefore outlive it.
    cReplayRequests requests{window, ReplayObjects{{&buffers[0], &buffers[1]}, {&starts[0], &starts[1]}, &running,
                                                   &loaded, &progress}};
};

} // namespace

TEST_F(ReplayRequestTest, SaveKeysAreIgnoredInPlaybackOrWhenSwitchedOff)
{
    // With something recorded, only the mode, the switch or the missing key can be the reason that
    // nothing is sent.
    RecordSomething(buffers[0], kDirLeft);
    EXPECT_EQ(Frame({VK_KEY_F1}, kGameModeReplay), 0);
    EXPECT_EQ(Frame({VK_KEY_F1}, 0, 0), 0);
    EXPECT_EQ(Frame({}), 0);
    EXPECT_TRUE(window.sent.empty());
}

TEST_F(ReplayRequestTest, EmptyBufferSoundsAtMostOncePerSixtyCalls)
{
    EXPECT_EQ(Frame({VK_KEY_F2}), 0);
    EXPECT_EQ(window.sent, (Sent{{WM_GAME_PLAY_SOUND, 3}}));
    // The first call made the sound, and these 59 bring the total to 60, so the next press is the
    // 61st call and sounds again. Idle calls count towards the wait too: only 29 of these press a
    // key.
    for (int call = 0; call < 59; ++call)
        Frame(call % 2 ? std::vector<int32_t>{VK_KEY_F1} : std::vector<int32_t>{});
    EXPECT_EQ(window.sent.size(), 1u);
    Frame({VK_KEY_F1});
    EXPECT_EQ(window.sent, (Sent{{WM_GAME_PLAY_SOUND, 3}, {WM_GAME_PLAY_SOUND, 3}}));
    EXPECT_TRUE(dialogs.Requests().empty());
}

TEST_F(ReplayRequestTest, F1SavesTheCurrentTryAndF2ThePreviousOne)
{
    RecordSomething(buffers[0], kDirLeft);
    RecordSomething(buffers[1], kDirRight);
    dialogs.Answer("user_data\\vekr\\s_00.vekr_680");
    // With both keys held only one save is requested, with parameter 0 for the current try, so F1
    // goes before F2.
    EXPECT_EQ(Frame({VK_KEY_F1, VK_KEY_F2}), 1);
    EXPECT_EQ(window.sent, (Sent{{WM_GAME_PLAY_SOUND, 1}, {WM_GAME_SAVE_REPLAY, 0}}));
    EXPECT_EQ(requests.m_bResult, 1);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const FileDialogRequest& asked = dialogs.Requests()[0];
    EXPECT_EQ(asked.proposedName, "s_00.vekr_680");
    EXPECT_EQ(asked.defaultExtension, "vekr_680");
    // リプレイファイルの保存
    EXPECT_EQ(asked.title, "\x83\x8A\x83\x76\x83\x8C\x83\x43\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x95\xDB\x91\xB6");
    ASSERT_EQ(asked.filter.size(), 1u);
    EXPECT_EQ(asked.filter[0].first, "ReplayFile ( *.vekr_680 )");
    EXPECT_EQ(asked.filter[0].second, "*.vekr_680");

    requests.m_bEnglish = 1;
    dialogs.Answer("user_data\\vekr\\two.vekr_680");
    EXPECT_EQ(Frame({VK_KEY_F2}), 1);
    EXPECT_EQ(dialogs.Requests()[1].title, "Save replay file");
    // The first save created s_00, so the number has moved on.
    EXPECT_EQ(dialogs.Requests()[1].proposedName, "s_01.vekr_680");

    cReplayData replay;
    cStage stage(StageForm::Game), copy(StageForm::Game);
    cSaveData save;
    // Reading the file back proves that F2 wrote the second buffer together with the second start
    // progress.
    ASSERT_EQ(LoadReplayFile(replay, "user_data\\vekr\\two.vekr_680", stage, copy, save), 1);
    EXPECT_EQ(replay.m_DirStates, (CheckedVector<uint16_t>{kDirRight}));
    EXPECT_EQ(save.m_nTotalScore, 222);

    // Cancelled: nothing written, the frame still ends.
    dialogs.Cancel();
    EXPECT_EQ(Frame({VK_KEY_F1}), 1);
    EXPECT_EQ(requests.m_bResult, 0);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(ReplayRequestTest, UnwritableReplayIsToldAndTheGameGoesOn)
{
    RecordSomething(buffers[0], kDirLeft);
    ForgetToldFileProblems();
    ScriptedMessageBoxes boxes;
    // This folder is not created in SetUp, so the write fails.
    dialogs.Answer("user_data\\no folder\\x.vekr_680");
    EXPECT_EQ(Frame({VK_KEY_F1}), 1);
    EXPECT_EQ(closeRequests, 0);
    EXPECT_EQ(requests.m_bResult, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // "%s の保存に失敗しました！"
    EXPECT_EQ(boxes.Boxes()[0].text.rfind("user_data\\no folder\\x.vekr_680 \x82\xCC\x95\xDB\x91\xB6\x82\xC9", 0), 0u)
        << boxes.Boxes()[0].text;
    // Asked again, it is told again.
    dialogs.Answer("user_data\\no folder\\x.vekr_680");
    EXPECT_EQ(Frame({VK_KEY_F1}), 1);
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    // Another place then takes the replay.
    dialogs.Answer("user_data\\vekr\\x.vekr_680");
    EXPECT_EQ(Frame({VK_KEY_F1}), 1);
    EXPECT_EQ(requests.m_bResult, 1);
    struct stat st;
    EXPECT_EQ(::stat("user_data/vekr/x.vekr_680", &st), 0);
}

TEST_F(ReplayRequestTest, OpeningLoadsTheCurrentBufferAndTheProgress)
{
    // Recorded in the second buffer so that finding it in the first one later can only come from
    // loading the file.
    RecordSomething(buffers[1], kDirDown);
    buffers[1].m_nRandSeed = 77;
    ASSERT_EQ(WriteReplayFile(buffers[1], "user_data\\vekr\\r.vekr_680", running, loaded, starts[1]), 1);

    dialogs.Cancel();
    EXPECT_FALSE(requests.AskOpenReplay());
    EXPECT_EQ(window.sent, (Sent{{WM_GAME_OPEN_REPLAY, 0}}));
    // リプレイファイルの読み込み
    EXPECT_EQ(dialogs.Requests()[0].title,
              "\x83\x8A\x83\x76\x83\x8C\x83\x43\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD");
    EXPECT_EQ(dialogs.Requests()[0].initialFolder, "user_data\\vekr");
    // Opening accepts the replay extension of any version, while saving offers only the current
    // one.
    EXPECT_EQ(dialogs.Requests()[0].filter[0].second, "*.vekr_*");

    dialogs.Answer("user_data\\vekr\\r.vekr_680");
    EXPECT_TRUE(requests.AskOpenReplay());
    EXPECT_EQ(requests.m_strReplayPath, "user_data\\vekr\\r.vekr_680");
    EXPECT_EQ(buffers[0].m_nRandSeed, 77u);
    EXPECT_EQ(buffers[0].m_DirStates, (CheckedVector<uint16_t>{kDirDown}));
    EXPECT_EQ(progress.m_nTotalScore, 222);

    // A replay that cannot be read is refused with a message; the game goes on.
    ScriptedMessageBoxes boxes;
    // A valid version number, 680, followed by a single byte, so the file breaks off inside the
    // stage.
    WriteBytes("user_data/vekr/bad.vekr_680", {0xA8, 0x02, 0, 0, 1});
    dialogs.Answer("user_data\\vekr\\bad.vekr_680");
    EXPECT_FALSE(requests.AskOpenReplay());
    EXPECT_EQ(closeRequests, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // "%s の読み込みに失敗！"
    EXPECT_EQ(boxes.Boxes()[0].text, "user_data\\vekr\\bad.vekr_680 \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x81I");
    // Still the seed from the replay opened before, so the refused file did not touch the buffer.
    EXPECT_EQ(buffers[0].m_nRandSeed, 77u);
}

TEST_F(ReplayRequestTest, GameThreadWaitsForTheWindowThread)
{
    RecordSomething(buffers[1], kDirUp);
    ASSERT_EQ(WriteReplayFile(buffers[1], "user_data\\vekr\\r.vekr_680", running, loaded, starts[1]), 1);
    SlowWindow slow;
    cReplayRequests waiting(slow, ReplayObjects{{&buffers[0], &buffers[1]}, {&starts[0], &starts[1]}, &running,
                                                &loaded, &progress});
    // The worker calls the handler through this pointer, so it is set before anything is asked.
    slow.requests = &waiting;
    dialogs.Answer("user_data\\vekr\\r.vekr_680");
    // The request itself returns before the dialog has been answered. A true result and the filled
    // buffer below are possible only if the asking thread waits until the handler is done.
    EXPECT_TRUE(waiting.AskOpenReplay());
    EXPECT_EQ(buffers[0].m_DirStates, (CheckedVector<uint16_t>{kDirUp}));
}
