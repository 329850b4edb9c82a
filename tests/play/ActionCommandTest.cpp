/*
 * Runs character commands straight through their handlers and checks what they leave behind in the
 * characters, the scene, the save data and the stage. A test builds a command with its parameters,
 * wraps it in a cCommandRun where the handler needs state from one step to the next, calls the
 * handler and reads the shared globals. The Cmd... handlers take that run, while the Do...
 * functions take the command itself. Commands that act on flows or animation layers also read
 * scene.m_pRunFlow, so that pointer is set before the call. Reported errors show up as a growing
 * closeRequests.
 */
#include "CommandFixture.h"
#include "play/ActionCommands.h"
#include "play/ItemCommands.h"
#include "play/ModalWait.h"
#include "play/ShotPattern.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class ActionCommandTest : public CommandFixture {};

// The steps (0-based) at which a repeated command acts while it runs for `steps` steps,
// seen as changes of `count`.
std::vector<int32_t> ActingSteps(void (*handler)(cCharaObj&, cCommandRun&), cCharaObj& chara, cEdCommand& command,
                                 int32_t steps, const std::function<size_t()>& count)
{
    // One run serves the whole loop, because the handler keeps its timing in it; a new run for
    // each step would make the command act in each step. A second call of ActingSteps starts again
    // at step 0.
    cCommandRun run = CommandFixture::RunOf(command);
    std::vector<int32_t> acted;
    for (int32_t step = 0; step < steps; ++step) {
        // Compares sizes instead of asking the handler, so a step counts as acting only if the
        // container ends it with another size. An addition and a removal within one step would
        // cancel out and go unseen.
        const size_t before = count();
        handler(chara, run);
        if (count() != before)
            acted.push_back(step);
    }
    return acted;
}

