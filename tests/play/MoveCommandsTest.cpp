/*
 * Runs single movement commands on a character and checks the speeds, facing, run times and
 * animation they produce. Each test builds a command, puts it into the only flow of a fresh
 * character, starts that flow and then steps the character with Update, reading the results from
 * the character or from the running command. Run steps and step speed are already fixed when the
 * flow starts, while directions, targets and screen position are read during an update, so tests
 * set those between the two. Time is given in tenths of a second and speed in tenths of a dot per
 * frame: at one step per frame, 10 tenths make 60 updates and speed 20 makes 2 dots.
 * SetHitLevel(2) doubles the steps per frame.
 */
#include "PlayFixture.h"
#include "play/AnimeSet.h"
#include "play/CharaObj.h"
#include "play/FlowRun.h"
#include "play/NpcObj.h"
#include "play/TargetSearch.h"

#include <boost/make_shared.hpp>

#include <cmath>
#include <functional>

namespace {

// Sine and cosine of 45 degrees: a diagonal move splits its speed so that its length stays the
// same, so 2.0 becomes 1.414 on each axis.
constexpr double kRoot = 0.7071067811865476;

// The helpers all work on flow 0 and command 0, which holds because Start gives the character
// exactly one flow with one command. Tests with several cases clear Charas after each one, and a
// reference returned by Start or AddTarget must not be used after that.
class MoveCommandsTest : public PlayFixture {
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        InstallCommandHandlers();
    }

    // A movement command of `kind` running `tenths` at `speed` tenths of a dot per frame.
    static cEdCommand Move(int8_t kind, int16_t tenths, int16_t speed, const std::function<void(cEdMove&)>& edit = {})
    {
        // The edit callback runs last and sees only the move part, so it can override the speed
        // but not the kind or the time.
        cEdCommand command;
        command.m_cKind = kind;
        command.m_wTime = tenths;
        command.m_pMove = boost::make_shared<cEdMove>();
        command.m_pMove->m_wSpeed = speed;
        if (edit)
            edit(*command.m_pMove);
        return command;
    }

    // A character with one flow of `command`, placed facing `facing`; started.
    cNpcObj& Start(const cEdCommand& command, bool flyer, int32_t facing = 0, int8_t lock = 0)
    {
        // The definition has to be complete before Create. Facing 1 is right and 0 is left.
        cEdChara def = Walker();
        def.m_cFlight = flyer ? 1 : 0;
        def.m_cFixedFacing = lock;
        def.m_cFacingRight = static_cast<int8_t>(facing);
        // Replaces whatever flows the walker has, so that the tested command is the only one
        // running.
        def.m_flows.assign(1, cEdFlow());
        def.m_flows[0].m_commands.push_back(command);
        Charas.emplace_back();
        cNpcObj& chara = Charas.back();
        chara.Create(1, def, nullptr, 500.5, 500.0, 0);
        Place(chara, 500.5, 500.0);
        scene.m_pRunChara = &chara;
        // Starting the flow works out the command's run steps and step speed, which some tests
        // read before any update.
        chara.m_Flows[0].Start();
        return chara;
    }

    // Updates until flow 0 stops; the number of updates.
    static int RunToEnd(cNpcObj& chara)
    {
        // The limit turns a command that never ends into a failed comparison instead of a hang. It
        // lies well above the longest run expected here, 600 updates.
        int steps = 0;
        while (chara.m_Flows[0].m_bRunning && steps < 5000) {
            chara.Update(0);
            ++steps;
        }
        return steps;
    }

    // Puts a character at (x, y) with its cells and screen rectangle.
    static void Place(cCharaObj& chara, double x, double y)
    {
        // The position is written directly, so what depends on it must be refreshed. The screen
        // rectangle comes last, after both clamps have had their say on the position.
        chara.m_dX = x;
        chara.m_dY = y;
        chara.ClampX(kClampWholeStage);
        chara.ClampY(kClampWholeStage);
        chara.UpdateScreenRect();
    }

