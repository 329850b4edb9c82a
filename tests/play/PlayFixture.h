#pragma once
#include "framework/CheckedVector.h"
#include "globals/GameGlobals.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"

#include <gtest/gtest.h>

// A running stage of `width` x `height` cells with its border of 10 cells, the camera
// at the stage's top left, one hero in the hero list, a block map of empty cells and an
// animation set of four one-frame animations. Guarded-access reports are counted.
class PlayFixture : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 40;   // cells
    static constexpr int32_t kHeight = 30;

    PlayScene scene;
    int closeRequests = 0;

    void SetUp() override
    {
        SetFatalCloseHook([this] { ++closeRequests; });
        CurStage = cStage(StageForm::Game);
        CurStage.m_dGravity = 0.5;
        SetHitLevel(1);
        CurStage.m_EnemyWalkBlock = HitRange{20, 28};
        CurStage.m_EnemyFlyBlock = HitRange{24, 24};
        CurStage.m_EnemyWalkChara = HitRange{16, 20};
        CurStage.m_EnemyFlyChara = HitRange{18, 18};
        CurStage.m_EnemyShot = HitRange{22, 26};
        CurStage.m_EnemyShotChara = HitRange{10, 12};
        CurStage.m_nEnemyWalkBlockPos = 1;
        CurStage.m_nEnemyWalkCharaPos = 1;
        SystemData.m_bCompatAutoScroll = 0;
        SystemData.m_bCompatFlyEnlarge = 0;
        SystemData.m_bCompatFlowCond = 0;

        SetAxis(scene.m_ScrollX, 0, kWidth, 640);
        SetAxis(scene.m_ScrollY, 1, kHeight, 480);
        scene.m_StageVars.assign(255, 0);
        scene.m_GroupFlags.assign(60, 0);
        g_pPlayScene = &scene;

        const int32_t cells = scene.m_ScrollX.m_nPitch * scene.m_ScrollY.m_nPaddedCells;
        BlockMap.assign(static_cast<size_t>(cells), cBlockCell());
        for (cBlockCell& cell : BlockMap) {
            cell.m_wGraphic = 0;
            cell.m_cBlockType = 0;
        }

        Database.m_AnimeSets.assign(1, cEdAnimeSet());
        cEdAnimeSet& set = Database.m_AnimeSets[0];
        set.m_Animes.assign(4, cEdAnime());
        for (int32_t i = 0; i < 4; ++i) {
            set.m_Animes[static_cast<size_t>(i)].m_Frames.assign(1, cEdAnimeFrame());
            set.m_Animes[static_cast<size_t>(i)].m_Frames[0].m_nFrame = 10 * i;
            set.m_Animes[static_cast<size_t>(i)].m_Frames[0].m_nTime = 1;
        }

        Player.assign(1, cHeroObj());
        Charas.clear();
        Items.clear();
    }

    void TearDown() override
    {
        Player.clear();
        Charas.clear();
        BlockMap.clear();
        g_pPlayScene = nullptr;
        SetFatalCloseHook(nullptr);
    }

    static void SetHitLevel(int32_t level) { CurStage.SetHitLevel(level); }

    // The axis as stage set-up makes it, with no scroll limits.
    static void SetAxis(cScrollAxis& axis, int32_t index, int32_t cells, int32_t view)
    {
        axis = cScrollAxis();
        axis.m_nAxis = index;
        axis.m_nViewSize = view;
        axis.m_nBorderCells = 10;
        axis.m_nPaddedCells = cells + 20;
        axis.m_nPaddedSize = cells * 32 + 640;
        axis.m_nStageStart = 320;
        axis.m_nStageEnd = (cells + 10) * 32;
        axis.m_nLower = axis.m_nStageStart;
        axis.m_nUpper = axis.m_nStageEnd;
        if (index == 0) {
            int32_t shift = 0;
            while ((1 << shift) <= cells + 19)
                ++shift;
            axis.m_nPitchShift = shift;
            axis.m_nPitch = 1 << shift;
        } else {
            axis.m_nPitch = axis.m_nPaddedCells;
        }
        axis.m_dPos = axis.m_nStageStart;
    }

    // The block cell of padded column `column` and row `row`.
    cBlockCell& Cell(int32_t column, int32_t row)
    {
        return BlockMap.CheckedAt(column + (row << scene.m_ScrollX.m_nPitchShift));
    }

    // A walking character of side 1 controlled by the computer.
    static cEdChara Walker()
    {
        cEdChara def;
        def.m_wGraphic = 1;
        def.m_cControl = 1;
        def.m_cFaction = 1;
        def.m_cFlight = 0;
        def.m_cGiant = 1;
        def.m_nHp = 100;
        def.m_nSp = 20;
        def.m_cBlock = 0;
        def.m_wEffect = 0;
        def.m_wAnimeSet = 0;
        return def;
    }
};
