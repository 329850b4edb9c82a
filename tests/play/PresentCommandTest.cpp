/*
 * Checks the commands that present something to the player, such as messages, effects, pictures,
 * backgrounds, music and screen colour, and the item lists that reach the same commands by other
 * numbers. A test builds a command from its parameter list, runs it, and reads the outcome from
 * the scene, the surface lists and the calls recorded by the host and window. Messages and
 * pictures each have a surface list that must stay in step with the scene's list. A pausing
 * command waits inside the call, so the host's records show what was on display meanwhile.
 */
#include "CommandFixture.h"
#include "globals/GameGlobals.h"
#include "draw/DrawTestSupport.h"
#include "framework/MessageBox.h"
#include "play/ItemCommands.h"
#include "play/ModalWait.h"
#include "play/PresentCommands.h"
#include "play/StageSetup.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

class PresentCommandTest : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        StartDrawing();
    }

    // A message command: anchor 0, display type `display`, pause `pause`, id flag and id.
    static cEdCommand Message(const std::string& text, int32_t display, int32_t pause, int32_t idFlag, int32_t id,
                              int32_t erase = 0)
    {
        // Counting from 0, place 6 is the display type, 8 the pause, 12 and 13 the id flag and id,
        // and 15 the erase flag. The 2 in place 7 is the display time in tenths, which the pausing
        // test sees as a count of 12.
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
    // An odd width shows that halves are cut: 33 / 2 counts as 16. The effect's own 31 x 21 gives
    // 15 and 10 in the same way.
    chara.m_nDrawW = 33;
    chara.m_nDrawH = 40;
    Player[0].m_nScrLeft = 10;
    Player[0].m_nScrTop = 20;
    Player[0].m_nDrawW = 32;
    Player[0].m_nDrawH = 32;
    // Types 0 to 2 centre the effect on the view, the commanding character and the hero, so half
    // its size is taken off. Types 3 and 4 put its corner at a cell, of the view or of the stage
    // with its border. For type 1, x is 5 + 100 + 16 + 400 - 15 = 506.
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
        // Starting from -1, which no case expects, a value left unset would fail.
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
    // Each character is 8 dots wide and the window adds 2, so "abc" gives 26.
    EXPECT_EQ(scene.m_Messages.front().m_nWidth, 8 * 3 + 2);
    // The addresses tell a reused object from a new one. They are compared before the longer
    // message arrives, since that one may replace the object.
    cMessageObj* firstObject = &scene.m_Messages.front();
    const DDSURFACEDATA* firstSurface = firstObject->m_pSurface;
    ASSERT_NE(firstSurface, nullptr);

    // Three characters again make a window of the same size, the condition for keeping the object
    // and its surface.
    cEdCommand sameSize = Message("xyz", 1, 0, 1, 5);
    DoMessage(Player[0], sameSize, 0);
    ASSERT_EQ(scene.m_Messages.size(), 2u);
    EXPECT_EQ(&scene.m_Messages.front(), firstObject);  // reused in place with its surface
    EXPECT_EQ(scene.m_Messages.front().m_pSurface, firstSurface);
    EXPECT_EQ(scene.m_Messages.front().m_strSource, "xyz");
    EXPECT_EQ(Off_Msg.surfaces.size(), 2u);

    // Eleven characters need a window of 90 dots, so the old surface cannot serve. The new message
    // must still take the old one's place in the list, ahead of "zz".
    cEdCommand longer = Message("longer text", 1, 0, 1, 5);
    DoMessage(Player[0], longer, 0);
    ASSERT_EQ(scene.m_Messages.size(), 2u);
    EXPECT_EQ(scene.m_Messages.front().m_strSource, "longer text");  // at the same position
    EXPECT_EQ(scene.m_Messages.front().m_nWidth, 8 * 11 + 2);
    EXPECT_EQ(scene.m_Messages.back().m_strSource, "zz");
    EXPECT_EQ(Off_Msg.surfaces.size(), 2u);  // the old window's surface went

    // Erasing by id 5 takes away one message and its surface; the one with id 6 stays.
    cEdCommand erase = Message("", 1, 0, 1, 5, 1);
    DoMessage(Player[0], erase, 0);
    ASSERT_EQ(scene.m_Messages.size(), 1u);
    EXPECT_EQ(scene.m_Messages.front().m_strSource, "zz");
    EXPECT_EQ(Off_Msg.surfaces.size(), 1u);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(PresentCommandTest, MessagesWithoutTheIdFlagAreNeverFoundOrErased)
{
    cEdCommand plain = Message("abc", 1, 0, 0, 5);
    DoMessage(Player[0], plain, 0);
    // Without the id flag an erase command has nothing to look for and leaves the list alone.
    cEdCommand eraseWithoutId = Message("", 1, 0, 0, 5, 1);
    DoMessage(Player[0], eraseWithoutId, 0);
    EXPECT_EQ(scene.m_Messages.size(), 1u);
    // The first message carries the number 5 but not the flag, so a search for id 5 passes it by.
    cEdCommand eraseById = Message("", 1, 0, 1, 5, 1);
    DoMessage(Player[0], eraseById, 0);
    EXPECT_EQ(scene.m_Messages.size(), 1u);
    // For the same reason this one is added beside the first instead of replacing it.
    cEdCommand sameId = Message("abc", 1, 0, 1, 5);
    DoMessage(Player[0], sameId, 0);
    EXPECT_EQ(scene.m_Messages.size(), 2u);
}

TEST_F(PresentCommandTest, PausingMessagesWaitAndLeave)
{
    // A chained message follows another one, so it skips sound 11 and the key lock of 10 but still
    // plays sound 12. A timed message waits 6 frames for each tenth, so 2 tenths give a count of
    // 12, and it makes no sound.
    struct Case {
        int32_t display, chain;
        int32_t keyWait, keyLock, countDown;
        std::vector<int32_t> sounds;
    };
    const Case cases[] = {
        {0, 0, 1, 10, 0, {11, 12}},  // until a key: opening sound and key lock
        {0, 1, 1, 0, 0, {12}},       // chained: neither
        {2, 0, 0, 0, 12, {}},        // for 2 tenths
    };
    for (const Case& c : cases) {
        host.waits.clear();
        host.messagesDuringWait.clear();
        host.sounds.clear();
        cEdCommand command = Message("abc", c.display, 1, 0, 0);
        DoMessage(Player[0], command, c.chain);
        ASSERT_EQ(host.waits.size(), 1u);
        const cModalWait& wait = host.waits[0];
        EXPECT_EQ(wait.m_nKind, kWaitMessage);
        EXPECT_EQ(wait.m_bKeyWait, c.keyWait);
        EXPECT_EQ(wait.m_nKeyLock, c.keyLock);
        EXPECT_EQ(wait.m_nCountDown, c.countDown);
        EXPECT_EQ(host.sounds, c.sounds);
        // The message is in the list while the wait runs, and both it and its surface are gone
        // when the call returns.
        EXPECT_EQ(host.messagesDuringWait[0], 1u);
        EXPECT_TRUE(scene.m_Messages.empty());
        EXPECT_TRUE(Off_Msg.surfaces.empty());
    }
}

TEST_F(PresentCommandTest, ACloseRequestStopsNewMessagesAndEffects)
{
    scene.m_bCloseRequest = 1;
    cEdCommand message = Message("abc", 0, 1, 0, 0);
    DoMessage(Player[0], message, 0);
    // Effect 1 exists here, so the close request is what keeps it from appearing.
    Database.m_Effects.assign(2, cEdEffect());
    cEdCommand effect = Command(CMD_EFFECT, {1, 0, 0, 0, 0, 0, 100, 1});
    DoEffect(Player[0], effect);
    EXPECT_TRUE(scene.m_Messages.empty());
    EXPECT_TRUE(scene.m_Effects.empty());
    EXPECT_TRUE(host.waits.empty());
}

TEST_F(PresentCommandTest, EffectsAreSizedPlacedAndClearedByEffectZero)
{
    Database.m_Effects.assign(2, cEdEffect());
    cEdEffect& def = Database.m_Effects[1];
    def.m_nWidth = 40;
    def.m_nHeight = 30;
    // The three frame times add up to 6 tenths, which is what a pausing effect waits for: 6 * 6 =
    // 36 frames, with one drawing recorded for each.
    def.m_Frames.assign(3, cEdEffectFrame());
    def.m_Frames[0].m_nTime = 2;
    def.m_Frames[1].m_nTime = 3;
    def.m_Frames[2].m_nTime = 1;
    EffectStepTable.assign(2, CheckedVector<AnimeStep>{AnimeStep{0, 6, 1}, AnimeStep{-1, 0, 1}});

    // The parameters are effect 1, position type 4, cell (2, 3), no dots, zoom 150 and no pause.
    // The zoom turns 40 x 30 into 60 x 45, and the corner lands at (384, 416).
    cEdCommand plain = Command(CMD_EFFECT, {1, 4, 2, 3, 0, 0, 150, 0});
    DoEffect(Player[0], plain);
    ASSERT_EQ(scene.m_Effects.size(), 1u);
    const cEffectObj& effect = scene.m_Effects.front();
    EXPECT_EQ(effect.m_nWidth, 60);
    EXPECT_EQ(effect.m_nHeight, 45);
    EXPECT_EQ(effect.m_bScaled, 1);
    EXPECT_DOUBLE_EQ(effect.m_dX, 12 * 32);
    EXPECT_DOUBLE_EQ(effect.m_dY, 13 * 32);
    EXPECT_TRUE(host.waits.empty());

    cEdCommand pausing = Command(CMD_EFFECT, {1, 0, 0, 0, 0, 0, 100, 1});
    DoEffect(Player[0], pausing);
    ASSERT_EQ(host.waits.size(), 1u);
    EXPECT_EQ(host.waits[0].m_nKind, kWaitEffect);
    EXPECT_EQ(host.waits[0].m_nCountDown, 36);
    EXPECT_EQ(host.drawn.size(), 36u);
    EXPECT_EQ(scene.m_Effects.size(), 2u);  // it stays and ends by its animation
    EXPECT_EQ(scene.m_Effects.back().m_bScaled, 0);

    // Number 0 is no effect of its own but clears the list, including the effect that the pausing
    // command left there.
    cEdCommand clear = Command(CMD_EFFECT, {0, 0, 0, 0, 0, 0, 100, 0});
    DoEffect(Player[0], clear);
    EXPECT_TRUE(scene.m_Effects.empty());
}

TEST_F(PresentCommandTest, BackgroundVisibilityShowsHidesAndToggles)
{
    CurStage.m_Backgrounds.assign(2, cStageBackground());
    // The reference stays good because the commands change the flag without resizing the list.
    int32_t& second = CurStage.m_Backgrounds[1].m_bShowAtStart;
    // Numbers count from 1, so 2 is the second background; 0 and 3 lie outside the list and change
    // nothing. Operation 0 shows, 1 hides and 2 toggles, while 5 is ignored. The steps build on
    // each other: the two toggles start from shown and end at shown.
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
    ASSERT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(window.requests[0].message, WM_GAME_BGM);
    EXPECT_EQ(window.requests[0].wParam, kBgmRequestSlot);
    EXPECT_EQ(window.requests[0].lParam, 3);
    // The request to the window carries the music number; the loop flag travels beside it in this
    // global.
    EXPECT_EQ(g_nStageBgmLoop.load(), 1);

    cEdCommand code = Command(CMD_CODE, {});
    code.m_strText = "def = 7";
    cCommandRun run = RunOf(code);
    // The handler table has to be filled before it is indexed on the next line.
    InstallCommandHandlers();
    CommandHandlers[CMD_CODE](chara, run);
    EXPECT_EQ(chara.m_Def.m_nDefence, 7);

    // Both tables need an entry for the number used, so a size of 4 covers effect 2.
    CharaEffectParams.assign(4, cEffectParam{});
    CharaEffectParamsReversed.assign(4, cEffectParam{});
    cEdCommand effect = Command(CMD_CHARA_EFFECT, {2, 2, 1});
    DoCharaEffect(chara, effect);
    EXPECT_EQ(chara.m_EffectRun.m_nEffect, 2);
    EXPECT_EQ(chara.m_EffectRun.m_nMode, 2);
    EXPECT_EQ(chara.m_EffectRun.m_bRepeat, 1);

    ScrEffectParams.assign(6, cEffectParam{});
    ScrEffectParamsReversed.assign(6, cEffectParam{});
    cEdCommand screen = Command(CMD_SCR_EFFECT, {5, 0, 0});
    DoScrEffect(chara, screen);
    EXPECT_EQ(scene.m_ScrEffect.m_nEffect, 5);

    cEdCommand offScreenOnly = Command(CMD_SOUND, {0});
    offScreenOnly.m_bSoundOnScreenOnly = 1;
    // The command asks for its sound only while the character is on screen, and this one is not.
    // The call still returns 0 and raises no close request.
    chara.m_bOnScreen = 0;
    EXPECT_EQ(DoSound(chara, offScreenOnly), 0);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(PresentCommandTest, ScreenColourTakesTheEightValuesInOrder)
{
    // Neighbouring values differ, so two swapped places would show up. The strength is the fourth
    // value, the flash the seventh and the repeats the eighth.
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

// Pictures 1 (10 x 6 dots) and 2 (20 x 20 dots) of the picture database as bitmap files
// of the project folder; picture 3 names a file that does not exist.
class PictureCommandTest : public PresentCommandTest {
protected:
    void SetUp() override
    {
        PresentCommandTest::SetUp();
        WriteBytes(dir.Path() + "/a.bmp", MakeBmp24(10, 6, std::vector<uint32_t>(60, 0x102030)));
        WriteBytes(dir.Path() + "/b.bmp", MakeBmp24(20, 20, std::vector<uint32_t>(400, 0x405060)));
        // Entry 0 stays blank, because picture number 0 means removal and real pictures start at
        // 1.
        Database.m_Pictures.assign(4, cEdPicture());
        Database.m_Pictures[1].m_strFileName = "a.bmp";
        Database.m_Pictures[2].m_strFileName = "b.bmp";
        Database.m_Pictures[3].m_strFileName = "missing.bmp";
    }

    // Picture `number` at stage cell (2, 3) + (1, 1) dots, zoom, display type and
    // time, pause, id flag and id.
    static cEdCommand Picture(int32_t number, int32_t zoom = 100, int32_t display = 1, int32_t pause = 0,
                              int32_t idFlag = 0, int32_t id = 0)
    {
        // Position type 4 counts stage cells, so the corner is at (2 + 10) * 32 + 1 = 385 across
        // and (3 + 10) * 32 + 1 = 417 down. The 1 after the display type is the time in tenths,
        // used when the type is timed.
        return Command(CMD_PICTURE, {number, 4, 2, 3, 1, 1, 1, zoom, display, 1, pause, 0, idFlag, id});
    }

    // Picture numbers in list order, with the surfaces' widths kept in step.
    std::vector<int32_t> Shown() const
    {
        std::vector<int32_t> numbers;
        auto surface = Off_Pic.surfaces.begin();
        for (const cPictureObj& picture : scene.m_Pictures) {
            numbers.push_back(picture.m_nPicture);
            if (surface == Off_Pic.surfaces.end()) {
                ADD_FAILURE() << "fewer surfaces than pictures";
                break;
            }
            // The width tells which bitmap a surface holds, so one inserted or dropped at the
            // wrong place is caught even when the counts agree.
            EXPECT_EQ(surface++->nWidth, picture.m_nPicture == 1 ? 10 : 20);
        }
        // Surfaces left over after the last picture would mean that a removal missed this list.
        EXPECT_TRUE(surface == Off_Pic.surfaces.end());
        EXPECT_EQ(Off_Pic.params.size(), Off_Pic.surfaces.size());
        return numbers;
    }

    TempDir dir;
};

TEST_F(PictureCommandTest, PicturesAreSizedAndPlacedByTheirCommand)
{
    cEdCommand zoomed = Picture(1, 150);
    cCommandRun run = RunOf(zoomed);
    CmdPicture(Player[0], run);
    ASSERT_EQ(scene.m_Pictures.size(), 1u);
    const cPictureObj& picture = scene.m_Pictures.front();
    // The zoom of 150 turns the bitmap's 10 x 6 into 15 x 9.
    EXPECT_EQ(picture.m_nWidth, 15);
    EXPECT_EQ(picture.m_nHeight, 9);
    EXPECT_EQ(picture.m_bScaled, 1);
    EXPECT_EQ(picture.m_nLayer, 1);
    EXPECT_DOUBLE_EQ(picture.m_dX, (2 + 10) * 32 + 1);
    EXPECT_DOUBLE_EQ(picture.m_dY, (3 + 10) * 32 + 1);
    EXPECT_EQ(Off_Pic.params.front().szFileName, "a.bmp");
    EXPECT_TRUE(host.waits.empty());
}

TEST_F(PictureCommandTest, IdsReplaceInPlaceAndPictureZeroRemoves)
{
    // The three carry id 3, no id and id 4, which leaves one between the other two that no id can
    // reach.
    for (cEdCommand command : {Picture(1, 100, 1, 0, 1, 3), Picture(2), Picture(1, 100, 1, 0, 1, 4)})
        DoPicture(Player[0], command);
    EXPECT_EQ(Shown(), (std::vector<int32_t>{1, 2, 1}));

    // Picture 2 takes over the first place along with id 3, and its wider surface must land there
    // too.
    cEdCommand replace = Picture(2, 100, 1, 0, 1, 3);
    DoPicture(Player[0], replace);
    EXPECT_EQ(Shown(), (std::vector<int32_t>{2, 2, 1}));
    EXPECT_EQ(scene.m_Pictures.front().m_nIdValue, 3);

    // An id that nobody carries removes nothing, so the next command alone accounts for the
    // shorter list.
    cEdCommand removeUnknown = Picture(0, 100, 1, 0, 1, 99);
    DoPicture(Player[0], removeUnknown);
    cEdCommand removeFour = Picture(0, 100, 1, 0, 1, 4);
    DoPicture(Player[0], removeFour);
    EXPECT_EQ(Shown(), (std::vector<int32_t>{2, 2}));

    // The picture without the id flag is never found by id, whatever its id parameter.
    cEdCommand plainWithId = Picture(1, 100, 1, 0, 0, 7);
    DoPicture(Player[0], plainWithId);
    cEdCommand removeSeven = Picture(0, 100, 1, 0, 1, 7);
    DoPicture(Player[0], removeSeven);
    EXPECT_EQ(Shown(), (std::vector<int32_t>{2, 2, 1}));

    // Number 0 without the id flag empties the whole list, pictures with and without ids alike.
    cEdCommand removeAll = Picture(0);
    DoPicture(Player[0], removeAll);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(PictureCommandTest, APausingPictureWaitsAndLeaves)
{
    struct Case {
        int32_t display, keyWait, countDown;
        std::vector<int32_t> sounds;
    };
    // Display 0 waits for a key, counts no frames and plays sound 1. Display 2 is silent and waits
    // its 1 tenth, which is 6 frames.
    const Case cases[] = {{0, 1, 0, {1}}, {2, 0, 6, {}}};
    // This picture has no pause, so it shows that the end of a wait removes the paused picture and
    // not its neighbours.
    cEdCommand staying = Picture(2);
    DoPicture(Player[0], staying);
    for (const Case& c : cases) {
        host.waits.clear();
        host.picturesDuringWait.clear();
        host.sounds.clear();
        cEdCommand command = Picture(1, 100, c.display, 1);
        DoPicture(Player[0], command);
        ASSERT_EQ(host.waits.size(), 1u);
        EXPECT_EQ(host.waits[0].m_nKind, kWaitPicture);
        EXPECT_EQ(host.waits[0].m_bKeyWait, c.keyWait);
        EXPECT_EQ(host.waits[0].m_nCountDown, c.countDown);
        EXPECT_EQ(host.picturesDuringWait[0], 2u);
        EXPECT_EQ(host.sounds, c.sounds);
        EXPECT_EQ(Shown(), std::vector<int32_t>{2});  // only the paused picture left
    }
}

TEST_F(PictureCommandTest, AMissingBitmapIsReportedAndClosesWithoutAPicture)
{
    // It has to exist before the failing command runs, so that the message box is collected here.
    ScriptedMessageBoxes boxes;
    cEdCommand staying = Picture(2);
    DoPicture(Player[0], staying);
    // The command asks for a timed pause as well, to show that a failed load starts no wait.
    cEdCommand missing = Picture(3, 100, 2, 1);
    DoPicture(Player[0], missing);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // "missing.bmp 読み込み失敗！"
    EXPECT_EQ(boxes.Boxes()[0].text, "missing.bmp \x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94\x73\x81\x49");
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(host.waits.empty());
    EXPECT_EQ(Shown(), std::vector<int32_t>{2});  // the lists stay in step

    scene.m_bCloseRequest = 1;  // a pending close: no new picture
    cEdCommand another = Picture(1);
    DoPicture(Player[0], another);
    // A pending close stops removals too, so the list is the same after both commands.
    cEdCommand removeAll = Picture(0);
    DoPicture(Player[0], removeAll);
    EXPECT_EQ(Shown(), std::vector<int32_t>{2});
}

class ItemListTest : public PresentCommandTest {};

TEST_F(ItemListTest, StageClearStopsTheList)
{
    CheckedVector<cEdCommand> list;
    list.push_back(Command(2, {2, 0, 0, 0, 0, 0, 0, 0, 0}));
    // This command would set the hero's image to 50, which makes it a marker for whether the list
    // ran on. The first command ends the list with 1.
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
    // The result 2 tells a list that ended the hero from one that was stopped by a stage clear,
    // which gives 1.
    EXPECT_EQ(Player[0].RunItemCommands(list), 2);
    EXPECT_NE(Player[0].m_nImage, 50);
}

TEST_F(ItemListTest, OnlyTheFirstMessageOfAListOpensWithSoundAndKeyLock)
{
    CheckedVector<cEdCommand> list;
    cEdCommand message = Message("abc", 0, 1, 0, 0);
    // Message builds the command with the stage's kind number, while item lists count their kinds
    // differently, so it is replaced by the item number.
    message.m_cKind = 4;
    list.push_back(message);
    list.push_back(message);
    EXPECT_EQ(Player[0].RunItemCommands(list), 0);
    // Both messages pause for a key, yet the second counts as chained to the first and leaves out
    // sound 11 and the key lock.
    EXPECT_EQ(std::count(host.sounds.begin(), host.sounds.end(), 11), 1);
    ASSERT_EQ(host.waits.size(), 2u);
    EXPECT_EQ(host.waits[0].m_nKeyLock, 10);
    EXPECT_EQ(host.waits[1].m_nKeyLock, 0);
    EXPECT_EQ(scene.m_bItemMessage, 1);
}

TEST_F(ItemListTest, EveryItemKindReachesItsCommand)
{
    // Item kind k of 2 or more is command kind k + 15; each entry acts like that command.
    Database.m_Effects.assign(2, cEdEffect());
    // The tables are made just large enough for the numbers used below: effect 1, background 1 and
    // screen effect 7.
    EffectStepTable.assign(2, CheckedVector<AnimeStep>{AnimeStep{0, 6, 1}, AnimeStep{-1, 0, 1}});
    CurStage.m_Backgrounds.assign(1, cStageBackground());
    ScrEffectParams.assign(8, cEffectParam{});
    ScrEffectParamsReversed.assign(8, cEffectParam{});
    cEdCommand code = Command(21, {});
    code.m_strText = "def = 9";
    cEdCommand status2 = Command(8, {0, 2, 1});
    for (cEdCommand* command : {&code, &status2})
        EXPECT_EQ(RunItemCommand(Player[0], *command), 0);
    const struct {
        int8_t kind;
        std::initializer_list<int32_t> params;
    } kinds[] = {{13, {1, 0, 0, 0, 0, 0, 100, 0}}, {18, {1, 1}}, {20, {4, 0}}, {15, {7, 0, 0}}};
    for (const auto& k : kinds) {
        cEdCommand command = Command(k.kind, k.params);
        EXPECT_EQ(RunItemCommand(Player[0], command), 0);
    }
    // Each check belongs to one command: the code text gives the defence 9, the status command the
    // fixed facing, kind 13 the effect, 18 the hidden background, 20 the one music request and 15
    // the screen effect.
    EXPECT_EQ(Player[0].m_Def.m_nDefence, 9);
    EXPECT_EQ(Player[0].m_Def.m_cFixedFacing, 1);
    EXPECT_EQ(scene.m_Effects.size(), 1u);
    EXPECT_EQ(CurStage.m_Backgrounds[0].m_bShowAtStart, 0);
    EXPECT_EQ(window.requests.size(), 1u);
    EXPECT_EQ(scene.m_ScrEffect.m_nEffect, 7);
    EXPECT_EQ(closeRequests, 0);
}

}  // namespace
