#include "FakePlayHost.h"
#include "framework/Timer.h"
#include "globals/GameGlobals.h"
#include "play/ModalWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

TEST(ModalWaitRecord, KeyLockOnlyForAWaitingMessage)
{
    struct Case {
        int32_t kind, keyWait, countDown, noLock, lock;
    };
    const Case cases[] = {
        {kWaitMessage, 1, 0, 0, 10}, {kWaitMessage, 1, 0, 1, 0}, {kWaitMessage, 0, 30, 0, 0},
        {kWaitPicture, 1, 0, 0, 0},  {kWaitEffect, 0, 12, 0, 0}, {kWaitExtraLife, 0, 30, 0, 0},
    };
    for (const Case& c : cases) {
        cModalWait wait;
        wait.m_nKeyLock = 99;
        wait.Set(c.kind, c.keyWait, c.countDown, c.noLock);
        EXPECT_EQ(c.kind, wait.m_nKind);
        EXPECT_EQ(c.keyWait, wait.m_bKeyWait);
        EXPECT_EQ(c.countDown, wait.m_nCountDown);
        EXPECT_EQ(c.lock, wait.m_nKeyLock) << c.kind << " " << c.keyWait << " " << c.noLock;
    }
}

class ModalLoop : public testing::Test {
protected:
    void SetUp() override { g_pPlayHost = &host; }
    void TearDown() override
    {
        g_pPlayHost = nullptr;
        SetTimeSource(nullptr);
    }

    // Runs the pause loop on its own thread and waits for it, as the starters do.
    void Run()
    {
        cThread thread;
        RunModalLoop(thread, PauseThreadLoop, scene);
    }

    FakePlayHost host;
    PlayScene scene;
};

TEST_F(ModalLoop, CountDownDrawsItsFrames)
{
    for (int32_t frames : {0, 1, 5}) {
        host.drawn.clear();
        host.presented = 0;
        scene.m_Wait.Set(kWaitEffect, 0, frames, 0);
        Run();
        EXPECT_EQ(static_cast<size_t>(frames), host.drawn.size()) << frames;
        EXPECT_EQ(frames, host.presented);
        EXPECT_TRUE(host.sounds.empty());
    }
    EXPECT_EQ(std::vector<int32_t>(5, 1), host.drawn);  // with the caption
}

TEST_F(ModalLoop, AHeldButtonDoesNotCloseAMessage)
{
    // Held from the start through poll 14, released at 15, pressed again from 16.
    host.buttons = [](int32_t poll) -> uint16_t { return poll <= 14 || poll >= 16 ? 1 : 0; };
    scene.m_Wait.Set(kWaitMessage, 1, 0, 0);
    Run();
    EXPECT_EQ(17, host.polls);
    EXPECT_EQ(16u, host.drawn.size());  // the frame of the fresh press ends without drawing
    EXPECT_EQ(std::vector<int32_t>{12}, host.sounds);
    EXPECT_EQ(1, scene.m_bSuppressButtons);
}

TEST_F(ModalLoop, KeyLockIgnoresEarlyPresses)
{
    // A fresh press in the third frame falls in the key lock; the next one counts.
    host.buttons = [](int32_t poll) -> uint16_t { return poll == 2 || poll == 12 ? 1 : 0; };
    scene.m_Wait.Set(kWaitMessage, 1, 0, 0);
    Run();
    EXPECT_EQ(13, host.polls);
    // Without the lock (the second message of a chain) the first fresh press ends it.
    host.polls = 0;
    host.sounds.clear();
    scene.m_Wait.Set(kWaitMessage, 1, 0, 1);
    Run();
    EXPECT_EQ(3, host.polls);
    // A picture wait ends with the decision sound.
    host.polls = 0;
    host.sounds.clear();
    scene.m_Wait.Set(kWaitPicture, 1, 0, 0);
    Run();
    EXPECT_EQ(3, host.polls);
    EXPECT_EQ(std::vector<int32_t>{1}, host.sounds);
}

