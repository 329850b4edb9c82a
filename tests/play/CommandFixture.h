#pragma once
#include "FakePlayHost.h"
#include "globals/GameGlobals.h"
#include "PlayFixture.h"
#include "app/WindowRequests.h"
#include "draw/FontTestSupport.h"
#include "draw/Surface.h"
#include "play/GameFonts.h"
#include "play/MessageObj.h"
#include "play/NpcObj.h"
#include "play/PictureObj.h"
#include "play/StageSetup.h"

#include <initializer_list>
#include <list>
#include <utility>
#include <vector>

// The application around the commands: the modal loops run for real on the pause
// thread; at the start of each loop the wait record and the sizes of the message and
// picture lists are recorded. Button 1 is pressed afresh every 12th poll, so that a
// key wait ends after its key lock.
class CommandHost : public FakePlayHost {
public:
    CommandHost()
    {
        buttons = [](int32_t poll) -> uint16_t { return poll % 12 == 0 ? 1 : 0; };
    }
    CheckedVector<cInputDev>& InputDevices() override
    {
        waits.push_back(g_pPlayScene->m_Wait);
        messagesDuringWait.push_back(g_pPlayScene->m_Messages.size());
        picturesDuringWait.push_back(g_pPlayScene->m_Pictures.size());
        return FakePlayHost::InputDevices();
    }

    std::vector<cModalWait> waits;
    std::vector<size_t> messagesDuringWait;
    std::vector<size_t> picturesDuringWait;
};

// The window thread's requests as (message, wParam, lParam).
class RecordingWindow : public IWindowRequests {
public:
    LRESULT SendRequest(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        requests.push_back({message, static_cast<int64_t>(wParam), static_cast<int64_t>(lParam)});
        return 0;
    }
    struct Request {
        uint32_t message;
        int64_t wParam;
        int64_t lParam;
    };
    std::vector<Request> requests;
};

// A running stage with the hero, a list of computer characters, the eight character
// and shot groups, the modal loops over CommandHost and the music requests recorded.
class CommandFixture : public PlayFixture {
protected:
    CommandHost host;
    RecordingWindow window;
    StageSetupLinks links;

    void SetUp() override
    {
        PlayFixture::SetUp();
        g_pPlayHost = &host;
        links.window = &window;
        scene.m_pSetupLinks = &links;
        scene.m_CharaGroups.assign(8, std::list<cCharaObj*>());
        scene.m_ShotGroups.assign(8, std::list<cShotObj*>());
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
        StopDrawing();
        scene.m_Shots.clear();
        scene.m_ShotGroups.clear();
        scene.m_CharaGroups.clear();
        scene.m_Messages.clear();
        g_pPlayHost = nullptr;
        PlayFixture::TearDown();
    }

    // The DirectDraw layer at 32 bits on a display without a window, and the message
    // font with pattern glyphs of 16 dots (half-width characters 8 dots wide).
    void StartDrawing()
    {
        SetGlyphRasterizer(&raster);
        ASSERT_TRUE(DDInit(0, &display, 640, 480, 32, 0, 1, 1, 60, 0, userSD, userParams, kUserSurfaces));
        ASSERT_TRUE(DDCreateSurface(&userSD[0], 64, 32, 0, 0, 0, nullptr, 0));
        font.Create("\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", 0, 16, 0, 16, fonttest::kTextColor,
                    &userSD[0], 1, fonttest::kFrameColor, nullptr, 0);
        GameFonts[kSmallFont] = &font;
        drawing = true;
    }

    void StopDrawing()
    {
        if (!drawing)
            return;
        DDReleaseSurfaces(Off_Msg);
        Off_Msg = DDSurfaceList();
        DDReleaseSurfaces(Off_Pic);
        Off_Pic = DDSurfaceList();
        scene.m_Pictures.clear();
        GameFonts[kSmallFont] = nullptr;
        font.Release();
        for (DDSURFACEDATA& sd : userSD)
            DDReleaseSurface(&sd);
        DDUnInit();
        SetGlyphRasterizer(nullptr);
        drawing = false;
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

private:
    static constexpr int32_t kUserSurfaces = 2;
    fonttest::NullDisplay display;
    fonttest::PatternRasterizer raster;
    DDSURFACEDATA userSD[kUserSurfaces];
    DDSURFACEPARAM userParams[kUserSurfaces];
    Font font;
    bool drawing = false;
};
