/*
 * Feeds made-up key states into one input device and checks how key conditions are matched against
 * its history and how they start flows. Feed writes the history frame by frame, Matches asks a
 * character about a list of conditions, and KeyedChara with FrameStarts runs a real flow through
 * its trigger. The history goes on growing within a test, so tests with several rows reset it
 * before each one. The device list and the old judgement switch are global and are put back in
 * TearDown.
 */
#include "PlayFixture.h"
#include "input/InputDev.h"
#include "play/CharaObj.h"
#include "play/FlowRun.h"
#include "play/KeyConditions.h"
#include "play/NpcObj.h"

#include <initializer_list>

namespace {

// Key entries of a condition.
constexpr int kLeft = 1, kRight = 2, kDown = 4, kZ = 11, kX = 12;

// One key state held for `count` frames. The masks are not the entry numbers above: right is 2 in
// both, but down is mask 8 and entry 4. In the buttons, 1 is Z and 3 is Z with X.
struct Frames {
    uint16_t directions;
    uint16_t buttons;
    int count;
};

class KeyConditionsTest : public PlayFixture {
protected:
    CheckedVector<cInputDev> devices;
    int32_t flowCommands = 0;

    void SetUp() override
    {
        PlayFixture::SetUp();
        // The device must exist before its address is given to the player, and the list must not
        // be resized afterwards.
        devices.assign(1, cInputDev());
        SetInputDevices(&devices);
        Player[0].m_pInput = &devices[0];
    }

    void TearDown() override
    {
        SetInputDevices(nullptr);
        // One test turns this global on, so it is reset here to keep later tests on the normal
        // judgement.
        SystemData.m_bCompatKeyCond = 0;
        PlayFixture::TearDown();
    }

    // Plays frames of input into device 0's key histories.
    void Feed(std::initializer_list<Frames> frames)
    {
        cInputDev& device = devices[0];
        for (const Frames& f : frames) {
            // The history is updated once per frame, so a count of 0 adds nothing. Rows with gap 0
            // or lead 0 rely on this.
            for (int i = 0; i < f.count; ++i) {
                device.m_wDirections = f.directions;
                device.m_wButtons = f.buttons;
                device.UpdateKeyHistories();
            }
        }
    }

    // A condition pressing `entries` for any length.
    static cEdKeyCond Press(std::initializer_list<int> entries, int8_t judge = 0)
    {
        cEdKeyCond condition;
        // A key state of 0 leaves the key untested, 1 wants it pressed and 2 wants it not pressed.
        condition.m_keyStates.assign(cEdKeyCond::kKeyCount, 0);
        for (int entry : entries)
            condition.m_keyStates[static_cast<size_t>(entry)] = 1;
        // Ignores the held times; a condition with a time range has to clear this flag first.
        condition.m_bUnlimited = 1;
        condition.m_cJudge = judge;
        return condition;
    }

    cNpcObj chara;

    // Whether the list matches on the history now, for a character facing `facing`.
    bool Matches(std::initializer_list<cEdKeyCond> list, int32_t slack, int32_t facing = 1)
    {
        // Owns the conditions while the pointers are in use. They are taken only once the vector
        // is complete, as growth would move the elements. The list runs from the oldest key to the
        // newest.
        std::vector<cEdKeyCond> conditions(list);
        CheckedVector<cEdKeyCond*> pointers;
        for (cEdKeyCond& condition : conditions)
            pointers.push_back(&condition);
        // 1 faces right and 0 faces left, which matters only for conditions with the forward swap.
        chara.m_nDir = facing;
        return chara.MatchKeyHistory(pointers, slack);
    }

    // A character with one trigger-0 flow keyed by `condition`, of a zero-time command.
    cNpcObj KeyedChara(const cEdKeyCond& condition, uint8_t holdRepeat, int8_t group = 0)
    {
        cEdChara def = Walker();
        def.m_flows.assign(1, cEdFlow());
        def.m_flows[0].m_keyConds.push_back(condition);
        def.m_flows[0].m_bHoldRepeat = holdRepeat;
        def.m_flows[0].m_cGroup = group;
        cEdCommand command;
        command.m_cKind = CMD_WAIT;
        def.m_flows[0].m_commands.push_back(command);
        cNpcObj keyed;
        keyed.Create(1, def, nullptr, 500.5, 500.0, 0);
        return keyed;
    }

