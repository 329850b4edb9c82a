#pragma once
#include "PlayFixture.h"
#include "play/FlowRun.h"
#include "play/GameRandom.h"
#include "play/ShotObj.h"
#include "play/ShotPattern.h"
#include "play/StageRun.h"
#include "play/TargetSearch.h"

#include <cmath>
#include <vector>

// The play fixture with the scene's side lists, a running shot command and helpers to
// fire volleys and run shots step by step. The camera stands at stage dot (320, 320).
class ShotFixture : public PlayFixture {
protected:
    static constexpr int8_t kFormStraightA = 0;
    static constexpr int8_t kFormStraightB = 1;
    static constexpr int8_t kFormSpread = 2;
    static constexpr int8_t kFormLightning = 3;
    static constexpr int8_t kFormExplode = 4;
    static constexpr int8_t kFormSurround = 5;

    cEdCommand command;
    cCommandRun run;
    int32_t nextId = 50;

    void SetUp() override
    {
        PlayFixture::SetUp();
        scene.m_CharaGroups.assign(8, {});
        scene.m_ShotGroups.assign(8, {});
        CurStage.m_HeroShotChara = HitRange{8, 8};
        CurStage.m_EnemyShotChara = HitRange{10, 12};
        SystemData.m_bCompatThunderShot = 0;
        GameSrand(1);
        command.m_cKind = CMD_SHOT;
        run.m_lpCommand = &command;
    }

    void TearDown() override
    {
        scene.m_Shots.clear();  // before the characters their homing shots point at
        scene.m_ShotGroups.clear();
        scene.m_CharaGroups.clear();
        Database.m_SwordTypes.assign(1, cEdSwordType());  // the database's default entry
        PlayFixture::TearDown();
    }

    // A computer-controlled 32 x 32 character of side 1 at stage dots (x, y), with its
    // screen rectangle computed.
    cNpcObj& AddFirer(double x, double y, int32_t dir)
    {
        cNpcObj& chara = Charas.emplace_back();
        chara.m_nId = nextId++;
        chara.m_nCtrl = 1;
        chara.m_nSide = 1;
        chara.m_nDir = dir;
        chara.m_nHitW = chara.m_nBaseHitW = 32;
        chara.m_nHitH = chara.m_nBaseHitH = 32;
        chara.m_nDrawW = chara.m_nBaseDrawW = 32;
        chara.m_nDrawH = chara.m_nBaseDrawH = 32;
        chara.m_dX = x;
        chara.m_dY = y;
        chara.ClampX();
        chara.ClampY();
        chara.UpdateScreenRect();
        return chara;
    }

    // Puts the hero's 32 x 32 screen rectangle at (left, top).
    void PlaceHero(int32_t left, int32_t top)
    {
        cHeroObj& hero = Player[0];
        hero.m_nDrawW = hero.m_nDrawH = 32;
        hero.m_nScrLeft = left;
        hero.m_nScrTop = top;
        hero.m_nScrRight = left + 31;
        hero.m_nScrBottom = top + 31;
    }

    // A 16 x 16 shot record of side 1 that flies straight through blocks.
    static cEdShot Def(int8_t formation, int8_t direction, int16_t speed, int8_t count = 1)
    {
        cEdShot def;
        def.m_cCount = count;
        def.m_cFormation = formation;
        def.m_cDirection = direction;
        def.m_wSpeed = speed;
        def.m_cGiant = 1;
        def.m_wGraphic = 1;
        def.m_cSide = 1;
        def.m_bSameSide = 0;
        def.m_bMirrorAngle = 0;
        def.m_bFlipX = 0;
        def.m_cPierceBlocks = 1;
        def.m_cTrajectory = kTrajStraight;
        return def;
    }

    // Fires the record's volleys; the shots it added to the scene.
    std::vector<cShotObj*> Fire(cCharaObj& firer, cEdShot& def)
    {
        const size_t before = scene.m_Shots.size();
        FireShot(&scene.m_Shots, firer, run, def);
        std::vector<cShotObj*> added;
        size_t index = 0;
        for (cShotObj& shot : scene.m_Shots)
            if (index++ >= before)
                added.push_back(&shot);
        return added;
    }

    // One logic step as the play scene runs a shot; 1 when it ended.
    static int StepShot(cShotObj& shot)
    {
        if (shot.Step())
            return 1;
        shot.ApplyGravity();
        shot.MoveY();
        shot.MoveX();
        return 0;
    }

    // The flight angle of a shot, degrees 0 ... 360: 0 left, 90 up.
    static double FlightAngle(const cShotObj& shot)
    {
        double a = std::atan2(-shot.m_dSpeedY, -shot.m_dSpeedX) * 57.29577951308232;
        if (a < -1e-9)
            a += 360.0;
        return a;
    }
};
