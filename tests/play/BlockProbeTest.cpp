#include "PlayFixture.h"
#include "data/Shot.h"
#include "play/BlockRect.h"
#include "play/NpcObj.h"

namespace {

class BlockProbeTest : public PlayFixture {
protected:
    // A block of `type` in padded cell (column, row); `exempt` is the side it lets pass.
    void Put(int32_t column, int32_t row, int8_t type, int8_t exempt = -1)
    {
        cBlockCell& cell = Cell(column, row);
        cell.m_wGraphic = 1;
        cell.m_cBlockType = type;
        cell.m_cExemptFaction = exempt;
    }

    int32_t Index(int32_t column, int32_t row) const
    {
        return column + (row << scene.m_ScrollX.m_nPitchShift);
    }

    // A character of `side` whose hit rectangle is (x, y, w, h), at size factor `size`
    // with base hit sizes `baseW` x `baseH`.
    static cNpcObj Object(double x, double y, int32_t w, int32_t h, int8_t size = 1, int32_t baseW = 0,
                          int32_t baseH = 0, int32_t side = 1)
    {
        cNpcObj chara;
        chara.m_Def.m_cGiant = size;
        chara.m_nSide = side;
        chara.m_nCtrl = 1;
        chara.m_dX = x;
        chara.m_dY = y;
        chara.m_nHitW = w;
        chara.m_nHitH = h;
        chara.m_nBaseHitW = baseW != 0 ? baseW : w;
        chara.m_nBaseHitH = baseH != 0 ? baseH : h;
        chara.m_dRight = x + w - 1;
        chara.m_dBottom = y + h - 1;
        chara.m_nCellL = static_cast<int32_t>(x) >> 5;
        chara.m_nCellT = static_cast<int32_t>(y) >> 5;
        chara.m_nCellR = static_cast<int32_t>(chara.m_dRight) >> 5;
        chara.m_nCellB = static_cast<int32_t>(chara.m_dBottom) >> 5;
        chara.m_bActive = 1;
        return chara;
    }
};

TEST_F(BlockProbeTest, HitModeByTypeExcludedSideAndConditions)
{
    struct Case {
        int8_t type;
        int8_t exempt;
        int32_t side;
        uint8_t expected;
    };
    const Case cases[] = {
        {0, -1, 1, 0}, {1, -1, 1, 1}, {2, -1, 0, 2},
        {1, 3, 3, 0},  // side 3 passes
        {1, 3, 2, 1},  // every other side is stopped
        {2, 3, 3, 0},
        {1, 9, 1, 1},  // a value outside 0..7 excludes nobody
    };
    for (const Case& c : cases) {
        Put(20, 20, c.type, c.exempt);
        EXPECT_EQ(Cell(20, 20).HitModeFor(c.side), c.expected)
            << int(c.type) << " " << int(c.exempt) << " " << c.side;
    }

    // Appearance conditions that do not hold: stage variable 0 == 1.
    Put(20, 20, 2);
    cEdCondition condition;
    condition.m_cKind = 2;
    condition.m_wLeftNumber = 0;
    condition.m_cComparison = 0;
    condition.m_nValue = 1;
    Cell(20, 20).m_conditions.assign(1, condition);
    for (int32_t side = 0; side < 8; ++side)
        EXPECT_EQ(Cell(20, 20).HitModeFor(side), 0) << side;
    scene.m_StageVars[0] = 1;
    EXPECT_EQ(Cell(20, 20).HitModeFor(0), 2);
}

TEST_F(BlockProbeTest, VerticalEdgeProbesOncePerSizeStep)
{
    // Base height 28 from y 330: probes at 330, 357 (and 384 at size 2): rows 10, 11, 12.
    struct Case {
        int8_t size;
        int32_t solidRow;
        int32_t deadlyRow;
        int32_t expectedRow;
    };
    const Case cases[] = {
        {1, 12, -1, 10},  // two probes do not reach row 12: the first probe
        {2, 12, -1, 12},  // the third probe does
        {2, 10, 12, 12},  // the deadly block wins
        {2, 10, 11, 11},
        {2, 11, -1, 11},
    };
    for (const Case& c : cases) {
        for (int32_t row = 9; row < 14; ++row)
            Put(20, row, 0);
        Put(20, c.solidRow, 1);
        if (c.deadlyRow >= 0)
            Put(20, c.deadlyRow, 2);
        cNpcObj object = Object(640, 330, 20, 28 * c.size, c.size, 20, 28);
        EXPECT_EQ(scene.FindHitCellOnEdge(object, 640, 330, 640, 330 + 28 * c.size - 1), Index(20, c.expectedRow))
            << int(c.size) << " " << c.solidRow;
    }
}

TEST_F(BlockProbeTest, VerticalEdgeTakesTheFirstOfEqualProbes)
{
    Put(20, 10, 1);
    Put(20, 11, 1);
    cNpcObj object = Object(640, 330, 20, 56, 2, 20, 28);
    EXPECT_EQ(scene.FindHitCellOnEdge(object, 640, 330, 640, 385), Index(20, 10));
}

TEST_F(BlockProbeTest, HorizontalEdgePrefersTheStrongestThenTheNearestToTheMiddle)
{
    // Base width 33 at size 2 from x 640: probes at 640, 672, 704 (columns 20, 21, 22);
    // the edge ends at 705, its middle is 672.
    struct Case {
        std::vector<std::pair<int32_t, int8_t>> blocks;  // column, type
        int32_t expectedColumn;
    };
    const Case cases[] = {
        {{}, 21},                           // all empty: the probe nearest the middle
        {{{20, 1}, {21, 1}}, 21},           // the middle probe is nearer
        {{{20, 1}, {22, 1}}, 20},           // equal distance: the first stays
        {{{21, 1}, {22, 2}}, 22},           // deadly over solid
        {{{22, 1}}, 22},
    };
    for (const Case& c : cases) {
        for (int32_t column = 19; column < 24; ++column)
            Put(column, 12, 0);
        for (const auto& [column, type] : c.blocks)
            Put(column, 12, type);
        cNpcObj object = Object(640, 360, 66, 56, 2, 33, 28);
        EXPECT_EQ(scene.FindHitCellOnEdge(object, 640, 384, 705, 384), Index(c.expectedColumn, 12))
            << c.expectedColumn;
    }
}

TEST_F(BlockProbeTest, EdgeThatIsNeitherVerticalNorHorizontalGivesCellZero)
{
    Put(20, 12, 1);
    cNpcObj object = Object(640, 360, 20, 28);
    EXPECT_EQ(scene.FindHitCellOnEdge(object, 640, 384, 650, 390), 0);
}

TEST_F(BlockProbeTest, FloorCellProbesAnOddCountWithTheLastOnTheRightEdge)
{
    // Hit rectangle 660 .. 679, bottom in row 12: three probes at 660, 670, 679 (size 1),
    // middle 669.
    struct Case {
        int8_t size;
        std::vector<std::pair<int32_t, int8_t>> blocks;
        int32_t expectedColumn;
    };
    const Case cases[] = {
        {1, {}, 20},
        {1, {{20, 1}, {21, 1}}, 20},  // 670 lies one dot from the middle
        {1, {{21, 1}}, 21},           // only the last probe, on the right edge
        {1, {{20, 1}, {21, 2}}, 21},
        {2, {{21, 1}}, 21},           // size 2: still three probes
    };
    for (const Case& c : cases) {
        Put(20, 12, 0);
        Put(21, 12, 0);
        for (const auto& [column, type] : c.blocks)
            Put(column, 12, type);
        cNpcObj object = Object(660, 360, 20, 28, c.size);
        EXPECT_EQ(scene.FindFloorCell(object), Index(c.expectedColumn, 12)) << int(c.size);
    }
}

TEST_F(BlockProbeTest, FloorCellOfAWideObjectFindsACellBetweenItsEdges)
{
    // Size 3: five probes at 640, 664, 688, 712 and the right edge 735.
    Put(21, 12, 1);  // dots 672 .. 703: only the probe at 688 hits it
    cNpcObj object = Object(640, 310, 96, 84, 3, 32, 28);
    EXPECT_EQ(scene.FindFloorCell(object), Index(21, 12));
    // Size 0 counts as 1 instead of dividing by zero.
    cNpcObj flat = Object(660, 360, 20, 28, 0);
    Put(21, 12, 1);
    EXPECT_EQ(scene.FindFloorCell(flat), Index(21, 12));
}

TEST_F(BlockProbeTest, CornersInOrderFirstStrongest)
{
    struct Case {
        std::vector<std::pair<std::pair<int32_t, int32_t>, int8_t>> blocks;
        int32_t expectedColumn, expectedRow;
    };
    const Case cases[] = {
        {{}, 20, 10},
        {{{{21, 10}, 1}, {{20, 11}, 1}}, 21, 10},
        {{{{21, 11}, 1}}, 21, 11},
        {{{{21, 10}, 1}, {{20, 11}, 2}}, 20, 11},
    };
    for (const Case& c : cases) {
        for (int32_t column : {20, 21})
            for (int32_t row : {10, 11})
                Put(column, row, 0);
        for (const auto& [cell, type] : c.blocks)
            Put(cell.first, cell.second, type);
        EXPECT_EQ(scene.FindHitCellAtCorners(20, 10, 21, 11, 1), Index(c.expectedColumn, c.expectedRow));
    }
}

TEST_F(BlockProbeTest, PlaceBlockedByBlocksOrBlockCharactersOnly)
{
    cNpcObj chara = Object(650, 330, 20, 28);
    chara.m_nId = 1;
    EXPECT_EQ(scene.IsPlaceBlocked(chara), 0);

    Put(20, 11, 1);  // its bottom left corner cell
    EXPECT_EQ(scene.IsPlaceBlocked(chara), 1);
    chara.m_bNoGravity = 1;  // a flyer passing through blocks
    chara.m_cBlockHit = 0;
    EXPECT_EQ(scene.IsPlaceBlocked(chara), 0);
    chara.m_bNoGravity = 0;
    chara.m_cBlockHit = 1;
    Put(20, 11, 1, 1);  // its own side passes
    EXPECT_EQ(scene.IsPlaceBlocked(chara), 0);

    cNpcObj ordinary = Object(660, 340, 20, 20);
    ordinary.m_nId = 2;
    Charas.push_back(ordinary);
    EXPECT_EQ(scene.IsPlaceBlocked(chara), 0);
    cNpcObj block = Object(669, 357, 32, 32);  // touches the corner (669, 357) exactly
    block.m_nId = 3;
    block.m_Def.m_cBlock = 1;
    Charas.push_back(block);
    EXPECT_EQ(scene.IsPlaceBlocked(chara), 1);
}

TEST_F(BlockProbeTest, OverlapCountsOnlyLivingActiveOtherBlockCharacters)
{
    cNpcObj chara = Object(650, 330, 20, 28);
    chara.m_nId = 1;
    struct Case {
        double x;
        int32_t block, dead, active, id;
        int expected;
    };
    const Case cases[] = {
        {660, 1, 0, 1, 2, 1},
        {670, 1, 0, 1, 2, 0},   // starts one dot beyond the right edge 669
        {669, 1, 0, 1, 2, 1},   // on the edge: inclusive
        {660, 0, 0, 1, 2, 0},   // an ordinary character never counts
        {660, 1, 1, 1, 2, 0},
        {660, 1, 0, 0, 2, 0},
        {660, 1, 0, 1, 1, 0},   // itself
    };
    for (const Case& c : cases) {
        std::list<cNpcObj> list;
        cNpcObj other = Object(c.x, 340, 32, 32);
        other.m_Def.m_cBlock = static_cast<int8_t>(c.block);
        other.m_bDead = c.dead;
        other.m_bActive = c.active;
        other.m_nId = c.id;
        list.push_back(other);
        EXPECT_EQ(scene.OverlapsOtherChara(chara, list), c.expected) << c.x << " " << c.block;
    }
}

TEST_F(BlockProbeTest, OccupiedCellHoldsBackTheSummonAndProtectsFromCrushing)
{
    const int32_t column = 20, row = 12;  // dots 640 .. 671.9, 384 .. 415.9
    Put(column, row, 1);
    cHeroObj& hero = Player[0];
    hero.m_nSide = 0;
    hero.m_dX = 660;
    hero.m_dY = 400;
    hero.m_dRight = 679;
    hero.m_dBottom = 427;
    cNpcObj enemy = Object(700, 384, 20, 28);  // outside the cell
    Charas.push_back(enemy);

    cEdShot summon;
    summon.m_bFailOnHero = 0;
    summon.m_bFailOnEnemy = 1;
    EXPECT_EQ(scene.IsCellOccupied(Index(column, row), column, row, summon), 0);
    EXPECT_EQ(hero.m_nModeChangeWait, 2);
    EXPECT_EQ(Charas.front().m_nModeChangeWait, 0);

    summon.m_bFailOnHero = 1;
    EXPECT_EQ(scene.IsCellOccupied(Index(column, row), column, row, summon), 1);

    // The block lets the hero's side pass: nothing happens to it.
    Put(column, row, 1, 0);
    hero.m_nModeChangeWait = 0;
    EXPECT_EQ(scene.IsCellOccupied(Index(column, row), column, row, summon), 0);
    EXPECT_EQ(hero.m_nModeChangeWait, 0);

    // An active enemy inside the cell fails a summon that fails on enemies.
    Charas.front().m_dX = 641;
    Charas.front().m_dRight = 660;
    EXPECT_EQ(scene.IsCellOccupied(Index(column, row), column, row, summon), 1);
    EXPECT_EQ(Charas.front().m_nModeChangeWait, 2);
    Charas.front().m_bActive = 0;
    EXPECT_EQ(scene.IsCellOccupied(Index(column, row), column, row, summon), 0);
}

TEST(BlockRect, OverlapIsInclusiveOnEverySide)
{
    const RectD a{10, 10, 20, 20};
    struct Case {
        RectD b;
        bool expected;
    };
    const Case cases[] = {
        {{20, 20, 30, 30}, true},  {{20.1, 10, 30, 20}, false}, {{0, 0, 9.9, 9.9}, false},
        {{0, 0, 10, 10}, true},    {{12, 12, 14, 14}, true},    {{10, 21, 20, 30}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectsOverlap(a, c.b), c.expected) << c.b.left << " " << c.b.top;
        EXPECT_EQ(RectsOverlap(c.b, a), c.expected);
    }
}

}  // namespace
