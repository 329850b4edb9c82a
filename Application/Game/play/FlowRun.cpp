/*
 * Runs the scripted flows of a character, which are lists of commands started by a trigger and
 * executed step by step. BuildFlows turns flow definitions into run records, RunFlowsByTrigger
 * starts those whose conditions hold, and RunFlowStep advances the running ones through Advance,
 * ExecCommandStep and the handler table. Command code finds its surroundings through the run
 * pointers in the play scene, so m_pRunChara must be set before flows are advanced. Run records
 * point into the character's flow definitions and have to be relinked whenever either list
 * changes. Group releases and deletions are only noted while flows run, and ServeFlowRequests
 * carries them out afterwards.
 */
#include "play/FlowRun.h"

#include "globals/GameGlobals.h"
#include "play/CharaObj.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/StageRun.h"

#include <algorithm>

namespace {

void CmdNone(cCharaObj& /*chara*/, cCommandRun& /*run*/) {}

// A message that keeps its window open for the next message of the flow.
bool IsChainedMessage(const cEdCommand& command)
{
    return command.m_cKind == CMD_MESSAGE && command.m_params.CheckedAt(15) == 0 &&
           command.m_params.CheckedAt(6) == 0;
}

bool HasMoveSetup(int32_t kind)
{
    return (kind >= CMD_MOVE_STRAIGHT && kind <= CMD_MOVE_AVOID_OFFSCREEN) || kind == CMD_JUMP;
}

// Only notes the release: the group stays marked as running until ServeFlowRequests clears it, so
// a flow that ends does not free its group for others within the same pass. Group 0 means no
// group.
void ReleaseGroup(cFlowRun& run, cCharaObj& chara)
{
    const int32_t group = run.Group();
    if (group == 0)
        return;
    chara.m_GroupReleased.CheckedAt(group) = 1;
    chara.m_bReleaseGroups = 1;
}

// The lead-in of animation `anime` in frames: the waits of its frames before the first
// frame that starts its loop.
int32_t LeadInFrames(int32_t anime)
{
    // Frame waits count in units of 6 frames: waits of 2 and 3 before the loop frame give 30. If
    // no frame starts a loop, the whole animation counts as lead-in.
    int32_t tenths = 0;
    for (const cEdAnimeFrame& frame : Database.m_Animes.CheckedAt(anime).m_Frames) {
        if (frame.m_bCommand)
            break;
        tenths += frame.m_nTime;
    }
    return 6 * tenths;
}

}  // namespace

CommandHandler CommandHandlers[kCommandHandlerCount] = {CmdNone, CmdNone};
MoveSetupHandler MoveSetupHandlers[kCommandHandlerCount] = {};

void cCommandRun::Reset()
{
    // Rearms the countdown and the per-run scratch values. Target, speed and direction stay,
    // because they were set when the flow was built.
    m_nLeft = m_nRunSteps;
    m_bDone = 0;
    m_nTick = 0;
    m_bInit = 0;
    m_dWork1 = 0.0;
    m_dWork2 = 0.0;
}

int ExecCommandStep(cCommandRun& run)
{
    PlayScene& scene = *g_pPlayScene;
    scene.m_pRunCommand = &run;
    ExecCommand(*scene.m_pRunChara, run);
    // Read after the handler has run, so a handler that changes m_nLeft decides here whether the
    // command ends. A count of 3 yields 0, 0, 1 over three steps; counts of 0 and 1 both execute
    // once and finish at once.
    const int32_t left = run.m_nLeft;
    run.m_nLeft = left - 1;
    if (left >= 2)
        return 0;
    run.m_nLeft = 0;
    return 1;
}

void ExecCommand(cCharaObj& chara, cCommandRun& run)
{
    InstallCommandHandlers();
    const int32_t kind = run.m_lpCommand->m_cKind;
    // A kind outside the table, or one without a handler, is reported and skipped, but
    // ExecCommandStep still counts it down, so the flow keeps its timing and does not hang.
    if (kind < 0 || kind >= kCommandHandlerCount) {
        ReportBadIndex('V', kind, kCommandHandlerCount, static_cast<int32_t>(sizeof(CommandHandler)));
        return;
    }
    if (CommandHandlers[kind] == nullptr) {
        ReportMissingOperation("command handler");
        return;
    }
    CommandHandlers[kind](chara, run);
}

