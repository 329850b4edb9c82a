/*
 * Checks how characters take hits, become immune and die, using the real global state: Player,
 * Charas, CurStage, Database and SaveData. A test sets up a RunningStage first, then builds
 * characters with Def and MakeChara, calls the method in question and reads the fields it changed.
 * Def gives a character one waiting flow for each of three triggers, so FlowRunning can tell
 * afterwards which triggers the call fired. Tests that put their own effects or command handler
 * into global tables take them out again at the end.
 */
#include "play/RunningStage.h"

#include "data/CommandKinds.h"
#include "play/CharaObj.h"
#include "play/GameRandom.h"
#include "play/ItemCommands.h"
#include "play/ShotObj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A flow of `trigger` with one wait command, so that a start shows as a running flow.
cEdFlow FlowOf(int8_t trigger)
{
    cEdFlow flow;
    flow.m_cTrigger = trigger;
    cEdCommand wait;
    wait.m_cKind = CMD_WAIT;
    wait.m_wTime = 10;
    flow.m_commands.push_back(wait);
    return flow;
}

// The trigger alone is not enough: a run that is listed but has stopped counts as not running.
bool FlowRunning(const cCharaObj& chara, int8_t trigger)
{
    for (const cFlowRun& run : chara.m_Flows)
        if (run.Trigger() == trigger && run.m_bRunning)
            return true;
    return false;
}

// A hero placeholder in the hero list and one non-hero character built from `def`.
cNpcObj& MakeChara(const cEdChara& def, double x = 700, double y = 500)
{
    // Create picks the hero as the new character's target, so one must exist first. A hero that a
    // test has already set up is kept.
    if (Player.empty())
        Player.resize(1);
    // Tests hold references from earlier calls while they add more characters, so Charas must be a
    // container that does not move its elements when it grows.
    Charas.emplace_back();
    cNpcObj& chara = Charas.back();
    // The number passed is the list size after the insertion, so the first character of an empty
    // list gets 1.
    chara.Create(static_cast<int32_t>(Charas.size()), def, nullptr, x, y, 0);
    return chara;
}

cEdChara Def(int32_t hp, int32_t defence = 0)
{
    cEdChara def;
    def.m_wGraphic = 1;
    def.m_nHp = hp;
    def.m_nDefence = defence;
    // Default flows would mix with the three below and blur what FlowRunning reports.
    def.m_flows.clear();
    def.m_flows.push_back(FlowOf(TRG_DAMAGED));
    def.m_flows.push_back(FlowOf(TRG_IMPACTED));
    def.m_flows.push_back(FlowOf(TRG_DIED));
    return def;
}

TEST(Damage, ImmunityTimesAreFramesTimesSteps)
{
    // Two steps per frame, so the frame counts set below double: 30 becomes 60, 3 becomes 6 and 7
    // becomes 14.
    RunningStage stage(40, 30, 2);
    CurStage.m_nHeroNoDamageAny = 30;
    CurStage.m_nHeroNoDamageSame = 5;
    CurStage.m_nEnemyNoDamageAny = 3;
    CurStage.m_nEnemyNoDamageSame = 7;
    cNpcObj& enemy = MakeChara(Def(10));
    cCharaObj& hero = Player[0];
    hero.m_nCtrl = 0;

    hero.StartHitImmunity();
    EXPECT_EQ(hero.m_nImmune, 60);
    // One call sets both kinds of immunity on the enemy: the general counter and an entry for this
    // attacker.
    enemy.AddHitImmunityTo(&hero);
    EXPECT_EQ(enemy.m_nImmune, 6);
    ASSERT_EQ(enemy.m_ImmuneList.size(), 1u);
    EXPECT_EQ(enemy.m_ImmuneList.front().steps, 14);

    // General immunity covers every attacker; the entry only its own.
    cNpcObj& other = MakeChara(Def(10));
    // Six ticks use up the general 6 steps, while the entry for the hero still has 14 - 6 = 8
    // left.
    for (int step = 0; step < 6; ++step)
        enemy.TickHitImmunity();
    EXPECT_FALSE(enemy.IsHitImmune());
    EXPECT_FALSE(enemy.IsHitImmuneTo(&other));
    EXPECT_TRUE(enemy.IsHitImmuneTo(&hero));
    enemy.TickHitImmunity();
    EXPECT_EQ(enemy.m_nImmune, 0);  // never below 0
}

