/*
 * Stands in for the main window: the program's calls end up in a display object and a few fields,
 * which a test reads back. Events go the other way, from QueueEvent through a locked list to
 * whoever calls PumpEvents.
 */
#pragma once
#include "app/GamePlatform.h"
#include "headless/display/HeadlessDisplay.h"

#include <mutex>
#include <vector>

// The game's main window without a window: a headless display, and events that tests
// queue from any thread.
class cHeadlessGameWindow : public IGameWindowHost {
public:
    bool Create(int32_t clientWidth, int32_t clientHeight) override;
    void Show(bool maximised) override;
    void Destroy() override { m_Display.Close(); }
    void SetTitle(const std::string& sjisTitle) override { m_strTitle = sjisTitle; }
    IDisplayDevice& Display() override { return m_Display; }
    int32_t DesktopBits() override { return m_Display.DesktopBits(); }
    void PumpEvents(const std::function<void(uint32_t, WPARAM, LPARAM)>& post) override;

    // What tests set and read.
    void QueueEvent(uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
    // While set, Create fails without opening the display.
    void RefuseCreate(bool refuse) { m_bRefuseCreate = refuse; }
    cHeadlessDisplay& HeadlessDisplay() { return m_Display; }
    const std::string& Title() const { return m_strTitle; }
    bool ShownMaximised() const { return m_bMaximised; }
    int32_t ShowCount() const { return m_nShows; }

private:
    cHeadlessDisplay m_Display;
    // Guards m_Events alone; the other fields are read and written without it.
    std::mutex m_Mutex;
    struct Event {
        uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Event> m_Events;
    std::string m_strTitle;
    bool m_bRefuseCreate = false;
    bool m_bMaximised = false;
    int32_t m_nShows = 0;
};
