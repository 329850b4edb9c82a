/*
 * Checks where the volleys of each shot formation start, at which angle and speed they fly, and
 * what summon commands place on the stage. A test adds a firer, fills a shot record with Def,
 * fires it through Fire and compares the start positions and flight angles of the shots that were
 * added. SummonTest reuses the same formations but calls the summon functions and looks at Charas,
 * Items or the block cells. Angles are in degrees with 0 to the left and 90 up, while stage y
 * grows downward. Shots collect in the scene across calls, and the random generator, compatibility
 * switches and palette are shared state that tests set and put back.
 */
#include "ShotFixture.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The firer stands at screen (580, 100) .. (611, 131), stage dots (900, 420).
class ShotPatternTest : public ShotFixture {
protected:
    // With a 32 x 32 firer this puts its centre at (916, 436), so a 16 x 16 shot centred on it
    // starts at (908, 428). Most expected positions below are built from these two points.
    static constexpr double kStageX = 900.0;
    static constexpr double kStageY = 420.0;

    void TearDown() override
    {
        // The palette is global and SummonTest fills it, so it is emptied here for both fixtures.
        CommonPalette = cPalette();
        ShotFixture::TearDown();
    }

    static std::vector<std::pair<double, double>> Positions(const std::vector<cShotObj*>& shots)
    {
        std::vector<std::pair<double, double>> out;
        for (const cShotObj* shot : shots)
            out.emplace_back(shot->m_dX, shot->m_dY);
        return out;
    }

    // Rounded to six decimals so that the trigonometry's tiny errors do not break the exact
    // comparison of whole lists.
    static std::vector<double> Angles(const std::vector<cShotObj*>& shots)
    {
        std::vector<double> out;
        for (const cShotObj* shot : shots)
            out.push_back(std::round(FlightAngle(*shot) * 1e6) / 1e6);
        return out;
    }
};

using Points = std::vector<std::pair<double, double>>;

TEST_F(ShotPatternTest, StraightALaysARowAcrossTheFlight)
{
    struct Case {
        int8_t direction;
        int8_t count;
        int16_t gap;  // hbl
        Points expected;
    };
    // One hbl is 16 dots, so gap 1 gives a pitch of 16 + 16 = 32. Three shots then span 80 dots,
    // and centred on y 436 they begin at 396. On the diagonal a pitch of 16 moves each shot by 16
    // * 0.707, about 11 dots, on both axes.
    const Case cases[] = {
        // Left, from a character 32 high whose top is at stage y 420: 396, 428, 460.
        {kShotDirLeft, 3, 1, {{885, 396}, {885, 428}, {885, 460}}},
        {kShotDirRight, 1, 0, {{932, 428}}},
        {kShotDirUp, 2, 1, {{892, 404}, {924, 404}}},
        {kShotDirDown, 1, 0, {{908, 452}}},
        // Up-left from the corner: the row runs down-left to up-right.
        {kShotDirUpLeft, 2, 0, {{885, 416}, {896, 405}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.direction));
        scene.m_Shots.clear();
        cNpcObj& firer = AddFirer(kStageX, kStageY, 0);
        cEdShot def = Def(kFormStraightA, c.direction, 10, c.count);
        def.m_wFormationParams[0] = c.gap;
        const auto shots = Fire(firer, def);
        EXPECT_EQ(Positions(shots), c.expected);
        Charas.clear();
    }
}

