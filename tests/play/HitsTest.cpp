/*
 * Builds small stages by hand and checks what the hit passes do to HP, trigger flows, sounds and
 * shots, and which result code they return. Each case makes its own HitStage, adds characters and
 * shots with explicit boxes, calls DetectHits on the global Charas list and reads the objects back
 * through the references it kept. Player, Charas, CurStage and g_pPlayHost are globals, so a case
 * must create its stage before it sets any of them. The later tests call KillChara directly to
 * separate the death rules from the overlap tests.
 */
#include "play/RunningStage.h"

#include "FakePlayHost.h"
#include "data/CommandKinds.h"
#include "play/HitPasses.h"
#include "play/ShotObj.h"

#include "TriggerFlows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A stage with side lists, a hero of side 0 far away and a play host that records
// the requested sounds.
class HitStage : public RunningStage {
public:
    FakePlayHost host;

    HitStage()
    {
        // A side is used as an index into these lists, so the tests can use sides 0 to 7.
        scene.m_CharaGroups.assign(8, {});
        scene.m_ShotGroups.assign(8, {});
        scene.m_nSubStep = 1;
        g_pPlayHost = &host;
        Player.resize(1);
        cHeroObj& hero = Player[0];
        hero.m_nCtrl = 0;
        hero.m_nSide = 0;
        hero.m_Def.m_nHp = 50;
        hero.m_nHp = 50;
        hero.m_bActive = 1;
        hero.m_bOnScreen = 1;
        // Both hero boxes end at 10 while the tests place their objects from 100 on, so the hero
        // takes part only where a test moves one of its boxes.
        hero.m_BoxShot.rect = RectD{0, 0, 10, 10};
        hero.m_BoxChara.rect = RectD{0, 0, 10, 10};
        // The group keeps the address of the hero, so Player[0] must stay where it is while the
        // stage is in use.
        scene.m_CharaGroups[0].push_back(&hero);
    }
    // The body runs before the member host is destroyed, so the global pointer does not outlive
    // the object it points to.
    ~HitStage() { g_pPlayHost = nullptr; }

    // A character of `side` whose shot and body boxes are `box`, with a flow for each
    // trigger that the passes start.
    cNpcObj& Chara(int32_t side, const RectD& box, int32_t hp = 100)
    {
        cEdChara def;
        def.m_wGraphic = 1;
        def.m_nHp = hp;
        def.m_cControl = 1;
        def.m_cFaction = static_cast<int8_t>(side);
        def.m_flows.clear();
        AddWaitFlows(def, {TRG_HIT_SHOT, TRG_HIT_CHARA});
        Charas.emplace_back();
        cNpcObj& chara = Charas.back();
        // The list has already grown here, so the first character of an empty list gets 2 and the
        // next one 3.
        chara.Create(static_cast<int32_t>(Charas.size()) + 1, def, nullptr, 700, 500, 0);
        // Side, flags and boxes are set after Create so that they replace whatever it stored. The
        // position 700, 500 has no part in the overlaps, which the passes take from the boxes.
        chara.m_nSide = side;
        chara.m_bActive = 1;
        chara.m_bOnScreen = 1;
        chara.m_BoxShot.rect = box;
        chara.m_BoxChara.rect = box;
        scene.m_CharaGroups[static_cast<size_t>(side)].push_back(&chara);
        // Tests keep this reference while they add more characters, and the side list holds the
        // same address, so Charas must not move its elements when it grows.
        return chara;
    }

    // Fills a local shot, stores a copy in the scene and registers that copy with its side. The
    // side list must get the address of the stored shot, because the local one is gone on return.
    cShotObj& Shot(int32_t side, const RectD& box, int32_t power = 10)
    {
        cShotObj shot;
        shot.m_nSide = side;
        shot.m_bIsShot = 1;
        shot.m_bOnScreen = 1;
        shot.m_Def.m_nPower = power;
        shot.m_dHitL = box.left;
        shot.m_dHitT = box.top;
        shot.m_dHitR = box.right;
        shot.m_dHitB = box.bottom;
        scene.m_Shots.push_back(shot);
        scene.m_ShotGroups[static_cast<size_t>(side)].push_back(&scene.m_Shots.back());
        return scene.m_Shots.back();
    }

    // Compares addresses without reading `shot`, so it can be asked about a shot that a pass has
    // already removed. Ask before adding further shots, since a new one could get the freed
    // address.
    bool Has(const cShotObj& shot) const
    {
        for (const cShotObj& s : scene.m_Shots)
            if (&s == &shot)
                return true;
        return false;
    }