    // A second character at (x, y), the target of `chara`.
    static cNpcObj& AddTarget(cNpcObj& chara, double x, double y)
    {
        // Adding to Charas happens while the caller still holds a reference to its first
        // character, which is written to below. This relies on the container leaving its elements
        // in place when it grows.
        Charas.emplace_back();
        cNpcObj& target = Charas.back();
        target.Create(2, Walker(), nullptr, x, y, 0);
        Place(target, x, y);
        chara.m_pTarget = &target;
        return target;
    }

    // Gives the live state, not a copy: a test may write to it to change a command that is already
    // running.
    static cCommandRun& RunOf(cNpcObj& chara) { return chara.m_Flows[0].m_vCommands[0]; }
};

// Each row gives the direction option, the character type and facing, and the expected speed and
// facing. Y grows downward, so up is negative. A walker gets only the horizontal part, at full
// speed for input 7 but cut to 1.414 for option 10. A move without a horizontal part leaves the
// facing alone.
TEST_F(MoveCommandsTest, StraightMoveByDirection)
{
    struct Case {
        int8_t option;
        bool flyer;
        int32_t facing;
        int32_t inputDir;
        double vx, vy;
        int32_t dirAfter;
    };
    const double s = 2.0;  // speed 20 at one step per frame
    const Case cases[] = {
        {10, true, 0, 0, s * kRoot, -s * kRoot, 1},   // 右上
        {10, false, 0, 0, s * kRoot, 0.0, 1},         // a walker moves right only
        {9, true, 1, 0, -s * kRoot, s * kRoot, 0},    // 左下
        {0, false, 1, 0, s, 0.0, 1},                  // 前 facing right
        {1, false, 1, 0, -s, 0.0, 0},                 // 後 facing right
        {4, true, 1, 0, 0.0, s, 1},                   // 前Y facing right is down
        {6, false, 0, 0, 0.0, 0.0, 0},                // 上: nothing for a walker
        {12, true, 0, 7, s * kRoot, -s * kRoot, 1},   // input →↑
        {12, false, 0, 7, s, 0.0, 1},                 // the walker's diagonal becomes →
        {12, false, 1, 0, s, 0.0, 1},                 // neutral input: forward
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << int(c.option) << " flyer " << c.flyer << " input " << c.inputDir);
        cNpcObj& chara = Start(Move(CMD_MOVE_STRAIGHT, 10, 20, [&](cEdMove& m) { m.m_cDirection = c.option; }),
                               c.flyer, c.facing);
        // Set after the start, so option 12 has to take the input direction during the update.
        chara.m_Flows[0].m_nInputDir = c.inputDir;
        chara.Update(0);
        EXPECT_NEAR(chara.m_dVx, c.vx, 1e-9);
        EXPECT_NEAR(chara.m_dVy, c.flyer ? c.vy : 0.0, 1e-9);
        EXPECT_EQ(chara.m_nDir, c.dirAfter);
        chara.Update(0);  // the speed holds on later steps
        EXPECT_NEAR(chara.m_dVx, c.vx, 1e-9);
        Charas.clear();
    }
    // Counts the errors reported on the way; none of the options may cause one.
    EXPECT_EQ(closeRequests, 0);
}

// A positive angle turns the direction clockwise on the screen. Left turned by 90 points up, and
// 右上, 45 degrees above the horizontal, turned by 10 ends 35 degrees above it. Mirroring uses 360
// minus the angle, so 90 becomes 270 and left ends up pointing down.
TEST_F(MoveCommandsTest, StraightMoveByAngle)
{
    struct Case {
        int8_t option;
        int16_t angle;
        uint8_t mirror;
        int32_t facing;
        double vx, vy;
    };
    const double s = 2.0;
    const Case cases[] = {
        {2, 90, 0, 0, 0.0, -s},                          // 左 turned by 90: up
        {2, 90, 1, 1, 0.0, s},                           // mirrored when placed facing right: 270
        {3, 45, 0, 0, s * kRoot, s * kRoot},             // 右 turned by 45
        {10, 10, 0, 0, s * std::cos(35 * M_PI / 180), -s * std::sin(35 * M_PI / 180)},   // 右上 keeps pointing right
        {11, 10, 0, 0, s * std::cos(55 * M_PI / 180), s * std::sin(55 * M_PI / 180)},    // 右下
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << int(c.option) << " angle " << c.angle);
        cNpcObj& chara = Start(Move(CMD_MOVE_STRAIGHT, 10, 20,
                                    [&](cEdMove& m) {
                                        m.m_cDirection = c.option;
                                        m.m_wAngle = c.angle;
                                        m.m_bMirrorAngle = c.mirror;
                                    }),
                               true, c.facing);
        chara.Update(0);
        EXPECT_NEAR(chara.m_dVx, c.vx, 1e-9);
        EXPECT_NEAR(chara.m_dVy, c.vy, 1e-9);
        Charas.clear();
    }
}

