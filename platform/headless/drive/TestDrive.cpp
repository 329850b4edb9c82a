/*
 * Plays a key script against the program and records what it shows and sounds like. The program
 * asks for its input, sound device and window through this drive, which hands back the real ones
 * unless a script was read. The wrapped window reports each shown frame to OnPresent, and that
 * call moves everything else: the clock, the audio recording and the script steps due. Keys go
 * straight to the drive's input, while a close or Escape is kept as a flag until the window next
 * pumps its events. m_Mutex guards the state shared by the presenting, pumping and closing paths.
 */
#include "headless/drive/TestDrive.h"

#include "framework/Timer.h"
#include "framework/WinMessages.h"
#include "framework/audio/MidiSynth.h"
#include "framework/audio/Mixer.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Each shown frame adds a sixtieth of a second of sound, the same step the clock takes, so the
// recording and the pictures keep together.
constexpr int kFramesPerShownFrame = kMixRate / 60;  // 735
constexpr uint32_t kClockStart = 100000;  // the stepped clock's time at the start

// Writes the lowest byte first whatever the byte order of the machine, as RIFF requires.
void PutLe(std::FILE* file, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file);
}

// The RIFF header of 16-bit stereo PCM at the mixer's rate with `dataBytes` of samples.
void WriteWaveHeader(std::FILE* file, uint32_t dataBytes)
{
    // Can be called again to correct the sizes of a file already holding samples. It leaves the
    // file position at byte 44, just after the header, so a caller with samples written must seek
    // to the end before adding more.
    std::fseek(file, 0, SEEK_SET);
    std::fwrite("RIFF", 1, 4, file);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 makes 36.
    PutLe(file, 36 + dataBytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, file);
    PutLe(file, 16, 4);
    PutLe(file, 1, 2);
    PutLe(file, kMixChannels, 2);
    PutLe(file, kMixRate, 4);
    PutLe(file, kMixRate * kMixChannels * 2, 4);
    PutLe(file, kMixChannels * 2, 2);
    PutLe(file, 16, 2);
    std::fwrite("data", 1, 4, file);
    PutLe(file, dataBytes, 4);
}

}  // namespace

// The real display, with every shown frame reported to the drive first.
class cTestDrive::DisplayTap : public IDisplayDevice {
public:
    DisplayTap(cTestDrive& drive, IDisplayDevice& real) : m_Drive(drive), m_Real(real) {}
    bool Open(int32_t width, int32_t height, bool fullScreen) override { return m_Real.Open(width, height, fullScreen); }
    void Close() override { m_Real.Close(); }
    bool IsOpen() const override { return m_Real.IsOpen(); }
    bool IsFullScreen() const override { return m_Real.IsFullScreen(); }
    bool Present(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) override
    {
        // The drive hears of a frame only after the real display took it, so a refused frame moves
        // neither the clock nor the script.
        const bool shown = m_Real.Present(pixels, width, height, pitch);
        if (shown)
            m_Drive.OnPresent(pixels, width, height, pitch);
        return shown;
    }
    bool PresentUnchanged(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) override
    {
        // Repeated pictures count as frames too; otherwise time and sound would stand still while
        // the picture does not change.
        const bool shown = m_Real.PresentUnchanged(pixels, width, height, pitch);
        if (shown)
            m_Drive.OnPresent(pixels, width, height, pitch);
        return shown;
    }
    bool IsLost() const override { return m_Real.IsLost(); }
    void GetClientRect(int32_t rect[4]) const override { m_Real.GetClientRect(rect); }
    int32_t DesktopBits() const override { return m_Real.DesktopBits(); }
    bool TestMode(int32_t width, int32_t height, int32_t bits, int32_t refreshRate) const override
    {
        return m_Real.TestMode(width, height, bits, refreshRate);
    }
    bool ChangeRefreshRate(int32_t refreshRate, bool testOnly) override { return m_Real.ChangeRefreshRate(refreshRate, testOnly); }
    int32_t DirectXVersion() const override { return m_Real.DirectXVersion(); }
    void Minimise() override { m_Real.Minimise(); }
    void ShowNormal() override { m_Real.ShowNormal(); }
    void Activate() override { m_Real.Activate(); }
    int32_t ShowCursor(bool show) override { return m_Real.ShowCursor(show); }
    void SetWindowStyle(bool popupTopmost) override { m_Real.SetWindowStyle(popupTopmost); }
    void* DialogOwner() const override { return m_Real.DialogOwner(); }

private:
    cTestDrive& m_Drive;
    IDisplayDevice& m_Real;
};