TEST(Damage, RepeatedImmunityAgainstOneAttackerLastsUntilTheLastEntry)
{
    RunningStage stage(40, 30, 1);
    // Without general immunity only the entries can keep the loop below going.
    CurStage.m_nEnemyNoDamageAny = 0;
    CurStage.m_nEnemyNoDamageSame = 4;
    cNpcObj& enemy = MakeChara(Def(10));
    cNpcObj& attacker = MakeChara(Def(10));
    enemy.AddHitImmunityTo(&attacker);
    enemy.TickHitImmunity();
    enemy.TickHitImmunity();
    // The first entry has 2 of its 4 steps left here. The new one is added beside it instead of
    // replacing it, so the longer one decides: 4 more ticks, not 2 and not 6.
    enemy.AddHitImmunityTo(&attacker);
    EXPECT_EQ(enemy.m_ImmuneList.size(), 2u);
    int steps = 0;
    // The loop ends only because ticking removes entries that have run out, which the empty list
    // afterwards confirms.
    while (enemy.IsHitImmuneTo(&attacker)) {
        enemy.TickHitImmunity();
        ++steps;
    }
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(enemy.m_ImmuneList.empty());
}

TEST(Damage, BodyAttackTable)
{
    struct Case {
        std::string name;
        int32_t power, impact, defence, hpBefore, maxHp;
        // The result is 1 when the hit kills. HP stops at 0, so 100 - 200 gives 0.
        int32_t hpAfter, result;
        // The gauge is expected just when HP changed and the victim survived: a blocked hit and a
        // killing blow both leave it off.
        bool damagedFlow, impactFlow, gauge;
    };
    // Damage is power less defence, 30 - 10 = 20 in the first case. In the last one 2000000000 +
    // 2000000000 does not fit in 32 bits; a wrapped result would be negative and heal the victim
    // instead of killing it.
    const std::vector<Case> cases = {
        {"power less the defence", 30, 0, 10, 100, 100, 80, 0, true, false, true},
        {"defence above the power does nothing, still damaged", 50, 0, 80, 100, 100, 100, 0, true, false, false},
        {"a negative power heals up to the maximum", -10, 0, 0, 95, 100, 100, 0, true, false, true},
        {"no power, only an impact", 0, 3, 0, 100, 100, 100, 0, false, true, false},
        {"a killing blow", 200, 0, 0, 100, 100, 0, 1, true, false, false},
        {"a huge power against a negative defence is limited", 2000000000, 0, -2000000000, 100, 100, 0, 1, true,
         false, false},
    };
    for (const Case& c : cases) {
        RunningStage stage;
        cNpcObj& victim = MakeChara(Def(c.maxHp, c.defence));
        // Def makes the HP the maximum too, so the current value is lowered afterwards; the
        // healing case needs 95 of 100 to show the cap.
        victim.m_nHp = c.hpBefore;
        cEdChara attackerDef = Def(10);
        attackerDef.m_nBodyPower = c.power;
        attackerDef.m_cBodyImpact = static_cast<int8_t>(c.impact);
        cNpcObj& attacker = MakeChara(attackerDef);
        attacker.m_dVx = 1.0;

        EXPECT_EQ(victim.TakeCharaHit(attacker), c.result) << c.name;
        EXPECT_EQ(victim.m_nHp, c.hpAfter) << c.name;
        EXPECT_EQ(FlowRunning(victim, TRG_DAMAGED), c.damagedFlow) << c.name;
        EXPECT_EQ(FlowRunning(victim, TRG_IMPACTED), c.impactFlow) << c.name;
        EXPECT_EQ(victim.m_HpGauge.count > 0, c.gauge) << c.name;
        EXPECT_EQ(victim.m_bImpact != 0, c.impact != 0) << c.name;
        EXPECT_TRUE(stage.scene.m_Effects.empty()) << c.name;
    }
}

TEST(Damage, BodyAttackEffectAppearsInTheOverlap)
{
    RunningStage stage;
    cEdEffect effect;
    effect.m_nWidth = 20;
    effect.m_nHeight = 10;
    effect.m_bEnlarge = 1;
    // Two entries make index 1 valid, and the step table is indexed alongside the effects, so both
    // need the same size.
    Database.m_Effects.assign(2, effect);
    EffectStepTable.assign(2, CheckedVector<AnimeStep>{AnimeStep{0, 6, 0}, AnimeStep{-4, 0, 0}});

    cNpcObj& victim = MakeChara(Def(100));
    cEdChara attackerDef = Def(10);
    attackerDef.m_nBodyPower = 1;
    attackerDef.m_wBodyEffect = 1;
    attackerDef.m_cGiant = 2;
    cNpcObj& attacker = MakeChara(attackerDef);
    // Both edges belong to the box, so the overlap is 12 wide and 22 high, with half sizes 6 and
    // 11. The effect is centred there by subtracting half its enlarged size, 20 and 10.
    victim.m_BoxChara.rect = RectD{100, 100, 131, 131};
    attacker.m_BoxChara.rect = RectD{120, 110, 160, 140};

    // The test draws the two offsets itself, then seeds again so that the hit draws the same
    // numbers. This holds only while the hit draws x before y and takes no other random number
    // before them.
    GameSrand(1);
    const int32_t jitterX = GameRand() % 17 - 8;
    const int32_t jitterY = GameRand() % 17 - 8;
    GameSrand(1);
    victim.TakeCharaHit(attacker);
    ASSERT_EQ(stage.scene.m_Effects.size(), 1u);
    const cEffectObj& made = stage.scene.m_Effects.front();
    // Overlap 120..131 x 110..131; the effect is twice its cell size at size factor 2.
    EXPECT_EQ(made.m_nWidth, 40);
    EXPECT_EQ(made.m_nHeight, 20);
    EXPECT_EQ(made.m_bScaled, 1);
    EXPECT_EQ(made.m_dX, 120 + 6 - 20 + jitterX);
    EXPECT_EQ(made.m_dY, 110 + 11 - 10 + jitterY);
    // Both tables are global and would otherwise still hold this effect in later tests.
    Database.m_Effects.clear();
    EffectStepTable.clear();
}

