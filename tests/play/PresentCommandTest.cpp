#include "CommandFixture.h"
#include "play/ItemCommands.h"
#include "play/PresentCommands.h"

#include <iterator>
#include <string>

namespace {

class PresentCommandTest : public CommandFixture {
protected:
    // A message command: anchor 0, display type `display`, pause `pause`, id flag and id.
    static cEdCommand Message(const std::string& text, int32_t display, int32_t pause, int32_t idFlag, int32_t id,
                              int32_t erase = 0)
    {
        cEdCommand command =
            Command(CMD_MESSAGE, {0, 0, 0, 0, 0, 0, display, 2, pause, 0, 0, 0, idFlag, id, 0, erase, 1});
        command.m_strText = text;
        return command;
    }
};

TEST_F(PresentCommandTest, EffectPositionsByType)
{
    scene.m_ScrollX.m_dPos = 400;
    scene.m_ScrollY.m_dPos = 330;
    cNpcObj& chara = AddChara(4, 700, 600);
    chara.m_nScrLeft = 100;
    chara.m_nScrTop = 50;
    chara.m_nDrawW = 33;
    chara.m_nDrawH = 40;
    Player[0].m_nScrLeft = 10;
    Player[0].m_nScrTop = 20;
    Player[0].m_nDrawW = 32;
    Player[0].m_nDrawH = 32;
    struct Case {
        int32_t type;
        double x, y;
    };
    // A 31 x 21 rectangle, cells (2, 3), dots (5, -6).
    const Case cases[] = {
        {0, 5 + 400 + 320 - 15, -6 + 330 + 240 - 10},
        {1, 5 + 100 + 16 + 400 - 15, -6 + 50 + 20 + 330 - 10},
        {2, 5 + 10 + 16 + 400 - 15, -6 + 20 + 16 + 330 - 10},
        {3, 400 + 64 + 5, 330 + 96 - 6},
        {4, (2 + 10) * 32 + 5, (3 + 10) * 32 - 6},
    };
    for (const Case& c : cases) {
        double x = -1;
        double y = -1;
        CalcEffectPos(x, y, 31, 21, chara, c.type, 2, 3, 5, -6);
        EXPECT_DOUBLE_EQ(x, c.x) << c.type;
        EXPECT_DOUBLE_EQ(y, c.y) << c.type;
    }
}

TEST_F(PresentCommandTest, MessagesWithTheSameIdReplaceEachOtherInTheirPlace)
{
    cEdCommand first = Message("abc", 1, 0, 1, 5);
    cEdCommand other = Message("zz", 1, 0, 1, 6);
    DoMessage(Player[0], first, 0);
    DoMessage(Player[0], other, 0);
    ASSERT_EQ(scene.m_Messages.size(), 2u);
    scene.m_Messages.front().m_nWidth = 8 * 3 + 2;  // as measured for "abc"
    scene.m_Messages.front().m_nHeight = 18;
    cMessageObj* firstObject = &scene.m_Messages.front();

    cEdCommand sameSize = Message("xyz", 1, 0, 1, 5);
    DoMessage(Player[0], sameSize, 0);
    ASSERT_EQ(scene.m_Messages.size(), 2u);
    EXPECT_EQ(&scene.m_Messages.front(), firstObject);  // reused in place
    EXPECT_EQ(scene.m_Messages.front().m_strSource, "xyz");
    EXPECT_EQ(Doubles().released, 0);

    cEdCommand longer = Message("longer text", 1, 0, 1, 5);
    DoMessage(Player[0], longer, 0);
    ASSERT_EQ(scene.m_Messages.size(), 2u);
    EXPECT_EQ(scene.m_Messages.front().m_strSource, "longer text");  // at the same position
    EXPECT_EQ(scene.m_Messages.back().m_strSource, "zz");
    EXPECT_EQ(Doubles().released, 1);

    cEdCommand erase = Message("", 1, 0, 1, 5, 1);
    DoMessage(Player[0], erase, 0);
    ASSERT_EQ(scene.m_Messages.size(), 1u);
    EXPECT_EQ(scene.m_Messages.front().m_strSource, "zz");
}

TEST_F(PresentCommandTest, MessagesWithoutTheIdFlagAreNeverFoundOrErased)
{
    cEdCommand plain = Message("abc", 1, 0, 0, 5);
    DoMessage(Player[0], plain, 0);
    cEdCommand eraseWithoutId = Message("", 1, 0, 0, 5, 1);
    DoMessage(Player[0], eraseWithoutId, 0);
    EXPECT_EQ(scene.m_Messages.size(), 1u);
    cEdCommand eraseById = Message("", 1, 0, 1, 5, 1);
    DoMessage(Player[0], eraseById, 0);
    EXPECT_EQ(scene.m_Messages.size(), 1u);
    cEdCommand sameId = Message("abc", 1, 0, 1, 5);
    DoMessage(Player[0], sameId, 0);
    EXPECT_EQ(scene.m_Messages.size(), 2u);
}

TEST_F(PresentCommandTest, PausingMessagesWaitAndLeave)
{
    struct Case {
        int32_t display, chain;
        int32_t kind, keyWait, keyLock, countDown;
        size_t sounds;
    };
    const Case cases[] = {
        {0, 0, 1, 1, 10, 0, 1},   // until a key: opening sound and key lock
        {0, 1, 1, 1, 0, 0, 0},    // chained: neither
        {2, 0, 1, 0, 0, 12, 0},   // for 2 tenths
    };
    for (const Case& c : cases) {
        Doubles().Clear();
        cEdCommand command = Message("abc", c.display, 1, 0, 0);
        DoMessage(Player[0], command, c.chain);
        ASSERT_EQ(Doubles().waits.size(), 1u);
        const cModalWait& wait = Doubles().waits[0];
        EXPECT_EQ(wait.m_nKind, c.kind);
        EXPECT_EQ(wait.m_nKeyWait, c.keyWait);
        EXPECT_EQ(wait.m_nKeyLock, c.keyLock);
        EXPECT_EQ(wait.m_nCountDown, c.countDown);
        EXPECT_EQ(Doubles().systemSounds.size(), c.sounds);
        EXPECT_EQ(Doubles().messagesDuringWait[0], 1u);
        EXPECT_TRUE(scene.m_Messages.empty());
    }
}

TEST_F(PresentCommandTest, ACloseRequestStopsNewMessagesAndEffects)
{
    scene.m_bCloseRequest = 1;
    cEdCommand message = Message("abc", 0, 1, 0, 0);
    DoMessage(Player[0], message, 0);
    Database.m_Effects.assign(2, cEdEffect());
    cEdCommand effect = Command(CMD_EFFECT, {1, 0, 0, 0, 0, 0, 100, 1});
    DoEffect(Player[0], effect);
    EXPECT_TRUE(scene.m_Messages.empty());
    EXPECT_TRUE(scene.m_Effects.empty());
    EXPECT_TRUE(Doubles().waits.empty());
}

TEST_F(PresentCommandTest, EffectsAreSizedPlacedAndClearedByEffectZero)
{
    Database.m_Effects.assign(2, cEdEffect());
    cEdEffect& def = Database.m_Effects[1];
    def.m_nWidth = 40;
    def.m_nHeight = 30;
    def.m_Frames.assign(3, cEdEffectFrame());
    def.m_Frames[0].m_nTime = 2;
    def.m_Frames[1].m_nTime = 3;
    def.m_Frames[2].m_nTime = 1;
    EffectStepTable.assign(2, CheckedVector<AnimeStep>{AnimeStep{0, 6, 1}, AnimeStep{-1, 0, 1}});

    cEdCommand plain = Command(CMD_EFFECT, {1, 4, 2, 3, 0, 0, 150, 0});
    DoEffect(Player[0], plain);
    ASSERT_EQ(scene.m_Effects.size(), 1u);
    const cEffectObj& effect = scene.m_Effects.front();
    EXPECT_EQ(effect.m_nWidth, 60);
    EXPECT_EQ(effect.m_nHeight, 45);
    EXPECT_EQ(effect.m_bScaled, 1);
    EXPECT_DOUBLE_EQ(effect.m_dX, 12 * 32);
    EXPECT_DOUBLE_EQ(effect.m_dY, 13 * 32);
    EXPECT_TRUE(Doubles().waits.empty());

    cEdCommand pausing = Command(CMD_EFFECT, {1, 0, 0, 0, 0, 0, 100, 1});
    DoEffect(Player[0], pausing);
    ASSERT_EQ(Doubles().waits.size(), 1u);
    EXPECT_EQ(Doubles().waits[0].m_nKind, 2);
    EXPECT_EQ(Doubles().waits[0].m_nCountDown, 36);
    EXPECT_EQ(scene.m_Effects.size(), 2u);  // it stays and ends by its animation
    EXPECT_EQ(scene.m_Effects.back().m_bScaled, 0);

    cEdCommand clear = Command(CMD_EFFECT, {0, 0, 0, 0, 0, 0, 100, 0});
    DoEffect(Player[0], clear);
    EXPECT_TRUE(scene.m_Effects.empty());
}

TEST_F(PresentCommandTest, BackgroundVisibilityShowsHidesAndToggles)
{
    CurStage.m_Backgrounds.assign(2, cStageBackground());
    int32_t& second = CurStage.m_Backgrounds[1].m_bShowAtStart;
    const struct {
        int32_t number, op, expected;
    } steps[] = {{2, 1, 0}, {2, 0, 1}, {2, 2, 0}, {2, 2, 1}, {0, 1, 1}, {3, 1, 1}, {2, 5, 1}};
    for (const auto& s : steps) {
        cEdCommand command = Command(CMD_CHANGE_BACK, {s.number, s.op});
        DoChangeBack(Player[0], command);
        EXPECT_EQ(second, s.expected) << s.number << "/" << s.op;
    }
    EXPECT_EQ(CurStage.m_Backgrounds[0].m_bShowAtStart, 1);
}

TEST_F(PresentCommandTest, SoundMusicCodeAndEffectsPassTheirValuesOn)
{
    cNpcObj& chara = AddChara(4, 700, 600);
    cEdCommand bgm = Command(CMD_BGM, {3, 1});
    DoBgm(chara, bgm);
    EXPECT_EQ(Doubles().bgm, (std::vector<std::pair<int32_t, int32_t>>{{3, 1}}));

    cEdCommand code = Command(CMD_CODE, {});
    code.m_strText = "v1 = v1 + 1";
    cCommandRun run = RunOf(code);
    CmdCode(chara, run);
    EXPECT_EQ(Doubles().code, std::vector<std::string>{"v1 = v1 + 1"});

    CharaEffectParams.assign(4, cEffectParam{});
    CharaEffectParamsReversed.assign(4, cEffectParam{});
    cEdCommand effect = Command(CMD_CHARA_EFFECT, {2, 2, 1});
    DoCharaEffect(chara, effect);
    EXPECT_EQ(chara.m_EffectRun.m_nEffect, 2);
    EXPECT_EQ(chara.m_EffectRun.m_nMode, 2);
    EXPECT_EQ(chara.m_EffectRun.m_bRepeat, 1);

    cEdCommand screen = Command(CMD_SCR_EFFECT, {5, 0, 0});
    DoScrEffect(chara, screen);
    EXPECT_EQ(scene.m_ScrEffect.m_nEffect, 5);

    cEdCommand offScreenOnly = Command(CMD_SOUND, {0});
    offScreenOnly.m_bSoundOnScreenOnly = 1;
    chara.m_bOnScreen = 0;
    EXPECT_EQ(DoSound(chara, offScreenOnly), 0);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(PresentCommandTest, ScreenColourTakesTheEightValuesInOrder)
{
    cEdCommand command = Command(CMD_SCREEN_COLOR, {255, 128, 7, 60, 0, 5, 1, 3});
    cCommandRun run = RunOf(command);
    CmdScreenColor(Player[0], run);
    const cScreenColor& colour = scene.m_ScreenColor;
    EXPECT_EQ(colour.m_byRed, 255);
    EXPECT_EQ(colour.m_byGreen, 128);
    EXPECT_EQ(colour.m_byBlue, 7);
    EXPECT_EQ(colour.m_nStrength, 60);
    EXPECT_EQ(colour.m_bReturn, 0);
    EXPECT_EQ(colour.m_bFlash, 1);
    EXPECT_EQ(colour.m_nRepeats, 3);
}

class ItemListTest : public PresentCommandTest {};

TEST_F(ItemListTest, StageClearStopsTheList)
{
    CheckedVector<cEdCommand> list;
    list.push_back(Command(2, {2, 0, 0, 0, 0, 0, 0, 0, 0}));
    list.push_back(Command(10, {1, 50, 0}));
    EXPECT_EQ(Player[0].RunItemCommands(list), 1);
    EXPECT_NE(Player[0].m_nImage, 50);
    EXPECT_EQ(scene.m_nEndRequest, 0);  // the item handler only returns it
}

TEST_F(ItemListTest, AListThatTakesTheLastHitPointsEndsWithTwo)
{
    CheckedVector<cEdCommand> list;
    list.push_back(Command(8, {0, 0, 0}));  // vanish: the hero's HP becomes 0
    list.push_back(Command(10, {1, 50, 0}));
    EXPECT_EQ(Player[0].RunItemCommands(list), 2);
    EXPECT_NE(Player[0].m_nImage, 50);
}

TEST_F(ItemListTest, OnlyTheFirstMessageOfAListOpensWithSoundAndKeyLock)
{
    CheckedVector<cEdCommand> list;
    cEdCommand message = Message("abc", 0, 1, 0, 0);
    message.m_cKind = 4;
    list.push_back(message);
    list.push_back(message);
    EXPECT_EQ(Player[0].RunItemCommands(list), 0);
    EXPECT_EQ(Doubles().systemSounds.size(), 1u);
    ASSERT_EQ(Doubles().waits.size(), 2u);
    EXPECT_EQ(Doubles().waits[0].m_nKeyLock, 10);
    EXPECT_EQ(Doubles().waits[1].m_nKeyLock, 0);
    EXPECT_EQ(scene.m_bItemMessage, 1);
}

TEST_F(ItemListTest, EveryItemKindReachesItsCommand)
{
    // Item kind k of 2 or more is command kind k + 15; each entry acts like that command.
    Database.m_Effects.assign(2, cEdEffect());
    EffectStepTable.assign(2, CheckedVector<AnimeStep>{AnimeStep{0, 6, 1}, AnimeStep{-1, 0, 1}});
    CurStage.m_Backgrounds.assign(1, cStageBackground());
    const struct {
        int8_t kind;
        std::initializer_list<int32_t> params;
    } kinds[] = {{13, {1, 0, 0, 0, 0, 0, 100, 0}}, {18, {1, 1}}, {20, {4, 0}}, {21, {}}, {15, {7, 0, 0}}};
    for (const auto& k : kinds) {
        cEdCommand command = Command(k.kind, k.params);
        EXPECT_EQ(RunItemCommand(Player[0], command), 0);
    }
    EXPECT_EQ(scene.m_Effects.size(), 1u);
    EXPECT_EQ(CurStage.m_Backgrounds[0].m_bShowAtStart, 0);
    EXPECT_EQ(Doubles().bgm.size(), 1u);
    EXPECT_EQ(Doubles().code.size(), 1u);
    EXPECT_EQ(scene.m_ScrEffect.m_nEffect, 7);
    EXPECT_EQ(closeRequests, 0);
}

}  // namespace
