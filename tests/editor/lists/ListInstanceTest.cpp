// The editor's list instances: their row texts, and their command set-up against the
// accelerator tables and popup menus that the lists load.
#include "MenuRegistry.h"
#include "data/DatabaseAnime.h"
#include "data/DatabaseChara.h"
#include "data/DatabaseEffect.h"
#include "data/DatabaseMedia.h"
#include "data/StageBackground.h"
#include "data/WorldMap.h"
#include "framework/ShiftJis.h"
#include "lists/ListInstances.h"
#include "lists/ListResources.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One case of the row-text table. Each case wraps its call in a callable because the elements
// differ in type, so one loop can run them all; the callable builds its element, then writes the
// row into the string it is given.
struct RowCase {
    const char* name;
    std::function<void(std::string&)> row;
    // Converted with Utf8ToSjis before the comparison, since the row functions produce Shift-JIS
    // bytes.
    const char* expected;  // UTF-8
};

TEST(ListRowTexts, EachInstanceWritesItsRow)
{
    const RowCase cases[] = {
        {"AnimeWithFrames",
         [](std::string& t) {
             cEdAnime anime;
             anime.m_strName = "walk";
             anime.m_Frames.resize(3);
             AnimeRowText(t, 0, &anime);
         },
         "walk ×3"},
        {"AnimeFrame",
         [](std::string& t) {
             cEdAnimeFrame frame;
             frame.m_nFrame = 5;
             frame.m_nTime = 12;
             AnimeFrameRowText(t, 0, &frame);
         },
         "5-12"},
        {"AnimeFrameRunningCommands",
         [](std::string& t) {
             cEdAnimeFrame frame;
             frame.m_nFrame = 299;
             frame.m_nTime = 9999;
             // A non-zero flag puts 実行 and a space before the frame-time pair; the case above
             // leaves it unset and gets the bare pair.
             frame.m_bCommand = 1;
             AnimeFrameRowText(t, 0, &frame);
         },
         "実行 299-9999"},
        {"EffectFrame",
         [](std::string& t) {
             cEdEffectFrame frame;
             frame.m_nFrame = 3;
             frame.m_nTime = 0;
             EffectFrameRowText(t, 0, &frame);
         },
         "3-0"},
        {"SwordPosition",
         [](std::string& t) {
             cEdSwordPos position;
             position.m_nDirection = kSwordUp;
             position.m_nOffsetX = -5;
             position.m_nOffsetY = 7;
             position.m_nSrcX = 100;  // the cut-out's place is not shown
             position.m_nSrcWidth = 16;
             position.m_nSrcHeight = 8;
             position.m_nTime = 3;
             SwordPosRowText(t, 0, &position);
         },
         "上(-5,7) 横16 縦8 時間3"},
        {"NewSwordType",
         [](std::string& t) {
             cEdSwordType sword;
             // A new sword type already holds one position, with time 1, unlike the bare
             // cEdSwordPos of the next case, whose time is 0. A failed assertion leaves only this
             // lambda, so the text stays "left over" and the comparison in the loop fails as well.
             ASSERT_EQ(sword.m_Positions.size(), 1u);
             SwordPosRowText(t, 0, &sword.m_Positions[0]);
         },
         "前(0,0) 横0 縦0 時間1"},
        {"SwordDirectionOutsideTheTable",
         [](std::string& t) {
             cEdSwordPos position;
             // A direction with no label writes nothing before the bracket, and the rest of the
             // row still follows.
             position.m_nDirection = 9;
             SwordPosRowText(t, 0, &position);
         },
         "(0,0) 横0 縦0 時間0"},
        {"EventPage",
         [](std::string& t) {
             cWorldMapEventPage page;
             page.m_nWorld = 12;
             WorldMapEventPageRowText(t, 0, &page);
         },
         "ワールド番号 12"},
        {"BackgroundColourShownAtStart",
         [](std::string& t) {
             cStageBackground background;
             background.m_bShowAtStart = 1;
             // With the fill set, the row shows the colour number and ignores the picture,
             // although a picture name is filled in below.
             background.m_bColorFill = 1;
             background.m_nColor = 207;
             background.m_strPicture = "sky.bmp";
             StageBackgroundRowText(t, 0, &background);
         },
         "○ 色番号207"},
        {"BackgroundPictureHidden",
         [](std::string& t) {
             cStageBackground background;
             background.m_bShowAtStart = 0;
             background.m_bColorFill = 0;
             background.m_strPicture = "bg\\sky.bmp";
             StageBackgroundRowText(t, 0, &background);
         },
         "‐ bg\\sky.bmp"},
        {"DatabaseName",
         [](std::string& t) {
             cEdBgm bgm;
             // The format directive must come out unchanged, which fails if a name is ever used as
             // a format string.
             bgm.m_strName = "%d theme";
             NameRowText(t, 0, &bgm);
         },
         "%d theme"},
        {"EventName",
         [](std::string& t) {
             cWorldMapEvent event;
             event.m_strName = "gate";
             NameRowText(t, 0, &event);
         },
         "gate"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The string starts non-empty so that a row function which appends instead of replacing
        // fails, for example with "left overwalk ×3".
        std::string text = "left over";
        c.row(text);
        EXPECT_EQ(text, Utf8ToSjis(c.expected));
    }
}

TEST(ListRowTexts, ADatabaseInstanceNumbersItsNamesFromEntryOne)
{
    const ListInstance* instance = FindListInstance(220, 1198);
    ASSERT_NE(instance, nullptr);
    // Entry 0 is present in the data but gets no row. Labels use the entry's own index, so work[1]
    // becomes "1 A" and the first row stands for entry 1, not entry 0.
    CheckedVector<cEdBgm> work(3);
    work[0].m_strName = "hidden";
    work[1].m_strName = "A";
    work[2].m_strName = "B";
    cEdBgm edit;
    cMemListBox box(instance->multiSel != 0);
    cListModel<cEdBgm> list;
    ListBind<cEdBgm> bind;
    // The binding has to be filled before AttachModel, which uses it to fill the box and the edit
    // record.
    SetListBinding<cEdBgm>(bind, *instance, nullptr, &work, &edit, NameRowText<cEdBgm>);
    list.AttachModel(bind, &box);
    // A row of 64 dashes closes the list after the last entry, so three entries, one of them
    // hidden, still give three rows.
    EXPECT_EQ(box.m_Rows, (std::vector<std::string>{"1 A", "2 B", std::string(64, '-')}));
    // Attaching also loads the first listed entry into the edit record.
    EXPECT_EQ(edit.m_strName, "A");
}

// Every configured list carries, under each of its command ids, the key of that slot in
// the accelerator table it registers and an item in the popup menu it loads; a list
// that its owner does not configure keeps the ids it was built with, with no table and no menu.
TEST(ListInstanceCommands, IdsMatchTheirTablesAndMenus)
{
    // Both sets are indexed by slot, so position 4 here is the same slot 4 that the insert check
    // at the end reads.
    const ListCommandIds kUnconfiguredAccelIds{40009, 40001, 40007, 40002, 40033, 40008, 40032};
    const ListCommandIds kUnconfiguredMenuIds{40038, 40039, 40040, 0, 40042, 40041, 40043};
    // The loop looks up tables and menus by id, so they must be registered first.
    RegisterListResources();
    size_t count = 0;
    const ListInstance* instances = ListInstances(count);
    // Without this, an empty instance table would pass with nothing checked.
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i) {
        const ListInstance& instance = instances[i];
        SCOPED_TRACE(std::string(instance.element) + " " + std::to_string(instance.dialogId) + "/" +
                     std::to_string(instance.listId));
        // Comparing addresses also catches a dialog and list id pair used twice, as the lookup can
        // return only one of the two.
        EXPECT_EQ(FindListInstance(instance.dialogId, instance.listId), &instance);
        cMemListBox box(true);
        cListModel<int32_t> list;
        // The box is set directly, without AttachModel, because command set-up needs no data
        // binding.
        list.m_pBox = &box;
        EXPECT_EQ(ConfigureListCommands(list, instance), 1);
        const ListCommandConfig& config = instance.commands;
        // Set-up still returns 1 here, but must leave the ids and the box untouched; there is no
        // table or menu to look up, so the remaining checks are skipped.
        if (config.setup == ListCommandSetup::None) {
            EXPECT_EQ(list.m_AccelIds, kUnconfiguredAccelIds);
            EXPECT_EQ(list.m_MenuIds, kUnconfiguredMenuIds);
            EXPECT_TRUE(box.m_Accelerators.empty());
            EXPECT_EQ(box.m_nMenu, 0);
            continue;
        }
        EXPECT_EQ(box.m_Accelerators, std::vector<int32_t>{config.accelTable});
        EXPECT_EQ(box.m_nMenu, config.menu);
        HACCEL table = LoadAccelerators(config.accelTable);
        ASSERT_NE(table, nullptr);
        for (int slot = 0; slot < kListSlots; ++slot) {
            // A zero id means the slot has no accelerator, so no table entry is expected.
            if (!list.m_AccelIds[slot])
                continue;
            // Id, key and Ctrl state must all match within one entry; the right key without Ctrl
            // does not count for a slot that needs Ctrl.
            bool found = false;
            for (const Accel& accel : *table)
                found |= accel.command == list.m_AccelIds[slot] && accel.key == ListSlotKey(slot) &&
                         ((accel.flags & FCONTROL) != 0) == ListSlotNeedsCtrl(slot);
            EXPECT_TRUE(found) << "slot " << slot;
        }
        const MenuResource* menu = FindMenuResource(config.menu);
        ASSERT_NE(menu, nullptr);
        // Searches only the items of the resource's first popup.
        auto inMenu = [&](uint16_t id) {
            for (const MenuItemResource& item : menu->front().items)
                if (item.id == id)
                    return true;
            return false;
        };
        for (int slot = 0; slot < kListSlots; ++slot) {
            if (list.m_MenuIds[slot]) {
                EXPECT_TRUE(inMenu(list.m_MenuIds[slot])) << "slot " << slot;
            }
        }
        // Here the menu must still offer the insert item, while slot 4 is zero in both id sets so
        // that the list does not handle the command too. The loops above skip that slot for the
        // same reason.
        if (instance.insertMenuId) {
            EXPECT_TRUE(inMenu(instance.insertMenuId));
            EXPECT_EQ(list.m_MenuIds[4], 0) << "the owner inserts, not the list";
            EXPECT_EQ(list.m_AccelIds[4], 0);
        }
    }
}

}  // namespace