TEST_F(ShotPatternTest, PlainVolleysFlyAlongTheirDirection)
{
    // One divided by the square root of two: a diagonal shot keeps the total speed of 2 instead of
    // getting 2 on each axis.
    constexpr double k = 0.7071067811865476;
    struct Case {
        int8_t direction;
        int32_t facing;
        double vx, vy;  // per frame at speed 2
    };
    const Case cases[] = {
        {kShotDirForward, 1, 2, 0},   {kShotDirForward, 0, -2, 0},  {kShotDirBackward, 1, -2, 0}, {kShotDirForwardY, 1, 0, 2},
        {kShotDirBackwardY, 1, 0, -2}, {kShotDirUp, 0, 0, -2},      {kShotDirDownLeft, 0, -2 * k, 2 * k},
        {kShotDirUpRight, 0, 2 * k, -2 * k},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.direction) << " facing " << c.facing);
        for (int8_t formation : {kFormStraightA, kFormStraightB}) {
            scene.m_Shots.clear();
            cNpcObj& firer = AddFirer(kStageX, kStageY, c.facing);
            // Speeds in the record are tenths of a dot, so 20 flies 2 dots per frame.
            cEdShot def = Def(formation, c.direction, 20);
            const auto shots = Fire(firer, def);
            ASSERT_EQ(shots.size(), 1u);
            EXPECT_DOUBLE_EQ(shots[0]->m_dSpeedX, c.vx);
            EXPECT_DOUBLE_EQ(shots[0]->m_dSpeedY, c.vy);
            Charas.clear();
        }
    }
}

TEST_F(ShotPatternTest, StraightBStacksAColumnOnTheFeet)
{
    struct Case {
        int8_t direction;
        int32_t facing;
        Points expected;
    };
    // The lowest shot shares the firer's bottom row: 436 + 15 = 420 + 31. The next one sits 32
    // higher. The horizontal part of the direction picks the side, even against the facing; the
    // facing decides only for straight up and down.
    const Case cases[] = {
        {kShotDirRight, 0, {{932, 436}, {932, 404}}},
        {kShotDirUpLeft, 1, {{885, 436}, {885, 404}}},
        {kShotDirUp, 1, {{932, 436}, {932, 404}}},  // in front of the firer
        {kShotDirDown, 0, {{885, 436}, {885, 404}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.direction));
        scene.m_Shots.clear();
        cNpcObj& firer = AddFirer(kStageX, kStageY, c.facing);
        cEdShot def = Def(kFormStraightB, c.direction, 10, 2);
        def.m_wFormationParams[0] = 1;
        EXPECT_EQ(Positions(Fire(firer, def)), c.expected);
        Charas.clear();
    }
}

TEST_F(ShotPatternTest, SpreadFansOutAroundTheMiddleAngle)
{
    struct Case {
        int8_t count;
        int16_t gapAngle;
        int16_t angle;
        std::vector<double> expected;
    };
    // The fan starts half its width before the middle angle. Four shots at 10 degrees begin 15
    // before 0, which is 345, and an even count leaves no shot on the middle angle itself.
    const Case cases[] = {
        {4, 10, 0, {345, 355, 5, 15}},
        {3, 10, 0, {350, 0, 10}},
        {2, 30, 90, {75, 105}},  // an angle offset turns the whole fan
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.count));
        scene.m_Shots.clear();
        cNpcObj& firer = AddFirer(kStageX, kStageY, 0);
        cEdShot def = Def(kFormSpread, kShotDirLeft, 20, c.count);
        def.m_wFormationParams[0] = c.gapAngle;
        def.m_wAngle = c.angle;
        const auto shots = Fire(firer, def);
        EXPECT_EQ(Angles(shots), c.expected);
        for (const cShotObj* shot : shots) {
            // All shots of the fan start on the same point; only their directions differ.
            EXPECT_EQ(shot->m_dX, 885);
            EXPECT_EQ(shot->m_dY, 428);
            EXPECT_NEAR(std::hypot(shot->m_dSpeedX, shot->m_dSpeedY), 2.0, 1e-12);
        }
        Charas.clear();
    }
}

TEST_F(ShotPatternTest, ExplodeFiresRoundFromTheCentre)
{
    cNpcObj& firer = AddFirer(kStageX, kStageY, 0);
    cEdShot def = Def(kFormExplode, kShotDirUp, 20, 8);
    const auto shots = Fire(firer, def);
    // The first shot takes the record's direction, 90 for up, and the others follow in steps of
    // 360 / 8 = 45 degrees.
    EXPECT_EQ(Angles(shots), (std::vector<double>{90, 135, 180, 225, 270, 315, 0, 45}));
    // The round brackets matter: they ask for 8 copies of the point.
    EXPECT_EQ(Positions(shots), Points(8, {908, 428}));
}