// The real window with the drive's display; a close the script asks for arrives as
// the window manager's close, and Escape as the window's key, as the platform window
// passes it.
class cTestDrive::WindowHost : public IGameWindowHost {
public:
    // The display is wrapped once, here, so the real window's display object must outlive this
    // host.
    WindowHost(cTestDrive& drive, IGameWindowHost& real) : m_Drive(drive), m_Real(real), m_Display(drive, real.Display()) {}
    bool Create(int32_t clientWidth, int32_t clientHeight) override { return m_Real.Create(clientWidth, clientHeight); }
    void Show(bool maximised) override { m_Real.Show(maximised); }
    void Destroy() override { m_Real.Destroy(); }
    void SetTitle(const std::string& sjisTitle) override { m_Real.SetTitle(sjisTitle); }
    IDisplayDevice& Display() override { return m_Display; }
    int32_t DesktopBits() override { return m_Real.DesktopBits(); }
    void PumpEvents(const std::function<void(uint32_t, WPARAM, LPARAM)>& post) override
    {
        m_Real.PumpEvents(post);
        bool close = false, escape = false;
        {
            // Swapping with false takes each request and clears it in one step, so it is posted
            // once, and several made before a pump become one message. The posts wait until the
            // lock is released, because a handler that showed a frame would come back into
            // OnPresent, which takes the same mutex.
            std::lock_guard lock(m_Drive.m_Mutex);
            std::swap(close, m_Drive.m_bCloseRequested);
            std::swap(escape, m_Drive.m_bEscapePressed);
        }
        if (escape)
            post(WM_KEYDOWN, VK_ESCAPE, 0);
        if (close)
            post(WM_CLOSE, 0, 0);
    }

private:
    cTestDrive& m_Drive;
    IGameWindowHost& m_Real;
    DisplayTap m_Display;
};

cTestDrive::cTestDrive()
{
    const char* script = std::getenv("PELLICOR_TEST_SCRIPT");
    // Without a script m_bActive stays false, and Input, Sound and Window pass the real objects
    // through.
    if (!script || !*script)
        return;
    const char* output = std::getenv("PELLICOR_TEST_OUTPUT");
    m_strOutput = output && *output ? output : ".";
    std::ifstream in(script);
    if (!in) {
        std::fprintf(stderr, "%s: the key script cannot be read\n", script);
        return;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        Step step;
        bool empty = false;
        // A line that cannot be parsed is reported with its number and left out, and the rest of
        // the script still runs.
        if (!ParseLine(line, step, empty)) {
            std::fprintf(stderr, "%s:%d: not understood: %s\n", script, number, line.c_str());
            continue;
        }
        if (!empty)
            m_Steps.push_back(step);
    }
    m_bActive = true;
    UseSteppedClock(true, kClockStart);
    // The recording keeps its order: music starts when it is asked for, not when the
    // sound font happens to be ready.
    MidiOutput::Instance().WaitForPreload(true);
    m_pSound = std::make_unique<HeadlessSoundDevice>(TheMixer());
    // If the file cannot be made, m_pAudio stays null and the run goes on without a recording. The
    // header written now with a size of 0 makes it a valid empty file before the first frame.
    m_pAudio = std::fopen((m_strOutput + "/audio.wav").c_str(), "wb");
    if (m_pAudio)
        WriteWaveHeader(m_pAudio, 0);
}

cTestDrive::~cTestDrive()
{
    // The recording is closed first, under the lock, and then the clock goes back to normal if
    // this drive had changed it.
    FinishAudio();
    if (m_bActive)
        UseSteppedClock(false);
}

IInputBackend& cTestDrive::Input(IInputBackend& real) { return m_bActive ? m_Input : real; }
ISoundDevice& cTestDrive::Sound(ISoundDevice& real) { return m_bActive ? *m_pSound : real; }

IGameWindowHost& cTestDrive::Window(IGameWindowHost& real)
{
    if (!m_bActive)
        return real;
    // The wrapper is made on the first call and kept, so later calls return it around the first
    // window, whatever they pass.
    if (!m_pWindow)
        m_pWindow = std::make_unique<WindowHost>(*this, real);
    return *m_pWindow;
}

// A line is a frame number, an action and, for some actions, an argument, such as "120 down Left"
// or "130 capture title". Text from a # on is dropped. True with empty set means there is nothing
// to do on the line.
bool cTestDrive::ParseLine(const std::string& line, Step& step, bool& empty)
{
    std::istringstream in(line.substr(0, line.find('#')));
    std::string action, argument;
    empty = false;
    if (!(in >> step.frame)) {
        // The failed number read blocks further reading until the state is cleared. The second
        // read then tells a blank or comment-only line, which is fine, from text without a frame
        // number, which is an error.
        in.clear();
        std::string rest;
        empty = !(in >> rest);
        return empty;
    }
    if (!(in >> action))
        return false;
    in >> argument;
    if (action == "down" || action == "up") {
        step.kind = action == "down" ? Step::kDown : Step::kUp;
        step.key = KeyCode(argument);
        // KeyCode gives 0 for a name it does not know, and that rejects the line.
        return step.key != 0;
    }
    if (action == "capture") {
        step.kind = Step::kCapture;
        step.name = argument;
        // The name becomes a file name in the output folder, so it may not be empty or contain a
        // slash.
        return !argument.empty() && argument.find('/') == std::string::npos;
    }
    // Close is the one action left, so any other word fails here. Nothing reads an argument given
    // after it.
    step.kind = Step::kClose;
    return action == "close";
}

