#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A thread that runs posted tasks one after another. Stopping it drops the tasks not
// yet started and waits for the one running.
class TaskThread {
public:
    TaskThread() = default;
    ~TaskThread() { Stop(); }
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    void Start();
    void Stop();
    // Safe from any thread, also while the thread is not running (the task then waits).
    void Post(std::function<void()> task);
    // Waits until every task posted so far has run (returns at once when stopped).
    void WaitIdle();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable signal_;
    std::deque<std::function<void()>> tasks_;
    bool quit_ = false;
    bool busy_ = false;
    std::thread thread_;
};
