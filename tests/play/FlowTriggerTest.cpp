/*
 * Tests which flows start when a trigger is tested and what holds them back. A recording handler
 * replaces the flow control command and stores its parameter 0, so the order of the tags in
 * executed shows which flow ran in which step. Most tests build an NPC from a list of flows, then
 * reset the latches, test a trigger and update, in that order; a before-stage flow does its work
 * in the trigger test alone.
 */
#include "PlayFixture.h"
#include "input/InputDev.h"
#include "play/FlowRun.h"
#include "play/KeyCondNow.h"
#include "play/NpcObj.h"

#include <vector>

namespace {

class FlowTriggerTest : public PlayFixture {
protected:
    CheckedVector<cInputDev> devices;
    // Static because the recording lambda has no captures; it outlives a test, so SetUp empties
    // it.
    static std::vector<int32_t> executed;  // parameter 0 of each command run
    CommandHandler savedFlowControl = nullptr;

    void SetUp() override
    {
        PlayFixture::SetUp();
        InstallCommandHandlers();
        devices.assign(1, cInputDev());
        SetInputDevices(&devices);
        executed.clear();
        // Saved after InstallCommandHandlers has filled the table and before the entry is
        // replaced, so that TearDown puts back the installed handler.
        savedFlowControl = CommandHandlers[CMD_FLOW_CONTROL];
        CommandHandlers[CMD_FLOW_CONTROL] = [](cCharaObj&, cCommandRun& run) {
            executed.push_back(run.m_lpCommand->m_params.CheckedAt(0));
        };
    }

    void TearDown() override
    {
        CommandHandlers[CMD_FLOW_CONTROL] = savedFlowControl;
        // The registered list is a member of the fixture, so the pointer is withdrawn before the
        // fixture is destroyed.
        SetInputDevices(nullptr);
        PlayFixture::TearDown();
    }

    static cEdCommand Command(int8_t kind, int16_t tenths, int8_t parallel, int32_t tag = 0)
    {
        cEdCommand command;
        command.m_cKind = kind;
        command.m_wTime = tenths;
        command.m_cParallel = parallel;
        // The tag goes into parameter 0, where the recording handler reads it; without this entry
        // CheckedAt(0) would have nothing to read.
        command.m_params.assign(1, tag);
        return command;
    }

    static cEdFlow Flow(int8_t trigger, int8_t group, std::vector<cEdCommand> commands)
    {
        cEdFlow flow;
        flow.m_cTrigger = trigger;
        flow.m_cGroup = group;
        for (cEdCommand& command : commands)
            flow.m_commands.push_back(command);
        return flow;
    }

    static cNpcObj Chara(std::vector<cEdFlow> flows)
    {
        cEdChara def = Walker();
        // Flows that come with the Walker definition are dropped, so indices in m_Flows match the
        // order of the argument.
        def.m_flows.clear();
        for (cEdFlow& flow : flows)
            def.m_flows.push_back(flow);
        cNpcObj chara;
        chara.Create(1, def, nullptr, 500.5, 500.0, 0);
        return chara;
    }

