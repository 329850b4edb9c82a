/*
 * Checks how a character lands on, rides, is carried by and is stopped by other characters that
 * act as blocks. Block and Rider append characters to Charas, HeroRider prepares Player[0], and
 * the tests then run scene.BlockCharaPass or scene.CarryRider and read the result off the rider.
 * The ride is state kept on the rider (m_bRiding, m_nRiddenId, m_RiddenRect), which a test either
 * lets the pass write or fills in by hand. Waiting flows attached to the characters show which
 * triggers fired. Rectangles are inclusive: a rider at y 572 that is 28 high has its bottom on
 * 599.
 */
#include "PlayFixture.h"

#include "data/CommandKinds.h"
#include "play/BlockRect.h"
#include "play/HeroObj.h"
#include "play/NpcObj.h"
#include "play/StageRun.h"

#include "TriggerFlows.h"

#include <gtest/gtest.h>

namespace {

// Block characters are 32 x 32; walking riders 20 x 28, flying ones 24 x 24.
class RidingTest : public PlayFixture {
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        // Expected hero positions such as 600 - 28 count on this height.
        CurStage.m_HeroWalkBlock = {20, 28};
        CurStage.m_nHeroWalkBlockPos = 1;
        CurStage.m_HeroWalkChara = {12, 20};
        CurStage.m_HeroShot = {10, 8};
        CurStage.m_HeroItem = {20, 20};
    }

    // The definition is taken by value, so the caller's copy keeps its flows. Clearing them first
    // leaves only the waiting flows added here, so a running flow can be traced to its trigger.
    static cEdChara WithFlows(cEdChara def, std::initializer_list<int8_t> triggers)
    {
        def.m_flows.clear();
        AddWaitFlows(def, triggers);
        return def;
    }

    // Makes m_PrevRect equal to the current rectangle, so the character looks as if it already
    // stood here on the previous step. The rectangle is taken after the clamps because it must
    // describe the final place.
    static void Place(cCharaObj& chara, double x, double y)
    {
        chara.m_dX = x;
        chara.m_dY = y;
        chara.ClampX();
        chara.ClampY();
        chara.m_PrevRect = CharaRect(chara);
    }

    // Tests keep the returned reference while they add more characters, so Charas must not move
    // its elements when it grows.
    cNpcObj& Block(double x, double y, int8_t flying = 1)
    {
        cEdChara def = WithFlows(Walker(), {TRG_RIDDEN_BY_HERO, TRG_RIDDEN_BY_CHARA});
        def.m_cBlock = 1;
        def.m_cFlight = flying;
        Charas.emplace_back();
        cNpcObj& k = Charas.back();
        // The size is read after emplace_back, so the first block in an empty list gets id 11 and
        // the next one 12. Riders use 100, which lets m_nRiddenId name one particular block.
        k.Create(static_cast<int32_t>(Charas.size()) + 10, def, nullptr, x, y, 0);
        k.m_bActive = 1;
        Place(k, x, y);
        return k;
    }

    cNpcObj& Rider(double x, double y, int8_t flying = 0)
    {
        cEdChara def = WithFlows(Walker(), {TRG_HIT_BLOCK_CHARA, TRG_ON_BLOCK_CHARA});
        def.m_cFlight = flying;
        Charas.emplace_back();
        cNpcObj& rider = Charas.back();
        rider.Create(100, def, nullptr, x, y, 0);
        rider.m_bActive = 1;
        Place(rider, x, y);
        return rider;
    }

    // The hero lives in Player, not in Charas, so clearing Charas between cases does not remove
    // it. Player[0] must exist before this is called.
    cHeroObj& HeroRider(double x, double y)
    {
        cEdChara def = WithFlows(Walker(), {TRG_HIT_BLOCK_CHARA, TRG_ON_BLOCK_CHARA});
        def.m_cControl = 0;
        def.m_cFaction = 0;
        cHeroObj& hero = Player[0];
        hero.Create(100, def, x, y);
        Place(hero, x, y);
        return hero;
    }
};