    // One frame: latches reset, trigger 0 tested; whether the flow started. The flow is
    // stopped again so that only its keys decide the next start.
    bool FrameStarts(cNpcObj& keyed)
    {
        // The order matters: latches are cleared before the trigger is tested, and the running
        // flag is read before Stop clears it. Serving the requests last lets go of what the flow
        // held, so the next frame starts clean.
        keyed.ResetFlowLatches();
        RunFlowsByTrigger(keyed, TRG_ALWAYS);
        const bool started = keyed.m_Flows[0].m_bRunning != 0;
        keyed.m_Flows[0].Stop(keyed);
        keyed.ServeFlowRequests();
        return started;
    }
};

TEST_F(KeyConditionsTest, AFlowFiresOncePerPressUnlessHoldRepeatIsAllowed)
{
    for (const uint8_t holdRepeat : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "hold repeat " << int(holdRepeat));
        devices[0].ResetKeyHistories();
        cNpcObj keyed = KeyedChara(Press({kRight}), holdRepeat);
        std::vector<bool> starts;
        // Right is held for three frames, released for one and pressed again. Without hold repeat
        // only frames 2 and 6 start the flow; with it each held frame does.
        for (uint16_t directions : {0, 2, 2, 2, 0, 2}) {
            Feed({{directions, 0, 1}});
            starts.push_back(FrameStarts(keyed));
        }
        if (holdRepeat)
            EXPECT_EQ(starts, (std::vector<bool>{false, true, true, true, false, true}));
        else
            EXPECT_EQ(starts, (std::vector<bool>{false, true, false, false, false, true}));
    }
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(KeyConditionsTest, AHeldKeyBlocksItsGroupForTheStep)
{
    cNpcObj keyed = KeyedChara(Press({kRight}), 0, 3);
    Feed({{2, 0, 1}});
    EXPECT_TRUE(FrameStarts(keyed));
    Feed({{2, 0, 1}});
    // The steps of FrameStarts are written out here because it serves the requests before
    // returning, and the group has to be looked at before that.
    keyed.ResetFlowLatches();
    RunFlowsByTrigger(keyed, TRG_ALWAYS);
    EXPECT_EQ(keyed.m_Flows[0].m_bRunning, 0);
    // The flow does not start, yet its held key still marks group 3 as running. The release flag
    // makes ServeFlowRequests free the group again.
    EXPECT_EQ(keyed.m_GroupRunning[3], 1);
    EXPECT_EQ(keyed.m_bReleaseGroups, 1);
    keyed.ServeFlowRequests();
    EXPECT_EQ(keyed.m_GroupRunning[3], 0);
}

TEST_F(KeyConditionsTest, SequenceWithSlack)
{
    // ↓ held 5 frames, `gap` frames of nothing, then → for 2 frames.
    struct Case {
        // The sequence matches as long as the gap is not longer than the slack: 3 with slack 3
        // does, 4 does not.
        int gap;
        int32_t slack;
        bool matches;
    };
    const Case cases[] = {
        {0, 0, true}, {1, 0, false}, {3, 3, true}, {4, 3, false}, {2, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " slack " << c.slack);
        devices[0].ResetKeyHistories();
        Feed({{0, 0, 3}, {8, 0, 5}, {0, 0, c.gap}, {2, 0, 2}});
        EXPECT_EQ(Matches({Press({kDown}), Press({kRight})}, c.slack), c.matches);
    }
}

TEST_F(KeyConditionsTest, ThePreviousKeyMayNotStartTogetherWithTheNext)
{
    // Z then X, slack 1: Z pressed `lead` frames before X; a press in the same frame
    // counts only with the old judgement.
    struct Case {
        int lead;
        int32_t compat;
        bool matches;
    };
    const Case cases[] = {{0, 0, false}, {0, 1, true}, {1, 0, true}, {1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lead " << c.lead << " compat " << c.compat);
        SystemData.m_bCompatKeyCond = c.compat;
        devices[0].ResetKeyHistories();
        // Z alone for `lead` frames, then Z and X together. With lead 0 both begin in the same
        // frame.
        Feed({{0, 0, 4}, {0, 1, c.lead}, {0, 3, 3}});
        EXPECT_EQ(Matches({Press({kZ}), Press({kX})}, 1), c.matches);
    }
}

TEST_F(KeyConditionsTest, HeldTimesAndReleases)
{
    cEdKeyCond timed = Press({kRight});
    timed.m_bUnlimited = 0;
    // Both limits are included: 3 and 5 frames match, 2 and 6 do not.
    timed.m_wHeldMin = 3;
    timed.m_wHeldMax = 5;
    cEdKeyCond released;
    released.m_keyStates.assign(cEdKeyCond::kKeyCount, 0);
    released.m_keyStates[kZ] = 2;
    for (const int held : {2, 3, 5, 6}) {
        devices[0].ResetKeyHistories();
        Feed({{0, 0, 2}, {2, 0, held}});
        EXPECT_EQ(Matches({timed}, 0), held >= 3 && held <= 5) << "held " << held;
        EXPECT_TRUE(Matches({released}, 0));
    }
    // Added without a reset: Z goes down after the loop's last history, and the condition that
    // wants it released stops matching.
    Feed({{2, 1, 1}});
    EXPECT_FALSE(Matches({released}, 0));
}

TEST_F(KeyConditionsTest, JudgementTypes)
{
    struct Case {
        uint16_t buttons;
        int8_t judge;
        bool matches;
    };
    const Case cases[] = {
        {0, 0, false}, {1, 0, false}, {3, 0, true},   // all of Z and X
        {0, 1, false}, {1, 1, true},  {3, 1, true},   // one or more
        {0, 2, false}, {1, 2, true},  {3, 2, false},  // exactly one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "buttons " << c.buttons << " judge " << int(c.judge));
        devices[0].ResetKeyHistories();
        Feed({{0, c.buttons, 2}});
        const cEdKeyCond condition = Press({kZ, kX}, c.judge);
        EXPECT_EQ(Matches({condition}, 0), c.matches);
        // Asks about the present key state without the history; for keys held right now both ways
        // must agree.
        EXPECT_EQ(cCharaObj::KeyCondsHoldNow(devices[0], condition), c.matches);
    }
    // A condition that tests no key.
    for (const int8_t judge : {0, 1, 2})
        EXPECT_EQ(Matches({Press({}, judge)}, 0), judge == 0);
}

TEST_F(KeyConditionsTest, ForwardSwapFollowsTheFacing)
{
    cEdKeyCond forward = Press({kRight});
    // Makes the right key mean forward, so a character facing left matches it with the left key.
    forward.m_cForwardSwap = 1;
    Feed({{1, 0, 2}});  // ← held
    EXPECT_TRUE(Matches({forward}, 0, 0));
    EXPECT_FALSE(Matches({forward}, 0, 1));
    EXPECT_FALSE(Matches({Press({kRight})}, 0, 0));  // without the swap → stays →
    Feed({{2, 0, 2}});
    EXPECT_TRUE(Matches({forward}, 0, 1));
    EXPECT_FALSE(Matches({Press({kLeft})}, 0, 0));
}

TEST_F(KeyConditionsTest, TheHistoryRunsOutAfterThirtyOneRuns)
{
    // ↓ held, then Z held while ↓ flickers `runs` times: ↓ before Z lies `runs` runs back.
    for (const int runs : {30, 31, 32}) {
        devices[0].ResetKeyHistories();
        Feed({{8, 0, 5}});
        // Z stays down while down is released on even turns and pressed on odd ones, so each turn
        // adds one run to the history of down. With 31 turns the long press can still be found,
        // with 32 no longer.
        for (int i = 0; i < runs; ++i)
            Feed({{static_cast<uint16_t>(i % 2 == 0 ? 0 : 8), 1, 1}});
        EXPECT_EQ(Matches({Press({kDown}), Press({kZ})}, 0), runs <= 31) << runs << " runs";
    }
}

TEST_F(KeyConditionsTest, CursorStepsBackAndForwardAlike)
{
    Feed({{0, 0, 3}, {8, 0, 5}, {0, 0, 1}, {2, 1, 4}, {1, 0, 2}});
    cKeyCursor start(devices[0]);
    // 40 is more than the 15 frames fed, so stepping past the oldest input must also be undone
    // exactly.
    for (const int frames : {1, 2, 5, 9, 40}) {
        cKeyCursor cursor = start;
        cCharaObj::ShiftKeyCursor(cursor, -frames);
        cCharaObj::ShiftKeyCursor(cursor, frames);
        for (int entry = 0; entry < kKeyEntryCount; ++entry) {
            EXPECT_EQ(cursor.pos[entry], start.pos[entry]) << frames << " frames, entry " << entry;
            EXPECT_EQ(cursor.d[entry], start.d[entry]) << frames << " frames, entry " << entry;
        }
    }
    // Two frames back the ← run is at its start: the cursor sits in the older run.
    cKeyCursor back = start;
    cCharaObj::ShiftKeyCursor(back, -2);
    EXPECT_EQ(back.pos[kLeft], 1);
    // Before its last two frames the left key was up for 3 + 5 + 1 + 4 = 13 frames. The right key
    // is back in its run of 4.
    EXPECT_EQ(back.d[kLeft], 13);
    EXPECT_EQ(back.pos[kRight], 1);
    EXPECT_EQ(back.d[kRight], 4);
}

TEST_F(KeyConditionsTest, TheHeldDirectionIsRecordedWhenAFlowStarts)
{
    struct Case {
        uint16_t directions;
        int32_t inputDir;
    };
    // The recorded direction is not simply the mask: 10 gives 8, and left with right, 3, gives 9.
    const Case cases[] = {{0, 0}, {2, 2}, {5, 5}, {10, 8}, {3, 9}};
    for (const Case& c : cases) {
        devices[0].ResetKeyHistories();
        Feed({{c.directions, 0, 1}});
        EXPECT_EQ(chara.HeldDirectionKey(0), c.inputDir) << "directions " << c.directions;
        cNpcObj keyed = KeyedChara(Press({}), 1);
        // The definition and the running flow each have a list, and both are emptied so that the
        // flow starts whatever direction is held.
        keyed.m_Flows[0].m_lpFlow->m_keyConds.clear();
        keyed.m_Flows[0].m_vKeyConds.clear();
        keyed.ResetFlowLatches();
        RunFlowsByTrigger(keyed, TRG_ALWAYS);
        EXPECT_EQ(keyed.m_Flows[0].m_nInputDir, c.inputDir);
    }
}

}  // namespace
