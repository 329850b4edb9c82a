#pragma once
#include "app/GamePlatform.h"
#include "draw/DisplayDevice.h"
#include "headless/input/HeadlessInput.h"
#include "headless/sound/HeadlessSoundDevice.h"
#include "sound/SoundEffects.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A test facility of the game program: when PELLICOR_TEST_SCRIPT names a key script,
// the program plays it instead of reading the keyboard, and writes what it shows and
// sounds into the folder PELLICOR_TEST_OUTPUT (default: the current folder).
//
// The script's clock is the count of presented frames; the game's clock (timeGetTime)
// is a stepped one: the frame pacers move it on instead of sleeping, and each shown
// frame moves it to at least 1/60 s past the last. A script line is
//   FRAME down KEY | FRAME up KEY | FRAME capture NAME | FRAME close
// ('#' starts a comment). Keys and closes take effect after frame FRAME was shown
// (Escape also reaches the window, which closes on it);
// a capture writes frame FRAME as NAME.ppm. The sound of the mixer is rendered 735
// frames (1/60 s) per shown frame into audio.wav, so sample n / 735 belongs to frame n.
class cTestDrive {
public:
    cTestDrive();  // reads the environment; inactive without a script
    ~cTestDrive();
    cTestDrive(const cTestDrive&) = delete;
    cTestDrive& operator=(const cTestDrive&) = delete;

    bool Active() const { return m_bActive; }
    // What the program installs: the driven stand-ins while active, else the real ones.
    IInputBackend& Input(IInputBackend& real);
    ISoundDevice& Sound(ISoundDevice& real);
    IGameWindowHost& Window(IGameWindowHost& real);

    // One line of a script; false for a line it does not understand.
    struct Step {
        int64_t frame = 0;
        enum Kind { kDown, kUp, kCapture, kClose } kind = kDown;
        int32_t key = 0;
        std::string name;
    };
    static bool ParseLine(const std::string& line, Step& step, bool& empty);
    // The virtual-key code of a key name ("Left", "Z", "Return", "F3"); 0 for none.
    static int32_t KeyCode(const std::string& name);

private:
    class DisplayTap;
    class WindowHost;

    void OnPresent(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);
    void WriteFrame(const std::string& name, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);
    void RenderAudio();
    void FinishAudio();

    bool m_bActive = false;
    std::string m_strOutput;
    std::vector<Step> m_Steps;
    size_t m_nNextStep = 0;
    int64_t m_nFrames = 0;
    bool m_bCloseRequested = false;
    bool m_bEscapePressed = false;
    std::mutex m_Mutex;
    HeadlessInput m_Input;
    std::unique_ptr<HeadlessSoundDevice> m_pSound;
    std::unique_ptr<WindowHost> m_pWindow;
    std::FILE* m_pAudio = nullptr;
    uint32_t m_nAudioBytes = 0;
    std::vector<int16_t> m_vAudioBlock;
};
