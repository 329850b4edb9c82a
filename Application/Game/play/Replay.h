#pragma once
#include "framework/DataRecord.h"
#include "input/InputDev.h"

#include <atomic>
#include <cstdint>
#include <string>

class cStage;
class cSaveData;
class IWindowRequests;

// A replay: the input of device 0 during one try of a stage, as run lengths of the
// direction bits and of the button bits, with the random seed of the stage start.
class cReplayData : public DataRecord {
public:
    using DataRecord::Load;
    using DataRecord::Save;

    cReplayData();
    cReplayData(const cReplayData& other);
    // Copies the runs and the seed; the playback position stays.
    cReplayData& operator=(const cReplayData& other);

    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;

    // Appends the device's directions and buttons of one frame.
    void Record(const cInputDev& device);
    // Puts the next frame into the device's directions and buttons; 1 (and nothing
    // given) once either run sequence is exhausted, else 0.
    int Play(cInputDev& device);
    // Empties the runs and rewinds; the seed stays.
    void Clear();

    uint32_t m_nRandSeed = 0;
    CheckedVector<uint16_t> m_DirStates;
    CheckedVector<uint16_t> m_ButtonStates;
    CheckedVector<int32_t> m_DirLengths;
    CheckedVector<int32_t> m_ButtonLengths;
    int32_t m_nDirIndex = 0;     // playback position
    int32_t m_nButtonIndex = 0;
    int32_t m_nDirFrames = 0;    // frames played of the current run
    int32_t m_nButtonFrames = 0;
};

// Files "user_data\vekr\*.vekr_NNN": the data version, the stage (the running stage's
// objects with the settings part of the stage as loaded), the replay record and the
// progress at the try's start (only in files above version 172).
constexpr int32_t kLastReplayVersionWithoutSave = 172;
constexpr const char* kReplayFolder = "user_data\\vekr\\";

// 1 when the whole file was written.
int WriteReplayFile(cReplayData& replay, const char* path, cStage& runningStage, cStage& loadedStage,
                    cSaveData& startSave);
// Reads a replay into `replay`, the stage into `stage` and a complete copy of it into
// `stageCopy`, and the progress into `save` when the file holds one. 0 when the file
// cannot be opened or is damaged; the objects are then unchanged.
int LoadReplayFile(cReplayData& replay, const char* path, cStage& stage, cStage& stageCopy, cSaveData& save);

// The extension of replay files written now ("vekr_680").
std::string ReplayExtension();
// The name the save dialog proposes for a replay of `stagePath`: its file name with the
// replay extension and "_00" to "_88" before it, the first not yet in the replay
// folder (the last when all are). Empty without a stage path.
std::string ProposeReplayName(const std::string& stagePath);
// Asks for the name of a replay file to save; 1 when one was chosen.
int SaveReplayFile(std::string& fileName, const std::string& stagePath, int32_t english);

constexpr int32_t kGameModeReplay = 4;  // the scene manager's game mode of replay playback

// The objects the replay requests work on (the game's global objects).
struct ReplayObjects {
    cReplayData* buffers[2] = {nullptr, nullptr};  // the current try, the previous try
    cSaveData* startSaves[2] = {nullptr, nullptr};  // the progress at each try's start
    cStage* runningStage = nullptr;
    cStage* loadedStage = nullptr;  // the settings part of the stage as loaded
    cSaveData* progress = nullptr;  // the current progress
};

// Saving and opening replays: the game thread asks, the window thread shows the dialog
// and reads or writes the file while the game thread waits.
class cReplayRequests {
public:
    cReplayRequests(IWindowRequests& window, const ReplayObjects& objects);

    // Game thread, once per frame of play: F1 saves the current try, F2 the previous one.
    // 1 when a replay was saved in this frame.
    int CheckReplaySaveKeys(int32_t gameMode, int32_t replayKeysEnabled);
    // Game thread: true when a replay was chosen and loaded into the current buffer.
    bool AskOpenReplay();

    // Window thread, WM_GAME_SAVE_REPLAY with the buffer (0 or 1).
    void OnSaveReplay(int32_t buffer);
    // Window thread, WM_GAME_OPEN_REPLAY.
    void OnOpenReplay();

    int32_t m_bEnglish = 0;        // dialog titles in English
    int32_t m_nErrorSoundWait = 0; // calls until the empty-buffer sound may sound again
    std::string m_strReplayPath;   // the replay opened last, for its playback
    int32_t m_bResult = 0;

private:
    void WaitForWindow(uint32_t message, int32_t wParam);

    IWindowRequests& m_Window;
    ReplayObjects m_Objects;
    std::atomic<int32_t> m_bDone{0};
};
