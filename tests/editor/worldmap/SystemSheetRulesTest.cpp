/*
 * Checks which controls of the system settings pages are enabled for given data. Each case starts
 * from freshly reset data, reads one control, flips a switch and reads it again through Enables,
 * which turns the rule list into a map by control id. Lists that are too short and numbers outside
 * the music list must read as off.
 */
#include "worldmap/SystemSheetRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

std::map<uint16_t, bool> Enables(uint16_t page, const cSystemData& data)
{
    std::map<uint16_t, bool> out;
    // A second rule for the same id is not inserted and fails the test, so two rules can't
    // contradict each other unseen.
    for (const SysCtrlEnable& rule : SystemPageEnables(page, data))
        EXPECT_TRUE(out.emplace(rule.id, rule.enabled).second) << "one rule per control: " << rule.id;
    return out;
}

TEST(SystemSheetRules, EachControlFollowsItsSwitch)
{
    struct Case {
        const char* name;
        uint16_t page;
        std::function<void(cSystemData&)> change;
        uint16_t id;
        bool before, after;
    };
    // The ids on the third page follow the list index: 1457 + 2 = 1459, 1457 + 11 = 1468, 1457 +
    // 21 = 1478. The text controls 1005 and 1006 need an item that is shown and has no symbol, so
    // hiding the item keeps its text off.
    const Case cases[] = {
        {"1UP on", IDD_SYSTEM1, [](cSystemData& d) { d.m_bStageClear1Up = 1; }, 1328, false, true},
        {"invincibility effect on", IDD_SYSTEM1, [](cSystemData& d) { d.m_bInvincibleEffect = 1; }, 1329, false, true},
        {"Z position kept", IDD_SYSTEM3, [](cSystemData& d) { d.m_CarryOver[2] = 1; }, 1459, false, true},
        {"remaining HP reset but not kept", IDD_SYSTEM3, [](cSystemData& d) { d.m_CarryOver[11] = 0; }, 1468, false,
         false},
        {"actions no longer kept", IDD_SYSTEM3, [](cSystemData& d) { d.m_CarryOver[21] = 0; }, 1478, true, false},
        {"24-bit bitmaps", IDD_SYSTEM3, [](cSystemData& d) { d.m_nBitmapMode = 1; }, 1415, false, true},
        {"score hidden: symbol", IDD_SYSTEM4, [](cSystemData& d) { d.m_StatusItems[1].m_bShow = 0; }, 1362, true, false},
        {"score hidden: digits", IDD_SYSTEM4, [](cSystemData& d) { d.m_StatusItems[1].m_bShow = 0; }, 1323, true, false},
        {"lives without symbol: text", IDD_SYSTEM4, [](cSystemData& d) { d.m_StatusItems[4].m_bSymbol = 0; }, 1006,
         false, true},
        {"SP hidden without symbol: text", IDD_SYSTEM4,
         [](cSystemData& d) { d.m_StatusItems[3].m_bShow = 0;
             d.m_StatusItems[3].m_bSymbol = 0; }, 1005, false, false},
        {"title entry off", IDD_SYSTEM4, [](cSystemData& d) { d.m_TitleMenu[6].m_bEnabled = 0; }, 1016, true, false},
        {"map entry off", IDD_SYSTEM4, [](cSystemData& d) { d.m_MapMenu[3].m_bEnabled = 0; }, 1023, true, false},
        {"ranking entry off", IDD_SYSTEM4, [](cSystemData& d) { d.m_OptionMenu[3].m_bEnabled = 0; }, 1027, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cSystemData data;
        data.Reset();
        // Using at() makes a missing rule an error, where operator[] would quietly read it as
        // disabled.
        EXPECT_EQ(Enables(c.page, data).at(c.id), c.before);
        c.change(data);
        EXPECT_EQ(Enables(c.page, data).at(c.id), c.after);
    }
}

TEST(SystemSheetRules, ShortListsReadAsOffAndOtherPagesHaveNoRules)
{
    cSystemData data;
    data.Reset();
    data.m_CarryOver.clear();
    data.m_OptionMenu.clear();
    // 1457 and 1024 belong to the first entries of the two lists just emptied.
    EXPECT_FALSE(Enables(IDD_SYSTEM3, data).at(1457));
    EXPECT_FALSE(Enables(IDD_SYSTEM4, data).at(1024));
    EXPECT_TRUE(SystemPageEnables(277, data).empty());
}

TEST(SystemSheetRules, OnlyAnEntryOfTheListIsPlayed)
{
    // Playable means 1 <= number < count: entry 0 is never playable, and 5 of 5 is already past
    // the end.
    const struct {
        int32_t number;
        size_t count;
        bool playable;
    } cases[] = {{0, 5, false}, {1, 5, true}, {4, 5, true}, {5, 5, false}, {-1, 5, false}, {1, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(SystemBgmPlayable(c.number, c.count), c.playable) << c.number << " of " << c.count;
}

}  // namespace