void cFlowRun::Start()
{
    PlayScene& scene = *g_pPlayScene;
    m_bRunning = 1;
    m_nCurrent = 0;
    m_nElapsed = 0;
    m_bMessageChain = 0;
    for (cCommandRun& command : m_vCommands)
        command.m_bDone = 0;
    m_bStarted = 1;
    const int32_t group = Group();
    // Two marks are set: m_GroupRunning lasts until the group is released, m_GroupStarted until
    // ResetFlowLatches. RunFlowsByTrigger refuses the group while either is set.
    if (Trigger() == TRG_ALWAYS && group != 0) {
        scene.m_pRunChara->m_GroupRunning.CheckedAt(group) = 1;
        scene.m_pRunChara->m_GroupStarted.CheckedAt(group) = 1;
    }
    // A flow of this trigger runs completely inside Start and is stopped again before it returns,
    // so RunFlowStep never sees it running. Only parallel commands from CMD_FLOW_CONTROL upwards
    // are executed; the others are passed over.
    if (!m_vCommands.empty() && Trigger() == TRG_BEFORE_STAGE) {
        scene.m_pRunFlow = this;
        m_bBreak = 0;
        for (cCommandRun& command : m_vCommands) {
            if (command.m_lpCommand->m_cKind < CMD_FLOW_CONTROL || !command.m_lpCommand->m_cParallel)
                continue;
            ExecCommandStep(command);  // takes no time; a command that does not end is not reported
            if (m_bBreak)
                break;
            command.m_bDone = 1;
        }
        Stop(*scene.m_pRunChara);
    }
}

void cFlowRun::Stop(cCharaObj& chara)
{
    if (!m_bRunning)
        return;
    m_bRunning = 0;
    // Zero is the mark for "not started": when the flow runs again, Advance finds it and calls
    // Reset on the command.
    for (cCommandRun& command : m_vCommands)
        command.m_nLeft = 0;
    ReleaseGroup(*this, chara);
}

// Unlike Stop, this leaves m_bRunning set; m_bHalted is what keeps RunFlowStep from advancing the
// flow and RunFlowsByTrigger from starting it.
void cFlowRun::Halt(cCharaObj& chara)
{
    m_bHalted = 1;
    if (!m_bRunning)
        return;
    for (cCommandRun& command : m_vCommands)
        command.m_nLeft = 0;
    ReleaseGroup(*this, chara);
}

// Steps each unfinished command up to m_nCurrent. A parallel command lets the next one begin in
// the same step, a sequential one holds the flow until it ends. With parallel A (10 steps), then B
// (2) and C (1): steps 1 and 2 run A and B, step 3 runs A and C. C is the last command, so the
// flow ends there and A is cut off with 7 steps left.
int cFlowRun::Advance()
{
    g_pPlayScene->m_pRunFlow = this;
    m_bBreak = 0;
    const int32_t count = static_cast<int32_t>(m_vCommands.size());
    if (m_nCurrent >= 0) {
        // The test against count is needed because m_nCurrent moves past the end once a parallel
        // last command has begun; the flow then goes on until that command finishes.
        for (int32_t i = 0; i <= m_nCurrent && i < count; ++i) {
            cCommandRun& run = m_vCommands[static_cast<size_t>(i)];
            if (run.m_bDone)
                continue;
            const cEdCommand& command = *run.m_lpCommand;
            if (run.m_nLeft == 0) {
                run.Reset();
                // A sequential command that is not a chained message ends the chain as it begins.
                // Parallel commands leave the chain alone.
                if (!command.m_cParallel && !IsChainedMessage(command))
                    m_bMessageChain = 0;
            }
            if (command.m_cParallel) {
                if (ExecCommandStep(run)) {
                    run.m_bDone = 1;
                    if (i == count - 1)
                        return 1;
                }
                if (i == m_nCurrent)
                    ++m_nCurrent;
                if (m_bBreak)
                    return 0;
                continue;
            }
            if (ExecCommandStep(run)) {
                run.m_bDone = 1;
                if (IsChainedMessage(command))
                    m_bMessageChain = 1;
                if (i == count - 1)
                    return 1;
                ++m_nCurrent;
                // The next command waits for the following step, so two sequential commands never
                // share one.
                break;
            }
            if (m_bBreak)
                return 0;
        }
    }
    if (count > 0 && m_vCommands[static_cast<size_t>(count - 1)].m_bDone)
        return 1;
    // Counted after the commands, so the first step has time 0. StartFlowAnimes compares this
    // value with the start of each animation entry.
    ++m_nElapsed;
    return 0;
}

