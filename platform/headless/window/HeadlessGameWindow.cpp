/*
 * Hands window calls to a headless display and replays queued events to the caller of PumpEvents.
 */
#include "headless/window/HeadlessGameWindow.h"

bool cHeadlessGameWindow::Create(int32_t clientWidth, int32_t clientHeight)
{
    return !m_bRefuseCreate && m_Display.Open(clientWidth, clientHeight, false);
}

void cHeadlessGameWindow::Show(bool maximised)
{
    m_bMaximised = maximised;
    ++m_nShows;
}

void cHeadlessGameWindow::PumpEvents(const std::function<void(uint32_t, WPARAM, LPARAM)>& post)
{
    std::vector<Event> events;
    {
        std::lock_guard lock(m_Mutex);
        // Swapped out under the lock and posted without it, so a handler may queue events itself;
        // those wait for the next pump.
        events.swap(m_Events);
    }
    for (const Event& e : events)
        post(e.message, e.wParam, e.lParam);
}

void cHeadlessGameWindow::QueueEvent(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard lock(m_Mutex);
    m_Events.push_back({message, wParam, lParam});
}
