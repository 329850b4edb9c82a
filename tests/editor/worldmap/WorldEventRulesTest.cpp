/*
 * Checks the rules behind the world map's event dialogs and lists without opening a window. Pages,
 * templates and configuration are filled in by hand, passed to the rule functions, and the
 * returned values or the changed edit state are compared. Texts are expected in Shift-JIS, so the
 * Japanese literals are converted first.
 */
#include "framework/ShiftJis.h"
#include "worldmap/WorldEventRules.h"

#include <gtest/gtest.h>

namespace {

cWorldMapEventPage Page(int32_t type, int32_t world, int32_t condVar = 0, int32_t graphic = 0)
{
    cWorldMapEventPage page;
    page.m_nType = type;
    page.m_nWorld = world;
    page.m_nCondVar = condVar;
    page.m_nGraphic = graphic;
    return page;
}

TEST(WorldEventRules, PageEnablingAndTheWorldNumberFollowTheType)
{
    struct Case {
        int32_t type, world, condVar;
        bool condition, worldFields;
        int32_t worldAfter;
    };
    // The condition is enabled by a variable number other than 0, the world fields by the world
    // type alone. Any other type loses its world number: road 5 and wall 999 both become 0.
    const Case cases[] = {
        {kWorldEventWorld, 5, 0, false, true, 5},
        {kWorldEventWorld, 0, 3, true, true, 0},
        {kWorldEventRoad, 5, 1, true, false, 0},
        {kWorldEventWall, 999, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        cWorldMapEventPage page = Page(c.type, c.world, c.condVar);
        page.m_nCondValue = 42;
        const WorldEventPageEnables enables = WorldEventEnablesOf(page);
        EXPECT_EQ(enables.condition, c.condition) << c.type << " " << c.condVar;
        EXPECT_EQ(enables.world, c.worldFields) << c.type;
        // The return value tells whether the number changed, so a world event with number 0 gives
        // false.
        EXPECT_EQ(ApplyWorldEventType(page), c.world != c.worldAfter);
        EXPECT_EQ(page.m_nWorld, c.worldAfter);
        EXPECT_EQ(page.m_nCondValue, 42) << "a greyed condition keeps its value";
    }
}

TEST(WorldEventRules, PreviewCellAndComboItems)
{
    // The row is the graphic times 32, so graphic 2 gives 64. The column is 32 for world number 0
    // and 0 for world 7.
    EXPECT_EQ(WorldEventPreviewCell(Page(0, 0, 0, 2)), (WorldEventImageCell{32, 64}));
    EXPECT_EQ(WorldEventPreviewCell(Page(0, 7, 0, 1)), (WorldEventImageCell{0, 32}));

    // Rows are 32 dots high and only whole ones count: 100 / 32 gives 3, and 31 gives none.
    EXPECT_EQ(WorldEventGraphicRows(100), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(WorldEventGraphicRows(31).empty());

    // Entry 0 gets a fixed text for no condition instead of a name; the others show their index in
    // three digits.
    GValInfoList names(3, cGValInfo());
    names[1].m_strName = "coins";
    names[2].m_strName = "keys";
    EXPECT_EQ(WorldEventVariableRows(names),
              (std::vector<std::string>{Utf8ToSjis("変数条件なし"), "001 coins", "002 keys"}));
}

TEST(WorldEventRules, PenOptionsComeFromTheConfig)
{
    cEditConfig config;
    const WorldPenOptions defaults = WorldPenOptionsOf(config);
    EXPECT_EQ((std::vector<int32_t>{defaults.editPlaced, defaults.editBefore, defaults.autoNumbers}),
              (std::vector<int32_t>{0, 1, 1}));
    // Option 2 is left alone, so the middle value must keep its default of 1.
    config.m_nWorldMapOption1 = 1;
    config.m_nWorldMapOption3 = 0;
    const WorldPenOptions changed = WorldPenOptionsOf(config);
    EXPECT_EQ((std::vector<int32_t>{changed.editPlaced, changed.editBefore, changed.autoNumbers}),
              (std::vector<int32_t>{1, 1, 0}));
}

TEST(WorldEventRules, TheCurrentRowBecomesThePensTemplate)
{
    CheckedVector<cWorldMapEvent> templates(3, cWorldMapEvent());
    templates[0].m_strName = "hut";
    templates[1].m_strName = "castle";
    cWorldMapEditState state;
    struct Case {
        int32_t row, selIndex, size;
        const char* current;
    };
    // The valid row comes first so that the invalid ones, -1 and 3 of 3, must clear an index and a
    // size already set. They still store the row as given and set the modified flag.
    const Case cases[] = {{1, 1, 1, "castle"}, {-1, -1, 0, nullptr}, {3, -1, 0, nullptr}, {0, 0, 1, "hut"}};
    for (const Case& c : cases) {
        // The name is set anew each time, so finding it unchanged shows that no template was
        // copied.
        state.m_CurrentEvent.m_strName = "before";
        int32_t modified = 0;
        SelectWorldTemplate(state, templates, c.row, modified);
        EXPECT_EQ(modified, 1);
        EXPECT_EQ(state.m_nTemplateRow, c.row);
        EXPECT_EQ(state.m_nSelIndex, c.selIndex) << c.row;
        EXPECT_EQ(state.m_nPatternWidth, c.size);
        EXPECT_EQ(state.m_nPatternHeight, c.size);
        EXPECT_EQ(state.m_CurrentEvent.m_strName, c.current ? c.current : "before") << c.row;
    }
}

TEST(WorldEventRules, TheListClipboardReachesTheMap)
{
    cWorldMapEditState state;
    CheckedVector<cWorldMapEvent> clipboard;
    // An empty clipboard gives false and leaves the held flag at 0.
    EXPECT_FALSE(TakeListClipboard(state, clipboard));
    EXPECT_EQ(state.m_bClipboardHeld, 0);
    clipboard.assign(2, cWorldMapEvent());
    clipboard[0].m_strName = "first";
    clipboard[1].m_strName = "second";
    // Of several events only the first is taken.
    EXPECT_TRUE(TakeListClipboard(state, clipboard));
    EXPECT_EQ(state.m_bClipboardHeld, 1);
    EXPECT_EQ(state.m_Clipboard.m_strName, "first");
}

TEST(WorldEventRules, ANewEventIsTheDefaultTemplate)
{
    cWorldMapEvent event;
    EXPECT_EQ(event.m_strName, Utf8ToSjis("デフォルト"));
    ASSERT_EQ(event.m_Pages.size(), 1u);
    EXPECT_EQ(event.m_Pages[0].m_nType, kWorldEventWorld);
}

}  // namespace
