/*
 * Turns key and joystick states into direction bits, button bits and a direction number, then
 * filters and records them. A poll, by PollFixedKeys here or by PollInput of the key
 * configuration, overwrites the frame's state, so ApplyRepeat and PassPressOnce have to run after
 * it. RecordHistory and UpdateKeyHistories store the bits that stand when they are called, so
 * their place before or after the filters decides what is remembered. Their counts are counts of
 * calls, one per frame.
 */
#include "input/InputDev.h"

#include "framework/WinMessages.h"
#include "input/InputBackend.h"
#include "input/KeyConfig.h"

#include <limits>

namespace {

// The letter keys of buttons 1 to 8 among the fixed keys.
constexpr int32_t kFixedButtonKeys[kButtonCount] = {VK_KEY_Z, VK_KEY_X, VK_KEY_C, VK_KEY_V,
                                                    VK_KEY_A, VK_KEY_S, VK_KEY_D, VK_KEY_F};

// The direction bits each direction key history tests for equality (entry 9: any bit).
constexpr uint16_t kDirHistoryStates[kDirKeyHistories - 1] = {0, 1, 2, 4, 8, 5, 9, 6, 10};

template <typename T>
void CountUp(T& count)
{
    if (count < std::numeric_limits<T>::max())
        ++count;
}

CheckedVector<KeyHistoryRun> EmptyKeyHistory()
{
    return CheckedVector<KeyHistoryRun>(kKeyHistoryRuns, KeyHistoryRun{});
}

// Extends the newest run or puts a new one in front, dropping the oldest first so that the list
// keeps its length. With {1, 3} in front, a pressed frame gives {1, 4} and a released one puts {0,
// 1} before it.
void PushKeyRun(CheckedVector<KeyHistoryRun>& runs, bool pressed)
{
    const int32_t flag = pressed ? 1 : 0;
    if (!runs.empty() && runs.front().pressed == flag) {
        CountUp(runs.front().count);
        return;
    }
    if (!runs.empty())
        runs.pop_back();
    runs.insert(runs.begin(), KeyHistoryRun{flag, 1});
}

} // namespace

cInputDev::cInputDev()
    : m_DirKeyHistory(kDirKeyHistories, EmptyKeyHistory()), m_ButtonKeyHistory(kButtonKeyHistories, EmptyKeyHistory())
{
}

void cInputDev::SetDefaultJoyButtons()
{
    for (int32_t i = 0; i < kButtonCount; ++i)
        m_JoyButtons[i] = static_cast<uint16_t>(1u << i);
}

void cInputDev::SetRepeat(int32_t delay, int32_t interval)
{
    m_nRepeatDelay = delay;
    m_nRepeatInterval = interval;
}

bool cInputDev::ReadJoystick(int32_t number, int32_t retry, JoystickState& state)
{
    // The wait counts calls: with retry 60 a failed read sets it to 120, the next 120 calls return
    // false without asking the backend, and the one after asks again.
    if (!m_bJoyPresent && m_nJoyRetry > 0) {
        --m_nJoyRetry;
        return false;
    }
    if (!InputBackend().ReadJoystick(number, state)) {
        m_bJoyPresent = 0;
        m_nJoyRetry = 2 * retry;
        return false;
    }
    m_bJoyPresent = 1;
    return true;
}

int cInputDev::PollFixedKeys(const cKeyConfig& config, int32_t joystick, int32_t sources, int32_t retry)
{
    if (config.m_bEnabled)
        return 0;
    // What a source does not give stays empty.
    ClearDirections();
    ClearButtons();
    JoystickState stick;
    // ReadJoystick stands first in the test, so the present flag and the wait stay current even
    // when `sources` leaves the joystick out.
    if (ReadJoystick(joystick, retry, stick) && (sources & kSourceJoystick)) {
        if (stick.x <= kJoyLow) {
            m_wDirections |= kDirLeft;
            m_nDirNumber = 4;
        } else if (stick.x > kJoyHigh) {
            m_wDirections |= kDirRight;
            m_nDirNumber = 6;
        }
        if (stick.y <= kJoyLow) {
            m_wDirections |= kDirUp;
            m_nDirNumber -= 3;
        } else if (stick.y > kJoyHigh) {
            m_wDirections |= kDirDown;
            m_nDirNumber += 3;
        }
        for (int32_t i = 0; i < kButtonCount; ++i)
            if (stick.buttons & m_JoyButtons[i])
                m_wButtons |= static_cast<uint16_t>(1u << i);
    }
    if (!(sources & kSourceKeyboard))
        return 1;
    IInputBackend& keys = InputBackend();
    // The arrows count only when the joystick gave no direction. Steps of 1 and 3 from 5 make the
    // number: left and up give 5 - 1 - 3 = 1, while left and right together set both bits and
    // cancel to 5.
    if (m_nDirNumber == kDirNeutral) {
        if (keys.IsKeyDown(VK_LEFT)) {
            m_wDirections |= kDirLeft;
            m_nDirNumber -= 1;
        }
        if (keys.IsKeyDown(VK_RIGHT)) {
            m_wDirections |= kDirRight;
            m_nDirNumber += 1;
        }
        if (keys.IsKeyDown(VK_UP)) {
            m_wDirections |= kDirUp;
            m_nDirNumber -= 3;
        }
        if (keys.IsKeyDown(VK_DOWN)) {
            m_wDirections |= kDirDown;
            m_nDirNumber += 3;
        }
    }
    if (m_wButtons != 0)
        return 1;
    for (int32_t i = 0; i < kButtonCount; ++i)
        if (keys.IsKeyDown(kFixedButtonKeys[i]))
            m_wButtons |= static_cast<uint16_t>(1u << i);
    return 1;
}

