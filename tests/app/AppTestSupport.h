#pragma once
// A game project in a temporary folder (the template's data, a System.ini and the
// bitmaps the start-up reads), a window-less main window, recorded message boxes and
// the start-up steps as they happen.
#include "app/GameApp.h"
#include "app/GameWindow.h"
#include "app/SceneManager.h"
#include "draw/DrawTestSupport.h"
#include "framework/CheckedVector.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "framework/Timer.h"
#include "framework/audio/Mixer.h"
#include "globals/GameGlobals.h"
#include "headless/sound/HeadlessSoundDevice.h"
#include "headless/window/HeadlessGameWindow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace apptest {

// A datagram socket bound at `path` (the editor's end of its notices); -1 on failure.
inline int BindDatagramSocket(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

inline void WriteText(const std::string& path, const std::string& text)
{
    WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// A scene that counts its frames and closes the game after `closeAfter` of them.
class CountingScene : public Scene {
public:
    static inline int inits = 0;
    static inline int frames = 0;
    static inline int deletes = 0;
    static inline int closeAfter = 0;
    static void ResetCounts() { inits = frames = deletes = closeAfter = 0; }

    CountingScene() { m_pfnState.push_back(static_cast<StateFn>(&CountingScene::Run)); }
    ~CountingScene() override { ++deletes; }
    void Frame() override { RunFrame(); }
    void Init() override { ++inits; }
    void Run()
    {
        if (++frames == closeAfter)
            PostCloseToMainWindow();
    }
};

// The scene asked to close after `frames` frames. The close goes through the window thread,
// so a busy machine may run more frames before it is taken; that the game ended at all is
// GameMain's return.
inline void ExpectClosedAfter(int frames)
{
    EXPECT_GE(CountingScene::frames, frames);
}

class GameProject : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_FALSE(dir.Path().empty());
        // Each test has its own single-instance lock.
        previousRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
        unsetenv("PELLICOR_EDITOR_SOCKET");
        std::filesystem::copy(PELLICOR_DEFAULT_DIR, dir.Path() + "/default", std::filesystem::copy_options::recursive);
        WriteText("System.ini", "Direct3D=0\nWindowMode=1\nBpp=32\nVSync=0\nExit\n");
        std::filesystem::create_directories("bmp/plt");
        std::vector<uint32_t> colours(256, 0);
        for (int i = 0; i < 256; ++i)
            colours[static_cast<size_t>(i)] = static_cast<uint32_t>(i * 0x010101);
        WriteBytes("bmp/plt/Palette.bmp", MakeBmp8(16, 16, std::vector<uint8_t>(256, 0), colours));
        WriteBytes("bmp/Debug.bmp", MakeBmp8(16, 16, std::vector<uint8_t>(256, 3), colours));
        SetSoundDevice(&sound);
        SetStartupListener([this](const std::string& step) {
            std::lock_guard lock(mutex);
            steps.push_back(step);
        });
        CountingScene::ResetCounts();
    }

    void TearDown() override
    {
        SetStartupListener(nullptr);
        SetSceneFactory(SCENE_TITLE, nullptr);
        SetSoundDevice(nullptr);
        if (previousRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", previousRuntime.c_str(), 1);
    }

    // Runs the program with a title scene that closes it after `frames` frames.
    int RunClosingAfter(int frames, const std::string& commandLine = "")
    {
        CountingScene::closeAfter = frames;
        SetSceneFactory(SCENE_TITLE, [] { return new CountingScene; });
        return GameMain(commandLine, SW_SHOWNORMAL, host);
    }

    bool BoxShown(const std::string& utf8Text) const
    {
        for (const auto& box : boxes.Boxes())
            if (SjisToUtf8(box.text) == utf8Text)
                return true;
        return false;
    }

    std::string ReportLog() const { return SjisToUtf8(ReadText("Report_Game.txt")); }

    std::vector<std::string> Steps()
    {
        std::lock_guard lock(mutex);
        return steps;
    }

    TempDir dir;
    std::string previousRuntime;
    ScriptedMessageBoxes boxes;
    HeadlessSoundDevice sound{TheMixer()};
    cHeadlessGameWindow host;
    std::mutex mutex;
    std::vector<std::string> steps;
};

}  // namespace apptest
