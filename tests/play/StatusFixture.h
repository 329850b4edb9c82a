#pragma once
#include "PlayFixture.h"
#include "data/Command.h"
#include "data/Condition.h"
#include "play/GameRandom.h"
#include "play/NpcObj.h"
#include "play/StatusOps.h"

#include <initializer_list>
#include <utility>

// A play fixture with a running character, another character as its target, common
// variables and a game of three lives.
class StatusFixture : public PlayFixture {
protected:
    cNpcObj self;
    cNpcObj other;

    void SetUp() override
    {
        PlayFixture::SetUp();
        self.Create(1, Walker(), nullptr, 500.0, 500.0, 0);
        other.Create(2, Walker(), nullptr, 600.0, 500.0, 0);
        self.ReleaseTargetRelations();  // no target unless a test gives one
        other.ReleaseTargetRelations();
        scene.m_pRunChara = &self;
        SaveData.m_CommonVars.assign(256, 0);
        SaveData.m_nLives = 3;
        SaveData.m_nTotalScore = 0;
        scene.m_nTimeLeft = 100;
        scene.m_bTimeOff = 0;
        CurStage.m_nAutoScrollX = 0;
        CurStage.m_nAutoScrollY = 0;
        CurStage.m_nScrollKindX = 0;
        CurStage.m_nScrollKindY = 0;
        GameSrand(12345);
    }

    void TearDown() override
    {
        SaveData.m_CommonVars.clear();
        PlayFixture::TearDown();
    }

    // A status operation: 18 parameters, zero except the given (index, value) pairs.
    static cEdCommand StatusCommand(std::initializer_list<std::pair<int, int32_t>> set)
    {
        cEdCommand command;
        command.m_cKind = CMD_STATUS;
        command.m_params.assign(18, 0);
        for (const auto& [index, value] : set)
            command.m_params[static_cast<size_t>(index)] = value;
        return command;
    }

    // The value the game's generator gives for lo .. hi after seeding with `seed`.
    static int32_t ExpectedRandom(uint32_t seed, int32_t lo, int32_t hi)
    {
        GameSrand(seed);
        const int32_t r = GameRand();
        GameSrand(seed);
        return lo + r % (hi - lo + 1);
    }
};
