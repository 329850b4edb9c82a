#pragma once
#include "app/MenuScreen.h"

#include <cstdint>
#include <string>

// The stage file of challenge stage `n` (from 1): "data\vekm\c", the number in at least
// two digits, "-1.vekm".
std::string ChallengeStagePath(int32_t n);

// Scene 3: the numbered challenge stages, their clear marks and best scores, and the
// ranking of the stage under the cursor.
class ChallengeSelectScene : public MenuScreenScene {
public:
    ChallengeSelectScene();

    void Init() override;
    void Exit() override;

    void StateList();
    void UpdateCounts();
    // Makes stage n the progress's current stage and loads its rankings.
    void SelectStage(int32_t n);
    void DrawList();
    void DrawContents() override { DrawList(); }

    int32_t m_nTop = 0;         // first visible row
    int32_t m_nStageCount = 0;  // selectable stages
    int32_t m_nVisible = 0;     // rows shown, at most 10
};
