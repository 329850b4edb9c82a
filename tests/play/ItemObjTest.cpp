/*
 * Checks how an item takes its sizes, picture and animation from its definition and the stage,
 * where it stands in a map cell, and what its command list does to the taker. SetFromDef comes
 * first in each item test, and CurStage.m_ItemChara has to be set before it where sizes matter.
 * The command tests swap two entries of the global FlowCommandHandlers table for the length of a
 * scope. RunItemCommands is tested alone and then through GiveItem, which adds the refusals and
 * the picture message.
 */
#include "play/RunningStage.h"

#include "play/CharaObj.h"
#include "play/ItemCommands.h"
#include "play/ItemObj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

cEdItem ItemDef(int8_t giant = 1)
{
    cEdItem def;
    def.m_wGraphic = 4;
    def.m_cGraphicKind = 2;
    def.m_wFrame = 1;
    def.m_cGiant = giant;
    def.m_bOverHead = 0;
    return def;
}

// Item command kinds 2 and 3 stand in for handlers the command code installs: 2 ends
// the list (a stage clear), 3 takes 5 HP from the taker.
class ItemCommandTable {
public:
    // The initializer saves both entries before the body overwrites them; the destructor puts them
    // back, so the change ends with the scope.
    ItemCommandTable() : m_saved{FlowCommandHandlers[2], FlowCommandHandlers[3]}
    {
        FlowCommandHandlers[2] = [](cCharaObj&, cEdCommand&) {
            ++calls;
            return 1;
        };
        FlowCommandHandlers[3] = [](cCharaObj& chara, cEdCommand&) {
            ++calls;
            chara.m_nHp -= 5;
            return 0;
        };
        calls = 0;
    }
    ~ItemCommandTable()
    {
        FlowCommandHandlers[2] = m_saved[0];
        FlowCommandHandlers[3] = m_saved[1];
    }
    // Static because the handlers capture nothing and have no other way to reach a counter. Each
    // new table sets it back to 0.
    static inline int calls = 0;

private:
    FlowCommandHandler m_saved[2];
};

cEdCommand ItemCommand(int8_t kind)
{
    cEdCommand command;
    command.m_cTable = 1;
    command.m_cKind = kind;
    return command;
}

TEST(Items, SetUpFromTheStagesItemRange)
{
    RunningStage stage;
    // SetFromDef reads this range, so it has to be set first. The expected hot point centres it in
    // a 32 dot picture: (32 - 28) / 2 = 2 across and (32 - 20) / 2 = 6 down.
    CurStage.m_ItemChara = {28, 20};
    cItemObj item;
    item.SetFromDef(7, ItemDef(0), 0);
    EXPECT_EQ(item.m_nId, 7);
    // The definition was made with size 0, which is stored as 1.
    EXPECT_EQ(item.m_Def.m_cGiant, 1);
    EXPECT_EQ(item.m_nImage, 4);
    EXPECT_EQ(item.m_nHitW, 28);
    EXPECT_EQ(item.m_nHitH, 20);
    EXPECT_EQ(item.m_nHotX, 2);
    EXPECT_EQ(item.m_nHotY, 6);
    EXPECT_EQ(item.m_bNoGravity, 1);
    EXPECT_EQ(item.m_cBlockHit, 0);
    EXPECT_EQ(item.m_bActive, 0);

    // Frame 0 for 15 frames, then frame 1, repeated.
    std::vector<int32_t> frames;
    for (int i = 0; i < 31; ++i)
        frames.push_back(item.m_Anime.Advance());
    // Index i holds the result of call i + 1, so the 15th call, index 14, is the first to return
    // frame 1, and the 30th, index 29, is back at 0.
    EXPECT_EQ(frames[13], 0);
    EXPECT_EQ(frames[14], 1);
    EXPECT_EQ(frames[28], 1);
    EXPECT_EQ(frames[29], 0);

    // A carried item is active at once and keeps its base sizes.
    cItemObj carried;
    carried.SetFromDef(8, ItemDef(3), 1);
    EXPECT_EQ(carried.m_bActive, 1);
    EXPECT_EQ(carried.m_bCarried, 1);
    EXPECT_EQ(carried.m_nHitW, 28);
    cItemObj big;
    big.SetFromDef(9, ItemDef(3), 0);
    // Size 3 multiplies the base values: 28 * 3 = 84 for the hit range and 32 * 3 = 96 for the
    // picture. The carried item above has the same size 3 and still keeps 28.
    EXPECT_EQ(big.m_nHitW, 84);
    EXPECT_EQ(big.m_nDrawH, 96);
}

TEST(Items, PlacedItemStandsOnItsCellBottomAtEverySize)
{
    RunningStage stage;
    CurStage.m_ItemChara = {28, 28};
    const int32_t column = 5, row = 7;
    // The last dot row inside the cell: the cell's top, counted with the border rows, plus 31.
    const int32_t cellBottom = (row + RunningStage::kBorder) * 32 + 31;
    for (int8_t giant : {1, 2, 3}) {
        cItemObj item;
        item.SetFromDef(1, ItemDef(giant), 0);
        item.PlaceAtCell(column, row);
        // m_dY is the top of the hit range. Going up by the hot point gives the top of the
        // picture, and height - 1 leads to its last row.
        const double pictureBottom = item.m_dY - item.m_nHotY + item.m_nDrawH - 1;
        EXPECT_EQ(pictureBottom, cellBottom) << int(giant);
        const double pictureCentre = item.m_dX - item.m_nHotX + item.m_nDrawW / 2.0;
        EXPECT_NEAR(pictureCentre, (column + RunningStage::kBorder) * 32 + 16, 1.0) << int(giant);
        EXPECT_EQ(item.m_dBottom, item.m_dY + item.m_nHitH - 1) << int(giant);
    }
}