TEST_F(RidingTest, LandingOnABlockCharacterStartsTheRide)
{
    for (bool isHero : {true, false}) {
        Charas.clear();
        // The rider's bottom is 574 + 27 = 601, two rows into a block whose top is 600. Landing
        // lifts it to 572, where its bottom is on 599.
        cNpcObj& k = Block(500, 600);
        cCharaObj& rider = isHero ? static_cast<cCharaObj&>(HeroRider(505, 574)) : Rider(505, 574);
        ASSERT_EQ(rider.m_nHitH, 28);
        // Set for both riders: a landing hero clears it, while the landing of another character
        // must leave the player's flag alone.
        Player[0].m_bNoJump = 1;
        rider.m_dVy = 1.0;
        rider.m_bFalling = 1;
        EXPECT_EQ(scene.BlockCharaPass(rider, Charas), 0);
        EXPECT_EQ(rider.m_bRiding, 1);
        EXPECT_EQ(rider.m_nRiddenId, k.m_nId);
        EXPECT_DOUBLE_EQ(rider.m_dY, 600 - 28);
        EXPECT_EQ(rider.m_dVy, 0.0);
        EXPECT_EQ(rider.m_bFalling, 0);
        EXPECT_EQ(Player[0].m_bNoJump, isHero ? 0 : 1);
        // A hero sets off both ridden triggers, any other rider only the one for characters.
        EXPECT_EQ(FlowRunning(k, TRG_RIDDEN_BY_HERO), isHero);
        EXPECT_TRUE(FlowRunning(k, TRG_RIDDEN_BY_CHARA));
        EXPECT_TRUE(FlowRunning(rider, TRG_HIT_BLOCK_CHARA));
        EXPECT_TRUE(FlowRunning(rider, TRG_ON_BLOCK_CHARA));
    }
}

TEST_F(RidingTest, TheHigherOfTwoFloorsWins)
{
    struct Case {
        double topA;
        double topB;
        int32_t chosen;  // 0 first block character, 1 second
    };
    // A smaller y is higher. With tops 600 and 598 the second block wins and the rider ends at y
    // 570; on equal tops the first one in the list is kept.
    for (const Case& c : {Case{600, 598, 1}, Case{598, 600, 0}, Case{599, 599, 0}}) {
        Charas.clear();
        // The blocks span x 490 to 521 and 515 to 546, so a rider from 505 to 524 is over both.
        cNpcObj& a = Block(490, c.topA);
        cNpcObj& b = Block(515, c.topB);
        cNpcObj& rider = Rider(505, 574);
        EXPECT_EQ(scene.BlockCharaPass(rider, Charas), 0);
        const cNpcObj& floor = c.chosen == 0 ? a : b;
        EXPECT_EQ(rider.m_nRiddenId, floor.m_nId);
        EXPECT_DOUBLE_EQ(rider.m_dY, floor.m_dY - 28);
    }
}

TEST_F(RidingTest, KeepingAndLeavingTheRide)
{
    cNpcObj& k = Block(500, 600);
    cNpcObj& rider = Rider(505, 600 - 28);  // its bottom one dot above the top row
    rider.m_bRiding = 1;
    rider.m_nRiddenId = k.m_nId;
    EXPECT_EQ(scene.BlockCharaPass(rider, Charas), 0);
    EXPECT_EQ(rider.m_bRiding, 1);
    EXPECT_EQ(rider.m_RiddenRect.top, 600);

    // Another block character within 5 dots takes over; nothing below ends the ride.
    Place(k, 500, 700);
    // From a rider bottom on 599 to this top is exactly 5 dots, the largest step the ride still
    // follows here.
    cNpcObj& other = Block(505, 604);
    EXPECT_EQ(scene.BlockCharaPass(rider, Charas), 0);
    EXPECT_EQ(rider.m_bRiding, 1);
    EXPECT_EQ(rider.m_nRiddenId, other.m_nId);
    Place(other, 505, 700);
    EXPECT_EQ(scene.BlockCharaPass(rider, Charas), 0);
    EXPECT_EQ(rider.m_bRiding, 0);
    EXPECT_EQ(rider.m_bCharaBelow, 1);
}

