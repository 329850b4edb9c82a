#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

// How often `path` is opened, by this process or another, while `work` runs.
inline int OpensDuring(const std::string& path, const std::function<void()>& work)
{
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Closes are watched too: the kernel merges an event into an identical one still unread.
    if (watcher < 0 || inotify_add_watch(watcher, path.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        ADD_FAILURE() << "cannot watch " << path;
        if (watcher >= 0)
            close(watcher);
        return -1;
    }
    work();
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(watcher, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<inotify_event*>(at);
            opens += (event->mask & IN_OPEN) != 0;
            at += sizeof(inotify_event) + event->len;
        }
    close(watcher);
    return opens;
}