void RunFlowsByTrigger(cCharaObj& chara, int32_t trigger)
{
    PlayScene& scene = *g_pPlayScene;
    scene.m_pRunChara = &chara;
    for (size_t i = 0; i < chara.m_Flows.size(); ++i) {
        cFlowRun& run = chara.m_Flows[i];
        if (run.Trigger() != trigger)
            continue;
        if (!SystemData.m_bCompatFlowCond) {
            if (run.m_bChecked)
                continue;
            // Latched before the conditions are tested, so a flow that fails them is not tried
            // again until ResetFlowLatches.
            run.m_bChecked = 1;
        }
        if (run.m_bRunning || run.m_bPaused || run.m_bHalted || run.m_bStarted)
            continue;
        // Start marks the group at once, so when several TRG_ALWAYS flows of one group qualify,
        // the first in the list wins and the later ones are skipped.
        const int32_t group = run.Group();
        if (trigger == TRG_ALWAYS && group != 0 &&
            (chara.m_GroupRunning.CheckedAt(group) || chara.m_GroupStarted.CheckedAt(group)))
            continue;
        if (!scene.CheckFlowConditions(run, chara) || !chara.CheckFlowKeys(run))
            continue;
        // Must precede Start, which already executes the commands of a TRG_BEFORE_STAGE flow.
        run.m_nInputDir = chara.HeldDirectionKey(chara.m_Def.m_cControl == 1 ? 0 : chara.m_Def.m_cPlayer);
        run.Start();
    }
    scene.m_pRunChara = nullptr;
    scene.m_pRunFlow = nullptr;
    scene.m_pRunCommand = nullptr;
}

bool cCharaObj::CheckFlowKeys(cFlowRun& run)
{
    if (run.m_vKeyConds.empty())
        return true;
    ReportMissingOperation("key conditions");
    return false;
}

int32_t cCharaObj::HeldDirectionKey(int32_t /*playerNo*/)
{
    ReportMissingOperation("input device direction");
    return 0;
}