// The target lies 3 * 32 = 96 dots to the right. With m_bUntilTarget the command ends after 96 / 2
// = 48 steps. Without it the full 100 tenths, 600 steps, are used and the character still heads
// right at the end.
TEST_F(MoveCommandsTest, MoveTowardATargetPointEndsOnArrival)
{
    auto toTarget = [](uint8_t until) {
        return Move(CMD_MOVE_STRAIGHT, 100, 20, [until](cEdMove& m) {
            m.m_cAimType = 1;
            m.m_cTargetCoordType = 1;  // relative
            m.m_bTargetXOn = 1;
            m.m_wTargetX = 3;          // 96 dots at 2 dots per step
            m.m_bUntilTarget = until;
        });
    };
    cNpcObj& arriving = Start(toTarget(1), false);
    EXPECT_EQ(RunToEnd(arriving), 48);
    Charas.clear();
    cNpcObj& timed = Start(toTarget(0), false);
    EXPECT_EQ(RunToEnd(timed), 600);
    EXPECT_NEAR(timed.m_dVx, 2.0, 1e-9);
}

TEST_F(MoveCommandsTest, InertiaApproachesTheSpeedAndKeepsTheMaximum)
{
    // 6 dots per frame wanted, 3 allowed: 0.1 more per step until the limit.
    cNpcObj& chara = Start(Move(CMD_MOVE_STRAIGHT, 100, 60,
                                [](cEdMove& m) {
                                    m.m_cDirection = 3;
                                    m.m_bInertia = 1;
                                    m.m_wMaxSpeed = 30;
                                    m.m_dTurnFactor = 2.0;
                                }),
                           false);
    // The limit of 3.0 is reached at step 30; the last ten steps show that the speed stays there
    // and does not go on to the wanted 6.
    for (int step = 1; step <= 40; ++step) {
        chara.Update(0);
        EXPECT_NEAR(chara.m_dDriveX, std::min(0.1 * step, 3.0), 1e-9) << "step " << step;
        EXPECT_EQ(chara.m_bBrakeX, 0);
    }
    // Reversing: the speed changes by the turn correction and the braking stays on.
    RunOf(chara).m_dVx = -6.0;
    // The wanted speed now points against the current one, so the usual 0.1 per step is multiplied
    // by the turn factor 2.0: 3.0 drops to 2.8.
    chara.Update(0);
    EXPECT_NEAR(chara.m_dDriveX, 3.0 - 0.2, 1e-9);
    EXPECT_EQ(chara.m_bBrakeX, 1);
}

// Type 1 takes time and distance and derives the speed; type 2 takes speed and distance and
// derives the run time. Unit 0 counts in 16 dots and unit 1 in single dots. For example, 50 dots
// at 3 per step give 16.67, cut to 16 steps, so the move covers 48 dots.
TEST_F(MoveCommandsTest, DistanceSettingsGiveSpeedOrRunTime)
{
    struct Case {
        int8_t type;
        int16_t tenths;
        int16_t speed;
        int16_t distance;
        int8_t unit;
        int32_t runSteps;
        double stepSpeed;
    };
    const Case cases[] = {
        {1, 10, 0, 3, 0, 60, 48.0 / 60},   // time and distance: 3 hbl in 60 steps
        {2, 10, 20, 3, 0, 24, 2.0},        // speed and distance: 48 dots at 2 per step
        {2, 10, 30, 50, 1, 16, 3.0},       // in dots, truncated
        {1, 0, 0, 40, 1, 0, 40.0},         // no run time: the whole distance in one step
        {2, 10, 0, 40, 1, 0, 0.0},         // no speed: ends at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " distance " << c.distance);
        cNpcObj& chara = Start(Move(CMD_MOVE_STRAIGHT, c.tenths, c.speed,
                                    [&](cEdMove& m) {
                                        m.m_cDirection = 3;
                                        m.m_cTimingType = c.type;
                                        m.m_wDistance = c.distance;
                                        m.m_cDistanceUnit = c.unit;
                                    }),
                               false);
        EXPECT_EQ(RunOf(chara).m_nRunSteps, c.runSteps);
        EXPECT_NEAR(RunOf(chara).m_dSpeed, c.stepSpeed, 1e-12);
        // A command with no run steps still takes one update before its flow stops.
        EXPECT_EQ(RunToEnd(chara), std::max(c.runSteps, 1));
        Charas.clear();
    }
}

