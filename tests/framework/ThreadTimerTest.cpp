#include "framework/Thread.h"
#include "framework/Timer.h"

#include <atomic>
#include <chrono>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

struct Worker {
    std::atomic<int> turns{0};
    std::atomic<bool> sawQuit{false};
    bool honourQuit = true;
};

unsigned Loop(void* p)
{
    auto* w = static_cast<Worker*>(p);
    for (;;) {
        ThreadMessage msg;
        while (cThread::PeekMessage(msg)) {
            if (msg.message == WM_QUIT) {
                w->sawQuit = true;
                if (w->honourQuit)
                    return 0;
            }
        }
        ++w->turns;
        SleepMs(1);
    }
}

TEST(ThreadTest, ExitOnANeverStartedThreadReturnsAtOnce)
{
    cThread t;
    t.Exit();
    EXPECT_FALSE(t.HasThread());
    EXPECT_EQ(t.PostMessage(WM_QUIT), 0);
    EXPECT_EQ(t.Resume(), 1);
    EXPECT_EQ(t.Suspend(), 1);
}

TEST(ThreadTest, ExitStopsALoopThroughItsQueueEvenWhenSuspended)
{
    Worker w;
    cThread t;
    ASSERT_EQ(t.Start(Loop, &w), 1);
    while (w.turns < 3)
        SleepMs(1);
    t.Suspend();
    SleepMs(20);
    int frozen = w.turns;
    SleepMs(20);
    EXPECT_LE(w.turns - frozen, 1); // stopped at its pause point
    t.Exit();
    EXPECT_TRUE(w.sawQuit);
    EXPECT_FALSE(t.HasThread());
}

TEST(ThreadTest, AThreadThatIgnoresQuitIsEndedAfter200Polls)
{
    Worker w;
    w.honourQuit = false;
    cThread t;
    ASSERT_EQ(t.Start(Loop, &w), 1);
    uint32_t start = timeGetTime();
    t.Exit();
    EXPECT_GE(timeGetTime() - start, 200u);
    EXPECT_FALSE(t.HasThread());
}

TEST(ThreadTest, AThreadSuspendedTwiceIsStillEnded)
{
    Worker w;
    w.honourQuit = false;
    cThread t;
    ASSERT_EQ(t.Start(Loop, &w), 1);
    t.Suspend();
    t.Suspend();
    t.Exit();
    EXPECT_FALSE(t.HasThread());
}

unsigned OneJob(void* p)
{
    *static_cast<int*>(p) = 42;
    return 0;
}

TEST(ThreadTest, WaitJoinsAThreadThatEndsByItself)
{
    int result = 0;
    cThread t;
    ASSERT_EQ(t.Start(OneJob, &result), 1);
    t.Wait();
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(t.HasThread());
    ASSERT_EQ(t.Start(OneJob, &result), 1); // idle again: can start anew
    t.Wait();
}

unsigned SlowJob(void* p)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    static_cast<std::atomic<int>*>(p)->store(42);
    return 0;
}

TEST(ThreadTest, AwaitEndReturnsOnceTheFunctionHasReturnedAndLeavesTheJoin)
{
    std::atomic<int> result{0};
    cThread t;
    ASSERT_EQ(t.Start(SlowJob, &result), 1);
    EXPECT_FALSE(t.AwaitEndFor(1)) << "the job takes 30 ms";
    t.AwaitEnd();
    EXPECT_EQ(result.load(), 42);
    EXPECT_TRUE(t.HasEnded());
    EXPECT_TRUE(t.HasThread()) << "not joined";
    t.AwaitEnd();  // an ended thread: at once
    EXPECT_TRUE(t.AwaitEndFor(0));
    t.Wait();
    EXPECT_FALSE(t.HasThread());
    t.AwaitEnd();  // no thread: at once
    EXPECT_TRUE(t.AwaitEndFor(0));
}