TEST_F(ShotPatternTest, SurroundClosesInOnTheReference)
{
    cNpcObj& firer = AddFirer(kStageX, kStageY, 0);
    cEdShot def = Def(kFormSurround, kShotDirLeft, 20, 4);
    def.m_wFormationParams[0] = 2;  // 32 dots
    def.m_cFormationTarget = 2;     // around the firer
    // Each shot starts on the side opposite to its flight. The one at angle 0 flies left, so its
    // centre is 32 dots to the right of the reference: 916 + 32 - 8 = 940.
    const auto shots = Fire(firer, def);
    // Rounded by adding a half and truncating toward zero: -31.5 gives -31.
    EXPECT_EQ(Positions(shots), (Points{{940, 428}, {908, 460}, {877, 428}, {908, 397}}));
    EXPECT_EQ(Angles(shots), (std::vector<double>{0, 90, 180, 270}));
}

TEST_F(ShotPatternTest, LightningComesInFromTheViewEdgeInStreams)
{
    // The view starts at stage dot 320, so this centre is stage (636, 536). The two streams at x
    // 620 and 636 lie evenly around 636.
    PlaceHero(300, 200);  // centre (316, 216)
    cNpcObj& firer = AddFirer(kStageX, kStageY, 0);
    cEdShot def = Def(kFormLightning, kShotDirDown, 20, 2);
    def.m_cFormationTarget = 1;     // lined up with the hero
    def.m_wFormationParams[0] = 1;  // 16 dots within a stream
    def.m_wFormationParams[1] = 2;  // two streams
    def.m_wFormationParams[2] = 1;  // 16 dots apart
    // The list runs across the streams first and then along the flight. The first pair starts on
    // the view's top row 320, and the next is 32 dots further in, a shot's 16 plus the gap of 16.
    EXPECT_EQ(Positions(Fire(firer, def)), (Points{{620, 320}, {636, 320}, {620, 352}, {636, 352}}));

    SystemData.m_bCompatThunderShot = 1;  // the gap is not used between the shots
    EXPECT_EQ(Positions(Fire(firer, def)), (Points{{620, 320}, {636, 320}, {620, 336}, {636, 336}}));

    SystemData.m_bCompatThunderShot = 0;
    def.m_cDirection = kShotDirLeft;
    def.m_wFormationParams[1] = 3;  // three streams: the first moved back by one spacing
    // The view's right edge is at 320 + 640 = 960, so the first shots start at 944. The middle
    // stream at y 528 has its centre on the hero's 536.
    EXPECT_EQ(Positions(Fire(firer, def)),
              (Points{{944, 512}, {944, 528}, {944, 544}, {912, 512}, {912, 528}, {912, 544}}));

    // With no streams there is nothing to fire, whatever the count says.
    def.m_wFormationParams[1] = 0;
    EXPECT_TRUE(Fire(firer, def).empty());
}

TEST_F(ShotPatternTest, FormationsAroundAMissingTargetFireNothing)
{
    cNpcObj& firer = AddFirer(kStageX, kStageY, 0);
    for (int8_t formation : {kFormLightning, kFormSurround}) {
        for (int8_t reference : {0, 3}) {
            cEdShot def = Def(formation, kShotDirDown, 20, 3);
            def.m_cFormationTarget = reference;
            // One stream is set because zero streams would already give an empty volley; the
            // result must come from the missing reference.
            def.m_wFormationParams[1] = 1;
            EXPECT_TRUE(Fire(firer, def).empty()) << int(formation) << " " << int(reference);
        }
    }
    cEdShot odd = Def(kFormStraightA, 13, 20);  // no such direction
    EXPECT_TRUE(Fire(firer, odd).empty());
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(ShotPatternTest, EveryCloneFiresItsOwnVolley)
{
    cNpcObj& firer = AddFirer(kStageX, kStageY, 1);
    cEdShot def = Def(kFormStraightA, kShotDirLeft, 10);
    // The clones come on top of the original volley, so 2 clones make 3 volleys. Volley c adds its
    // clone values c times: angle 10 * c, speed 1 + c, x offset 5 * c.
    def.m_cShotClones = 2;
    def.m_wAngleClone = 10;
    def.m_wSpeedClone = 10;
    def.m_wOffsetXClone = 5;
    def.m_bDistanceOn = 1;
    def.m_wDistance = 3;
    def.m_wDistanceClone = 1;
    const auto shots = Fire(firer, def);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(Angles(shots), (std::vector<double>{0, 10, 20}));
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(shots[c]->m_sCloneNo, c);
        EXPECT_NEAR(std::hypot(shots[c]->m_dSpeedX, shots[c]->m_dSpeedY), 1.0 + c, 1e-12);
        EXPECT_EQ(shots[c]->m_dX, 885 + 5 * c);
        // Range (3 + c) hbl less the width, at 1 + c dots per step.
        EXPECT_EQ(shots[c]->m_nRangeSteps, static_cast<int32_t>((3 + c) * 16 - 16) / (1 + c));
    }

    // Mirrored for a firer facing right: 30 becomes 330.
    cEdShot mirrored = Def(kFormStraightA, kShotDirLeft, 10);
    mirrored.m_wAngle = 30;
    mirrored.m_bMirrorAngle = 1;
    EXPECT_EQ(Angles(Fire(firer, mirrored)), std::vector<double>{330});
}

