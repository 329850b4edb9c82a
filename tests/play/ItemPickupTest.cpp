/*
 * Checks the two ways a hero gets items, by touching one in the stage and by standing on a block
 * that holds one, and the effects of floor blocks on movement. The fixture installs counting
 * command handlers, a recording play host and an item palette, then places the hero's item box at
 * 500 to 519. Tests put items into the global Items list or describe the block under the hero with
 * Floor, call the scene's pass once per step and compare the counters. The passes keep state
 * between calls, such as current contacts and the floor counter, so the order of calls within a
 * test matters.
 */
#include "PlayFixture.h"

#include "FakePlayHost.h"
#include "data/Inherit.h"
#include "play/HitPasses.h"
#include "play/ItemCommands.h"
#include "play/StageRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Item command kind 3 counts the items given; kind 2 ends the stage (result 1).
class CountingItemCommands {
public:
    // Saves both entries before replacing them. As a fixture member it is built before SetUp and
    // destroyed after TearDown, so the handlers cover the whole test.
    CountingItemCommands() : m_saved{FlowCommandHandlers[2], FlowCommandHandlers[3]}
    {
        // Not counted, so `given` shows only what the kind 3 items did, also in tests that end the
        // stage.
        FlowCommandHandlers[2] = [](cCharaObj&, cEdCommand&) { return 1; };
        FlowCommandHandlers[3] = [](cCharaObj&, cEdCommand&) {
            ++given;
            return 0;
        };
        given = 0;
    }
    ~CountingItemCommands()
    {
        FlowCommandHandlers[2] = m_saved[0];
        FlowCommandHandlers[3] = m_saved[1];
    }
    static inline int given = 0;

private:
    FlowCommandHandler m_saved[2];
};

cEdItem CountingItem(int8_t pickup, int8_t commandKind = 3)
{
    cEdItem def;
    def.m_wGraphic = 4;
    def.m_bOverHead = 0;
    def.m_cPickup = pickup;
    cEdCommand command;
    command.m_cTable = 1;
    command.m_cKind = commandKind;
    def.m_commands.push_back(command);
    return def;
}

class ItemPickupTest : public PlayFixture {
protected:
    FakePlayHost host;
    CountingItemCommands commands;
    CheckedVector<cEdItem> palette;

    void SetUp() override
    {
        // The base comes first because Hero() below already uses Player[0].
        PlayFixture::SetUp();
        g_pPlayHost = &host;
        // The list is shared by address, so a test can fill or change `palette` later and the
        // floor passes see it.
        CommonPaletteLists().items = &palette;
        cHeroObj& hero = Hero();
        hero.m_BoxItem.rect = RectD{500, 500, 519, 519};
    }
    void TearDown() override
    {
        // Both globals point at members of this fixture and have to be cleared before it is
        // destroyed.
        CommonPaletteLists().items = nullptr;
        g_pPlayHost = nullptr;
        PlayFixture::TearDown();
    }

    // Not a plain getter: each call also sets the hero's HP back to 10 and turns gravity on again.
    cHeroObj& Hero()
    {
        cHeroObj& hero = Player[0];
        hero.m_nCtrl = 0;
        hero.m_Def.m_nHp = 10;
        hero.m_nHp = 10;
        hero.m_bNoGravity = 0;
        return hero;
    }

    cItemObj& PutItem(const cEdItem& def, double x, double y)
    {
        Items.emplace_back();
        cItemObj& item = Items.back();
        item.SetFromDef(static_cast<int32_t>(Items.size()), def, 0);
        // An item that is not carried starts out inactive after SetFromDef, and an inactive one is
        // not taken.
        item.m_bActive = 1;
        item.m_dX = x;
        item.m_dY = y;
        // The edges are set by hand to 16 dots, both ends included: an item at 510 reaches 525 and
        // overlaps the hero's box, one at 700 does not.
        item.m_dRight = x + 15;
        item.m_dBottom = y + 15;
        return item;
    }

    // A solid block under the hero with a floor action or item.
    cBlockCell& Floor(int8_t action, int32_t x, int8_t itemSource = 0, int16_t item = 0)
    {
        // The same cell is used on each call, so a new call rewrites the block that earlier ones
        // described, including its type.
        cBlockCell& cell = Cell(20, 20);
        cell.m_wGraphic = 1;
        cell.m_cBlockType = 1;
        cell.m_cAction = action;
        cell.m_nActionX = x;
        cell.m_cItemSource = itemSource;
        cell.m_wItem = item;
        // With all three pointers on one cell the hero counts as already standing there. Tests
        // change single pointers to show a hero who left the block or changed to another one.
        Player[0].m_pFloorProbe = &cell;
        Player[0].m_pFloor = &cell;
        Player[0].m_pPrevFloor = &cell;
        return cell;
    }