    // One frame of one step: latches reset, trigger 0 tested, the update.
    static void Frame(cNpcObj& chara)
    {
        // The reset must come first: a flow already tested in this frame is not tested again, so
        // without it a flow could not start in a later frame.
        chara.ResetFlowLatches();
        RunFlowsByTrigger(chara, TRG_ALWAYS);
        chara.Update(0);
    }
};

std::vector<int32_t> FlowTriggerTest::executed;

TEST_F(FlowTriggerTest, OnlyTheFirstFlowOfAGroupStarts)
{
    // Two trigger-0 flows of group 2 whose conditions hold, one tenth long each.
    cNpcObj chara = Chara({Flow(TRG_ALWAYS, 2, {Command(CMD_FLOW_CONTROL, 1, 0, 1)}),
                           Flow(TRG_ALWAYS, 2, {Command(CMD_FLOW_CONTROL, 1, 0, 2)})});
    std::vector<int32_t> firstSteps;
    for (int frame = 0; frame < 8; ++frame) {
        Frame(chara);
        // Read after the update. In frame 5 the trigger test comes before the group is released,
        // so flow 1 still reads 0 there.
        firstSteps.push_back(chara.m_Flows[1].m_bRunning);
        if (frame == 5)  // flow 0 would win again: keep it from starting
            chara.m_Flows[0].m_bHalted = 1;
    }
    // Flow 0 runs 6 steps and stops in frame 5; its group is released at the end of that
    // update, and flow 1 starts in the next frame.
    EXPECT_EQ(firstSteps, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(executed, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 2, 2}));
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(FlowTriggerTest, FlowsOfOtherTriggersIgnoreGroups)
{
    cNpcObj chara = Chara({Flow(TRG_ALWAYS, 2, {Command(CMD_FLOW_CONTROL, 1, 0, 1)}),
                           Flow(TRG_HIT_BLOCK, 2, {Command(CMD_FLOW_CONTROL, 1, 0, 2)})});
    chara.ResetFlowLatches();
    RunFlowsByTrigger(chara, TRG_ALWAYS);
    RunFlowsByTrigger(chara, TRG_HIT_BLOCK);
    EXPECT_EQ(chara.m_Flows[0].m_bRunning, 1);
    // The block-hit flow starts although flow 0 already holds group 2.
    EXPECT_EQ(chara.m_Flows[1].m_bRunning, 1);
    RunFlowsByTrigger(chara, TRG_DAMAGED);  // no flow of that trigger: nothing changes
    // The count stays at 1 with two flows running, because the block-hit flow is not counted in
    // the group.
    EXPECT_EQ(chara.m_GroupRunning[2], 1);
}

TEST_F(FlowTriggerTest, BeforeStageFlowRunsItsInstantCommandsAndEndsIdle)
{
    cNpcObj chara = Chara({Flow(TRG_BEFORE_STAGE, 0,
                                {Command(CMD_FLOW_CONTROL, 0, 1, 1), Command(CMD_WAIT, 5, 1),
                                 Command(CMD_FLOW_CONTROL, 0, 0, 2), Command(CMD_FLOW_CONTROL, 0, 1, 3)})});
    // No Update is needed: the trigger test runs the matching commands and stops the flow itself.
    // The third command is passed over without holding up the fourth, and its m_bDone stays 0.
    RunFlowsByTrigger(chara, TRG_BEFORE_STAGE);
    EXPECT_EQ(executed, (std::vector<int32_t>{1, 3}));  // kind 16 and parallel only
    EXPECT_EQ(chara.m_Flows[0].m_bRunning, 0);
    EXPECT_EQ(chara.m_Flows[0].m_vCommands[0].m_bDone, 1);
    EXPECT_EQ(chara.m_Flows[0].m_vCommands[2].m_bDone, 0);
    EXPECT_EQ(g_pPlayScene->m_pRunChara, nullptr);
}

TEST_F(FlowTriggerTest, NeverFiringAndHaltedFlowsStayIdle)
{
    cNpcObj chara = Chara({Flow(TRG_NONE, 0, {Command(CMD_FLOW_CONTROL, 1, 0, 1)}),
                           Flow(TRG_ALWAYS, 0, {Command(CMD_FLOW_CONTROL, 1, 0, 2)})});
    // A halt survives ResetFlowLatches, so flow 1 stays idle in the later frames too.
    chara.m_Flows[1].Halt(chara);
    for (int frame = 0; frame < 3; ++frame) {
        chara.ResetFlowLatches();
        RunFlowsByTrigger(chara, TRG_ALWAYS);
        // TRG_NONE does not start a flow even when it is the trigger being tested.
        RunFlowsByTrigger(chara, TRG_NONE);
        chara.Update(0);
    }
    EXPECT_TRUE(executed.empty());
}

}  // namespace