// For a circle, m_wDistance is an angle in degrees, the speed is in tenths of a degree per frame,
// and a radius of 2 means 32 dots. Timing type 1 derives the run time from the speed here, unlike
// the straight move, where type 1 derives the speed.
TEST_F(MoveCommandsTest, CircleRunTimeAndPath)
{
    SetHitLevel(2);
    // 100 degrees at 1.5 degrees per step (2 steps per frame): 66 steps, truncated.
    cNpcObj& bySpeed = Start(Move(CMD_MOVE_CIRCLE, 10, 30,
                                  [](cEdMove& m) {
                                      m.m_cTimingType = 1;
                                      m.m_wDistance = 100;
                                      m.m_wRadius = 2;
                                  }),
                             true);
    EXPECT_EQ(RunOf(bySpeed).m_nRunSteps, 66);
    EXPECT_EQ(RunToEnd(bySpeed), 66);
    Charas.clear();
    cNpcObj& byTime = Start(Move(CMD_MOVE_CIRCLE, 10, 0, [](cEdMove& m) {
                                m.m_wDistance = 100;
                                m.m_wRadius = 2;
                            }),
                            true);
    // 10 tenths are 60 frames or 120 steps, so each step turns 100 / 120 = 0.833 degrees.
    EXPECT_NEAR(RunOf(byTime).m_dSpeed, 200.0 / 120 / 2, 1e-12);
    Charas.clear();

    // A quarter turn of radius 32 at one degree per step moves 32 dots left and 32 dots
    // up (rotation 0) or down (rotation 1); the whole turn comes back.
    SetHitLevel(1);
    for (int8_t rotation : {0, 1}) {
        cNpcObj& chara = Start(Move(CMD_MOVE_CIRCLE, 10, 10,
                                    [rotation](cEdMove& m) {
                                        m.m_cDirection = rotation;
                                        m.m_cTimingType = 1;
                                        m.m_wDistance = 360;
                                        m.m_wRadius = 2;
                                    }),
                               true);
        double x = 0;
        double y = 0;
        // The path is summed from the speeds of each step rather than read from the position, so
        // nothing else that shifts the character can enter the result.
        for (int step = 0; step < 360; ++step) {
            chara.Update(0);
            x += chara.m_dVx;
            y += chara.m_dVy;
            // Step 89 is the 90th update, a quarter turn. The tolerance of 0.6 is just over one
            // step, whose arc is 32 * pi / 180 = 0.56 dots.
            if (step == 89) {
                EXPECT_NEAR(x, -32.0, 0.6);
                EXPECT_NEAR(y, rotation == 0 ? -32.0 : 32.0, 0.6);
            }
        }
        EXPECT_NEAR(x, 0.0, 1e-6);
        EXPECT_NEAR(y, 0.0, 1e-6);
        EXPECT_EQ(chara.m_Flows[0].m_bRunning, 0);
        Charas.clear();
    }
}