    int32_t Count(int32_t sound) const { return static_cast<int32_t>(std::count(host.sounds.begin(), host.sounds.end(), sound)); }
};

// kAway starts at 300 on both axes and kBox ends at 131, so the two cannot meet.
const RectD kBox{100, 100, 131, 131};
const RectD kAway{300, 300, 331, 331};

// One shot of side 1 meets one character per row, its box sharing only the corner from 120 to 131
// with kBox. A full hit takes the power from the HP: 100 - 10 = 90.
TEST(Hits, ShotsAgainstCharacters)
{
    struct Case {
        const char* name;
        int32_t charaSide;
        // With 1 the shot is used up and the trigger starts but the HP stays at 100; with 2 the
        // shot passes as if nobody were there.
        int8_t invincible;
        // 0 is the sword row: the attack stays after its hit and records the character, as a
        // piercing shot does.
        int32_t isShot;
        int8_t pierce;
        int32_t power;
        int32_t noDamageOffScreen;
        int32_t charaOnScreen;
        bool triggered;
        int32_t hp;
        bool shotStays;
        // Number of characters the shot remembers as hit. It is compared only where the shot
        // stays, since a removed shot cannot be read.
        size_t recorded;
    };
    const Case cases[] = {
        {"other side, plain shot", 2, 0, 1, 0, 10, 0, 1, true, 90, false, 0},
        {"same side", 1, 0, 1, 0, 10, 0, 1, false, 100, true, 0},
        {"invincible, shots hit", 2, 1, 1, 0, 10, 0, 1, true, 100, false, 0},
        {"invincible, shots pass", 2, 2, 1, 0, 10, 0, 1, false, 100, true, 0},
        {"piercing shot", 2, 0, 1, 1, 10, 0, 1, true, 90, true, 1},
        {"sword", 2, 0, 0, 0, 10, 0, 1, true, 90, true, 1},
        {"harmless shot", 2, 0, 1, 0, 0, 0, 1, true, 100, true, 0},
        {"off screen, no damage there", 2, 0, 1, 0, 10, 1, 0, false, 100, true, 0},
        {"off screen, damage anywhere", 2, 0, 1, 0, 10, 0, 0, true, 90, false, 0},
    };
    for (const Case& c : cases) {
        HitStage stage;
        CurStage.m_bNoDamageOffScreen = c.noDamageOffScreen;
        cNpcObj& chara = stage.Chara(c.charaSide, kBox);
        chara.m_Def.m_cInvincible = c.invincible;
        chara.m_bOnScreen = c.charaOnScreen;
        cShotObj& shot = stage.Shot(1, RectD{120, 120, 140, 140}, c.power);
        shot.m_bIsShot = c.isShot;
        shot.m_Def.m_cPierceCharas = c.pierce;

        EXPECT_EQ(stage.scene.DetectHits(Charas), 0) << c.name;
        EXPECT_EQ(FlowRunning(chara, TRG_HIT_SHOT), c.triggered) << c.name;
        EXPECT_EQ(chara.m_nHp, c.hp) << c.name;
        // This must be an ASSERT: if the shot were gone against expectation, reading its
        // m_HitChars below would touch a destroyed object.
        ASSERT_EQ(stage.Has(shot), c.shotStays) << c.name;
        EXPECT_EQ(stage.scene.m_ShotGroups[1].size(), c.shotStays ? 1u : 0u) << c.name;
        if (c.shotStays) {
            EXPECT_EQ(shot.m_HitChars.size(), c.recorded) << c.name;
        }
        // The sound follows contact and power, not lost HP: the first invincible row plays it with
        // HP still 100, while the harmless shot starts the trigger in silence.
        EXPECT_EQ(stage.Count(kSoundHit), c.triggered && c.power != 0 ? 1 : 0) << c.name;
    }
}

