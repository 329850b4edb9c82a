#pragma once
// A running stage for tests: the current stage with a size and hit level, a play scene
// with its two scroll axes set up as stage set-up does, and empty object lists. Every
// guarded-access or missing-operation report is counted in `closeRequests`.
#include "framework/CheckedVector.h"
#include "globals/GameGlobals.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"

#include <cstdint>

class RunningStage {
public:
    static constexpr int32_t kBorder = 10;

    PlayScene scene;
    int32_t closeRequests = 0;

    explicit RunningStage(int32_t widthCells = 40, int32_t heightCells = 30, int32_t hitLevel = 1)
    {
        CurStage = cStage(StageForm::Game);
        CurStage.m_nWidth = widthCells;
        CurStage.m_nHeight = heightCells;
        CurStage.m_nWidthDots = widthCells * 32;
        CurStage.m_nHeightDots = heightCells * 32;
        CurStage.SetHitLevel(hitLevel);
        SetAxis(scene.m_ScrollX, 0, 640, widthCells);
        SetAxis(scene.m_ScrollY, 1, 480, heightCells);
        scene.m_GroupFlags.assign(60, 0);
        scene.m_StageVars.assign(255, 0);
        g_pPlayScene = &scene;
        SystemData.m_bCompatAutoScroll = 0;

        // Standing, walking and flying animations of one frame each.
        cEdAnimeSet set;
        set.m_Animes.clear();
        for (int part = 0; part < 3; ++part) {
            cEdAnime anime;
            anime.m_Frames.clear();
            cEdAnimeFrame frame;
            frame.m_nFrame = part;
            anime.m_Frames.push_back(frame);
            set.m_Animes.push_back(anime);
        }
        Database.m_AnimeSets.assign(1, set);
        CharaEffectParams.assign(4, cEffectParam{});
        CharaEffectParamsReversed.assign(4, cEffectParam{});
        SetFatalCloseHook([this] { ++closeRequests; });
    }

    ~RunningStage()
    {
        Charas.clear();
        Items.clear();
        Player.clear();
        g_pPlayScene = nullptr;
        SystemData.m_bCompatAutoScroll = 0;
        SetFatalCloseHook(nullptr);
    }

    RunningStage(const RunningStage&) = delete;
    RunningStage& operator=(const RunningStage&) = delete;

    // Auto-scroll on an axis, in dots per step.
    static void SetAutoScroll(cScrollAxis& axis, double speed)
    {
        axis.m_bAutoScroll = 1;
        axis.m_dAutoSpeed = speed;
        axis.m_bLimited = 0;
    }

private:
    static void SetAxis(cScrollAxis& axis, int32_t index, int32_t view, int32_t cells)
    {
        axis.m_nAxis = index;
        axis.m_nViewSize = view;
        axis.m_nBorderCells = kBorder;
        axis.m_nPaddedCells = cells + 2 * kBorder;
        axis.m_nPaddedSize = cells * 32 + 640;
        axis.m_nStageStart = kBorder * 32;
        axis.m_nStageEnd = (cells + kBorder) * 32;
        axis.m_nLower = axis.m_nStageStart;
        axis.m_nUpper = axis.m_nStageEnd;
        axis.m_dPos = axis.m_nLower;
    }
};
