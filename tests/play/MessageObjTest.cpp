#include "PlayFixture.h"
#include "play/MessageObj.h"

#include <string>
#include <vector>

namespace {

class MessageFormat : public PlayFixture {
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        SaveData.m_CommonVars.assign(256, 0);
        scene.m_StageVars.assign(256, 0);
    }
};

TEST_F(MessageFormat, VariableReferencesBecomeTheirValues)
{
    struct Case {
        int32_t common5;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {7, "#C5", "7"},
        {7, "#C5_3", "  7"},
        {7, "#C5_3Z", "007"},
        {7, "#C5_3P", "+  7"},
        {-7, "#C5_2", "- 7"},
        {7, "#c5_3zp", "+007"},
        {7, "#C5_35", "    7"},        // each further digit replaces the count
        {1234, "#C5_2", "1234"},       // never fewer digits than the value has
        {7, "a#C5.b", "a7b"},          // a closing dot belongs to the reference
        {7, "#C5#C5", "77"},
        {7, "#C0 #C256 #X5 #5", "#C0 #C256 #X5 #5"},
        {7, "#C", "#C"},
        {7, "#C5_", "7"},
        {7, "x#C5", "x7"},
    };
    for (const Case& c : cases) {
        SaveData.m_CommonVars[5] = c.common5;
        EXPECT_EQ(c.shown, cMessageObj::FormatText(c.text)) << c.text;
    }
    EXPECT_EQ(0, closeRequests);
}

TEST_F(MessageFormat, StageVariablesAndDoubleByteText)
{
    scene.m_StageVars[12] = 34;
    EXPECT_EQ("<34>", cMessageObj::FormatText("<#S12.>"));
    EXPECT_EQ("<34>", cMessageObj::FormatText("<#s12>"));
    // "＃" is two bytes whose second byte is not '#'; a trail byte of '#'-like value
    // stays part of its character.
    const std::string wide = "\x81\x94#S12";  // ＃ then a reference
    EXPECT_EQ("\x81\x94" "34", cMessageObj::FormatText(wide));
    const std::string trail = "\x83\x23" "C";  // a lead byte whose trail byte is 0x23
    EXPECT_EQ(trail, cMessageObj::FormatText(trail));
}

TEST_F(MessageFormat, NumberOutsideTheListIsReportedAndUsesElementZero)
{
    SaveData.m_CommonVars.assign(10, 0);
    SaveData.m_CommonVars[0] = 42;
    EXPECT_EQ("42", cMessageObj::FormatText("#C200"));
    EXPECT_EQ(1, closeRequests);
}

// Windows placed by anchor: (anchor, fixed, keep inside, offsets) -> screen position.
class MessagePlace : public PlayFixture {
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        scene.m_ScrollX.m_dPos = 400.7;
        scene.m_ScrollY.m_dPos = 350.2;
        cHeroObj& hero = Player[0];
        hero.m_nId = 9;
        hero.m_dX = 500.0;
        hero.m_dY = 420.0;
        hero.m_nDrawW = 32;
        hero.m_nDrawH = 48;
        hero.m_nHotX = 4;
        hero.m_nHotY = 6;
    }

    static cMessageObj Symbol(int32_t anchor, int32_t fixed, int32_t keepInside, int32_t dx, int32_t dy,
                              int32_t cellX = 0, int32_t cellY = 0)
    {
        return cMessageObj(kMessageSymbol, "", 0, 0, 0, anchor, cellX, cellY, dx, dy, keepInside, fixed, 0, 0, 0, 9,
                           1, 0, 0, 0, 0, 0, 0);
    }
};

TEST_F(MessagePlace, AnchorsGiveTheScreenPosition)
{
    // Hero on screen: x = int(500 - 400.7) = 99, y = int(420 - 350.2) = 69; window 16 x 16.
    struct Case {
        int32_t anchor;
        int32_t dx, dy;
        int32_t cellX, cellY;
        int32_t x, y;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 312, 232},
        {0, -20, 10, 0, 0, 292, 242},
        {1, 0, 0, 0, 0, 99 + 16 - 8 - 4, 69 - 6 - 16},
        {4, 3, -2, 0, 0, 99 + 16 - 8 - 4 + 3, 69 - 6 - 16 - 2},
        {2, 0, 0, 0, 0, 103, 69 + 48 - 6 + 1},
        {5, 0, 0, 0, 0, 103, 112},
        {3, 0, 0, 0, 0, 103, 69 + 24 - 8 - 6},
        {6, 0, 5, 0, 0, 103, 84},
        {7, 4, 0, 2, 3, 68, 96},
        // Stage cell: 32 * (cell + 10 border) + offset - int(scroll).
        {8, 1, 2, 3, 4, 32 * 13 + 1 - 400, 32 * 14 + 2 - 350},
    };
    for (const Case& c : cases) {
        cMessageObj message = Symbol(c.anchor, 1, 0, c.dx, c.dy, c.cellX, c.cellY);
        int32_t x = 0, y = 0;
        ASSERT_TRUE(message.Place(x, y)) << c.anchor;
        EXPECT_EQ(c.x, x) << "anchor " << c.anchor;
        EXPECT_EQ(c.y, y) << "anchor " << c.anchor;
    }
}