int32_t cTestDrive::KeyCode(const std::string& name)
{
    static const struct {
        const char* name;
        uint32_t code;
    } kNamed[] = {
        {"Left", VK_LEFT},     {"Right", VK_RIGHT}, {"Up", VK_UP},         {"Down", VK_DOWN},
        {"Return", VK_RETURN}, {"Space", VK_SPACE}, {"Escape", VK_ESCAPE}, {"Shift", VK_SHIFT},
        {"Control", VK_CONTROL},
    };
    for (const auto& named : kNamed)
        if (name == named.name)
            return static_cast<int32_t>(named.code);
    // Virtual-key codes of capital letters and digits equal their ASCII codes, so the character
    // serves as the code. Lower-case letters are not accepted.
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return name[0];
    // A lone F was already taken as the letter key above. F5 gives VK_F1 + 4, while F0 and F13
    // fall through to 0.
    if (name.size() >= 2 && name[0] == 'F') {
        const int number = std::atoi(name.c_str() + 1);
        if (number >= 1 && number <= 12)
            return static_cast<int32_t>(VK_F1) + number - 1;
    }
    return 0;
}

// Runs once for each shown frame, holding the lock throughout. Time moves first, then the sound
// for that time is rendered, and the script steps come last, so a key set here affects what the
// program does after this frame.
void cTestDrive::OnPresent(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    std::lock_guard lock(m_Mutex);
    // Counting first makes the first shown frame number 1. The time is worked out from the total,
    // not added up in steps, so rounding does not pile up: frame 1 gives 16 ms after the start,
    // frame 3 gives 50 and frame 60 gives 1000.
    ++m_nFrames;
    // The clock runs at least one 60 Hz frame per shown frame, paced or not.
    StepClockTo(kClockStart + static_cast<uint32_t>(m_nFrames * 1000 / 60));
    RenderAudio();
    // Steps run in script order and are not sorted. A step for frame 5 written after one for frame
    // 10 waits until frame 10, and then both run in the same call. Steps for frame 0 run at the
    // first frame.
    for (; m_nNextStep < m_Steps.size() && m_Steps[m_nNextStep].frame <= m_nFrames; ++m_nNextStep) {
        const Step& step = m_Steps[m_nNextStep];
        switch (step.kind) {
        case Step::kDown:
            m_Input.SetKey(step.key, true);
            // Escape is also needed as a window message, so besides the key state a flag is left
            // for PumpEvents. It is only ever set here, so a later step in the same frame does not
            // lose it.
            m_bEscapePressed = m_bEscapePressed || step.key == static_cast<int32_t>(VK_ESCAPE);
            break;
        case Step::kUp: m_Input.SetKey(step.key, false); break;
        // The capture is written inside the call, while the caller's pixels are at hand, and shows
        // the picture as it was before this frame's key steps take effect.
        case Step::kCapture: WriteFrame(step.name, pixels, width, height, pitch); break;
        case Step::kClose: m_bCloseRequested = true; break;
        }
    }
}

// Writes a binary PPM, which takes three bytes a pixel in the order red, green, blue. A pixel of
// 0x00123456 becomes 12 34 56 in hex, and its top byte is dropped. Rows are found by the pitch in
// pixels, so padding at their ends is not written.
void cTestDrive::WriteFrame(const std::string& name, const uint32_t* pixels, int32_t width, int32_t height,
                            int32_t pitch)
{
    std::ofstream out(m_strOutput + "/" + name + ".ppm", std::ios::binary | std::ios::trunc);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    std::vector<char> row(static_cast<size_t>(width) * 3);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x)];
            row[static_cast<size_t>(x) * 3] = static_cast<char>((p >> 16) & 0xFF);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<char>((p >> 8) & 0xFF);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<char>(p & 0xFF);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
}

// Expects the caller to hold m_Mutex, as FinishAudio closes the file under it. One call adds 735
// stereo frames of 16 bits, or 2940 bytes.
void cTestDrive::RenderAudio()
{
    if (!m_pAudio)
        return;
    m_vAudioBlock.resize(static_cast<size_t>(kFramesPerShownFrame) * kMixChannels);
    TheMixer().RenderS16(m_vAudioBlock.data(), kFramesPerShownFrame);
    const size_t bytes = m_vAudioBlock.size() * sizeof(int16_t);
    std::fwrite(m_vAudioBlock.data(), 1, bytes, m_pAudio);
    m_nAudioBytes += static_cast<uint32_t>(bytes);
    WriteWaveHeader(m_pAudio, m_nAudioBytes);  // a complete file after every frame
    // Writing the header moved the position to the front; without this seek the next block would
    // overwrite the first samples.
    std::fseek(m_pAudio, 0, SEEK_END);
    std::fflush(m_pAudio);
}

void cTestDrive::FinishAudio()
{
    std::lock_guard lock(m_Mutex);
    // The header is brought up to date after each block, so closing is enough. With the pointer
    // null, a frame shown later adds no sound and a second call does nothing.
    if (m_pAudio) {
        std::fclose(m_pAudio);
        m_pAudio = nullptr;
    }
}
