#pragma once
#include "CommandDoubles.h"
#include "PlayFixture.h"
#include "play/NpcObj.h"

#include <initializer_list>
#include <list>

// A running stage with the hero and a list of computer characters, the eight character
// groups and the recording stand-ins of the neighbouring operations.
class CommandFixture : public PlayFixture {
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        Doubles().Clear();
        scene.m_CharaGroups.assign(8, std::list<cCharaObj*>());
        Player[0].Create(1, HeroDef(), 600.0, 600.0);
        Player[0].m_dX = 600.0;
        Player[0].m_dY = 600.0;
        Player[0].ClampX();
        Player[0].ClampY();
        Player[0].UpdateScreenRect();
        Database.m_Animes.assign(3, cEdAnime());
        AnimeStepTable.assign(3, CheckedVector<AnimeStep>{AnimeStep{0, 6, 1}, AnimeStep{-2, 0, 1}});
        CommonPalette.m_Items.assign(2, cEdItem());
        CurStage.m_PaletteItems.assign(2, cEdItem());
        SaveData = cSaveData();
        WorldMap.m_nWidth = 20;
        WorldMap.m_nHeight = 10;
        closeRequests = 0;  // the hero's creation asks for the input devices
    }

    void TearDown() override
    {
        scene.m_CharaGroups.clear();
        PlayFixture::TearDown();
    }

    static cEdChara HeroDef()
    {
        cEdChara def = Walker();
        def.m_cControl = 0;
        def.m_cFaction = 0;
        return def;
    }

    // A computer character at (x, y) put into the group of its side.
    cNpcObj& AddChara(int32_t id, double x, double y, int8_t side = 1, int8_t charaId = 0)
    {
        cEdChara def = Walker();
        def.m_cFaction = side;
        def.m_cCharaId = charaId;
        Charas.emplace_back();
        cNpcObj& chara = Charas.back();
        chara.Create(id, def, nullptr, x, y, 0);
        chara.m_dX = x;
        chara.m_dY = y;
        chara.ClampX();
        chara.ClampY();
        chara.m_bActive = 1;
        chara.UpdateScreenRect();
        chara.m_bOnScreen = chara.IsOnScreen() ? 1 : 0;
        scene.m_CharaGroups.CheckedAt(side).push_back(&chara);
        return chara;
    }

public:
    static cEdCommand Command(int8_t kind, std::initializer_list<int32_t> params)
    {
        cEdCommand command;
        command.m_cKind = kind;
        command.m_params.assign(params.begin(), params.end());
        return command;
    }

    // A command run over `command`, as a flow builds it.
    static cCommandRun RunOf(cEdCommand& command)
    {
        cCommandRun run;
        run.m_lpCommand = &command;
        return run;
    }

protected:
};