TEST_F(ShotPatternTest, SpreadIsOneDrawPerVolleyForAllItsObjects)
{
    cNpcObj& firer = AddFirer(kStageX, kStageY, 0);
    // No gap angle is set, so the three shots of a volley share one angle and any difference
    // between them would come from the random spread.
    cEdShot def = Def(kFormSpread, kShotDirLeft, 20, 3);
    def.m_wSpread = 5;
    def.m_cShotClones = 2;
    std::vector<double> seen;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        GameSrand(seed);
        const auto shots = Fire(firer, def);
        ASSERT_EQ(shots.size(), 9u);
        for (int volley = 0; volley < 3; ++volley) {
            const double angle = FlightAngle(*shots[static_cast<size_t>(volley * 3)]);
            // Brings angles just below 360 back to small negative offsets: 357 becomes -3.
            const double offset = angle > 180.0 ? angle - 360.0 : angle;
            EXPECT_GE(offset, -5.0 - 1e-9);
            EXPECT_LE(offset, 5.0 + 1e-9);
            for (int i = 1; i < 3; ++i)
                EXPECT_NEAR(FlightAngle(*shots[static_cast<size_t>(volley * 3 + i)]), angle, 1e-9);
            seen.push_back(std::round(offset));
        }
        // Three volleys took three draws.
        GameSrand(seed);
        GameRand();
        GameRand();
        GameRand();
        const int32_t expectedNext = GameRand();
        GameSrand(seed);
        Fire(firer, def);
        EXPECT_EQ(GameRand(), expectedNext);
        scene.m_Shots.clear();
    }
    // Guards against a spread that is in range but constant: the 60 rounded offsets must not all
    // be equal.
    EXPECT_NE(std::count(seen.begin(), seen.end(), seen[0]), static_cast<long>(seen.size()));
}

