#include "FontTestSupport.h"

#include "data/SaveData.h"
#include "data/SystemData.h"
#include "draw/TextLists.h"

using namespace fonttest;

namespace {

class TextLists : public TextFixture {
protected:
    // Lines the system font drew, empty ones left out.
    std::vector<std::string> Drawn() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : raster.rendered)
            if (!line.empty())
                lines.push_back(line);
        return lines;
    }
};
INSTANTIATE_TEST_SUITE_P(Modes, TextLists, testing::ValuesIn(kDrawModes), ModeName);

// Lines 16 dots apart in a box 320 wide; a separator under every line but the last,
// and the drawing stops at the first line past the end of the list.
TEST_P(TextLists, SlotListDrawsSeparatorsNumbersAndDates)
{
    MakeTarget(330, 80);
    Font font;
    CreateFont(font, 16, 0, 16, 0);  // proportional: each line reaches the system font whole
    CheckedVector<cSlotInfo> slots(2);
    slots[0].m_bExists = 1;
    slots[0].m_SavedAt.wYear = 2024;
    slots[0].m_SavedAt.wMonth = 1;
    slots[0].m_SavedAt.wDay = 2;
    slots[0].m_SavedAt.wHour = 3;
    slots[0].m_SavedAt.wMinute = 4;
    raster.rendered.clear();
    DrawSlotList(font, &target, 2, 2, slots, 0, 4);
    uint32_t separator = FillPixel(kFrameColor);
    for (int32_t i = 0; i < 4; ++i) {
        int32_t y = 2 + 16 * i + 15;
        for (int32_t x : {2, 200, 321})
            EXPECT_EQ(i < 3 ? separator : background, Pixel(&target, x, y)) << "line " << i << " x " << x;
    }
    const std::vector<std::string> expected = {"1", "2024/01/02 03:04", "2"};
    EXPECT_EQ(expected, Drawn());

    raster.rendered.clear();
    DrawSlotList(font, &target, 2, 2, slots, 5, 2);
    EXPECT_TRUE(Drawn().empty());
}

TEST_P(TextLists, SlotDateOnlyForExistingSlots)
{
    MakeTarget();
    Font font;
    CreateFont(font, 16, 0, 16, 0);
    cSlotInfo slot;
    slot.m_SavedAt.wYear = 1999;
    raster.rendered.clear();
    DrawSlotDate(font, slot, &target, 0, 0);
    EXPECT_TRUE(Drawn().empty());
    slot.m_bExists = 1;
    slot.m_SavedAt.wMonth = 12;
    slot.m_SavedAt.wDay = 31;
    slot.m_SavedAt.wHour = 23;
    slot.m_SavedAt.wMinute = 59;
    DrawSlotDate(font, slot, &target, 0, 0);
    EXPECT_EQ(std::vector<std::string>{"1999/12/31 23:59"}, Drawn());
}

// The pause menu's texts from 19: a box of (6 + 1) x 16 by 3 x 16 dots, a blank before
// each text for the cursor; a per-cent sign in a text is drawn as it is.
TEST_P(TextLists, TextListDrawsTheTextsInAFramedBox)
{
    MakeTarget(200, 100);
    Font font;
    CreateFont(font, 16, 0, 16, 0);
    cSystemData system;
    system.m_Texts.CheckedAt(21) = "50%d%s";
    raster.rendered.clear();
    DrawTextList(font, system, &target, 10, 10, 19, 3, 1);
    uint32_t frame = FillPixel(kFrameColor);
    EXPECT_EQ(frame, Pixel(&target, 9, 9));
    EXPECT_EQ(frame, Pixel(&target, 122, 58));
    EXPECT_EQ(background, Pixel(&target, 123, 59));
    const std::vector<std::string> expected = {" " + Utf8ToSjis("しゅうりょう"), " " + Utf8ToSjis("つづける"),
                                               " 50%d%s"};
    EXPECT_EQ(expected, Drawn());

    raster.rendered.clear();
    DrawTextList(font, system, &target, 10, 10, 19, 0, 1);
    EXPECT_TRUE(Drawn().empty());
}

}  // namespace