TEST_F(RidingTest, CarryingTheRider)
{
    struct Case {
        int8_t flying;
        int32_t falling;
        double vyAfter;
    };
    // The block has moved by (+3, -2) since m_RiddenRect was taken. The 3 is added to the rider's
    // horizontal speed, giving 4.0, but the -2 replaces its vertical speed, and only when the
    // block flies or falls.
    for (const Case& c : {Case{1, 0, -2.0}, Case{0, 1, -2.0}, Case{0, 0, 0.5}}) {
        Charas.clear();
        cNpcObj& k = Block(503, 598, c.flying);
        k.m_bFalling = c.falling;
        cNpcObj& rider = Rider(505, 572);
        rider.m_bRiding = 1;
        rider.m_nRiddenId = k.m_nId;
        rider.m_RiddenRect = RectD{500, 600, 531, 631};
        rider.m_dVx = 1.0;
        rider.m_dVy = 0.5;
        EXPECT_EQ(scene.CarryRider(rider, Charas), 0);
        EXPECT_DOUBLE_EQ(rider.m_dVx, 4.0);
        EXPECT_DOUBLE_EQ(rider.m_dVy, c.vyAfter);
        EXPECT_TRUE(FlowRunning(k, TRG_RIDDEN_BY_CHARA));
        EXPECT_FALSE(FlowRunning(k, TRG_RIDDEN_BY_HERO));
    }

    // A flyer is never carried.
    Charas.clear();
    cNpcObj& k = Block(503, 598);
    cNpcObj& flyer = Rider(505, 572, 1);
    flyer.m_nRiddenId = k.m_nId;
    flyer.m_RiddenRect = RectD{500, 600, 531, 631};
    scene.CarryRider(flyer, Charas);
    EXPECT_EQ(flyer.m_dVx, 0.0);
}

TEST_F(RidingTest, SqueezedBetweenBlockCharacters)
{
    for (bool withFloor : {true, false}) {
        Charas.clear();
        // The floor's top row 599 is also the rider's bottom row, so the rider has nowhere to go
        // down.
        if (withFloor)
            Block(495, 599);
        // The left block ends at x 501 and the right one starts at 518, so a rider from 500 to 519
        // overlaps each by two columns.
        cNpcObj& left = Block(470, 560);
        left.m_dVy = -1.0;
        Block(518, 560);
        cNpcObj& rider = Rider(500, 572);
        const int result = scene.BlockCharaPass(rider, Charas);
        if (withFloor) {
            EXPECT_EQ(result, 2);
            continue;
        }
        // Without a floor it is pushed under the first one over its upper half.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(rider.m_bContactL, 0);
        EXPECT_EQ(rider.m_bContactR, 0);
        // The row just below the left block, 560 + 32. The rider also takes over that block's
        // upward speed of -1.
        EXPECT_DOUBLE_EQ(rider.m_dY, 592);
        EXPECT_DOUBLE_EQ(rider.m_dVy, -1.0);
        EXPECT_EQ(rider.m_bJumping, 1);
    }
}

TEST_F(RidingTest, SideContactsOfWalkersAndFlyers)
{
    struct Case {
        int8_t flying;
        uint8_t blockHit;
        int result;
        double x;
    };
    // Walkers keep a half-dot gap, flyers none; a flyer destroyed by blocks dies.
    for (const Case& c : {Case{0, 1, 0, 502.5}, Case{1, 1, 0, 502.0}, Case{1, 2, 2, 500.0}, Case{1, 0, 0, 500.0}}) {
        Charas.clear();
        Block(470, 495);
        cNpcObj& chara = Rider(500, 500, c.flying);
        chara.m_cBlockHit = c.blockHit;
        EXPECT_EQ(scene.BlockCharaPass(chara, Charas), c.result) << int(c.flying) << int(c.blockHit);
        EXPECT_DOUBLE_EQ(chara.m_dX, c.x) << int(c.flying) << int(c.blockHit);
        EXPECT_EQ(chara.m_bContactL, c.blockHit != 0 ? 1 : 0);
        EXPECT_EQ(FlowRunning(chara, TRG_HIT_BLOCK_CHARA), c.blockHit != 0);
    }
}

}  // namespace