TEST_F(ShotPatternTest, AimAngleRoundsTowardTheTargetsCentre)
{
    cNpcObj& firer = AddFirer(kStageX, kStageY, 1);
    cEdShot def = Def(kFormStraightA, kShotDirLeft, 20);
    cShotParams params;
    // Without a target the angle follows the facing, 180 to the right and 0 to the left.
    EXPECT_EQ(AimAngle(900, 400, firer, def, params), 180);  // no target: ahead
    firer.m_nDir = 0;
    EXPECT_EQ(AimAngle(900, 400, firer, def, params), 0);

    cNpcObj& target = AddFirer(kStageX, kStageY, 0);  // centre: stage (916, 436)
    firer.m_pTarget = &target;
    struct Case {
        int32_t x, y, angle;
    };
    // The points are where the shot starts. From (816, 437) the target is 100 dots right and 1 up,
    // an angle of 179.43 that rounds to 179. Straight left gives 360, not 0, so callers can meet
    // both values for one direction.
    const Case cases[] = {
        {816, 436, 180},   // target to the right
        {816, 437, 179},   // -0.57 degrees off: rounded to the nearest degree
        {916, 536, 90},    // target above
        {1016, 336, 315},  // target down-left
        {1016, 436, 360},  // exactly left: 180 + 180.5 truncated
    };
    for (const Case& c : cases)
        EXPECT_EQ(AimAngle(c.x, c.y, firer, def, params), c.angle) << c.x << ", " << c.y;

    // A target carried by a running auto-scroll while the shot is not: the angle of the
    // aiming speed, truncated, and the speed of the volley taken from it.
    EXPECT_EQ(AimAngle(716, 437, firer, def, params), 180);  // -0.29 degrees, rounded
    scene.m_ScrollX.m_bAutoScroll = 1;
    target.m_bFollowScroll = 1;
    params.speed = 0.0;
    // The same 179.71 degrees as above, now truncated instead of rounded. The speed, set to 0
    // beforehand, has to be filled in by the call.
    EXPECT_EQ(AimAngle(716, 437, firer, def, params), 179);
    EXPECT_NEAR(params.speed, 2.0, 1e-12);
    // Both are switched off again, so the volley below is aimed by the plain rule.
    scene.m_ScrollX.m_bAutoScroll = 0;
    target.m_bFollowScroll = 0;

    // An aimed column flies at the target from its first object's centre (893, 444).
    target.m_dX = kStageX + 200;
    target.m_dY = kStageY + 8;
    target.ClampX();
    target.ClampY();
    target.UpdateScreenRect();
    cEdShot aimed = Def(kFormStraightB, kShotDirLeft, 20);
    aimed.m_bAimAtTarget = 1;
    EXPECT_EQ(Angles(Fire(firer, aimed)), std::vector<double>{180});
}

TEST_F(ShotPatternTest, ShiftWithAnglePlacesTheVolleyAroundTheFirer)
{
    cNpcObj& firer = AddFirer(kStageX, kStageY, 0);
    cEdShot def = Def(kFormStraightA, kShotDirLeft, 20);
    def.m_wAngle = 90;  // up
    def.m_bShiftWithAngle = 1;
    const auto shots = Fire(firer, def);
    ASSERT_EQ(shots.size(), 1u);
    // Centred over the firer, its near edge 24 dots above the firer's centre.
    EXPECT_NEAR(shots[0]->m_dX, 908, 1.0);
    EXPECT_NEAR(shots[0]->m_dY, 436 - 24 - 8, 1.0);
    EXPECT_NEAR(FlightAngle(*shots[0]), 90.0, 1e-9);

    // The start now follows the record's direction, as for an ordinary shot to the left, and the
    // angle turns only the flight.
    def.m_bShiftWithAngle = 0;  // the plain place, flying up
    EXPECT_EQ(Positions(Fire(firer, def)), (Points{{885, 428}}));
}

// Summons: one volley of the command's formation, created by the play scene.
class SummonTest : public ShotPatternTest {
protected:
    // Entry 1 of each palette list is the one that gets summoned. The serials start at known
    // values so the tests can check the ids handed out.
    void SetUp() override
    {
        ShotPatternTest::SetUp();
        CommonPalette.m_Blocks.assign(2, cEdBlock());
        CommonPalette.m_Blocks[1].m_wGraphic = 5;
        CommonPalette.m_Blocks[1].m_cBlockType = 1;
        CommonPalette.m_Charas.assign(2, cEdChara());
        CommonPalette.m_Charas[1] = Walker();
        CommonPalette.m_Items.assign(2, cEdItem());
        CommonPalette.m_Items[1].m_wGraphic = 3;
        CurStage.m_ItemChara = HitRange{20, 20};
        scene.m_nCharaSerial = 100;
        scene.m_nItemSerial = 200;
    }

    cEdShot Summon(int8_t kind, int8_t formation, int8_t count)
    {
        // The running command points at this object, so changing its kind here changes what the
        // summon functions see.
        command.m_cKind = kind;
        cEdShot def = Def(formation, kShotDirRight, 0, count);
        def.m_cSummonPalette = 0;
        def.m_wSummonDef = 1;
        return def;
    }
};

