// The window thread: its message queue, the requests of the game thread and the
// order in which a close stops the threads.
#include "AppTestSupport.h"

#include "framework/FileDialog.h"
#include "play/ModalWait.h"
#include "play/PlayScene.h"

#include <atomic>
#include <thread>

using namespace apptest;

namespace {

// Sets up the window without GameMain. The test's own thread acts as the window thread and
// short-lived threads act as the game thread, so each test decides when a message is served.
class WindowThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateReportLog((dir.Path() + "/Report_Game.txt").c_str()));
        WriteText("EC_Game.txt", "");  // the log appends to its file once it has written
        SetECLog(1, "EC_Game.txt");
        ASSERT_TRUE(window.Create(&host, 640, 480));
        window.Setup();
        // A fatal error posts WM_CLOSE, which the tests then find among the posted messages. That
        // is how they tell a reported failure from a request that went well.
        SetFatalCloseHook([this] { window.PostMessage(WM_CLOSE); });
        SoundList.clear();
        // Only the system sounds have a slot, so the first slot after them is already out of
        // range.
        SoundList.resize(kSystemSoundCount);
        GameSettings = SystemSettings();
    }
    void TearDown() override
    {
        // The hook captures this fixture and must be removed before the fixture goes.
        SetFatalCloseHook(nullptr);
        window.DestroyWindow();
        g_hMainWnd = nullptr;
        SetECLog(0, "EC_Game.txt");
        SoundList.clear();
    }

    // Runs `request` on a game thread while this thread serves the window until the
    // request has returned.
    void OnGameThread(const std::function<void()>& request)
    {
        std::atomic<bool> done{false};
        std::thread game([&] {
            request();
            done = true;
        });
        // A request can block until the window thread serves it, so joining at once would leave
        // both threads waiting for each other.
        while (!done)
            Serve();
        game.join();
        // One more round picks up what the request posted after the last pass of the loop.
        Serve();
    }

    // Serves what waits; the posted messages are kept for the test to read.
    void Serve()
    {
        WindowMessage message;
        // Peeking also serves the sends that wait. Posted messages are only noted, not dispatched,
        // so a WM_CLOSE seen here does not close the window.
        while (window.PeekMessage(message))
            posted.push_back(message.message);
        SleepMs(1);
    }

    bool Posted(uint32_t message) const { return std::find(posted.begin(), posted.end(), message) != posted.end(); }

    // A line counts once its line break is written: "a\r\nb" gives only "a".
    std::vector<std::string> EcLines() const
    {
        std::vector<std::string> lines;
        std::string text = ReadText("EC_Game.txt"), line;
        for (char c : text) {
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                lines.push_back(SjisToUtf8(line));
                line.clear();
            } else {
                line += c;
            }
        }
        return lines;
    }

    TempDir dir;
    cHeadlessGameWindow host;
    // Declared after host, which it points to, so it is destroyed first.
    cGameWindow window;
    std::vector<uint32_t> posted;
};

}  // namespace

TEST_F(WindowThreadTest, SoundRequestsPlayTheirSlotOrReportABadOne)
{
    struct Case {
        std::function<void()> request;
        bool reported;
        const char* report;
    };
    // Database sounds count on from the last system slot: 0 is slot 16, the same one
    // RequestSound(16) plays, and 1 is slot 17, which does not exist.
    const Case cases[] = {
        {[] { RequestDbSound(0); }, false, ""},
        {[] { RequestSound(16); }, false, ""},
        {[] { RequestDbSound(1); }, true, "err V[17] ( 17 , "},  // slot 17: one past the system sounds
    };
    for (const Case& c : cases) {
        posted.clear();
        OnGameThread(c.request);
        EXPECT_EQ(Posted(WM_CLOSE), c.reported) << c.report;
        if (c.reported) {
            EXPECT_NE(ReadText("Report_Game.txt").find(c.report), std::string::npos);
        }
    }
}