// A thread the system will not make (a process limit) is reported, or its work is done on
// the calling thread; a test can ask for the refusal.
TEST(ThreadTest, AThreadThatCannotBeMadeIsReportedOrItsWorkDoneHere)
{
    const auto here = std::this_thread::get_id();
    auto check = [here](const char* how) {
        SCOPED_TRACE(how);
        int result = 0;
        cThread t;
        EXPECT_EQ(t.Start(OneJob, &result), 0);
        EXPECT_FALSE(t.HasThread());
        EXPECT_EQ(t.PostMessage(WM_APP), 0) << "nothing to post to: no spin on it";
        std::thread plain;
        EXPECT_FALSE(TryStartThread(plain, [] {}));
        EXPECT_FALSE(plain.joinable());
        EXPECT_FALSE(ThreadsCanStart(1)) << "no toolkit is started then";
        for (int kind = 0; kind < 2; ++kind) {
            std::thread::id ranOn;
            std::thread thread;
            std::jthread joining;
            if (kind == 0)
                StartThreadOrRunHere(thread, [&ranOn] { ranOn = std::this_thread::get_id(); });
            else
                StartThreadOrRunHere(joining, [&ranOn] { ranOn = std::this_thread::get_id(); });
            EXPECT_EQ(ranOn, here);
            EXPECT_FALSE(thread.joinable() || joining.joinable());
        }
    };
    EXPECT_TRUE(ThreadsCanStart(kToolkitThreads));
    RefuseThreadStarts(5);  // the five starts of one check
    check("refused for a test");
    // Some of the threads asked for, not all: the ones made are ended again.
    RefuseThreadStarts(1, 2);
    EXPECT_FALSE(ThreadsCanStart(3));
    EXPECT_TRUE(ThreadsCanStart(3));
    std::thread next;
    EXPECT_TRUE(TryStartThread(next, [] {})) << "the refusal ends after its count";
    next.join();
    RefuseThreadStarts(1, 1);
    std::thread first, second;
    EXPECT_TRUE(TryStartThread(first, [] {}));
    EXPECT_FALSE(TryStartThread(second, [] {}));
    first.join();

    // A real process limit, in a child that runs as an ordinary user.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0)
            ::_exit(2);
        check("process limit");
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "no abort: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

class FakeClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTimeSource([this] { return now; });
    }
    void TearDown() override { SetTimeSource(nullptr); }
    uint32_t now = 0xFFFFFF00u; // close to the wrap of the 32-bit clock
};

TEST_F(FakeClock, CheckFrameTimePacesAt16MsPerFrameAcrossTheWrap)
{
    cFrameTimer timer;
    int frames = 0;
    for (int ms = 0; ms < 160; ++ms, ++now)
        frames += timer.CheckFrameTime(60) ? 1 : 0;
    EXPECT_EQ(frames, 10); // at 0, 16, 32, ... 144
    EXPECT_TRUE(timer.CheckFrameTime(0));
    EXPECT_TRUE(timer.CheckFrameTime(0));
}

TEST_F(FakeClock, GetFpsDoesNotCountTheFrameThatClosesASecond)
{
    cFrameTimer timer;
    EXPECT_EQ(timer.GetFps(0), 0u);
    for (int i = 0; i < 60; ++i, now += 16) // 60 calls within the first second
        timer.GetFps(1);
    now += 100;
    EXPECT_EQ(timer.GetFps(1), 60u); // this call closes the second and is not counted
    EXPECT_EQ(timer.GetFps(0), 60u);
    for (int i = 0; i < 10; ++i, now += 100)
        timer.GetFps(1);
    EXPECT_EQ(timer.GetFps(1), 10u); // ten counted; this eleventh call closes the second
}

TEST_F(FakeClock, Stopwatch)
{
    StartStopwatch();
    now += 1234;
    EXPECT_EQ(StopwatchElapsed(), 1234u);
}

TEST(SteppedClock, PacingWaitsMoveItOnInsteadOfSleepingAndShownFramesOnlyForward)
{
    UseSteppedClock(true, 0xFFFFFFF0u);  // across the wrap
    cFrameTimer timer;
    int frames = 0, waits = 0;
    while (frames < 600) {  // ten seconds of frames at 60 per second
        while (!timer.CheckFrameTime(60)) {
            WaitForFrameDue();
            ++waits;
        }
        ++frames;
    }
    EXPECT_EQ(timeGetTime() - 0xFFFFFFF0u, 599u * 16u);
    EXPECT_EQ(waits, 599) << "one wait a frame, to the time it is due";
    StepClockTo(0xFFFFFFF0u);  // behind: no effect
    EXPECT_EQ(timeGetTime() - 0xFFFFFFF0u, 599u * 16u);
    StepClockTo(0xFFFFFFF0u + 10000u);
    EXPECT_EQ(timeGetTime() - 0xFFFFFFF0u, 10000u);
    UseSteppedClock(false);
    // The steady clock again: a wait sleeps to its time, once.
    const uint32_t before = timeGetTime();
    PaceUntil(before + 20);
    EXPECT_GE(timeGetTime() - before, 20u);
    EXPECT_LT(timeGetTime() - before, 200u);
}

// The window thread's wait: up to the noted frame when it is due within the longest
// wait, else the longest wait.
TEST(Timer, TimeUntilTheNotedFrameIsBoundedByTheLongestWait)
{
    struct Case {
        uint32_t due;  // from now
        uint32_t expected;
    };
    const Case cases[] = {{5, 5}, {16, 16}, {17, 16}, {0, 16}, {0xFFFFFFFFu, 16}, {1000, 16}};
    UseSteppedClock(true, 0xFFFFFFF8u);  // across the wrap
    for (const Case& c : cases) {
        NoteFrameDue(timeGetTime() + c.due);
        EXPECT_EQ(MsUntilFrameDue(16), c.expected) << c.due;
    }
    UseSteppedClock(false);
}

} // namespace