TEST_F(SummonTest, CharactersComeWithTheirCopiesAndSerials)
{
    cNpcObj& summoner = AddFirer(kStageX, kStageY, 1);
    CommonPalette.m_Charas[1].m_cClones = 2;
    CommonPalette.m_Charas[1].m_wOffsetXClone = 40;
    cEdShot def = Summon(CMD_SUMMON_CHARA, kFormStraightA, 1);
    // With this setting the summoned characters join side 4 of the record, not side 1 of the
    // summoner.
    def.m_cSummonSide = 2;
    def.m_cSide = 4;
    def.m_bFaceAway = 1;
    def.m_bLifetimeOn = 1;
    // Ten units become 60 steps of life, six steps each.
    def.m_wLifetime = 10;
    // The second copy lands in a wall.
    Cell(30, 14).m_wGraphic = 1;
    Cell(30, 14).m_cBlockType = 1;
    Cell(30, 14).m_cExemptFaction = -1;
    SummonCharaByCommand(summoner, run, def);

    ASSERT_EQ(Charas.size(), 3u);
    std::vector<int32_t> ids;
    // The first character is the summoner, so the check starts with the second.
    for (auto it = std::next(Charas.begin()); it != Charas.end(); ++it) {
        ids.push_back(it->m_nId);
        EXPECT_EQ(it->m_nSide, 4);
        EXPECT_EQ(it->m_nDir, 0);  // turned away from the summoner
        EXPECT_EQ(it->m_nLife, 60);
        EXPECT_EQ(scene.m_CharaGroups[4].back() == &*it || scene.m_CharaGroups[4].front() == &*it, true);
    }
    // Three characters are tried and two placed. The ids have no hole, so a refused copy uses up
    // no serial.
    EXPECT_EQ(ids, (std::vector<int32_t>{100, 101}));
    EXPECT_EQ(scene.m_nCharaSerial, 102);
    EXPECT_EQ(scene.m_CharaGroups[4].size(), 2u);
    // The hero's record of who targets it names only the placed characters.
    for (cCharaObj* chara : Player[0].m_vTargetedBy) {
        bool placed = false;
        for (cNpcObj& c : Charas)
            placed = placed || chara == &c;
        EXPECT_TRUE(placed);
    }

    // A definition played by a player is never summoned.
    CommonPalette.m_Charas[1].m_cControl = 0;
    SummonCharaByCommand(summoner, run, def);
    EXPECT_EQ(Charas.size(), 3u);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(SummonTest, ItemsOnlyInsideTheStage)
{
    cNpcObj& summoner = AddFirer(kStageX, kStageY, 1);
    cEdShot def = Summon(CMD_SUMMON_ITEM, kFormStraightA, 1);
    CommonPalette.m_Items[1].m_wOffsetX = 3;
    SummonItemByCommand(summoner, run, def);
    ASSERT_EQ(Items.size(), 1u);
    const cItemObj& item = Items.front();
    EXPECT_EQ(item.m_nId, 200);
    EXPECT_EQ(scene.m_nItemSerial, 201);
    // To the right of the summoner: x 932, plus the hot spot 6 and the offset 3.
    EXPECT_DOUBLE_EQ(item.m_dX, 932 + 6 + 3);

    scene.SummonItem(Items, -40.0, 500.0, 0, def, CommonPalette.m_Items[1], scene.m_nItemSerial);
    EXPECT_EQ(Items.size(), 1u);
    // The palette has two entries, so index 2 is the first one past the end. It has to be turned
    // down without a guarded-access report, which closeRequests checks below.
    def.m_wSummonDef = 2;  // beyond the palette: nothing
    SummonItemByCommand(summoner, run, def);
    EXPECT_EQ(Items.size(), 1u);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(SummonTest, BlockSummonsTakeTheCellNearTheBoxCentre)
{
    cEdShot def = Summon(CMD_SUMMON_BLOCK, kFormStraightA, 1);
    const cEdBlock& block = CommonPalette.m_Blocks[1];
    struct Case {
        double x;
        int32_t column;
    };
    // Column 21 begins at dot 672. The box centres lie at 671.4 and 671.5, and only the second
    // rounds up to 672.
    for (const Case& c : {Case{15.4 + 32 * 20, 20}, Case{15.5 + 32 * 20, 21}}) {
        SCOPED_TRACE(c.x);
        // Both cells are emptied for each case, or the block of the first case would still stand
        // in column 20.
        Cell(20, 15) = cBlockCell();
        Cell(21, 15) = cBlockCell();
        scene.SummonBlock(c.x, 15 * 32, 0, def, block);
        EXPECT_EQ(Cell(c.column, 15).m_wGraphic, 5);
        EXPECT_EQ(Cell(c.column == 20 ? 21 : 20, 15).m_wGraphic, 0);
    }
}

TEST_F(SummonTest, AToggleVolleyChangesACellOnce)
{
    cNpcObj& summoner = AddFirer(kStageX, kStageY, 1);
    cEdShot def = Summon(CMD_SUMMON_BLOCK, kFormSpread, 3);  // three objects on one point
    def.m_cBlockSummonType = 2;
    // Dot 948 is in column 29 and dot 436 in row 13. The summoned 32 x 32 box starts at (932,
    // 420), and its centre picks the cell.
    const int32_t column = (932 + 16) >> 5;
    const int32_t row = (420 + 16) >> 5;
    SummonBlockByCommand(summoner, run, def);
    EXPECT_EQ(Cell(column, row).m_wGraphic, 5);
    SummonBlockByCommand(summoner, run, def);  // the next volley takes it away
    EXPECT_EQ(Cell(column, row).m_wGraphic, 0);

    // A cell locked against summons keeps its block; the old rule also refuses an
    // empty locked cell.
    def.m_cBlockSummonType = 0;
    // The cell is empty at this point, since the second volley took its block away. A lock alone
    // therefore does not stop a block from being placed under the current rule.
    Cell(column, row).m_bNoSummonChange = 1;
    SummonBlockByCommand(summoner, run, def);
    EXPECT_EQ(Cell(column, row).m_wGraphic, 5);
    Cell(column, row) = cBlockCell();
    // Resetting the cell also removed the lock, so it is set again before the old rule is tried.
    Cell(column, row).m_bNoSummonChange = 1;
    SystemData.m_bCompatBlockSummon = 1;
    SummonBlockByCommand(summoner, run, def);
    EXPECT_EQ(Cell(column, row).m_wGraphic, 0);
    // The switch is global and would change later summons if left on.
    SystemData.m_bCompatBlockSummon = 0;
}

TEST_F(SummonTest, ABlockFailsOnTheHeroOnlyWhenAsked)
{
    cNpcObj& summoner = AddFirer(kStageX, kStageY, 1);
    cHeroObj& hero = Player[0];
    hero.m_nSide = 0;
    hero.m_nHitW = hero.m_nHitH = 20;
    // The hero covers x 952 to 971 and y 424 to 443. The cell covers 928 to 959 and 416 to 447, so
    // they overlap in 8 columns.
    hero.m_dX = 932 + 16 + 4;
    hero.m_dY = 420 + 4;
    hero.m_dRight = hero.m_dX + 19;
    hero.m_dBottom = hero.m_dY + 19;
    const int32_t column = (932 + 16) >> 5;
    const int32_t row = (420 + 16) >> 5;

    cEdShot def = Summon(CMD_SUMMON_BLOCK, kFormStraightA, 1);
    def.m_bFailOnHero = 1;
    SummonBlockByCommand(summoner, run, def);
    EXPECT_EQ(Cell(column, row).m_wGraphic, 0);  // put back
    // The wait is set even though the block was put back.
    EXPECT_EQ(hero.m_nModeChangeWait, 2);

    // Cleared so that the last check shows the successful summon setting it anew.
    hero.m_nModeChangeWait = 0;
    def.m_bFailOnHero = 0;
    SummonBlockByCommand(summoner, run, def);
    EXPECT_EQ(Cell(column, row).m_wGraphic, 5);
    EXPECT_EQ(hero.m_nModeChangeWait, 2);  // not crushed for two steps
}

}  // namespace