TEST(Hits, AHitShotPassesEachCharacterOnce)
{
    HitStage stage;
    cNpcObj& first = stage.Chara(2, kBox);
    cNpcObj& second = stage.Chara(2, kBox);
    cShotObj& piercing = stage.Shot(1, kBox);
    piercing.m_Def.m_cPierceCharas = 1;
    ASSERT_EQ(stage.scene.DetectHits(Charas), 0);
    // Clearing the immunity leaves the shot's own record as the only thing that can prevent a
    // second hit. Without that record the HP would be 80 here, not 90.
    first.m_nImmune = second.m_nImmune = 0;
    ASSERT_EQ(stage.scene.DetectHits(Charas), 0);
    EXPECT_EQ(first.m_nHp, 90);
    EXPECT_EQ(second.m_nHp, 90);

    // A shot that does not pierce still hits both characters of the side it meets.
    stage.scene.m_Shots.clear();
    // The side list holds pointers into m_Shots, so it has to be emptied together with it, before
    // the next pass.
    stage.scene.m_ShotGroups[1].clear();
    cShotObj& plain = stage.Shot(1, kBox);
    first.m_nImmune = second.m_nImmune = 0;
    ASSERT_EQ(stage.scene.DetectHits(Charas), 0);
    // Both drop from 90 to 80, so the shot is not taken away at its first hit but still reaches
    // the second character.
    EXPECT_EQ(first.m_nHp, 80);
    EXPECT_EQ(second.m_nHp, 80);
    EXPECT_FALSE(stage.Has(plain));
}

TEST(Hits, ShotsHitOnlyOnTheScheduledSteps)
{
    HitStage stage;
    CurStage.m_nHitPrecision = 2;
    // Step n looks at entry n - 1: step 2 reads the 0 and leaves the HP at 100, step 1 reads the 1
    // and the same waiting shot hits.
    stage.scene.m_SubStepSchedule.assign(2, 0);
    stage.scene.m_SubStepSchedule[0] = 1;
    cNpcObj& chara = stage.Chara(2, kBox);
    stage.Shot(1, kBox);
    stage.scene.m_nSubStep = 2;
    ASSERT_EQ(stage.scene.DetectHits(Charas), 0);
    EXPECT_EQ(chara.m_nHp, 100);
    stage.scene.m_nSubStep = 1;
    ASSERT_EQ(stage.scene.DetectHits(Charas), 0);
    EXPECT_EQ(chara.m_nHp, 90);
}

TEST(Hits, DeadlyHits)
{
    // A defeated computer character plays sound 9 and dies; the hero's death is result 2.
    {
        HitStage stage;
        // 10 HP against power 10 gives exactly 0, which already counts as defeated.
        cNpcObj& chara = stage.Chara(2, kBox, 10);
        stage.Shot(1, kBox);
        EXPECT_EQ(stage.scene.DetectHits(Charas), 0);
        EXPECT_EQ(chara.m_bDead, 1);
        EXPECT_EQ(stage.Count(kSoundDefeated), 1);
        // The defeat sound replaces the hit sound; the two are not played together.
        EXPECT_EQ(stage.Count(kSoundHit), 0);
    }
    {
        HitStage stage;
        Player[0].m_BoxShot.rect = kBox;
        stage.Shot(1, kBox, 80);
        EXPECT_EQ(stage.scene.DetectHits(Charas), 2);
        EXPECT_EQ(stage.Count(kSoundDefeated), 0);
    }
    {
        HitStage stage;
        // Only the body box is moved, so this death comes from the touch: 60 body power against
        // the hero's 50 HP.
        Player[0].m_BoxChara.rect = kBox;
        cNpcObj& enemy = stage.Chara(1, kBox);
        enemy.m_Def.m_nBodyPower = 60;
        EXPECT_EQ(stage.scene.DetectHits(Charas), 2);
    }
}

// Each side loses the other's body power, so with 5 and 7 A ends at 100 - 7 = 93 and B at 100 - 5
// = 95. A touch without any power still starts both triggers, whereas a shared side or a block
// character stops damage and triggers for both.
TEST(Hits, BodyAttacks)
{
    struct Case {
        const char* name;
        int32_t sideB;
        int8_t blockB;
        int32_t powerA;
        int32_t powerB;
        int32_t hpA;
        int32_t hpB;
        bool touched;
    };
    const Case cases[] = {
        {"both attack", 2, 0, 5, 7, 93, 95, true},
        {"one attacks", 2, 0, 0, 7, 93, 100, true},
        {"neither attacks", 2, 0, 0, 0, 100, 100, true},
        {"same side", 1, 0, 5, 7, 100, 100, false},
        {"block character", 2, 1, 5, 7, 100, 100, false},
    };
    for (const Case& c : cases) {
        HitStage stage;
        cNpcObj& a = stage.Chara(1, kBox);
        cNpcObj& b = stage.Chara(c.sideB, RectD{120, 120, 150, 150});
        a.m_Def.m_nBodyPower = c.powerA;
        b.m_Def.m_nBodyPower = c.powerB;
        b.m_Def.m_cBlock = c.blockB;
        // Twice: the no-damage time against the attacker holds off the second touch.
        for (int frame = 0; frame < 2; ++frame)
            ASSERT_EQ(stage.scene.DetectHits(Charas), 0) << c.name;
        EXPECT_EQ(a.m_nHp, c.hpA) << c.name;
        EXPECT_EQ(b.m_nHp, c.hpB) << c.name;
        EXPECT_EQ(FlowRunning(a, TRG_HIT_CHARA), c.touched) << c.name;
        EXPECT_EQ(FlowRunning(b, TRG_HIT_CHARA), c.touched) << c.name;
        // One sound covers the touch, even when both characters lose HP.
        EXPECT_EQ(stage.Count(kSoundHit), c.powerA + c.powerB > 0 && c.touched ? 1 : 0) << c.name;
    }
}

