#pragma once
#include "data/Command.h"
#include "data/CommandKinds.h"
#include "data/Flow.h"
#include "data/KeyCond.h"
#include "framework/CheckedVector.h"

#include <cstdint>
#include <list>

class cCharaObj;

// The running state of one command of a flow.
class cCommandRun {
public:
    struct Point {
        double x = 0.0;
        double y = 0.0;
    };

    cEdCommand* m_lpCommand = nullptr;  // in the character's definition copy
    int32_t m_bDone = 0;
    int32_t m_nRunSteps = 0;
    int32_t m_nLeft = 0;                // 0: not started
    int8_t m_cDir = 0;
    int32_t m_nTargetX = 0;
    int32_t m_nTargetY = 0;
    double m_dSpeed = 0.0;
    int32_t m_nAngle = 0;
    int32_t m_nWork1 = 0;
    int32_t m_nWork2 = 0;
    int32_t m_nWork3 = 0;
    std::list<Point> m_lSpawned;
    double m_dVx = 0.0;
    double m_dVy = 0.0;
    int32_t m_nTurn = 0;                // 0 none, 1 face left, 2 face right
    int32_t m_nTick = 0;
    int32_t m_bInit = 0;
    double m_dWork1 = 0.0;
    double m_dWork2 = 0.0;
    double m_dMaxSpeed = 0.0;
    int32_t m_nLastDir = 0;

    void Reset();
};

// A flow animation scheduled when the flow is built.
struct FlowAnimeEntry {
    int32_t start = 0;       // m_nElapsed at which it starts
    int16_t anime = 0;
    int16_t frameOffset = 0;
    int16_t length = 0;
    int16_t commandFrames = 0;
    int32_t hold = 0;
};

// The running state of one flow of a character.
class cFlowRun {
public:
    int32_t m_nIndex = 0;
    int32_t m_nSerial = 0;
    cEdFlow* m_lpFlow = nullptr;  // in the character's definition copy
    uint8_t m_bCondLatched = 0;
    CheckedVector<cEdKeyCond*> m_vKeyConds;
    int32_t m_bKeyHeld = 0;
    CheckedVector<cCommandRun> m_vCommands;
    CheckedVector<FlowAnimeEntry> m_vAnimeEntries;
    int32_t m_bRunning = 0;
    int32_t m_bPaused = 0;
    int32_t m_bHalted = 0;
    int32_t m_bDeleted = 0;
    int32_t m_nCurrent = 0;
    int32_t m_nElapsed = 0;
    int32_t m_nInputDir = 0;
    int32_t m_bChecked = 0;
    int32_t m_bStarted = 0;
    int32_t m_bMessageChain = 0;
    int32_t m_bBreak = 0;

    void Start();
    void Stop(cCharaObj& chara);
    // One step; 1 when the flow has finished.
    int Advance();
    void Pause() { m_bPaused = 1; }
    void Resume() { m_bPaused = 0; }
    void Halt(cCharaObj& chara);
    int32_t Trigger() const { return m_lpFlow != nullptr ? m_lpFlow->m_cTrigger : 0; }
    int32_t Group() const { return m_lpFlow != nullptr ? m_lpFlow->m_cGroup : 0; }
};

using FlowRunList = CheckedVector<cFlowRun>;

// Command handlers by CommandKind (37 entries; 0 and 1 do nothing). Each command Part
// puts its handlers into the table; a kind without one is reported when it runs.
using CommandHandler = void (*)(cCharaObj& chara, cCommandRun& run);
constexpr int kCommandHandlerCount = 37;
extern CommandHandler CommandHandlers[kCommandHandlerCount];

// Movement set-up by CommandKind, called when a flow is built (kinds 2 to 7 and 10).
using MoveSetupHandler = void (*)(cCommandRun& run, cCharaObj& chara, int32_t facing);
extern MoveSetupHandler MoveSetupHandlers[kCommandHandlerCount];

// Registration of command handlers. Each command subject defines an installer in its own
// file (declared in play/CommandTable.h) that puts its entries into the tables with these
// two functions; InstallCommandHandlers calls every installer once. Building flows and
// executing commands install the tables on first use; a test that replaces an entry calls
// InstallCommandHandlers first.
void RegisterCommandHandler(int32_t kind, CommandHandler handler);
void RegisterMoveSetup(int32_t kind, MoveSetupHandler setup);
void InstallCommandHandlers();

// One step of a command; 1 when it finished in this step.
int ExecCommandStep(cCommandRun& run);
void ExecCommand(cCharaObj& chara, cCommandRun& run);
// Starts the character's flows of `trigger` whose conditions and keys hold.
void RunFlowsByTrigger(cCharaObj& chara, int32_t trigger);

void RemoveFlowAnimeLayers(cCharaObj& chara, int32_t serial);
void PauseFlowAnimeLayers(cCharaObj& chara, int32_t serial);
void ResumeFlowAnimeLayers(cCharaObj& chara, int32_t serial);