TEST_F(ActionCommandTest, ShotsAndSummonsActOncePerTenthOfASecond)
{
    // The hit level sets how many steps make a tenth of a second, so the expected steps follow
    // from it: 36 steps are three tenths, and the command acts at the start of each, at 0, 12 and
    // 24.
    SetHitLevel(2);  // 12 steps a tenth
    cNpcObj& chara = AddChara(5, 600, 600);
    cEdCommand command = Command(CMD_SHOT, {});
    CreateShot(command.m_pShot);
    cEdShot& shot = *command.m_pShot;
    shot.m_cCount = 1;
    shot.m_cDirection = kShotDirRight;
    shot.m_wSpeed = 10;
    shot.m_cGiant = 1;
    shot.m_wGraphic = 1;
    shot.m_cSummonPalette = 0;  // common palette item 1
    shot.m_wSummonDef = 1;
    CommonPalette.m_Items[1].m_wGraphic = 3;
    // Gives summoned items a hit range of 20 x 20 before CmdSummonItem puts them into Items.
    CurStage.m_ItemChara = HitRange{20, 20};
    const std::vector<int32_t> expected{0, 12, 24};
    EXPECT_EQ(ActingSteps(CmdShot, chara, command, 36, [&] { return scene.m_Shots.size(); }), expected);
    // The same command and shot data are used again under another kind. ActingSteps makes its own
    // run, so nothing is left of the shot timing and the same three steps are expected.
    command.m_cKind = CMD_SUMMON_ITEM;
    EXPECT_EQ(ActingSteps(CmdSummonItem, chara, command, 36, [&] { return Items.size(); }), expected);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(ActionCommandTest, ASwordIsMadeOnceForEachRunWithoutTarget)
{
    // Type 2 is the one the command asks for and has a sized first position. Type 0 also needs a
    // position, because the out-of-range case below falls back on it.
    Database.m_SwordTypes.assign(3, cEdSwordType());
    Database.m_SwordTypes[0].m_Positions.assign(1, cEdSwordPos());
    Database.m_SwordTypes[2].m_Positions.assign(2, cEdSwordPos());
    Database.m_SwordTypes[2].m_Positions[0].m_nSrcWidth = 40;
    Database.m_SwordTypes[2].m_Positions[0].m_nSrcHeight = 12;
    cNpcObj& chara = AddChara(5, 600, 600);
    // The character has a target on purpose: the sword must still come out with a null m_pTarget,
    // which would prove nothing if there were no target to copy.
    chara.m_pTarget = &Player[0];
    scene.m_nShotSerial = 30;
    cEdCommand command = Command(CMD_SWORD, {});
    CreateShot(command.m_pShot);
    command.m_pShot->m_cTrajectory = 2;  // the sword type
    cCommandRun run = RunOf(command);
    // Twenty steps of one run must give one sword, so the run remembers that its sword is made.
    // The sword takes serial 30 and moves the counter to 31 once, not twenty times.
    for (int step = 0; step < 20; ++step)
        CmdSword(chara, run);
    ASSERT_EQ(scene.m_Shots.size(), 1u);
    const cShotObj& sword = scene.m_Shots.front();
    EXPECT_EQ(sword.m_nId, 30);
    EXPECT_EQ(sword.m_bIsShot, 0);
    EXPECT_EQ(sword.m_pTarget, nullptr);
    EXPECT_EQ(scene.m_nShotSerial, 31);
    run.Reset();  // the next run of the command makes the next sword
    CmdSword(chara, run);
    EXPECT_EQ(scene.m_Shots.size(), 2u);
    EXPECT_EQ(closeRequests, 0);

    command.m_pShot->m_cTrajectory = 5;  // beyond the sword types: reported, entry 0 used
    // Without this reset the run would still count its sword as made, and the bad type would never
    // be looked up.
    run.Reset();
    CmdSword(chara, run);
    EXPECT_EQ(closeRequests, 2);  // by the command and again by the sword's set-up
    EXPECT_EQ(scene.m_Shots.size(), 3u);
}

// A character with three running flows of ids 1, 2 and 0; flow 0 runs the command.
class FlowControlTest : public ActionCommandTest {
protected:
    cNpcObj* chara = nullptr;

    void SetUp() override
    {
        // The base set-up has to come first, since the flows are built on the stage and character
        // state it prepares.
        ActionCommandTest::SetUp();
        cEdChara def = Walker();
        def.m_flows.assign(3, cEdFlow());
        // The ids differ from the positions: position 0 has id 1, position 1 has id 2 and position
        // 2 has id 0. A test can therefore tell whether a flow was found by its id or by its
        // index.
        const int8_t ids[3] = {1, 2, 0};
        for (int i = 0; i < 3; ++i) {
            def.m_flows[static_cast<size_t>(i)].m_cId = ids[i];
            cEdCommand wait;
            wait.m_cKind = CMD_WAIT;
            wait.m_wTime = 5;
            def.m_flows[static_cast<size_t>(i)].m_commands.push_back(wait);
        }
        Charas.emplace_back();
        // The pointer is taken anew in each SetUp, as the character of an earlier round may be
        // gone by then.
        chara = &Charas.back();
        chara->Create(7, def, nullptr, 600, 600, 0);
        scene.m_pRunChara = chara;
        // The flows must be running before an operation is tried, otherwise "ended" could not be
        // told from "never started".
        for (cFlowRun& flow : chara->m_Flows)
            flow.Start();
        // Tells CmdFlowControl which flow counts as "this flow"; target 0 acts on it and target 1
        // on the others.
        scene.m_pRunFlow = &chara->m_Flows[0];
    }

    void Control(int32_t op, int32_t target, int32_t id)
    {
        // The parameters are the operation (0 restart, 1 end, 2 pause, 3 resume, 4 delete, 5
        // halt), the target (0 this flow, 1 the others, 2 by id) and the id, which matters for
        // target 2.
        cEdCommand command = Command(CMD_FLOW_CONTROL, {op, target, id});
        cCommandRun run = RunOf(command);
        CmdFlowControl(*chara, run);
    }

    // Per flow: r running, p paused, h halted, d deleted, b break, '-' none of them.
    std::string States() const
    {
        std::string out;
        for (const cFlowRun& flow : chara->m_Flows) {
            // Letters are added in the fixed order r, p, h, d, b, and a space follows each flow,
            // the last one too. Expected strings must keep that order and the trailing space: a
            // paused flow that also breaks reads "rpb ".
            std::string s;
            if (flow.m_bRunning) s += 'r';
            if (flow.m_bPaused) s += 'p';
            if (flow.m_bHalted) s += 'h';
            if (flow.m_bDeleted) s += 'd';
            if (flow.m_bBreak) s += 'b';
            out += (s.empty() ? "-" : s) + " ";
        }
        return out;
    }
};

TEST_F(FlowControlTest, OperationsReachTheFlowsOfTheirTarget)
{
    // The break flag goes with each operation that changes a flow here, even where the flow keeps
    // running, as in restart ("rb"). Resume with id 0 changes nothing although the third flow has
    // that id, so 0 works as "no id".
    struct Case {
        int32_t op, target, id;
        const char* states;
    };
    const Case cases[] = {
        {1, 0, 0, "b r r "},        // end this flow
        {1, 1, 0, "r b b "},        // end every other flow
        {2, 2, 2, "r rpb r "},      // pause the flow of id 2
        {5, 2, 1, "rhb r r "},      // halt the flow of id 1
        {4, 0, 0, "rdb r r "},      // delete this flow
        {0, 0, 0, "rb r r "},       // restart this flow
        {3, 2, 0, "r r r "},        // id 0 matches nothing
        {6, 0, 0, "r r r "},        // unknown operation
        {1, 3, 0, "r r r "},        // unknown target
    };
    for (const Case& c : cases) {
        // The test framework has already called SetUp once and calls TearDown again after the
        // body. Both must therefore stand being repeated, and each case starts with three freshly
        // started flows.
        SetUp();
        Control(c.op, c.target, c.id);
        EXPECT_EQ(States(), c.states) << c.op << "/" << c.target;
        // Deletion is marked twice: on the flow itself and on its character. Other operations must
        // leave the character's mark at 0.
        EXPECT_EQ(chara->m_bDeleteFlows, c.op == 4 ? 1 : 0);
        TearDown();
    }
}

TEST_F(FlowControlTest, ResumeByIdUnpausesOnlyThatFlow)
{
    // Pausing the others turns positions 1 and 2 into "rpb". Resuming id 2 then reaches position 1
    // and takes away just the p; its break flag stays, which gives "rb".
    Control(2, 1, 0);
    Control(3, 2, 2);
    EXPECT_EQ(States(), "r rb rpb ");
}

TEST_F(ActionCommandTest, EndingTheRunningFlowSkipsItsLaterCommandsInThatStep)
{
    // The handler table holds plain function pointers, so the lambda below cannot capture anything
    // and needs a static counter. It is set to 0 separately because a static keeps its value when
    // the test is repeated in one process.
    static int waits = 0;
    waits = 0;
    InstallCommandHandlers();
    CommandHandlers[CMD_WAIT] = [](cCharaObj&, cCommandRun&) { ++waits; };
    cEdChara def = Walker();
    def.m_flows.assign(1, cEdFlow());
    // Operation 1 on target 0 ends the flow that is running the command, while Advance is still
    // working through that flow's command list.
    cEdCommand stop = Command(CMD_FLOW_CONTROL, {1, 0, 0});
    stop.m_cParallel = 1;
    cEdCommand wait = Command(CMD_WAIT, {});
    wait.m_wTime = 1;
    def.m_flows[0].m_commands.push_back(stop);
    def.m_flows[0].m_commands.push_back(wait);
    cNpcObj chara;
    chara.Create(3, def, nullptr, 600, 600, 0);
    scene.m_pRunChara = &chara;
    chara.m_Flows[0].Start();
    EXPECT_EQ(chara.m_Flows[0].Advance(), 0);
    EXPECT_EQ(waits, 0);
    EXPECT_FALSE(chara.m_Flows[0].m_bRunning);
    // The table outlives this test, so the counting lambda must not stay in it.
    CommandHandlers[CMD_WAIT] = CommandHandlers[CMD_NONE];
}

TEST_F(ActionCommandTest, StageClearChoosesTheNextStageAndTheWorldMapChanges)
{
    // With part 4, mode 0 leads to stage 5. Later mode 0 cases still expect 5, so the command must
    // not advance m_nPart itself.
    SaveData.m_nPart = 4;
    Player[0].m_nDir = 1;
    // In params, the first value picks the next stage: 0 the following one, 1 the number in the
    // second value, 2 none (0). The third switches on the map position in the next two, so 50, 50
    // becomes 19, 9. The sixth switches on the return place in the seventh and eighth, and the
    // last gives the direction, where 2 takes the hero's facing, here 1.
    struct Case {
        std::initializer_list<int32_t> params;
        int32_t next, mapX, mapY, fromStage, returnX, returnY, dir;
    };
    const Case cases[] = {
        {{0, 9, 0, 0, 0, 0, 0, 0, 0}, 5, 0, 0, 0, 0, 0, 0},
        {{1, 9, 0, 0, 0, 0, 0, 0, 0}, 9, 0, 0, 0, 0, 0, 0},
        {{2, 9, 1, 3, 4, 0, 0, 0, 0}, 0, 3, 4, 0, 0, 0, 0},
        {{2, 9, 1, 50, 50, 0, 0, 0, 0}, 0, 19, 9, 0, 0, 0, 0},   // limited to the map
        {{0, 0, 0, 0, 0, 1, 6, 7, 0}, 5, 0, 0, 1, 6, 7, 0},
        {{0, 0, 0, 0, 0, 1, 6, 7, 2}, 5, 0, 0, 1, 6, 7, 1},     // the hero's facing
    };
    for (const Case& c : cases) {
        SaveData.m_nMapX = SaveData.m_nMapY = 0;
        // Starts at 1 so that an expected 0 shows the command clearing the flag, not merely
        // leaving it alone.
        SaveData.m_bFromStage = 1;
        cEdCommand command = Command(CMD_STAGE_CLEAR, c.params);
        cCommandRun run = RunOf(command);
        scene.m_nEndRequest = 0;
        CmdStageClear(Player[0], run);
        EXPECT_EQ(scene.m_nEndRequest, 1);
        EXPECT_EQ(scene.m_nNextStage, c.next);
        EXPECT_EQ(SaveData.m_nMapX, c.mapX);
        EXPECT_EQ(SaveData.m_nMapY, c.mapY);
        EXPECT_EQ(SaveData.m_bFromStage, c.fromStage);
        // The return place is compared only when the flag is set; without it the case makes no
        // promise about those fields.
        if (c.fromStage) {
            EXPECT_EQ(SaveData.m_nReturnX, c.returnX);
            EXPECT_EQ(SaveData.m_nReturnY, c.returnY);
            EXPECT_EQ(SaveData.m_nMapDir, c.dir);
        }
    }
}

TEST_F(ActionCommandTest, GameWaitHoldsTheGameWithAnInvisibleTimedMessage)
{
    for (int32_t tenths : {0, 1, 5}) {
        // The host's records grow with each wait, so they are emptied to let the counts below
        // belong to one command.
        host.waits.clear();
        host.messagesDuringWait.clear();
        host.drawn.clear();
        cEdCommand command = Command(CMD_GAME_WAIT, {tenths});
        cCommandRun run = RunOf(command);
        CmdGameWait(Player[0], run);
        // A wait of 0 tenths still goes through the host once, with a countdown of 0 and no frame
        // drawn.
        ASSERT_EQ(host.waits.size(), 1u);
        EXPECT_EQ(host.waits[0].m_nKind, kWaitGame);
        EXPECT_EQ(host.waits[0].m_bKeyWait, 0);
        EXPECT_EQ(host.waits[0].m_nKeyLock, 0);
        // A tenth of a second is 6 frames, so 5 tenths count down from 30.
        EXPECT_EQ(host.waits[0].m_nCountDown, tenths * 6);
        EXPECT_EQ(host.messagesDuringWait[0], 1u);
        EXPECT_EQ(host.drawn.size(), static_cast<size_t>(tenths * 6));  // frames the game stood still
        // The message exists just for the wait: the host saw one during it, and none may be left
        // in the scene afterwards.
        EXPECT_TRUE(scene.m_Messages.empty());
    }
}

class WarpTest : public ActionCommandTest {
protected:
    // Builds a warp command. The setting chooses where the warp starts: 0 from the character's own
    // place, 1 from its target, 2 from coordinates. The distance counts half blocks of 16 dots.
    static cEdCommand Warp(int8_t setting, int8_t direction, int16_t distance)
    {
        cEdCommand command = Command(CMD_WARP, {});
        CreateMove(command.m_pMove);
        command.m_pMove->m_cAimType = setting;
        command.m_pMove->m_cDirection = direction;
        command.m_pMove->m_wDistance = distance;
        return command;
    }
};

TEST_F(WarpTest, DirectionAndDistanceMoveInHalfBlocks)
{
    // Directions 0 and 1 are forward and backward, so they depend on the facing (1 is right, 0 is
    // left). Directions 6 and up in this table are fixed on the screen, such as 6 for up and 11
    // for down right.
    struct Case {
        int8_t facing, direction;
        double dx, dy;
    };
    // A diagonal warp covers the same 32 dots along its slope, which is about 22.6 on each axis.
    const double diagonal = 32 / 1.4142135623730951;
    const Case cases[] = {
        {1, 0, 32, 0}, {0, 0, -32, 0}, {1, 1, -32, 0}, {0, 6, 0, -32}, {0, 7, 0, 32},
        {0, 8, -diagonal, -diagonal}, {0, 11, diagonal, diagonal},
    };
    for (const Case& c : cases) {
        cNpcObj& chara = AddChara(9, 800.5, 800);
        chara.m_nDir = c.facing;
        const double x = chara.m_dX;
        const double y = chara.m_dY;
        cEdCommand command = Warp(0, c.direction, 2);
        EXPECT_EQ(DoWarp(chara, command), 2);
        EXPECT_DOUBLE_EQ(chara.m_dX, x + c.dx) << int(c.direction);
        EXPECT_DOUBLE_EQ(chara.m_dY, y + c.dy) << int(c.direction);
        // The right edge is stored separately from m_dX, so a warp has to move both or later hit
        // tests would use the old edge.
        EXPECT_DOUBLE_EQ(chara.m_dRight, chara.m_dX + chara.m_nHitW - 1);
        Charas.clear();
    }
}

TEST_F(WarpTest, ABlockedOrOutsidePlaceKeepsTheCharacterWhereItWas)
{
    cNpcObj& chara = AddChara(9, 800.5, 800);
    // A falling speed that a refused warp must leave alone; if the warp succeeds it is set to 0,
    // as the last check shows.
    chara.m_dVy = 3.0;
    // Blocks where a warp of 4 half blocks to the right would land.
    for (int32_t column = 27; column <= 29; ++column)
        for (int32_t row = 24; row <= 26; ++row) {
            Cell(column, row).m_wGraphic = 1;
            Cell(column, row).m_cBlockType = 1;
        }
    // 4 half blocks are 64 dots, so the goal is 864.5, which lies in column 27 (864 to 895).
    cEdCommand command = Warp(0, 3, 4);
    DoWarp(chara, command);
    EXPECT_DOUBLE_EQ(chara.m_dX, 800.5);
    EXPECT_DOUBLE_EQ(chara.m_dVy, 3.0);

    for (int32_t column = 27; column <= 29; ++column)
        for (int32_t row = 24; row <= 26; ++row) {
            Cell(column, row).m_wGraphic = 0;
            Cell(column, row).m_cBlockType = 0;
        }
    cEdCommand far = Warp(0, 6, 200);  // 3200 dots up, beyond the stage area
    DoWarp(chara, far);
    EXPECT_DOUBLE_EQ(chara.m_dY, 800);

    // The same command that was refused above now works, which shows that the blocks alone had
    // stopped it.
    DoWarp(chara, command);
    EXPECT_DOUBLE_EQ(chara.m_dX, 864.5);
    EXPECT_DOUBLE_EQ(chara.m_dVy, 0.0);  // a walker lands
}

TEST_F(WarpTest, FromTheTargetNeedsOneAndCentresOnIt)
{
    cNpcObj& chara = AddChara(9, 800.5, 800);
    chara.m_pTarget = nullptr;
    cEdCommand command = Warp(1, 0, 2);
    // Without a target the warp returns 0 and leaves the place as it was, instead of falling back
    // on the character's own position.
    EXPECT_EQ(DoWarp(chara, command), 0);
    EXPECT_DOUBLE_EQ(chara.m_dX, 800.5);

    cNpcObj& target = AddChara(10, 1000.5, 700);
    // The target faces left, so "forward" is measured by its facing and the goal is 1000.5 - 32 =
    // 968.5.
    target.m_nDir = 0;
    chara.m_pTarget = &target;
    EXPECT_EQ(DoWarp(chara, command), 2);
    // Same sizes: the centre lands on the target, then 32 dots forward of the target.
    EXPECT_DOUBLE_EQ(chara.m_dX, target.m_dX - 32);
    EXPECT_DOUBLE_EQ(chara.m_dY, target.m_dY);
}

TEST_F(WarpTest, ScreenCoordinatesPinTheCharacterToTheScreen)
{
    cNpcObj& chara = AddChara(9, 800.5, 800);
    cEdCommand command = Warp(2, 0, 0);
    // Coordinate type 2 means the screen. Whole blocks and dots are added up: 3 * 32 + 5 = 101
    // across and 2 * 32 = 64 down. These coordinates count full blocks, unlike the distance.
    command.m_pMove->m_cTargetCoordType = 2;
    command.m_pMove->m_wTargetX = 3;
    command.m_pMove->m_wTargetXDot = 5;
    command.m_pMove->m_wTargetY = 2;
    EXPECT_EQ(DoWarp(chara, command), 1);
    EXPECT_EQ(chara.m_nScrLeft, 101);
    EXPECT_EQ(chara.m_nScrTop, 64);
    EXPECT_EQ(chara.m_bHoldScrX, 1);
    EXPECT_EQ(chara.m_bHoldScrY, 1);
    EXPECT_EQ(chara.m_nHoldScrX, 101);
    EXPECT_EQ(chara.m_nHoldScrY, 64);

    cEdCommand relative = Warp(2, 0, 0);
    relative.m_pMove->m_wTargetX = 1;
    relative.m_pMove->m_bFlipX = 1;
    chara.m_nDir = 1;
    const double x = chara.m_dX;
    EXPECT_EQ(DoWarp(chara, relative), 2);
    EXPECT_DOUBLE_EQ(chara.m_dX, x - 32);  // mirrored while facing right
    // A warp that is not in screen coordinates has to release the hold, or the character would
    // stay pinned at 101.
    EXPECT_EQ(chara.m_bHoldScrX, 0);
}

TEST_F(ActionCommandTest, SetTargetPicksByKindAndKeepsTheTargetedByLists)
{
    // The fourth argument is the side and the fifth the id that kind 3 looks for. The references
    // are used after more characters are added, so AddChara must not move the earlier ones.
    cNpcObj& self = AddChara(20, 700, 600, 1);
    cNpcObj& nearOther = AddChara(21, 760, 600, 2, 7);
    cNpcObj& farSame = AddChara(22, 1100, 600, 1, 7);
    // The second value is the side and the third widens the search to every side. The fifth leaves
    // out the character itself, and the last two switch on and give the id. With every side
    // allowed, kind 2 picks the one 60 dots away over the one 400 away.
    struct Case {
        std::initializer_list<int32_t> params;
        cCharaObj* expected;
    };
    const Case cases[] = {
        {{0}, &Player[0]},
        {{1}, &self},
        {{2, 1, 0, 1, 1, 0, 0, 0, 0, 0}, &farSame},    // own side without itself
        {{2, 1, 1, 1, 1, 0, 0, 0, 0, 0}, &nearOther},  // every side
        {{2, 1, 0, 1, 0, 0, 0, 0, 0, 0}, &self},       // itself allowed
        {{3, 2, 0, 0, 1, 0, 0, 0, 1, 7}, &nearOther},  // by id in side 2
        {{3, 3, 1, 0, 1, 0, 0, 0, 1, 7}, &farSame},    // by id in every side, side 1 first
        {{3, 3, 0, 0, 1, 0, 0, 0, 1, 7}, nullptr},     // side 3 is empty
    };
    // The target is carried from case to case, so each one also tests leaving the former target.
    // The last case finds nobody and must clear the target, not keep the old one.
    cCharaObj* previous = nullptr;
    for (const Case& c : cases) {
        cEdCommand command = Command(CMD_SET_TARGET, c.params);
        cCommandRun run = RunOf(command);
        CmdSetTarget(self, run);
        EXPECT_EQ(self.m_pTarget, c.expected) << "case " << (&c - cases);
        if (previous != nullptr && previous != c.expected) {
            const CheckedVector<cCharaObj*>& old = previous->m_vTargetedBy;
            EXPECT_EQ(std::count(old.begin(), old.end(), &self), 0);
        }
        if (c.expected != nullptr) {
            const CheckedVector<cCharaObj*>& now = c.expected->m_vTargetedBy;
            // Exactly one entry is wanted: a missing one would leave the target unaware of who
            // points at it, and a double one would survive a single removal.
            EXPECT_EQ(std::count(now.begin(), now.end(), &self), 1);
        }
        previous = c.expected;
    }
}

TEST_F(ActionCommandTest, VanishKillsTheHeroAndErasesOthers)
{
    cNpcObj& chara = AddChara(12, 700, 600);
    cEdCommand vanishSelf = Command(CMD_STATUS2, {0, 0, 0});
    DoStatus2(chara, vanishSelf);
    EXPECT_EQ(chara.m_bErase, 1);
    EXPECT_GT(chara.m_nHp, 0);
    // Checked before the hero vanishes, because that second case sets the flag.
    EXPECT_EQ(scene.m_bCheckDeaths, 0);

    chara.m_pTarget = &Player[0];
    cEdCommand vanishTarget = Command(CMD_STATUS2, {1, 0, 0});
    DoStatus2(chara, vanishTarget);
    // The hero is killed through his hit points and a death check, not erased, so he goes on
    // existing as an object.
    EXPECT_EQ(Player[0].m_nHp, 0);
    EXPECT_EQ(Player[0].m_bErase, 0);
    EXPECT_EQ(scene.m_bCheckDeaths, 1);

    cNpcObj& lone = AddChara(13, 700, 700);
    EXPECT_EQ(DoStatus2(lone, vanishTarget), 0);  // no target: nothing
    EXPECT_EQ(lone.m_bErase, 0);
}

TEST_F(ActionCommandTest, Status2SetsTheCharacterItems)
{
    cNpcObj& chara = AddChara(12, 800.5, 800);
    const int32_t width = chara.m_nHitW;
    // The centre is stored before the size changes, since growing must spread to both sides of it.
    const double centre = chara.m_dX + width / 2.0;
    const struct {
        int32_t item, value;
    } changes[] = {{1, 1}, {2, 0}, {4, 2}, {6, 1}, {5, 3}};
    for (const auto& c : changes) {
        cEdCommand command = Command(CMD_STATUS2, {0, c.item, c.value});
        cCommandRun run = RunOf(command);
        CmdStatus2(chara, run);
    }
    EXPECT_EQ(chara.m_Def.m_bTransparent, 1);
    EXPECT_EQ(chara.m_Def.m_cFixedFacing, 0);
    EXPECT_EQ(chara.m_Def.m_cInvincible, 2);
    EXPECT_EQ(chara.m_Def.m_bSyncAutoScroll, 1);
    // Item 6 writes two places: the definition and the follow flag of the character itself.
    EXPECT_EQ(chara.m_bFollowScroll, 1);
    EXPECT_EQ(chara.m_Def.m_cGiant, 3);
    EXPECT_EQ(chara.m_nHitW, 3 * width);
    EXPECT_NEAR(chara.m_dX + chara.m_nHitW / 2.0, centre, 1.0);
}

TEST_F(ActionCommandTest, Status2SystemItemsSwitchAutoScroll)
{
    // Stage speeds are in tenths of a dot, so 20 becomes a scroll speed of 2.0.
    CurStage.m_nAutoScrollX = 20;
    CurStage.m_nAutoScrollY = -10;
    cEdCommand on = Command(CMD_STATUS2, {2, 0, 1});
    DoStatus2(Player[0], on);
    EXPECT_EQ(CurStage.m_nScrollKindX, 1);
    EXPECT_EQ(scene.m_ScrollX.m_bAutoScroll, 1);
    EXPECT_DOUBLE_EQ(scene.m_ScrollX.m_dAutoSpeed, 2.0);
    cEdCommand off = Command(CMD_STATUS2, {2, 1, 0});
    // Switched on by hand first, so that the 0 below is the command's doing.
    scene.m_ScrollY.m_bAutoScroll = 1;
    DoStatus2(Player[0], off);
    EXPECT_EQ(CurStage.m_nScrollKindY, 0);
    EXPECT_EQ(scene.m_ScrollY.m_bAutoScroll, 0);
}

TEST_F(ActionCommandTest, GetItemRunsTheItemOnTheHeroAndStoresItsResult)
{
    cEdCommand clear = Command(2, {2, 0, 0, 0, 0, 0, 0, 0, 0});
    cEdCommand graphic = Command(10, {4, 77, 0});
    CurStage.m_PaletteItems[1].m_commands.push_back(graphic);
    // The clear comes after the graphic, so both results below show that the item's command list
    // ran to its end.
    CurStage.m_PaletteItems[1].m_commands.push_back(clear);
    cNpcObj& chara = AddChara(12, 700, 600);
    cEdCommand get = Command(CMD_GET_ITEM, {1, 1});
    cCommandRun run = RunOf(get);
    CmdGetItem(chara, run);
    EXPECT_EQ(Player[0].m_nImage, 77);
    // The character that runs the command keeps its picture; the item works on the hero, whoever
    // fetches it.
    EXPECT_NE(chara.m_nImage, 77);
    EXPECT_EQ(scene.m_nEndRequest, 1);

    cEdCommand other = Command(CMD_GET_ITEM, {2, 1});
    DoGetItem(chara, other);
    // The item's result replaces the stored request even when it is 0, so a later item can take
    // back an earlier stage end.
    EXPECT_EQ(scene.m_nEndRequest, 0);
}

TEST_F(ActionCommandTest, GraphicAndAnimationCommandsChangeTheDefinitionCopy)
{
    cNpcObj& chara = AddChara(12, 700, 600);
    cEdCommand graphic = Command(CMD_CHANGE_GRAPHIC, {4, 12, 3});
    DoChangeGraphic(chara, graphic);
    EXPECT_EQ(chara.m_Def.m_cGraphicKind, 4);
    EXPECT_EQ(chara.m_Def.m_wGraphic, 12);
    EXPECT_EQ(chara.m_nImage, 12);
    EXPECT_EQ(chara.m_Def.m_wGraphicShift, 3);

    // Adds a second set so that index 1 exists when the command selects it.
    Database.m_AnimeSets.push_back(Database.m_AnimeSets[0]);
    cEdCommand set = Command(CMD_CHANGE_ANIMESET, {1});
    DoChangeAnimeSet(chara, set);
    EXPECT_EQ(chara.m_Def.m_wAnimeSet, 1);
}

TEST_F(ActionCommandTest, AnimeLayersBelongToTheRunningFlowOrToNone)
{
    cNpcObj& chara = AddChara(12, 700, 600);
    // A layer that is already there shows that new ones go to the front and do not replace it.
    chara.m_AnimeLayers.emplace_back();
    cFlowRun flow;
    flow.m_nSerial = 6;
    scene.m_pRunFlow = &flow;
    cEdCommand anime = Command(CMD_ANIME, {2});
    DoAnime(chara, anime);
    ASSERT_EQ(chara.m_AnimeLayers.size(), 2u);
    EXPECT_EQ(chara.m_AnimeLayers.front().m_nOwner, 6);
    EXPECT_EQ(chara.m_AnimeLayers.front().m_bTimed, 0);

    scene.m_pRunFlow = nullptr;
    DoAnime(chara, anime);
    EXPECT_EQ(chara.m_AnimeLayers.front().m_nOwner, kNoOwnerFlow);
    RemoveFlowAnimeLayers(chara, 0);
    EXPECT_EQ(chara.m_AnimeLayers.size(), 2u);  // no flow serial reaches it

    cEdCommand bad = Command(CMD_ANIME, {9});
    DoAnime(chara, bad);
    // The bad number is reported once, yet a layer is still added, taking the count from 2 to 3.
    EXPECT_EQ(closeRequests, 1);
    EXPECT_EQ(chara.m_AnimeLayers.size(), 3u);
}

}  // namespace
