/*
 * Answers the play scene's calls from public fields that a test sets beforehand, and stores the
 * scene's requests in other fields for the test to read afterwards. Input polling drives the
 * script: each UpdateInput sets the buttons from the poll number, counts the poll and then calls
 * onPoll, where a test can change the other answers while the scene runs.
 */
#pragma once
#include "app/Ranking.h"
#include "input/InputDev.h"
#include "play/PlayHost.h"
#include "play/PlayScene.h"

#include <functional>
#include <string>
#include <vector>

// The application around the play scene as the tests script it: frames are counted,
// requests recorded, and the buttons of input device 0 come from a script by the
// number of input polls.
class FakePlayHost : public IPlayHost {
public:
    // UpdateInput writes to the first device, so the list must not be empty.
    FakePlayHost() { devices.assign(1, cInputDev()); }

    bool IsAppActive() override { return true; }
    void PaceFrame() override { ++paced; }
    bool RestoreLostSurfaces() override { return restoreResult; }
    void UpdateInput(CheckedVector<cInputDev>& polled) override
    {
        // The first poll calls buttons(0) but onPoll(1), since the count rises in between. Without
        // a script the device keeps its buttons.
        if (buttons)
            polled.front().m_wButtons = buttons(polls);
        ++polls;
        if (onPoll)
            onPoll(polls);
    }
    void Present() override { ++presented; }
    CheckedVector<cInputDev>& InputDevices() override { return devices; }
    bool CheckReplaySaveKeys() override { return false; }
    // Only the caption is kept, so the length of the list is also the number of draws.
    void DrawStage(PlayScene&, int32_t caption) override { drawn.push_back(caption); }
    bool CheckPauseKey(PlayScene&) override { return false; }
    bool F3Pressed() override { return f3; }
    void PostClose() override { ++closes; }
    void RequestSound(int32_t n) override { sounds.push_back(n); }
    bool RequestNameEntry(std::string& name) override
    {
        // The name passed in is recorded before it is overwritten. If the game closes from the
        // entry, it stays unchanged and the result is false.
        nameAsked = name;
        if (!nameEntryCloses)
            name = enteredName;
        return !nameEntryCloses;
    }
    int32_t GameMode() override { return gameMode; }
    int32_t PlayKind() override { return playKind; }
    int32_t RankingFlag() override { return rankingFlag; }
    void SetMenuRow(int32_t row) override { menuRow = row; }
    void SetNextScene(int32_t scene) override { nextScene = scene; }
    bool IsTestPlay() override { return testPlay; }
    bool StartedByEditor() override { return byEditor; }
    int32_t PlayingBgm() override { return 0; }
    void ClearReplayBuffers(bool reset) override { replayClears.push_back(reset); }
    // Returned by reference, so the scene's changes show in the field.
    RankingSet& Rankings() override { return rankings; }
    int32_t PrevScene() override { return prevScene; }
    void LeavePlayScene() override { ++leaves; }
    bool ReloadSingleStage() override
    {
        ++reloads;
        return reloadResult;
    }

    CheckedVector<cInputDev> devices;
    std::function<uint16_t(int32_t)> buttons;  // by poll number from 0
    std::function<void(int32_t)> onPoll;
    bool restoreResult = true;
    int32_t paced = 0;
    int32_t polls = 0;
    int32_t presented = 0;
    int32_t closes = 0;
    std::vector<int32_t> drawn;
    std::vector<int32_t> sounds;
    std::string nameAsked;
    std::string enteredName = "ABC";
    bool nameEntryCloses = false;  // the game closes from the name entry
    bool f3 = false;
    int32_t gameMode = 0;
    int32_t playKind = 0;
    int32_t rankingFlag = 1;
    // Starts at -1, so that a request for row 0 can be told from no request; nextScene does the
    // same.
    int32_t menuRow = -1;
    int32_t nextScene = -1;
    bool testPlay = false;
    bool byEditor = false;
    std::vector<bool> replayClears;
    RankingSet rankings;
    int32_t prevScene = 0;
    int32_t leaves = 0;
    int32_t reloads = 0;
    bool reloadResult = true;
};
