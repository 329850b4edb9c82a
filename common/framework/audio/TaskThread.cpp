/*
 * Runs posted tasks on one worker thread, in the order they were posted. mutex_ guards the queue
 * and both flags, and the single condition signal_ serves two kinds of waiter: Run waiting for
 * work, and WaitIdle waiting for the queue to drain.
 */
#include "framework/audio/TaskThread.h"

#include "framework/Thread.h"

void TaskThread::Start()
{
    std::lock_guard lock(mutex_);
    if (thread_.joinable())
        return;
    quit_ = false;
    // Without a thread of its own the tasks wait, as before a start.
    TryStartThread(thread_, [this] { Run(); });
}

void TaskThread::Stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            return;
        quit_ = true;
    }
    // The join has to happen without the lock, because Run needs mutex_ to see quit_ and leave its
    // loop.
    signal_.notify_all();
    thread_.join();
    std::lock_guard lock(mutex_);
    tasks_.clear();
}

void TaskThread::Post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        if (quit_)
            return;
        tasks_.push_back(std::move(task));
    }
    signal_.notify_all();
}

void TaskThread::WaitIdle()
{
    std::unique_lock lock(mutex_);
    signal_.wait(lock, [this] { return quit_ || !thread_.joinable() || (tasks_.empty() && !busy_); });
}

void TaskThread::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        signal_.wait(lock, [this] { return quit_ || !tasks_.empty(); });
        if (quit_)
            break;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        // busy_ covers the task that has left the queue but not finished.
        busy_ = true;
        lock.unlock();
        task();
        lock.lock();
        busy_ = false;
        signal_.notify_all();
    }
    busy_ = false;
    signal_.notify_all();
}