// The character faces the side without floor and has to turn to the other one. The result is the
// same with and without the facing lock.
TEST_F(MoveCommandsTest, GroundTurnAtALedgeAndOffABlockCharacter)
{
    // A walker standing on row r with floor under one bottom corner only.
    for (const bool floorUnderLeft : {true, false}) {
        for (const int8_t lock : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "floor left " << floorUnderLeft << " lock " << int(lock));
            cNpcObj& chara = Start(Move(CMD_MOVE_GROUND_TURN, 10, 20), false, floorUnderLeft ? 1 : 0, lock);
            // The cast covers the sum alone, so the division by 32 is an integer one and gives the
            // row just below the feet.
            const int32_t row = static_cast<int32_t>(chara.m_dBottom + 1.1) / 32;
            for (cBlockCell& cell : BlockMap)
                cell.m_cBlockType = 0;
            Cell(floorUnderLeft ? chara.m_nCellL : chara.m_nCellR, row).m_cBlockType = 1;
            // Both bottom corners must lie in different columns; otherwise the one floor cell
            // would carry both and there would be no ledge.
            ASSERT_NE(chara.m_nCellL, chara.m_nCellR);
            chara.Update(0);
            EXPECT_EQ(chara.m_nDir, floorUnderLeft ? 0 : 1);
            Charas.clear();
        }
    }

    // Walking off a block character: turn back, and the flag is used up.
    cNpcObj& rider = Start(Move(CMD_MOVE_GROUND_TURN, 10, 20), false, 1);
    // The map still has floor under the right corner only, from the last case above. A walker
    // facing right therefore has ground ahead, and the turn can come only from this flag.
    rider.m_bCharaBelow = 1;
    rider.Update(0);
    EXPECT_EQ(rider.m_nDir, 0);
    EXPECT_NEAR(rider.m_dVx, -2.0, 1e-9);
    EXPECT_EQ(rider.m_bCharaBelow, 0);
}

// Parameters 0 and 1 face left and right, 2 and 3 toward and away from the target. Parameter 4
// takes the side in m_nLastWallSide and 5 the opposite one; with side -1 the facing stays. The
// cases that expect a turn start with the opposite facing, so doing nothing would fail them.
TEST_F(MoveCommandsTest, TurnCommandFacesByItsParameter)
{
    struct Case {
        int32_t param;
        int8_t lock;
        int32_t wallSide;
        bool targetRight;
        int32_t startDir;
        int32_t dir;
    };
    const Case cases[] = {
        {0, 1, -1, false, 1, 0}, {1, 1, -1, false, 0, 1}, {2, 1, -1, true, 0, 1},  {3, 1, -1, true, 1, 0},
        {2, 1, -1, false, 1, 0}, {4, 1, 1, false, 0, 1},  {5, 1, 1, false, 1, 0},  {4, 1, -1, false, 0, 0},
        {1, 0, -1, false, 0, 0},  // without the facing lock nothing happens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "param " << c.param << " lock " << int(c.lock));
        cEdCommand command;
        command.m_cKind = CMD_TURN;
        command.m_wTime = 10;
        command.m_params.assign(1, c.param);
        cNpcObj& chara = Start(command, false, c.startDir, c.lock);
        AddTarget(chara, c.targetRight ? 900.5 : 400.5, 500.0);
        chara.m_nLastWallSide = c.wallSide;
        chara.m_nDir = c.startDir;
        chara.Update(0);
        EXPECT_EQ(chara.m_nDir, c.dir);
        Charas.clear();
    }

    // The turn repeats every tenth of a second while the command runs.
    cEdCommand command;
    command.m_cKind = CMD_TURN;
    command.m_wTime = 10;
    command.m_params.assign(1, 1);
    cNpcObj& chara = Start(command, false, 0, 1);
    chara.Update(0);
    // Undoes the turn by hand. A tenth is 6 steps, so updates 1 to 5 must leave the facing alone
    // and update 6 turns it back.
    chara.m_nDir = 0;
    for (int step = 1; step < 6; ++step)
        chara.Update(0);
    EXPECT_EQ(chara.m_nDir, 0);
    chara.Update(0);
    EXPECT_EQ(chara.m_nDir, 1);
}

