/*
 * Runs the flows of an NPC step by step and counts how often their wait commands execute. SetUp
 * puts a counting handler in the shared command table; helpers build an NPC from a definition,
 * start its flows directly and call Update, and the tests compare the counts with the run times.
 * Further tests cover flow groups, updates that end early, deletion of flows, the once-a-frame
 * trigger test and the timing of a command's animation. Expected step counts depend on
 * SetHitLevel: a tenth of a second is 6 steps at level 1 and 12 at level 2.
 */
#include "PlayFixture.h"
#include "play/NpcObj.h"

namespace {

class FlowRunTest : public PlayFixture {
protected:
    int executed = 0;
    // The counting handler is a lambda without captures, so it reaches the fixture through this
    // pointer, which SetUp must set before a command runs.
    static FlowRunTest* current;

    void SetUp() override
    {
        PlayFixture::SetUp();
        current = this;
        CommandHandlers[CMD_WAIT] = [](cCharaObj&, cCommandRun&) { ++current->executed; };
    }

    void TearDown() override
    {
        // The table outlives the fixture, so the lambda that writes through current is replaced by
        // the entry of CMD_NONE.
        CommandHandlers[CMD_WAIT] = CommandHandlers[CMD_NONE];
        PlayFixture::TearDown();
    }

    // A wait command of `tenths`, parallel or not.
    static cEdCommand Wait(int16_t tenths, int8_t parallel, int16_t cloneTenths = 0)
    {
        cEdCommand command;
        command.m_cKind = CMD_WAIT;
        command.m_wTime = tenths;
        command.m_wTimeClone = cloneTenths;
        command.m_cParallel = parallel;
        return command;
    }

    // Builds an NPC with a single flow of the given commands. It is returned by value, so its run
    // must point into the returned object's own definition, which the first test checks.
    cNpcObj WithFlow(const std::vector<cEdCommand>& commands, int16_t clone = 0)
    {
        cEdChara def = Walker();
        def.m_flows.assign(1, cEdFlow());
        for (const cEdCommand& command : commands)
            def.m_flows[0].m_commands.push_back(command);
        cNpcObj chara;
        chara.Create(1, def, nullptr, 500.5, 500.0, clone);
        return chara;
    }

    // Two running flows of one wait each; the second of trigger `second`.
    cNpcObj TwoRunningFlows(int8_t second)
    {
        cEdChara def = Walker();
        def.m_flows.assign(2, cEdFlow());
        def.m_flows[0].m_commands.push_back(Wait(1, 0));
        def.m_flows[1].m_commands.push_back(Wait(1, 0));
        def.m_flows[1].m_cTrigger = second;
        cNpcObj chara;
        chara.Create(1, def, nullptr, 500.5, 500.0, 0);
        scene.m_pRunChara = &chara;
        // Start is called directly, without testing the triggers; `second` matters later, when
        // Update chooses which running flows to step.
        chara.m_Flows[0].Start();
        chara.m_Flows[1].Start();
        return chara;
    }