TEST_F(WindowThreadTest, StageMusicRequestsKeepTheirEntryAndLoop)
{
    // Three entries make 2 the highest valid index, the one requested first.
    Database.m_Bgms.resize(3);
    OnGameThread([] { RequestBgm(2, 1); });
    EXPECT_EQ(g_nStageBgm, 2);
    EXPECT_EQ(g_nStageBgmLoop, 1);
    OnGameThread([] { RequestBgm(0, 0); });
    EXPECT_EQ(g_nStageBgm, 0);
    OnGameThread([] { SendToMainWindow(WMU_BGM, 5, 2); });  // no such music slot
    EXPECT_EQ(g_nStageBgm, 0);
    EXPECT_FALSE(Posted(WM_CLOSE));
}

TEST_F(WindowThreadTest, OpenStageRequestAsksInTheChosenLanguage)
{
    ScriptedFileDialogs dialogs;
    GameSettings.English = 1;
    dialogs.Cancel();
    // Starts as true, so the false expected below must come from the request.
    bool chosen = true;
    OnGameThread([&] { chosen = RequestOpenStage(); });
    EXPECT_FALSE(chosen);
    EXPECT_EQ(g_bRequestOk.load(), 0);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].title, "Load stage file");
    EXPECT_EQ(dialogs.Requests()[0].initialFolder, "data\\vekm\\");
    EXPECT_FALSE(Posted(WM_CLOSE)) << "cancelling leaves the scene running";

    GameSettings.English = 0;
    // The test never makes this file, so loading it fails and posts the close, while the answer to
    // the scene is still that a file was chosen.
    dialogs.Answer("data\\vekm\\Stage.vekm_680");
    OnGameThread([&] { chosen = RequestOpenStage(); });
    EXPECT_TRUE(chosen) << "a chosen file is reported even when it cannot be played";
    EXPECT_EQ(SjisToUtf8(dialogs.Requests()[1].title), "ステージファイルの読み込み");
    EXPECT_TRUE(Posted(WM_CLOSE));
}

TEST_F(WindowThreadTest, NameEntryRunsTheDialogWithTheThreadsHeld)
{
    struct Dialogs : IGameDialogs {
        int RunStartDialog(BootSettings&, const std::string&) override { return 1; }
        int RunNameEntry() override
        {
            ++runs;
            return 1;
        }
        int runs = 0;
    } dialogs;
    SetGameDialogs(&dialogs);
    OnGameThread([] { RequestNameEntry(); });
    SetGameDialogs(nullptr);
    EXPECT_EQ(dialogs.runs, 1);
    EXPECT_EQ(g_bNameEntryDone.load(), 1);
}

TEST_F(WindowThreadTest, EscapeClosesThroughTheFullStopOrder)
{
    host.QueueEvent(WM_KEYDOWN, VK_ESCAPE);
    Serve();
    ASSERT_TRUE(Posted(WM_KEYDOWN));
    // Serve only noted the key, so it is dispatched by hand. The key posts WM_CLOSE and does not
    // close the window itself, hence the second message taken below.
    window.Dispatch({WM_KEYDOWN, VK_ESCAPE, 0});
    WindowMessage message;
    ASSERT_TRUE(window.PeekMessage(message));
    ASSERT_EQ(message.message, WM_CLOSE);
    window.Dispatch(message);
    EXPECT_FALSE(window.Exists());
    EXPECT_EQ(g_hMainWnd.load(), nullptr);
    ASSERT_TRUE(window.PeekMessage(message));
    EXPECT_EQ(message.message, WM_QUIT);
    const std::vector<std::string> expected = {"WM_CLOSE 成功！", "thPause.Exit()", "thGame.Exit()", "WM_DESTROY"};
    EXPECT_EQ(EcLines(), expected);
    EXPECT_EQ(SendToMainWindow(WMU_PLAY_SOUND, 0), 0) << "no window, no request";
}