TEST_F(ModalLoop, TheGameThreadsDevicesStayAsTheyWere)
{
    cInputDev& device = host.devices.front();
    device.m_wButtons = 1;
    device.m_wDirections = kDirLeft;
    device.RecordHistory();
    const uint16_t before = device.HistoryState(1, 0);
    host.buttons = [](int32_t poll) -> uint16_t { return poll == 1 ? 1 : 0; };
    scene.m_Wait.Set(kWaitPicture, 1, 0, 0);
    Run();
    EXPECT_EQ(2, host.polls);  // the copy starts cleared: the press at poll 1 is fresh
    EXPECT_EQ(1, device.m_wButtons);
    EXPECT_EQ(kDirLeft, device.m_wDirections);
    EXPECT_EQ(before, device.HistoryState(1, 0));
}

TEST_F(ModalLoop, CloseRequestEndsTheWait)
{
    scene.m_bCloseRequest = 1;
    scene.m_Wait.Set(kWaitMessage, 1, 0, 0);
    EXPECT_EQ(0u, PauseThreadLoop(&scene));
    EXPECT_EQ(0, host.polls);

    // A close seen during the wait ends it 2000 ms later even without a key.
    scene.m_bCloseRequest = 0;
    std::atomic<uint32_t> now{1000};
    SetTimeSource([&now] { return now.load(); });
    host.onPoll = [&](int32_t poll) {
        if (poll == 3)
            scene.m_bCloseRequest = 1;
        now += 100;
    };
    Run();
    // The close is seen in the turn after poll 3; 20 polls of 100 ms later the loop ends.
    EXPECT_GE(host.polls, 23);
    EXPECT_LE(host.polls, 25);
}

TEST_F(ModalLoop, FailedRestoreAsksToClose)
{
    host.restoreResult = false;
    scene.m_Wait.Set(kWaitEffect, 0, 2, 0);
    Run();
    EXPECT_EQ(3, host.closes);
}

}  // namespace

namespace {

unsigned WaitForQuit(void*)
{
    ThreadMessage message;
    for (;;) {
        while (cThread::PeekMessage(message))
            if (message.message == WM_QUIT)
                return 0;
        std::this_thread::yield();
    }
}

TEST_F(ModalLoop, AThreadThatCannotStartIsNotAwaited)
{
    cThread thread;
    ASSERT_EQ(1, thread.Start(WaitForQuit, nullptr));  // still running: a second start fails
    scene.m_Wait.Set(kWaitEffect, 0, 3, 0);
    RunModalLoop(thread, PauseThreadLoop, scene);
    EXPECT_EQ(0, host.polls);
    thread.PostMessage(WM_QUIT);
    thread.Wait();
}

}  // namespace

namespace {

// The ranking view turns to the next enabled table on button 4 (bit value 8, the key
// its texts name); other buttons leave the table.
TEST_F(ModalLoop, TheRankingViewTurnsItsTableOnButtonFour)
{
    const cSystemData savedSystem = SystemData;
    struct Case {
        uint16_t button;
        int32_t table;  // shown at the end
        int32_t turns;  // sound 6
    } cases[] = {{8, 1, 1}, {0x80, 0, 0}, {4, 0, 0}};
    for (const Case& c : cases) {
        SystemData.m_Rankings.assign(3, cSysRankingSet());
        SystemData.m_Rankings[0].m_bOn = 1;
        SystemData.m_Rankings[0].m_Columns.assign(5, 0);
        SystemData.m_Rankings[0].m_Columns[0] = 1;
        SystemData.m_Rankings[0].m_Columns[1] = 1;
        SaveData.m_nRankGenre = 0;
        host.playKind = 0;
        host.sounds.clear();
        host.polls = 0;
        host.devices.assign(1, cInputDev());
        const uint16_t script[] = {0, c.button, 0, 1};
        host.buttons = [&script](int32_t poll) -> uint16_t { return poll < 4 ? script[poll] : 1; };
        cThread thread;
        RunModalLoop(thread, RankingViewThreadLoop, scene);
        EXPECT_EQ(SaveData.m_nRankGenre, c.table) << c.button;
        EXPECT_EQ(std::count(host.sounds.begin(), host.sounds.end(), 6), c.turns) << c.button;
    }
    SystemData = savedSystem;
}

}  // namespace