    int32_t Count(int32_t sound) const { return static_cast<int32_t>(std::count(host.sounds.begin(), host.sounds.end(), sound)); }
};

TEST_F(ItemPickupTest, TakeModes)
{
    struct Case {
        int8_t pickup;
        int givenAfterFirstTouch;  // three frames of contact
        int givenAfterSecondTouch; // after leaving the item and touching it again
        size_t itemsLeft;
    };
    const Case cases[] = {
        {kPickupOnce, 1, 1, 0},
        {kPickupEveryContact, 1, 2, 1},
        {kPickupNever, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // Items, contacts and flows of the previous row must go, or an old contact could keep the
        // new item from counting as freshly touched.
        Items.clear();
        Player[0].m_Touching.clear();
        Player[0].m_Flows.clear();
        CountingItemCommands::given = 0;
        PutItem(CountingItem(c.pickup), 510, 510);
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_EQ(scene.HeroTakesItems(Player[0]), 0);
        EXPECT_EQ(CountingItemCommands::given, c.givenAfterFirstTouch) << int(c.pickup);
        // The pass has to run once with the box moved away, for this is how the hero loses the
        // contact. Coming back then counts as a new touch: an item for every contact goes from 1
        // to 2, while the one taken once is already gone.
        Player[0].m_BoxItem.rect = RectD{600, 600, 619, 619};
        ASSERT_EQ(scene.HeroTakesItems(Player[0]), 0);
        Player[0].m_BoxItem.rect = RectD{500, 500, 519, 519};
        ASSERT_EQ(scene.HeroTakesItems(Player[0]), 0);
        EXPECT_EQ(CountingItemCommands::given, c.givenAfterSecondTouch) << int(c.pickup);
        EXPECT_EQ(Items.size(), c.itemsLeft) << int(c.pickup);
    }
}

TEST_F(ItemPickupTest, ItemsThatAreNotTakenAndResults)
{
    cItemObj& carried = PutItem(CountingItem(kPickupOnce), 510, 510);
    carried.m_bCarried = 1;
    cItemObj& asleep = PutItem(CountingItem(kPickupOnce), 510, 510);
    asleep.m_bActive = 0;
    PutItem(CountingItem(kPickupOnce), 700, 700);
    EXPECT_EQ(scene.HeroTakesItems(Player[0]), 0);
    EXPECT_EQ(CountingItemCommands::given, 0);
    EXPECT_EQ(Items.size(), 3u);

    // An item whose commands end the stage stops the pass at once.
    PutItem(CountingItem(kPickupOnce, 2), 510, 510);
    PutItem(CountingItem(kPickupOnce), 510, 510);
    EXPECT_EQ(scene.HeroTakesItems(Player[0]), 1);
    EXPECT_EQ(CountingItemCommands::given, 0);
    // Five items were there and one is gone: the one that ended the stage is still removed, and
    // the one behind it is not reached.
    EXPECT_EQ(Items.size(), 4u);
}

TEST_F(ItemPickupTest, FloorActions)
{
    SetHitLevel(2);
    struct Step {
        bool onBlock;
        // Action 3 with 50 halves the 4 dots to 2.0; with 10, action 4 takes off 0.5 and action 5
        // adds 0.5. A false first value means the hero has left the block, and the effect then
        // holds for one more step before 4.0 returns.
        double vxAfter;  // from a displacement of 4 dots
    };
    struct Case {
        int8_t action;
        int32_t x;
        Step steps[3];
    };
    // Speed changes and pushes last N steps, also after the hero left the block.
    const Case cases[] = {
        {3, 50, {{true, 2.0}, {false, 2.0}, {false, 4.0}}},
        {4, 10, {{true, 3.5}, {true, 3.5}, {true, 3.5}}},
        {5, 10, {{true, 4.5}, {false, 4.5}, {false, 4.0}}},
    };
    for (const Case& c : cases) {
        cHeroObj& hero = Hero();
        hero.m_bFloorEffect = 0;
        // The impact is chosen to run against the push of actions 4 and 5, which both clear it to
        // 0. Action 3 leaves it at -2.
        hero.m_dImpactX = c.action == 4 ? 2.0 : -2.0;
        for (int i = 0; i < 3; ++i) {
            // Floor restores all three pointers, so the probe has to be cleared after it, not
            // before.
            Floor(c.action, c.x);
            if (!c.steps[i].onBlock)
                hero.m_pFloorProbe = nullptr;
            // Set again for each step, so that each expected value is one application of the
            // effect and not a running sum.
            hero.m_dVx = 4.0;
            hero.m_dVy = 0.0;
            ASSERT_EQ(scene.ApplyFloorEffect(hero), 0);
            EXPECT_DOUBLE_EQ(hero.m_dVx, c.steps[i].vxAfter) << int(c.action) << " step " << i;
        }
        EXPECT_EQ(hero.m_dImpactX, c.action == 3 ? -2.0 : 0.0) << int(c.action);
    }

    // The effect's end presses a hero that is not rising onto the floor.
    cHeroObj& hero = Hero();
    // Puts the hero directly into a running effect with no block under the probe, so this one call
    // ends it: 0.25 + 1.0 = 1.25.
    hero.m_bFloorEffect = 1;
    hero.m_nFloorKind = 3;
    hero.m_dFloorValue = 1.0;
    hero.m_pFloorProbe = nullptr;
    hero.m_dVy = 0.25;
    scene.ApplyFloorEffect(hero);
    EXPECT_DOUBLE_EQ(hero.m_dVy, 1.25);
}

TEST_F(ItemPickupTest, JumpAndNoJumpFloors)
{
    cHeroObj& hero = Hero();
    Floor(2, 0);
    scene.ApplyFloorEffect(hero);
    EXPECT_EQ(hero.m_bNoJump, 1);

    // The jump block also lifts the ban that the block before it set, and its 4 is the height from
    // which the jump speed is worked out.
    Floor(1, 4);
    hero.m_bJumpReady = 1;
    scene.ApplyFloorEffect(hero);
    EXPECT_EQ(hero.m_bNoJump, 0);
    EXPECT_DOUBLE_EQ(hero.m_dVy, JumpSpeedForHeight(hero, 4));
    EXPECT_LT(hero.m_dVy, 0.0);
    EXPECT_EQ(hero.m_bJumping, 1);
    EXPECT_EQ(hero.m_bInAir, 1);
    EXPECT_EQ(hero.m_bJumpReady, 0);
    EXPECT_EQ(hero.m_nJumpHold, JumpStepsToTop(hero.m_dVy));
    EXPECT_EQ(Count(kSoundFloorJump), 1);

    // A flying hero, or a block that does not treat the hero's side, does nothing.
    hero.m_bNoJump = 0;
    Floor(2, 0).m_cBlockType = 0;
    scene.ApplyFloorEffect(hero);
    // Floor makes the block solid again, so here only the missing gravity can hold the effect off.
    Floor(2, 0);
    hero.m_bNoGravity = 1;
    scene.ApplyFloorEffect(hero);
    EXPECT_EQ(hero.m_bNoJump, 0);
}

TEST_F(ItemPickupTest, FloorBlockItems)
{
    // Two entries: item 1 used below exists, while 5 later lies past the end and gives nothing.
    palette.assign(2, CountingItem(kPickupOnce));
    cHeroObj& hero = Hero();
    Floor(0, 0, kInheritCommon, 1);

    // Given once, then again after one second of frames on the same block.
    const int32_t steps = RunSteps() * 60;
    for (int32_t i = 0; i < steps; ++i)
        ASSERT_EQ(scene.TakeFloorBlockItem(hero), 0);
    EXPECT_EQ(CountingItemCommands::given, 1);
    EXPECT_EQ(hero.m_nFloorCount, 0);
    scene.TakeFloorBlockItem(hero);
    EXPECT_EQ(CountingItemCommands::given, 2);

    // Stepping onto another block, or falling, lets the next block give at once.
    cBlockCell other;
    // Differs from m_pPrevFloor, which resets the counter, so the return to the first block gives
    // at once without waiting out the second.
    hero.m_pFloor = &other;
    hero.m_dVy = 0;
    scene.TakeFloorBlockItem(hero);
    EXPECT_EQ(hero.m_nFloorCount, 0);
    EXPECT_DOUBLE_EQ(hero.m_dVy, 1.0);
    hero.m_pFloor = hero.m_pPrevFloor;
    scene.TakeFloorBlockItem(hero);
    EXPECT_EQ(CountingItemCommands::given, 3);
    // Falling gives nothing even with the item block still set as the floor, and it resets the
    // counter too.
    hero.m_bFalling = 1;
    scene.TakeFloorBlockItem(hero);
    EXPECT_EQ(CountingItemCommands::given, 3);
    EXPECT_EQ(hero.m_nFloorCount, 0);

    // No definition: nothing; an item that ends the stage gives its result.
    hero.m_bFalling = 0;
    Floor(0, 0, kInheritCommon, 5);
    EXPECT_EQ(scene.TakeFloorBlockItem(hero), 0);
    EXPECT_EQ(CountingItemCommands::given, 3);
    // Changes the palette entry in place; the block only names it by number and so gives the new
    // item.
    palette[1] = CountingItem(kPickupOnce, 2);
    Floor(0, 0, kInheritCommon, 1);
    EXPECT_EQ(scene.TakeFloorBlockItem(hero), 1);
}

}  // namespace