namespace {

std::atomic<bool> g_loopEntered{false};

// A modal loop that runs until WM_QUIT.
unsigned LoopUntilQuit(void*)
{
    g_loopEntered = true;
    ThreadMessage message;
    for (;;) {
        // Reads the queue of the thread it runs on. There is no time limit: only a WM_QUIT sent to
        // that thread ends the loop.
        if (cThread::PeekMessage(message) && message.message == WM_QUIT)
            return 1;
        SleepMs(1);
    }
}

}  // namespace

// A close while a modal loop of the play runs (a message's wait, the ranking view) ends
// that loop first and lets the game thread's wait return; the window stays until the
// scene closes again. Once the close goes through, no modal loop starts any more.
TEST_F(WindowThreadTest, CloseDuringAModalLoopEndsOnlyThatLoop)
{
    const struct {
        cThread* thread;
        const char* line;
    } loops[] = {{&thPause, "WM_CLOSE thPause.m_hThread"}, {&thRanking, "WM_CLOSE thRanking.m_hThread"}};
    for (const auto& loop : loops) {
        SCOPED_TRACE(loop.line);
        WriteText("EC_Game.txt", "");
        PlayScene play;
        g_loopEntered = false;
        std::thread game([&] { RunModalLoop(*loop.thread, LoopUntilQuit, play); });
        // The close must find the loop running. Sent any earlier, it would go through as an
        // ordinary close and destroy the window.
        while (!g_loopEntered)
            SleepMs(1);
        window.Dispatch({WM_CLOSE, 0, 0});
        game.join();
        EXPECT_EQ(play.m_bCloseRequest, 1);
        EXPECT_TRUE(window.Exists());
        EXPECT_FALSE(loop.thread->HasThread());
        EXPECT_EQ(EcLines(), std::vector<std::string>{loop.line});
    }

    window.Dispatch({WM_CLOSE, 0, 0});
    EXPECT_FALSE(window.Exists());
    PlayScene play;
    g_loopEntered = false;
    // RunModalLoop has to return without starting the thread; otherwise the loop would wait for a
    // WM_QUIT and the join would not return.
    std::thread game([&] { RunModalLoop(thRanking, LoopUntilQuit, play); });
    game.join();
    EXPECT_FALSE(g_loopEntered) << "a modal loop started after the close";
    EXPECT_FALSE(thRanking.HasThread());
}

TEST_F(WindowThreadTest, ASenderWaitingWhileTheWindowClosesIsLetGo)
{
    std::atomic<bool> returned{false};
    std::thread game([&] {
        EXPECT_EQ(SendToMainWindow(WMU_PLAY_SOUND, 0), 0);
        returned = true;
    });
    // About 20 ms give the other thread time to send. As nothing is peeked meanwhile, the send
    // must still be waiting afterwards.
    for (int i = 0; i < 20; ++i)
        SleepMs(1);  // the request waits: nobody serves it yet
    EXPECT_FALSE(returned);
    window.PostMessage(WM_CLOSE);
    WindowMessage message;
    // The close is taken before the waiting send is served.
    window.Dispatch({WM_CLOSE, 0, 0});
    // The join returns only if the close has released the sender, whose request then yields 0.
    game.join();
    EXPECT_TRUE(returned);
    // Takes out what is left in the queue, including the WM_CLOSE posted above, which was never
    // dispatched.
    while (window.PeekMessage(message)) {
    }
}

TEST_F(WindowThreadTest, ActivationIsSharedWithTheGameThread)
{
    // The first change goes through the host's event queue and the second straight to Dispatch, so
    // both the delivery and the handling are covered.
    host.QueueEvent(WM_ACTIVATEAPP, 0);
    WindowMessage message;
    ASSERT_TRUE(window.PeekMessage(message));
    window.Dispatch(message);
    EXPECT_EQ(g_bAppActive.load(), 0);
    window.Dispatch({WM_ACTIVATEAPP, 1, 0});
    EXPECT_EQ(g_bAppActive.load(), 1);
}
