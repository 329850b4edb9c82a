#pragma once
// The sample project started as the game program with its window thread; a test body
// runs on the game thread in place of one frame, drives the menu scenes frame by frame
// with input set on device 0, and the game closes when it returns.
#include "app/GameApp.h"
#include "app/GameWindow.h"
#include "app/SceneManager.h"
#include "app/TitleScene.h"
#include "draw/DrawContext.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "framework/audio/Mixer.h"
#include "globals/GameGlobals.h"
#include "headless/sound/HeadlessSoundDevice.h"
#include "headless/window/HeadlessGameWindow.h"
#include "support/SampleGame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace menutest {

// The scene the game starts with: its first frame runs the test body.
class BodyScene : public Scene {
public:
    explicit BodyScene(std::function<void()> body) : m_Body(std::move(body))
    {
        m_pfnState.push_back(static_cast<StateFn>(&BodyScene::Run));
    }
    void Frame() override { RunFrame(); }
    void Run()
    {
        if (m_Body) {
            auto body = std::move(m_Body);
            m_Body = nullptr;
            body();
        }
        TheSceneManager.m_nScene = SCENE_TITLE;
        PostCloseToMainWindow();
    }

private:
    std::function<void()> m_Body;
};

class MenuScenes : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_FALSE(dir.Path().empty());
        previousRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
        unsetenv("PELLICOR_EDITOR_SOCKET");
        std::string error;
        ASSERT_TRUE(CopySampleGame(dir.Path(), error)) << error;
        const std::string ini = "Direct3D=0\nWindowMode=1\nBpp=32\nVSync=0\nExit\n";
        WriteBytes("System.ini", std::vector<unsigned char>(ini.begin(), ini.end()));
        SetSoundDevice(&sound);
    }
    void TearDown() override
    {
        for (int i = 0; i < kSceneCount; ++i)
            SetSceneFactory(i, nullptr);
        SetSoundDevice(nullptr);
        if (previousRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", previousRuntime.c_str(), 1);
    }

    // Starts the game and runs `body` on the game thread; false when the game did not
    // reach its first frame.
    bool RunGame(std::function<void()> body)
    {
        bool ran = false;
        SetSceneFactory(SCENE_TITLE, [&ran, &body] {
            return new BodyScene([&ran, &body] {
                ran = true;
                body();
            });
        });
        GameMain("", SW_SHOWNORMAL, host);
        return ran;
    }

    // One frame with these directions and buttons held.
    static void Frame(Scene& scene, uint16_t directions = 0, uint16_t buttons = 0)
    {
        cInputDev& device = InputDevs.CheckedAt(0);
        device.m_wDirections = directions;
        device.m_wButtons = buttons;
        scene.Frame();
    }
    // A press and its release.
    static void Tap(Scene& scene, uint16_t directions, uint16_t buttons = 0)
    {
        Frame(scene, directions, buttons);
        Frame(scene);
    }
    // Frames without input until the scene reaches `state`; false after `limit` frames.
    static bool RunTo(Scene& scene, int32_t state, int limit = 60)
    {
        for (int i = 0; i < limit; ++i) {
            if (scene.m_nState == state)
                return true;
            Frame(scene);
        }
        return scene.m_nState == state;
    }

    // Frames until the scene manager's current scene is `index` (the end of a fade-out).
    static bool RunToScene(Scene& scene, int32_t index, int limit = 60)
    {
        for (int i = 0; i < limit && TheSceneManager.m_nScene != index; ++i)
            Frame(scene);
        return TheSceneManager.m_nScene == index;
    }

    static uint32_t Pixel(DDSURFACEDATA* surface, int32_t x, int32_t y)
    {
        DDPixelLock lock(surface, nDDBpp);
        return lock.IsLocked() ? lock.Row32(y)[x] & 0xFFFFFFu : 0;
    }

    bool BoxShown(const std::string& utf8Text) const
    {
        for (const auto& box : boxes.Boxes())
            if (SjisToUtf8(box.text) == utf8Text)
                return true;
        return false;
    }

    TempDir dir;
    std::string previousRuntime;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs fileDialogs;
    HeadlessSoundDevice sound{TheMixer()};
    cHeadlessGameWindow host;
};

constexpr uint16_t kLeft = 1, kRight = 2, kUp = 4, kDown = 8;
constexpr uint16_t kConfirm = 1, kCancel = 2, kRankView = 4, kRankGenre = 8;

}  // namespace menutest