// Left/right and up/down repeat separately. With delay 18 and interval 6 a press passes at count
// 0, counts 1 to 17 are masked, and 18, 24 and 30 pass. With delay 20 the first repeat would come
// at 24, as the count itself must be a multiple of the interval.
void cInputDev::ApplyRepeat()
{
    const uint16_t previous = m_wRepeatMemory & 0x0F;
    const uint16_t current = m_wDirections & 0x0F;
    // Stores the directions before masking; the masked ones would look like a release and make the
    // next frame a new press.
    m_wRepeatMemory = static_cast<uint16_t>(current | (previous << 4));
    auto repeat = [&](uint16_t bits, int32_t& count) {
        if ((current & bits) != (previous & bits)) {
            count = 0;
            return;
        }
        CountUp(count);
        const bool passes =
            count >= m_nRepeatDelay && (m_nRepeatInterval <= 0 || count % m_nRepeatInterval == 0);
        if (!passes)
            m_wDirections &= static_cast<uint16_t>(~bits);
    };
    repeat(kDirLeft | kDirRight, m_nRepeatCountX);
    repeat(kDirUp | kDirDown, m_nRepeatCountY);
}

// One latch serves whatever mask is given. After the passing frame the masked buttons are cleared
// until a frame finds none of them held, so a second one pressed meanwhile is swallowed as well.
void cInputDev::PassPressOnce(uint16_t mask)
{
    if (mask == 0)
        mask = 0xFF;
    if (!m_bPressLatch) {
        if (m_wButtons & mask)
            m_bPressLatch = 1;
        return;
    }
    const bool held = (m_wButtons & mask) != 0;
    m_wButtons &= static_cast<uint16_t>(~mask);
    if (!held)
        m_bPressLatch = 0;
}

void cInputDev::RecordHistory()
{
    const uint16_t states[2] = {m_wDirections, m_wButtons};
    for (int ring = 0; ring < 2; ++ring) {
        int32_t& pos = m_nHistoryPos[ring];
        cInputRun& newest = m_History[ring][pos];
        if (newest.state == states[ring]) {
            CountUp(newest.count);
            continue;
        }
        pos = (pos + 1) % kHistoryRuns;
        m_History[ring][pos] = cInputRun{states[ring], 1};
    }
}

// Walks back from the newest run, taking off the count of each run it leaves. With a newest run of
// 3 frames, framesBack 2 stays in it and 3 ends in the run before. Beyond the ring's reach the
// oldest run's state is given.
uint16_t cInputDev::HistoryState(int32_t ring, int32_t framesBack) const
{
    const cInputRun* runs = m_History[ring == 0 ? 0 : 1];
    int32_t pos = m_nHistoryPos[ring == 0 ? 0 : 1];
    // Frames still to go back, the current one included.
    uint64_t wanted = static_cast<uint64_t>(framesBack < 0 ? 0 : framesBack) + 1;
    for (int32_t examined = 1; examined < kHistoryRuns; ++examined) {
        if (runs[pos].count >= wanted)
            break;
        wanted -= runs[pos].count;
        pos = (pos + kHistoryRuns - 1) % kHistoryRuns;
    }
    return runs[pos].state;
}

void cInputDev::UpdateKeyHistories()
{
    for (int32_t i = 0; i < kDirKeyHistories; ++i) {
        // Compares the whole direction word, so up-left (5) extends history 5 as pressed and
        // counts as released for left and for up.
        const bool on = i == kDirKeyHistories - 1 ? (m_wDirections & 0x0F) != 0 : m_wDirections == kDirHistoryStates[i];
        PushKeyRun(m_DirKeyHistory.CheckedAt(i), on);
    }
    PushKeyRun(m_ButtonKeyHistory.CheckedAt(0), m_wButtons == 0);
    for (int32_t i = 1; i < kButtonKeyHistories; ++i)
        PushKeyRun(m_ButtonKeyHistory.CheckedAt(i), (m_wButtons & (1u << (i - 1))) != 0);
}

int32_t cInputDev::DirNumber(uint16_t directions)
{
    int32_t number = (directions & kDirLeft) ? 4 : (directions & kDirRight) ? 6 : 5;
    if (directions & kDirUp)
        number -= 3;
    else if (directions & kDirDown)
        number += 3;
    return number;
}

void cInputDev::ClearDirections()
{
    m_wDirections = 0;
    m_nDirNumber = kDirNeutral;
}

void cInputDev::ClearButtons()
{
    m_wButtons = 0;
}

void cInputDev::ClearHistory()
{
    for (auto& ring : m_History)
        for (cInputRun& run : ring)
            run = cInputRun{};
    m_nHistoryPos[0] = m_nHistoryPos[1] = 0;
}

void cInputDev::ResetKeyHistories()
{
    for (auto& runs : m_DirKeyHistory)
        runs = EmptyKeyHistory();
    for (auto& runs : m_ButtonKeyHistory)
        runs = EmptyKeyHistory();
}

void UpdateInputDevices(CheckedVector<cInputDev>& devices, const cKeyConfig& config)
{
    constexpr int32_t kRetry = 60;
    for (cInputDev& device : devices) {
        if (config.m_bEnabled)
            PollInput(device, config, 1, kRetry);
        else
            device.PollFixedKeys(config, 0, kSourceJoystick | kSourceKeyboard, kRetry);
    }
}