// Without insert, the run list is replaced and points straight into `flows`, which must therefore
// outlive it. With insert, the flows are copied into the definition at `position`, or at the end
// if that is out of range, and blank runs are opened at the same index. Returns the number of
// flows built.
int cCharaObj::BuildFlows(CheckedVector<cEdFlow>& flows, int32_t facing, int32_t insert, int32_t position)
{
    InstallCommandHandlers();
    const int32_t count = static_cast<int32_t>(flows.size());
    int32_t first = 0;
    CheckedVector<cEdFlow>* source = &flows;
    CheckedVector<cEdFlow> inserted;
    if (!insert) {
        m_Flows.clear();
        m_Flows.resize(flows.size());
    } else {
        inserted = flows;  // the list may be the definition's own
        source = &inserted;
        const int32_t existing = static_cast<int32_t>(m_Def.m_flows.size());
        first = position >= 0 && position < existing ? position : existing;
        m_Def.m_flows.insert(m_Def.m_flows.begin() + first, inserted.begin(), inserted.end());
        m_Flows.insert(m_Flows.begin() + std::min<int32_t>(first, static_cast<int32_t>(m_Flows.size())),
                       inserted.size(), cFlowRun());
    }

    const int32_t n = RunSteps();
    for (int32_t k = 0; k < count; ++k) {
        cFlowRun& run = m_Flows.CheckedAt(first + k);
        cEdFlow& flow = source->CheckedAt(k);
        run.m_nIndex = first + k;
        run.m_lpFlow = &flow;
        run.m_nSerial = m_nFlowSerial++;
        run.m_vKeyConds.clear();
        for (cEdKeyCond& key : flow.m_keyConds)
            run.m_vKeyConds.push_back(&key);
        run.m_vCommands.assign(flow.m_commands.size(), cCommandRun());
        for (size_t c = 0; c < flow.m_commands.size(); ++c) {
            cEdCommand& command = flow.m_commands[c];
            cCommandRun& commandRun = run.m_vCommands[c];
            commandRun.m_lpCommand = &command;
            // Steps grow with n while the speed below is divided by n, so their product does not
            // depend on n. Time 5 plus 2 per clone number, for clone 3 with n = 2, gives (2 * 3 +
            // 5) * 2 * 6 = 132 steps.
            commandRun.m_nRunSteps = (command.m_wTimeClone * m_sCloneNo + command.m_wTime) * n * 6;
            if (command.m_pMove) {
                const cEdMove& move = *command.m_pMove;
                commandRun.m_dSpeed = (move.m_wSpeedClone * m_sCloneNo + move.m_wSpeed) * 0.1 / n;
                if (move.m_bInertia)
                    commandRun.m_dMaxSpeed = move.m_wMaxSpeed * 0.1 / n;
                commandRun.m_cDir = move.m_cDirection;
            }
            // Comes after steps, speed and direction are filled in, so the set-up can use them.
            if (HasMoveSetup(command.m_cKind)) {
                if (MoveSetupHandlers[command.m_cKind] != nullptr)
                    MoveSetupHandlers[command.m_cKind](commandRun, *this, facing);
                else
                    ReportMissingOperation("movement set-up");
            }
        }
    }

    if (insert) {
        for (int32_t k = 0; k < count; ++k) {
            cFlowRun& run = m_Flows.CheckedAt(first + k);
            if (!run.m_lpFlow->m_bHoldRepeat)
                run.m_bKeyHeld = 1;
        }
        // Until here the new runs point into the local copy, which dies on return, and the
        // insertion may have moved the older definitions. Relinking cures both.
        RelinkFlows();
    }

    // Flow animations: the lead-in of each command's animation ends when the command starts.
    for (int32_t k = 0; k < count; ++k) {
        cFlowRun& run = m_Flows.CheckedAt(first + k);
        for (size_t j = 0; j < run.m_vCommands.size(); ++j) {
            const cEdCommand& command = *run.m_vCommands[j].m_lpCommand;
            const int32_t anime = command.m_wAnime;
            if (anime == 0)
                continue;
            // Steps taken by the sequential commands before this one, which is when it starts;
            // parallel commands take no time of their own here.
            int32_t before = 0;
            for (size_t c = 0; c < j; ++c)
                if (!run.m_vCommands[c].m_lpCommand->m_cParallel)
                    before += run.m_vCommands[c].m_nRunSteps;
            const int32_t leadIn = LeadInFrames(anime);
            const int32_t leadInSteps = leadIn * n;
            const int16_t commandFrames = static_cast<int16_t>(command.m_wTime * 6);
            const int32_t hold = command.m_cKind == CMD_JUMP || command.m_cKind == CMD_SWORD ? 0 : 1;
            // If the earlier commands last at least as long as the lead-in, the animation starts
            // that much before the command.
            int32_t rest = leadInSteps;
            bool placed = false;
            for (size_t c = j; c-- > 0;) {
                if (run.m_vCommands[c].m_lpCommand->m_cParallel)
                    continue;
                rest -= run.m_vCommands[c].m_nRunSteps;
                if (rest <= 0) {
                    run.m_vAnimeEntries.push_back(FlowAnimeEntry{before - leadInSteps, static_cast<int16_t>(anime), 0,
                                                                 static_cast<int16_t>(leadIn), commandFrames, hold});
                    placed = true;
                    break;
                }
            }
            if (!placed) {
                // Too little time before the command: the animation starts with the flow and skips
                // the frames that do not fit. With n = 2, a lead-in of 12 frames (24 steps) and 10
                // steps before, rest is 14, so 7 frames are skipped and 5 are played in those 10
                // steps.
                const int32_t offset = std::min(rest / n, leadIn);
                run.m_vAnimeEntries.push_back(FlowAnimeEntry{0, static_cast<int16_t>(anime),
                                                             static_cast<int16_t>(offset),
                                                             static_cast<int16_t>(leadIn - offset), commandFrames,
                                                             hold});
            }
        }
    }
    return count;
}