TEST_F(MessagePlace, FixingFollowsTheScreenOrTheStage)
{
    // Character anchors fixed: the first position stays while the stage scrolls.
    cMessageObj aboveFixed = Symbol(1, 1, 0, 0, 0);
    // Character anchors not fixed: they follow the character.
    cMessageObj aboveLoose = Symbol(1, 0, 0, 0, 0);
    // Screen anchors fixed stay on the screen; not fixed they move with the stage.
    cMessageObj centreFixed = Symbol(0, 1, 0, 0, 0);
    cMessageObj centreLoose = Symbol(0, 0, 0, 0, 0);
    int32_t x[4], y[4];
    aboveFixed.Place(x[0], y[0]);
    aboveLoose.Place(x[1], y[1]);
    centreFixed.Place(x[2], y[2]);
    centreLoose.Place(x[3], y[3]);

    scene.m_ScrollX.m_dPos += 50.0;
    scene.m_ScrollY.m_dPos -= 20.0;
    int32_t nx, ny;
    aboveFixed.Place(nx, ny);
    EXPECT_EQ(x[0], nx);
    EXPECT_EQ(y[0], ny);
    aboveLoose.Place(nx, ny);
    EXPECT_EQ(x[1] - 50, nx);
    EXPECT_EQ(y[1] + 20, ny);
    centreFixed.Place(nx, ny);
    EXPECT_EQ(x[2], nx);
    EXPECT_EQ(y[2], ny);
    centreLoose.Place(nx, ny);
    EXPECT_EQ(x[3] - 50, nx);
    EXPECT_EQ(y[3] + 20, ny);
}

TEST_F(MessagePlace, KeepInsideHoldsTheWindowBelowTheStatusBar)
{
    struct Case {
        int32_t dx, dy;
        int32_t x, y;
    };
    // Screen cell anchor (7) at cell 0: the offsets alone give the position.
    const Case cases[] = {
        {-5, 100, 0, 100}, {622, 100, 622, 100}, {623, 100, 624, 100}, {625, 100, 624, 100},
        {10, 19, 10, 20},  {10, 20, 10, 20},     {10, 462, 10, 462},   {10, 463, 10, 464},
    };
    for (const Case& c : cases) {
        cMessageObj message = Symbol(7, 1, 1, c.dx, c.dy);
        int32_t x = 0, y = 0;
        message.Place(x, y);
        EXPECT_EQ(c.x, x) << c.dx << "," << c.dy;
        EXPECT_EQ(c.y, y) << c.dx << "," << c.dy;
    }
}

TEST_F(MessagePlace, TimedObjectsCountDownUnlessFrozen)
{
    // display mode 2 for 3 frames; frozen frames count only with the flag.
    for (int32_t countFrozen : {0, 1}) {
        cMessageObj message(kMessageSymbol, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, kMessageTimed, 3, countFrozen, 0, 0, 0,
                            0, 0, 0, 0, 0);
        EXPECT_EQ(0, message.Draw(nullptr, 1));
        EXPECT_EQ(countFrozen ? 2 : 3, message.m_nTimeLeft);
        int frames = 0;
        while (message.Draw(nullptr, 0) == 0)
            ++frames;
        EXPECT_EQ(countFrozen ? 2 : 3, frames);
    }
    // Any other display mode lives until it is removed.
    cMessageObj lasting = Symbol(0, 1, 0, 0, 0);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(0, lasting.Draw(nullptr, 0));
}

TEST_F(MessagePlace, ObjectsAnchoredToAVanishedCharacter)
{
    cMessageObj symbol = Symbol(1, 0, 0, 0, 0);
    symbol.m_nTarget = 77;
    int32_t x = -1, y = -1;
    EXPECT_FALSE(symbol.Place(x, y));
    EXPECT_EQ(0, symbol.Draw(nullptr, 0));  // a picture stays, drawn at (0, 0)

    cMessageObj text;
    text.m_nKind = kMessageText;
    text.m_nAnchor = 4;
    text.m_nTarget = 77;
    text.m_strText = "x";
    EXPECT_EQ(1, text.Draw(nullptr, 0));  // a text window finishes
}

TEST_F(MessagePlace, OpeningOnlyWithoutDisplayTimeAndWithoutTheNoOpeningArgument)
{
    struct Case {
        int32_t mode, noOpening, opening;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{0, 1, 0}, Case{1, 0, 0}, Case{2, 0, 0}}) {
        cMessageObj message(kMessageSymbol, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, c.mode, 5, 0, 0, c.noOpening, 0, 0, 0,
                            0, 0, 0);
        EXPECT_EQ(c.opening, message.m_bOpening) << c.mode << " " << c.noOpening;
        EXPECT_EQ(16, message.m_nWidth);
        EXPECT_EQ(16, message.m_nHeight);
    }
}

}  // namespace
