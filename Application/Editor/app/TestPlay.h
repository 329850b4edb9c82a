#pragma once
#include "data/EditState.h"
#include "data/PrjOption.h"
#include "framework/MessageBox.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a test play asks of the editor around it.
class ITestPlayHost {
public:
    virtual ~ITestPlayHost() = default;
    virtual bool StageOpen() = 0;
    virtual bool HasHero() = 0;
    // The stage saved with overwriting allowed; false when it was not.
    virtual bool SaveStage() = 0;
    // The common palette saved; false (the failure shown) when it was not.
    virtual bool SaveCommonPalette() = 0;
    // Both stacks emptied and their controls updated.
    virtual void ClearUndo() = 0;
    // The game ended: the stacks sized again for the stage, the main window active.
    virtual void GameEnded() = 0;
    // The editor's idle work stops while the game runs.
    virtual void Deactivate() = 0;
    // The second line of the box when no game program is found.
    virtual std::string MissingGameHint() { return {}; }
    virtual WindowRef MainOwner() { return nullptr; }
    virtual WindowRef FrameOwner() { return nullptr; }
};

// Starts the game program: `program` as found, `arguments` after it. False when it could
// not be started; `pid` the child's process id otherwise.
class ITestPlayLauncher {
public:
    virtual ~ITestPlayLauncher() = default;
    virtual bool Launch(const std::string& program, const std::vector<std::string>& arguments, int32_t& pid) = 0;
};

// The test play of the stage or of the whole game: idle, running from a start until the
// game's end notice or the child's exit.
class cTestPlay {
public:
    using Finder = std::function<bool(std::string& program)>;
    using Clock = std::function<uint32_t()>;

    cTestPlay(cStageEditState& state, ITestPlayHost& host, ITestPlayLauncher& launcher, Finder finder, Clock clock);

    void TestPlay(int32_t wholeGame);
    // A notice from the game: kind 1 started, 0 ended (or failed to start). Only the
    // child's own notices count.
    void OnNotice(int32_t kind, int32_t senderPid);
    // The child is gone: a game that ended without its notice ends the test play too.
    void OnChildExit(int32_t pid);

    bool Running() const { return m_State.bTestPlayRunning != 0; }
    int32_t ChildPid() const { return m_nChildPid; }
    uint32_t dwTestPlayStart = 0;

private:
    void End();

    cStageEditState& m_State;
    ITestPlayHost& m_Host;
    ITestPlayLauncher& m_Launcher;
    Finder m_Finder;
    Clock m_Clock;
    int32_t m_nChildPid = 0;
};

// The notice datagram of the game program: kind, value and process id as little-endian
// 32-bit values. False for any other size.
bool ParseGameNotice(const uint8_t* bytes, size_t size, int32_t& kind, int32_t& value, int32_t& pid);
