#pragma once
// The least a stage built in code needs to run in the play scene: placed characters,
// a walking flow, and the tables the running objects read.
#include "data/CommandKinds.h"
#include "data/Flow.h"
#include "data/Move.h"
#include "globals/GameGlobals.h"
#include "input/InputBackend.h"
#include "play/KeyCondNow.h"
#include "play/PlayHost.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"

#include <algorithm>

namespace playworld {

// A character placed at a cell: the hero for control 0, else an enemy of side 1.
inline cEdChara Placed(int16_t column, int16_t row, int8_t control)
{
    cEdChara chara;
    chara.m_wCol = column;
    chara.m_wRow = row;
    chara.m_wGraphic = 1;
    chara.m_cControl = control;
    chara.m_cFaction = control == 0 ? 0 : 1;
    chara.m_nCarriedItem = -1;
    chara.m_nHp = 10;
    chara.m_flows.clear();
    return chara;
}

// Walks at `speed` tenths of a dot a frame in `direction` (2 left, 3 right), always.
inline cEdFlow Walk(int8_t direction, uint16_t speed)
{
    cEdCommand walk;
    walk.m_cTable = 0;
    walk.m_cKind = CMD_MOVE_STRAIGHT;
    walk.m_params.assign(static_cast<size_t>(std::max(cEdCommand::ParamCount(0, CMD_MOVE_STRAIGHT), 0)), 0);
    CreateMove(walk.m_pMove);
    walk.m_pMove->m_cDirection = direction;
    walk.m_pMove->m_wSpeed = speed;
    walk.m_wTime = 1;
    cEdFlow flow;
    flow.m_cTrigger = TRG_ALWAYS;
    flow.m_commands.assign(1, walk);
    return flow;
}

// One animation set of three one-frame animations, the effect tables and the menu texts.
inline void UsePlayTables()
{
    cEdAnimeSet set;
    set.m_Animes.clear();
    for (int part = 0; part < 3; ++part) {
        cEdAnime anime;
        anime.m_Frames.assign(1, cEdAnimeFrame());
        set.m_Animes.push_back(anime);
    }
    Database.m_AnimeSets.assign(1, set);
    CharaEffectParams.assign(4, cEffectParam{});
    CharaEffectParamsReversed.assign(4, cEffectParam{});
    SystemData.m_Texts.assign(40, "MENU");
}

// The scene, its host and the input the running objects reach through the globals;
// Leave takes them away again with the objects of play.
inline void Enter(PlayScene& scene, IPlayHost& host, IInputBackend& input)
{
    SetInputBackend(&input);
    g_pPlayScene = &scene;
    g_pPlayHost = &host;
    SetInputDevices(&host.InputDevices());
}

inline void Leave()
{
    Player.clear();
    Charas.clear();
    Items.clear();
    BlockMap.clear();
    g_pPlayScene = nullptr;
    g_pPlayHost = nullptr;
    SetInputDevices(nullptr);
    SetInputBackend(nullptr);
}

}  // namespace playworld
