#pragma once
#include "framework/CheckedVector.h"
#include "input/InputBackend.h"

#include <cstdint>

// The state of one input device, read once per frame from the keyboard and a joystick.
// Direction bits: 1 left, 2 right, 4 up, 8 down. Button bits: bit i is button i + 1.
// Direction number, laid out like a keypad with 1 at the top left: 5 neutral, 4 left,
// 6 right, 2 up, 8 down, 1 up-left, 3 up-right, 7 down-left, 9 down-right.

class cKeyConfig;

constexpr uint16_t kDirLeft = 1;
constexpr uint16_t kDirRight = 2;
constexpr uint16_t kDirUp = 4;
constexpr uint16_t kDirDown = 8;
constexpr int32_t kButtonCount = 8;
constexpr int32_t kDirNeutral = 5;

// Joystick positions at or below this count as left or up, above kJoyHigh as right or down.
constexpr uint32_t kJoyLow = 10000;
constexpr uint32_t kJoyHigh = 55534;

// Sources of the fixed keys.
constexpr int32_t kSourceJoystick = 1;
constexpr int32_t kSourceKeyboard = 2;

// One run of a state ring: a state held for `count` frames.
struct cInputRun {
    uint16_t state = 0;
    uint32_t count = 0;
};

// One run of a key history: pressed or not for `count` frames.
struct KeyHistoryRun {
    int32_t pressed = 0;
    int32_t count = 0;
};

constexpr int32_t kHistoryRuns = 32;   // runs of each state ring
constexpr int32_t kKeyHistoryRuns = 32;
// Key histories of the directions: 0 neutral, 1 left, 2 right, 3 up, 4 down, 5 up-left,
// 6 down-left, 7 up-right, 8 down-right, 9 any direction.
constexpr int32_t kDirKeyHistories = 10;
// Key histories of the buttons: 0 no button, 1 to 8 buttons 1 to 8.
constexpr int32_t kButtonKeyHistories = 9;

class cInputDev {
public:
    cInputDev();

    uint16_t m_wDirections = 0;
    uint16_t m_wButtons = 0;
    uint16_t m_wRepeatMemory = 0;  // previous directions in the low four bits
    cInputRun m_History[2][kHistoryRuns];  // ring 0 directions, ring 1 buttons
    int32_t m_nHistoryPos[2] = {0, 0};     // newest run of each ring
    CheckedVector<CheckedVector<KeyHistoryRun>> m_DirKeyHistory;     // newest run first
    CheckedVector<CheckedVector<KeyHistoryRun>> m_ButtonKeyHistory;
    int32_t m_nDirNumber = kDirNeutral;
    int32_t m_nRepeatCountX = 0;  // frames the left/right bits stayed unchanged
    int32_t m_nRepeatCountY = 0;
    int32_t m_nRepeatDelay = 0;
    int32_t m_nRepeatInterval = 0;
    int32_t m_bPressLatch = 0;
    uint16_t m_JoyButtons[kButtonCount] = {};  // joystick button mask of each game button
    int32_t m_bJoyPresent = 0;
    int32_t m_nJoyRetry = 0;  // frames to wait before the next read after a failure

    void SetDefaultJoyButtons();
    void SetRepeat(int32_t delay, int32_t interval);

    // The fixed keys: arrows and Z X C V A S D F, and joystick `joystick`. `sources`:
    // kSourceJoystick, kSourceKeyboard. 0 (nothing read) while `config` is switched on.
    int PollFixedKeys(const cKeyConfig& config, int32_t joystick, int32_t sources, int32_t retry);

    // Menus: a held direction passes on its first frame, then every interval frames
    // from the delay on.
    void ApplyRepeat();
    // Menus: a press of a masked button (0: all 8) passes on its first frame only.
    void PassPressOnce(uint16_t mask);

    void RecordHistory();
    // The state of ring `ring` (0 directions, 1 buttons) `framesBack` frames ago.
    uint16_t HistoryState(int32_t ring, int32_t framesBack) const;
    void UpdateKeyHistories();

    static int32_t DirNumber(uint16_t directions);

    void ClearDirections();
    void ClearButtons();
    void ClearHistory();
    void ResetKeyHistories();

    // Reads joystick `number` with the present flag and retry count; true when it answered.
    bool ReadJoystick(int32_t number, int32_t retry, JoystickState& state);
};

// The devices of the game: polls each with the key configuration when it is switched
// on, else with the fixed keys and joystick 0 (retry 60 frames).
void UpdateInputDevices(CheckedVector<cInputDev>& devices, const cKeyConfig& config);