// The target stands to the left of a character facing right, so a negative speed shows that the
// aim comes from the target and not from the facing.
TEST_F(MoveCommandsTest, ChargeKeepsItsFirstAim)
{
    cNpcObj& chara = Start(Move(CMD_MOVE_CHARGE, 10, 20), false, 1);
    cNpcObj& target = AddTarget(chara, 400.5, 500.0);
    chara.Update(0);
    EXPECT_NEAR(chara.m_dVx, -2.0, 1e-9);
    EXPECT_EQ(chara.m_nDir, 0);
    Place(target, 900.5, 500.0);  // the aim is not taken again
    chara.Update(0);
    EXPECT_NEAR(chara.m_dVx, -2.0, 1e-9);

    cNpcObj& alone = Start(Move(CMD_MOVE_CHARGE, 10, 20), false, 1);
    // With no target the charge neither moves nor sets an animation.
    alone.m_pTarget = nullptr;
    alone.Update(0);
    EXPECT_EQ(alone.m_dVx, 0.0);
    EXPECT_EQ(alone.m_bAnimeSet, 0);
}

// For homing, m_wRadius holds the delay in frames. Each time the delay runs out, the command aims
// at the position it recorded the time before and records the current one. A target that moves
// just after step 0 is therefore followed only from step 40.
TEST_F(MoveCommandsTest, HomingReaimsAtThePositionRecordedOneDelayEarlier)
{
    SetHitLevel(2);  // inaccuracy 10 frames: 20 steps
    cNpcObj& chara = Start(Move(CMD_MOVE_HOMING, 100, 20, [](cEdMove& m) { m.m_wRadius = 10; }), true, 1);
    cNpcObj& target = AddTarget(chara, 900.5, 500.0);
    EXPECT_EQ(RunOf(chara).m_nWork1, 20);

    chara.Update(0);
    EXPECT_GT(chara.m_dVx, 0.0);
    Place(target, 400.5, 500.0);  // now to the left
    for (int step = 1; step < 20; ++step) {
        chara.Update(0);
        EXPECT_GT(chara.m_dVx, 0.0) << "step " << step;
    }
    chara.Update(0);  // step 20: toward where the target was at step 0
    EXPECT_GT(chara.m_dVx, 0.0);
    for (int step = 21; step < 40; ++step)
        chara.Update(0);
    chara.Update(0);  // step 40: toward the position recorded at step 20
    EXPECT_LT(chara.m_dVx, 0.0);
}

// An axis moves only if the character is over that edge and the wanted direction leads back.
// Reaching partly over is enough: 620 + 31 = 651 lies past a screen 640 dots wide. With both axes
// off, each gets the full 2.0, without the diagonal reduction of a straight move.
TEST_F(MoveCommandsTest, AvoidOffscreenMovesBackOntoTheScreen)
{
    struct Case {
        int8_t option;
        int32_t left, top;
        double vx, vy;
    };
    const Case cases[] = {
        {2, 620, 200, -2.0, 0.0},  // off the right edge, wanted left
        {2, 300, 200, 0.0, 0.0},   // on screen
        {3, -60, 200, 2.0, 0.0},   // off the left edge, wanted right
        {8, 620, 460, -2.0, -2.0}, // off right and bottom, wanted left and up
        {7, 300, -60, 0.0, 2.0},   // above, wanted down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << int(c.option) << " at " << c.left << "," << c.top);
        cNpcObj& chara = Start(Move(CMD_MOVE_AVOID_OFFSCREEN, 10, 20, [&](cEdMove& m) { m.m_cDirection = c.option; }),
                               true);
        // Overwrites only the screen rectangle and leaves the stage position, so the command has
        // to judge by the rectangle.
        chara.m_nScrLeft = c.left;
        chara.m_nScrRight = c.left + 31;
        chara.m_nScrTop = c.top;
        chara.m_nScrBottom = c.top + 31;
        chara.Update(0);
        EXPECT_NEAR(chara.m_dVx, c.vx, 1e-9);
        EXPECT_NEAR(chara.m_dVy, c.vy, 1e-9);
        Charas.clear();
    }
}