TEST(Hits, ShotsAgainstShots)
{
    struct Case {
        const char* name;
        // A shot goes when its own vanish flag is set and its value is not above the other's, so
        // equal values remove both. The values are signed: -3 loses to 5, while read as an
        // unsigned byte it would be 253 and win.
        int8_t vanishA, valueA, vanishB, valueB;
        RectD boxB;
        bool aStays, bStays;
    };
    const Case cases[] = {
        {"equal values", 1, 3, 1, 3, kBox, false, false},
        {"lower vanishes", 1, 3, 1, 5, kBox, false, true},
        {"signed values", 1, 5, 1, -3, kBox, true, false},
        {"only one vanishes", 0, 9, 1, 9, kBox, true, false},
        {"neither vanishes", 0, 0, 0, 0, kBox, true, true},
        {"apart", 1, 3, 1, 3, kAway, true, true},
    };
    for (const Case& c : cases) {
        HitStage stage;
        cShotObj& a = stage.Shot(1, kBox);
        // No character belongs to side 3 or stands in these boxes, so only the pass of shots
        // against shots can remove anything.
        cShotObj& b = stage.Shot(3, c.boxB);
        a.m_Def.m_cVanishOnShot = c.vanishA;
        a.m_Def.m_cVanishValue = c.valueA;
        b.m_Def.m_cVanishOnShot = c.vanishB;
        b.m_Def.m_cVanishValue = c.valueB;
        EXPECT_EQ(stage.scene.DetectHits(Charas), 0) << c.name;
        EXPECT_EQ(stage.Has(a), c.aStays) << c.name;
        EXPECT_EQ(stage.Has(b), c.bStays) << c.name;
        // A removed shot must leave its side list too, or the list would keep a pointer to a
        // destroyed shot.
        EXPECT_EQ(stage.scene.m_ShotGroups[1].size() + stage.scene.m_ShotGroups[3].size(),
                  stage.scene.m_Shots.size())
            << c.name;
    }
}

TEST(Hits, KillingACharacter)
{
    // An ordinary character dies and play goes on.
    {
        HitStage stage;
        cNpcObj& chara = stage.Chara(2, kBox);
        EXPECT_EQ(stage.scene.KillChara(chara, Charas), 0);
        EXPECT_EQ(chara.m_bDead, 1);
        EXPECT_EQ(stage.scene.DefeatChara(chara), 0);
        EXPECT_EQ(stage.scene.m_nState, -1);
    }
    // The hero: 2, sound 8, and its death starts.
    {
        HitStage stage;
        EXPECT_EQ(stage.scene.KillChara(Player[0], Charas), 2);
        EXPECT_EQ(stage.Count(kSoundHeroDies), 1);
        EXPECT_EQ(Player[0].m_bDead, 1);
        EXPECT_EQ(stage.scene.m_nState, -1);
    }
    // A death while a stage end is requested ends the stage.
    {
        HitStage stage;
        stage.host.rankingFlag = 0;
        cNpcObj& chara = stage.Chara(2, kBox);
        // Without this request the same call in the first block returned 0 and left m_nState at
        // -1.
        stage.scene.m_nEndRequest = 1;
        EXPECT_EQ(stage.scene.KillChara(chara, Charas), 1);
        EXPECT_EQ(stage.scene.m_nState, 4);
        EXPECT_EQ(stage.Count(14), 1);
    }
}

}  // namespace