// Requires that entry i of m_Flows and of m_Def.m_flows are the same flow, with matching numbers
// of key conditions and commands. Indexes are renewed too; serials are not, so animation layers
// still find their owner.
void cCharaObj::RelinkFlows()
{
    for (size_t i = 0; i < m_Flows.size(); ++i) {
        cFlowRun& run = m_Flows[i];
        cEdFlow& flow = m_Def.m_flows.CheckedAt(static_cast<int32_t>(i));
        run.m_nIndex = static_cast<int32_t>(i);
        run.m_lpFlow = &flow;
        for (size_t k = 0; k < run.m_vKeyConds.size(); ++k)
            run.m_vKeyConds[k] = &flow.m_keyConds.CheckedAt(static_cast<int32_t>(k));
        for (size_t c = 0; c < run.m_vCommands.size(); ++c)
            run.m_vCommands[c].m_lpCommand = &flow.m_commands.CheckedAt(static_cast<int32_t>(c));
    }
}

void cCharaObj::CopyFlowRuns(const FlowRunList& runs)
{
    // The copied runs still point into the definition they came from. m_Def must already hold the
    // same flows in the same order.
    m_Flows = runs;
    RelinkFlows();
}

void cCharaObj::DeleteFlowRun(int32_t index)
{
    cFlowRun& run = m_Flows.CheckedAt(index);
    // Stop reads the group through m_lpFlow, so it has to come before the definition is erased.
    run.Stop(*this);
    RemoveFlowAnimeLayers(*this, run.m_nSerial);
    const int32_t flowIndex = run.m_nIndex;
    if (flowIndex >= 0 && static_cast<size_t>(flowIndex) < m_Def.m_flows.size())
        m_Def.m_flows.erase(m_Def.m_flows.begin() + flowIndex);
    if (index >= 0 && static_cast<size_t>(index) < m_Flows.size())
        m_Flows.erase(m_Flows.begin() + index);
    RelinkFlows();
}

// Id 0 removes every flow and all animation layers and returns 0. Any other id returns the index
// of the first flow removed, or -1 if none matched.
int cCharaObj::DeleteFlowsById(int32_t id)
{
    if (id == 0) {
        for (cFlowRun& run : m_Flows)
            run.Stop(*this);
        m_Flows.clear();
        m_Def.m_flows.clear();
        m_AnimeLayers.clear();
        RelinkFlows();
        return 0;
    }
    int32_t first = -1;
    for (size_t i = 0; i < m_Flows.size();) {
        if (m_Flows[i].m_lpFlow == nullptr || m_Flows[i].m_lpFlow->m_cId != id) {
            ++i;
            continue;
        }
        if (first < 0)
            first = static_cast<int32_t>(i);
        // i stays, because the next flow has moved into this place.
        DeleteFlowRun(static_cast<int32_t>(i));
    }
    return first;
}

void cCharaObj::ResetFlowLatches()
{
    for (cFlowRun& run : m_Flows) {
        run.m_bChecked = 0;
        run.m_bStarted = 0;
    }
    // m_GroupRunning is left alone, so a group whose flow is still running stays blocked.
    m_GroupStarted.assign(kFlowGroupSlots, 0);
}