TEST(Items, CommandListTable)
{
    struct Case {
        std::string name;
        std::vector<int8_t> kinds;
        int32_t hp;
        // 0 when the list ran through, 1 for a stage clear, 2 when the taker has no HP left. The
        // HP counts even for an empty list, as the second row shows.
        int result;
        // Counts only kinds 2 and 3. In {3, 0, 3} the 0 goes to an entry the table does not
        // replace, so 2 calls are expected and 20 - 5 - 5 = 10 HP.
        int calls;
        int32_t hpAfter;
    };
    const std::vector<Case> cases = {
        {"empty list for a living taker", {}, 10, 0, 0, 10},
        {"empty list for a taker without HP", {}, 0, 2, 0, 0},
        {"a stage clear stops the list", {2, 3}, 10, 1, 1, 10},
        {"the HP running out stops the list", {3, 3}, 5, 2, 1, 0},
        {"every command runs", {3, 0, 3}, 20, 0, 2, 10},
    };
    for (const Case& c : cases) {
        RunningStage stage;
        ItemCommandTable table;
        Player.resize(1);
        cCharaObj& taker = Player[0];
        taker.m_nHp = c.hp;
        // Set beforehand so that the 0 expected below proves that the run clears the flag, even
        // with an empty list or an early stop.
        stage.scene.m_bItemMessage = 1;
        CheckedVector<cEdCommand> list;
        for (int8_t kind : c.kinds)
            list.push_back(ItemCommand(kind));
        EXPECT_EQ(taker.RunItemCommands(list), c.result) << c.name;
        EXPECT_EQ(ItemCommandTable::calls, c.calls) << c.name;
        EXPECT_EQ(taker.m_nHp, c.hpAfter) << c.name;
        EXPECT_EQ(stage.scene.m_bItemMessage, 0) << c.name;
    }
}

TEST(Items, GivingAnItem)
{
    RunningStage stage;
    ItemCommandTable table;
    Player.resize(1);
    cCharaObj& hero = Player[0];
    hero.m_nId = 12;
    hero.m_nHp = 20;

    cEdItem def = ItemDef();
    def.m_bOverHead = 1;
    def.m_commands.push_back(ItemCommand(3));
    cItemObj item;
    // The last argument makes the item a carried one, which is active at once. The copies below
    // can therefore each break a single condition.
    item.SetFromDef(1, def, 1);

    // Nothing for no item, an empty one, one that cannot be taken or one not active.
    EXPECT_EQ(GiveItem(nullptr, &hero), 0);
    cItemObj empty = item;
    empty.m_nImage = 0;
    cItemObj never = item;
    never.m_Def.m_cPickup = kPickupNever;
    cItemObj asleep = item;
    asleep.m_bActive = 0;
    for (cItemObj* refused : {&empty, &never, &asleep})
        EXPECT_EQ(GiveItem(refused, &hero), 0);
    EXPECT_EQ(hero.m_nHp, 20);
    EXPECT_TRUE(stage.scene.m_Messages.empty());

    EXPECT_EQ(GiveItem(&item, &hero), 0);
    EXPECT_EQ(hero.m_nHp, 15);
    ASSERT_EQ(stage.scene.m_Messages.size(), 1u);
    // Picture kind 2, picture 4 and frame 1 come from ItemDef, and the target is the hero's id 12,
    // so the message is built from both the item and its taker.
    const cMessageObj& message = stage.scene.m_Messages.front();
    EXPECT_EQ(message.m_nKind, kMessagePicture);
    EXPECT_EQ(message.m_nPictureKind, 2);
    EXPECT_EQ(message.m_nPicture, 4);
    EXPECT_EQ(message.m_nPictureFrame, 1);
    EXPECT_EQ(message.m_nAnchor, 4);
    EXPECT_EQ(message.m_bFixed, 1);
    EXPECT_EQ(message.m_nDisplayMode, 2);
    EXPECT_EQ(message.m_nTimeLeft, 30);
    EXPECT_EQ(message.m_bCountFrozen, 0);
    EXPECT_EQ(message.m_nTarget, 12);
    EXPECT_EQ(message.m_bOpening, 0);
    EXPECT_EQ(message.m_nWidth, 16);
    EXPECT_EQ(stage.closeRequests, 0);
}

TEST(Items, CopiesKeepTheDefinitionAndCarriedFlag)
{
    RunningStage stage;
    cItemObj item;
    cEdItem def = ItemDef(2);
    def.m_commands.push_back(ItemCommand(3));
    item.SetFromDef(3, def, 1);
    item.m_dX = 123.5;
    cItemObj copy;
    // Assigns to an existing item, so this tests the assignment operator and not the copy
    // constructor.
    copy = item;
    EXPECT_EQ(copy.m_Def, item.m_Def);
    EXPECT_EQ(copy.m_bCarried, 1);
    EXPECT_EQ(copy.m_dX, 123.5);
    EXPECT_EQ(copy.m_Anime.GetFrame(), item.m_Anime.GetFrame());
}

}  // namespace