TEST(Damage, DeathReleasesTargetsAndAddsTheScore)
{
    RunningStage stage;
    // 999990 + 50 would be 1000040, so the score has to stop at 999999.
    SaveData.m_nStageScore = 999990;
    cEdChara def = Def(10);
    def.m_nScore = 50;
    def.m_wDeathEffect = 2;
    def.m_cDeathEffectRun = 1;
    cNpcObj& dying = MakeChara(def);
    cNpcObj& hunter = MakeChara(Def(10));
    cShotObj shot;
    // A target link has two sides, the pointer and the target's back list. Both are set by hand
    // because a dying character finds its pursuers through its own lists.
    hunter.m_pTarget = &dying;
    dying.m_vTargetedBy.push_back(&hunter);
    shot.m_pTarget = &dying;
    dying.m_vShotsTargeting.push_back(&shot);
    cCharaObj& hero = Player[0];
    ASSERT_EQ(dying.m_pTarget, &hero);

    EXPECT_EQ(dying.Die(), 0);
    EXPECT_EQ(SaveData.m_nStageScore, 999999);
    EXPECT_EQ(hunter.m_pTarget, nullptr);
    EXPECT_EQ(shot.m_pTarget, nullptr);
    EXPECT_EQ(dying.m_pTarget, nullptr);
    EXPECT_TRUE(dying.m_vTargetedBy.empty());
    EXPECT_TRUE(dying.m_vShotsTargeting.empty());
    for (cCharaObj* c : hero.m_vTargetedBy)
        EXPECT_NE(c, &dying);
    EXPECT_TRUE(FlowRunning(dying, TRG_DIED));
    EXPECT_EQ(dying.m_bDead, 1);
    EXPECT_EQ(dying.m_EffectRun.m_nEffect, 2);
    EXPECT_EQ(dying.m_EffectRun.m_nMode, 1);
    EXPECT_EQ(dying.m_EffectRun.m_bRepeat, 0);

    // A negative score never takes the stage score below 0.
    SaveData.m_nStageScore = 10;
    def.m_nScore = -50;
    MakeChara(def).Die();
    EXPECT_EQ(SaveData.m_nStageScore, 0);
}

TEST(Damage, DeathGivingAStageClearItemEndsTheStageAlive)
{
    RunningStage stage;
    // The handler table is global, so the entry is put back at the end of the test. The checks use
    // EXPECT, which carries on after a failure, so that line is still reached.
    const FlowCommandHandler saved = FlowCommandHandlers[2];
    FlowCommandHandlers[2] = [](cCharaObj&, cEdCommand&) { return 1; };  // a stage clear
    Player.resize(1);
    Player[0].m_Def.m_nHp = Player[0].m_nHp = 10;

    cNpcObj& carrier = MakeChara(Def(10));
    cEdItem item;
    item.m_wGraphic = 3;
    item.m_bOverHead = 0;
    cEdCommand clear;
    // Table 1 with kind 2 leads to the handler replaced above.
    clear.m_cTable = 1;
    clear.m_cKind = 2;
    item.m_commands.push_back(clear);
    carrier.m_Item.SetFromDef(99, item, 1);

    // The item is handed over before the death is carried out. When that ends the stage, Die
    // returns 1 early, so the carrier is not marked dead and keeps its target.
    EXPECT_EQ(carrier.Die(), 1);
    EXPECT_EQ(carrier.m_bDead, 0);
    EXPECT_EQ(carrier.m_pTarget, &Player[0]);

    // The end request of the scene ends the stage as well.
    stage.scene.m_nEndRequest = 1;
    EXPECT_EQ(MakeChara(Def(10)).Die(), 1);
    FlowCommandHandlers[2] = saved;
}

}  // namespace