    // Starts flow 0 and updates until it stops; the number of updates.
    int RunToEnd(cNpcObj& chara)
    {
        scene.m_pRunChara = &chara;
        chara.m_Flows[0].Start();
        int steps = 0;
        // The limit of 1000 turns a flow that never stops into a wrong count instead of an endless
        // loop.
        while (chara.m_Flows[0].m_bRunning && steps < 1000) {
            chara.Update(0);
            ++steps;
        }
        return steps;
    }
};

FlowRunTest* FlowRunTest::current = nullptr;

TEST_F(FlowRunTest, RunTimesAreTenthsOfASecondInSteps)
{
    SetHitLevel(2);
    // The clone time is added once per clone number: with clone 2 the second wait lasts 3 + 2 * 2
    // = 7 tenths, which is 84 steps at level 2.
    cNpcObj chara = WithFlow({Wait(1, 0), Wait(3, 0, 2), Wait(0, 0)}, 2);
    const cFlowRun& run = chara.m_Flows[0];
    EXPECT_EQ(run.m_lpFlow, &chara.m_Def.m_flows[0]);
    EXPECT_EQ(run.m_vCommands[0].m_nRunSteps, 12);
    EXPECT_EQ(run.m_vCommands[1].m_nRunSteps, (3 + 2 * 2) * 12);
    EXPECT_EQ(run.m_vCommands[2].m_nRunSteps, 0);
}

TEST_F(FlowRunTest, SequentialCommandsEachRunTheirTime)
{
    SetHitLevel(2);
    cNpcObj chara = WithFlow({Wait(1, 0), Wait(0, 0), Wait(1, 0)});
    const int steps = RunToEnd(chara);
    EXPECT_EQ(executed, 12 + 1 + 12);  // a run time of 0 still executes once
    EXPECT_EQ(steps, 12 + 1 + 12);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(FlowRunTest, ParallelCommandsStartTogetherAndTheLastEndsTheFlow)
{
    SetHitLevel(1);
    cNpcObj chara = WithFlow({Wait(2, 1), Wait(1, 1)});
    const int steps = RunToEnd(chara);
    // The last command takes 1 tenth, 6 steps, and its end stops the flow although the first
    // command was due to run for 12.
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(executed, 12);  // both ran in each of the six steps
    EXPECT_EQ(chara.m_Flows[0].m_vCommands[0].m_nLeft, 0);  // cut off by the stop
    EXPECT_EQ(chara.m_Flows[0].m_vCommands[0].m_bDone, 0);
}

TEST_F(FlowRunTest, AParallelCommandKeepsRunningBehindAWaitingOne)
{
    SetHitLevel(1);
    // The parallel wait spans steps 1 to 12, while the two others follow one another in steps 1 to
    // 6 and 7 to 12.
    cNpcObj chara = WithFlow({Wait(2, 1), Wait(1, 0), Wait(1, 0)});
    const int steps = RunToEnd(chara);
    EXPECT_EQ(steps, 12);
    EXPECT_EQ(executed, 12 + 6 + 6);
}

TEST_F(FlowRunTest, FlowGroupsAreReleasedAfterTheUpdate)
{
    // A wait of 0 lasts one step, so a single Update both runs and ends the flow.
    cNpcObj chara = WithFlow({Wait(0, 0)});
    chara.m_Def.m_flows[0].m_cGroup = 3;
    chara.m_Def.m_flows[0].m_cTrigger = TRG_ALWAYS;
    scene.m_pRunChara = &chara;
    chara.m_Flows[0].Start();
    EXPECT_EQ(chara.m_GroupRunning[3], 1);
    EXPECT_EQ(chara.m_GroupStarted[3], 1);
    // The flow stops within this call and its group is freed before the call returns, so the
    // release mark and the request flag are already back at 0.
    chara.Update(0);
    EXPECT_EQ(chara.m_Flows[0].m_bRunning, 0);
    EXPECT_EQ(chara.m_GroupRunning[3], 0);
    EXPECT_EQ(chara.m_GroupReleased[3], 0);
    EXPECT_EQ(chara.m_bReleaseGroups, 0);
    EXPECT_EQ(chara.m_GroupStarted[3], 1);  // until the frame's latches are reset
    chara.ResetFlowLatches();
    EXPECT_EQ(chara.m_GroupStarted[3], 0);
    EXPECT_EQ(chara.m_Flows[0].m_bStarted, 0);
}

TEST_F(FlowRunTest, DyingRunsOnlyDeathFlows)
{
    cNpcObj chara = TwoRunningFlows(TRG_DIED);
    chara.m_nHp = 0;
    // With argument 1 only the TRG_DIED flow is stepped; the other one keeps an elapsed time of 0
    // although it is running.
    EXPECT_EQ(chara.Update(1), 1);
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(chara.m_Flows[0].m_nElapsed, 0);
    EXPECT_EQ(chara.m_Flows[1].m_nElapsed, 1);
    // With argument 0 flow 0 runs first, and the update returns before it reaches flow 1, so one
    // more command is counted rather than two.
    EXPECT_EQ(chara.Update(0), 1);  // a living flow that leaves HP at 0 ends the update
    EXPECT_EQ(executed, 2);
}

TEST_F(FlowRunTest, AnEraseRequestEndsTheUpdate)
{
    cNpcObj chara = TwoRunningFlows(TRG_ALWAYS);
    chara.m_bErase = 1;
    // Flow 0 still executes its command; the request is seen before flow 1 gets its turn.
    EXPECT_EQ(chara.Update(0), 1);
    EXPECT_EQ(executed, 1);
}

TEST_F(FlowRunTest, DeletingFlowsKeepsRunsAndDefinitionInStep)
{
    cEdChara def = Walker();
    def.m_flows.assign(3, cEdFlow());
    def.m_flows[0].m_cId = 2;
    def.m_flows[1].m_cId = 5;
    def.m_flows[2].m_cId = 2;
    def.m_flows[2].m_commands.push_back(Wait(1, 0));
    cNpcObj chara;
    chara.Create(1, def, nullptr, 500.5, 500.0, 0);
    // Removing the first and last flow moves id 5 from index 1 to index 0, so its run must be
    // pointed at the new place. The result is 0 when something was deleted and -1 when no flow has
    // the id.
    EXPECT_EQ(chara.DeleteFlowsById(2), 0);
    ASSERT_EQ(chara.m_Flows.size(), 1u);
    ASSERT_EQ(chara.m_Def.m_flows.size(), 1u);
    EXPECT_EQ(chara.m_Flows[0].m_lpFlow, &chara.m_Def.m_flows[0]);
    EXPECT_EQ(chara.m_Def.m_flows[0].m_cId, 5);
    EXPECT_EQ(chara.DeleteFlowsById(9), -1);

    // Deletion can also be requested by marking the run and setting m_bDeleteFlows; the next
    // Update removes the marked flow and clears the request.
    chara.m_Flows[0].m_bDeleted = 1;
    chara.m_bDeleteFlows = 1;
    chara.Update(0);
    EXPECT_TRUE(chara.m_Flows.empty());
    EXPECT_EQ(chara.m_bDeleteFlows, 0);
}

TEST_F(FlowRunTest, ATriggerIsTestedOncePerFrame)
{
    SaveData.m_CommonVars.assign(256, 0);
    cEdChara def = Walker();
    def.m_flows.assign(1, cEdFlow());
    def.m_flows[0].m_cTrigger = TRG_HIT_BLOCK;
    def.m_flows[0].m_commands.push_back(Wait(1, 0));
    cEdCondition condition;
    condition.m_cKind = 1;
    condition.m_wLeftNumber = 4;
    condition.m_cComparison = 0;
    condition.m_nValue = 1;
    def.m_flows[0].m_conditions.push_back(condition);
    cNpcObj chara;
    chara.Create(1, def, nullptr, 500.5, 500.0, 0);
    // Variable 4 is still 0 here, so the flow does not start, but the test itself is recorded in
    // m_bChecked.
    RunFlowsByTrigger(chara, TRG_HIT_BLOCK);
    EXPECT_EQ(chara.m_Flows[0].m_bChecked, 1);
    EXPECT_EQ(chara.m_Flows[0].m_bRunning, 0);
    EXPECT_EQ(chara.m_Flows[0].m_bCondLatched, 0);
    SaveData.m_CommonVars[4] = 1;
    RunFlowsByTrigger(chara, TRG_HIT_BLOCK);  // latched for this frame: not tested again
    EXPECT_EQ(chara.m_Flows[0].m_bCondLatched, 0);
    EXPECT_EQ(chara.m_Flows[0].m_bRunning, 0);
    EXPECT_EQ(scene.m_pRunChara, nullptr);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(FlowRunTest, FlowAnimationLeadInEndsWhenItsCommandStarts)
{
    SetHitLevel(1);
    Database.m_Animes.assign(2, cEdAnime());
    cEdAnime& anime = Database.m_Animes[1];
    anime.m_Frames.assign(3, cEdAnimeFrame());
    // Frames 0 and 1 come before the frame marked m_bCommand and form the lead-in.
    anime.m_Frames[0].m_nTime = 2;  // lead-in: 2 + 1 tenths = 18 frames
    anime.m_Frames[1].m_nTime = 1;
    anime.m_Frames[2].m_bCommand = 1;
    cEdCommand animated = Wait(2, 0);
    animated.m_wAnime = 1;

    // The lead-in is placed so that it ends where the animated command begins: it starts at 30 -
    // 18 = 12. The command itself lasts 2 tenths, 12 frames.
    cNpcObj longFlow = WithFlow({Wait(5, 0), animated});  // 30 steps before it
    ASSERT_EQ(longFlow.m_Flows[0].m_vAnimeEntries.size(), 1u);
    const FlowAnimeEntry& entry = longFlow.m_Flows[0].m_vAnimeEntries[0];
    EXPECT_EQ(entry.start, 30 - 18);
    EXPECT_EQ(entry.frameOffset, 0);
    EXPECT_EQ(entry.length, 18);
    EXPECT_EQ(entry.commandFrames, 12);
    EXPECT_EQ(entry.hold, 1);

    // An 18-frame lead-in does not fit in 6, so its first 18 - 6 = 12 frames are skipped and the
    // last 6 are shown from step 0.
    cNpcObj shortFlow = WithFlow({Wait(1, 0), animated});  // only 6 steps before it
    const FlowAnimeEntry& cut = shortFlow.m_Flows[0].m_vAnimeEntries[0];
    EXPECT_EQ(cut.start, 0);
    EXPECT_EQ(cut.frameOffset, 12);
    EXPECT_EQ(cut.length, 6);
}

}  // namespace