void cCharaObj::StartFlowAnimes()
{
    for (cFlowRun& run : m_Flows) {
        if (!run.m_bRunning || run.m_bPaused)
            continue;
        for (const FlowAnimeEntry& entry : run.m_vAnimeEntries) {
            if (entry.start != run.m_nElapsed)
                continue;
            // A one-entry table of its own, so the longer wait set below does not reach the shared
            // AnimeStepTable.
            cAnimeCounter::Table table(1, AnimeStepTable.CheckedAt(entry.anime));
            if (entry.commandFrames >= 2 && entry.hold) {
                for (AnimeStep& step : table[0]) {
                    if (step.frame >= 0 && step.lock) {
                        // The first locked step is stretched over the command: 30 command frames
                        // add 29 to its wait. Entries for jumps and swords have hold 0 and keep
                        // their timing.
                        step.wait += entry.commandFrames - 1;
                        break;
                    }
                }
            }
            cAnimeLayer layer;
            layer.m_Anime.SetTable(table);
            layer.m_bTimed = 1;
            layer.m_nLenLeft = entry.length;
            layer.m_nCmdFrames = entry.commandFrames;
            layer.m_nOwner = run.m_nSerial;
            layer.m_bPaused = 0;
            layer.m_Anime.SetAnime(0, 1);
            // Skips the lead-in frames for which BuildFlows found no time.
            for (int32_t f = 0; f < entry.frameOffset; ++f)
                layer.m_Anime.Advance();
            m_AnimeLayers.push_front(std::move(layer));
        }
    }
}

int cCharaObj::RunFlowStep(int32_t dying, int32_t checkErase)
{
    // Has to come before the flows advance, since Advance raises m_nElapsed and entries match only
    // on the exact value.
    StartFlowAnimes();
    for (size_t i = 0; i < m_Flows.size(); ++i) {
        cFlowRun& run = m_Flows[i];
        if (!run.m_bRunning)
            continue;
        if (run.m_vCommands.empty()) {
            run.Stop(*this);
            continue;
        }
        if (run.m_bPaused || run.m_bHalted)
            continue;
        const int32_t trigger = run.Trigger();
        if (dying && trigger != TRG_DIED)
            continue;
        if (run.Advance())
            m_Flows[i].Stop(*this);
        if (checkErase && m_bErase)
            return 1;
        // Returning 1 ends the pass early, so later flows get no step once the character is out of
        // hit points. Dying passes and TRG_DIED flows are exempt.
        if (!dying && trigger != TRG_DIED && m_nHp <= 0)
            return 1;
    }
    return 0;
}

void cCharaObj::ServeFlowRequests()
{
    // Deletions come first because stopping a running flow may request a group release, which is
    // then served in the same call. Doing this outside RunFlowStep keeps its loop from losing its
    // place.
    if (m_bDeleteFlows) {
        for (size_t i = 0; i < m_Flows.size();) {
            if (m_Flows[i].m_bDeleted)
                DeleteFlowRun(static_cast<int32_t>(i));
            else
                ++i;
        }
        m_bDeleteFlows = 0;
    }
    if (m_bReleaseGroups) {
        for (int32_t g = 0; g < kFlowGroupSlots; ++g) {
            if (m_GroupReleased.CheckedAt(g)) {
                m_GroupRunning.CheckedAt(g) = 0;
                m_GroupReleased.CheckedAt(g) = 0;
            }
        }
        m_bReleaseGroups = 0;
    }
}

void RemoveFlowAnimeLayers(cCharaObj& chara, int32_t serial)
{
    chara.m_AnimeLayers.remove_if([serial](const cAnimeLayer& layer) { return layer.m_nOwner == serial; });
}

void PauseFlowAnimeLayers(cCharaObj& chara, int32_t serial)
{
    for (auto it = chara.m_AnimeLayers.begin(); it != chara.m_AnimeLayers.end();) {
        if (it->m_nOwner != serial) {
            ++it;
            continue;
        }
        // A layer without a current frame is dropped, not paused, so ResumeFlowAnimeLayers does
        // not bring it back.
        if (it->m_Anime.GetFrame() < 0) {
            it = chara.m_AnimeLayers.erase(it);
            continue;
        }
        it->m_bPaused = 1;
        ++it;
    }
}

void ResumeFlowAnimeLayers(cCharaObj& chara, int32_t serial)
{
    for (cAnimeLayer& layer : chara.m_AnimeLayers)
        if (layer.m_nOwner == serial)
            layer.m_bPaused = 0;
}