TEST_F(MoveCommandsTest, DisableStopsEveryMovementForTheStep)
{
    cEdCommand command;
    command.m_cKind = CMD_MOVE_DISABLE;
    command.m_wTime = 10;
    cNpcObj& chara = Start(command, false);
    // These are set after the start, so it is the command's update that has to clear them.
    chara.m_dDriveX = 3;
    chara.m_dImpactY = -2;
    chara.m_bHoldScrX = 1;
    chara.Update(0);
    EXPECT_EQ(chara.m_dDriveX, 0.0);
    EXPECT_EQ(chara.m_dImpactY, 0.0);
    EXPECT_EQ(chara.m_bHoldScrX, 0);
    EXPECT_EQ(chara.m_bHoldGravity, 1);
}

TEST_F(MoveCommandsTest, JumpLastsUntilTheTopOfItsHeight)
{
    SetHitLevel(2);
    cEdCommand command;
    command.m_cKind = CMD_JUMP;
    command.m_wTime = 1;
    command.m_params.assign(3, 0);
    command.m_params[2] = 4;
    cNpcObj& chara = Start(command, false);
    // The count is stored in m_wTime in place of the 1 set above and then expanded like any time
    // in tenths, by 6 frames and 2 steps. A count of 10 would give 120 run steps.
    const int32_t frames = JumpFramesForHeight(chara, 4);
    EXPECT_EQ(RunOf(chara).m_nRunSteps, frames * 2 * 6);
    EXPECT_EQ(chara.m_Def.m_flows[0].m_commands[0].m_wTime, frames);
    EXPECT_DOUBLE_EQ(RunOf(chara).m_dSpeed, JumpSpeedForHeight(chara, 4));
}

TEST_F(MoveCommandsTest, MoveAnimationUnlessSwitchedOff)
{
    for (const uint8_t off : {0, 1}) {
        for (const bool flyer : {false, true}) {
            cNpcObj& chara = Start(Move(CMD_MOVE_STRAIGHT, 10, 20, [off](cEdMove& m) {
                                       m.m_cDirection = 3;
                                       m.m_bNoMoveAnime = off;
                                   }),
                                   flyer);
            chara.Update(0);
            EXPECT_EQ(chara.m_bAnimeSet, off ? 0 : 1);
            // The animation number counts only when the command has set one: 3 for a flyer, 1 for
            // a walker.
            if (!off)
                EXPECT_EQ(chara.m_Anime.Anime(), flyer ? 3 : 1);
            Charas.clear();
        }
    }
}

TEST_F(MoveCommandsTest, AnimationSetChanges)
{
    // Growing the list keeps set 0 from the fixture, which the last check falls back on.
    Database.m_AnimeSets.resize(2);
    cEdAnimeSet& second = Database.m_AnimeSets[1];
    second.m_Animes.assign(2, cEdAnime());
    second.m_Animes[1].m_Frames.assign(2, cEdAnimeFrame());
    second.m_Animes[1].m_Frames[0].m_nFrame = 7;
    second.m_Animes[1].m_Frames[0].m_nTime = 3;
    second.m_Animes[1].m_Frames[1].m_nFrame = 8;

    cNpcObj chara;
    chara.Create(1, Walker(), nullptr, 500.5, 500.0, 0);
    SetAnime(chara, 1, 0);
    EXPECT_EQ(chara.m_Def.m_wAnimeSet, 1);
    chara.m_Anime.SetAnime(1, 1);
    EXPECT_EQ(chara.m_Anime.GetFrame(), 7);
    SetAnime(chara, 1, 0);  // the same set, not forced: the animation goes on
    EXPECT_EQ(chara.m_Anime.Anime(), 1);
    SetAnime(chara, 1, 1);
    EXPECT_EQ(chara.m_Anime.Anime(), 0);
    EXPECT_EQ(closeRequests, 0);

    SetAnime(chara, 5, 0);  // beyond the list: reported, set 0 used
    EXPECT_EQ(closeRequests, 1);
    // The requested number is kept although set 0 supplies the frames, so m_wAnimeSet can lie
    // outside the list and needs a range check before it is used as an index.
    EXPECT_EQ(chara.m_Def.m_wAnimeSet, 5);
    chara.m_Anime.SetAnime(3, 1);
    EXPECT_EQ(chara.m_Anime.GetFrame(), 30);
}

}  // namespace
