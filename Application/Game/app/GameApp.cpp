#include "app/GameApp.h"

#include "app/GameDrawingLayer.h"
#include "app/GameWindow.h"
#include "app/PlayHostImpl.h"
#include "app/SceneManager.h"
#include "framework/SingleInstance.h"
#include "app/SingleStage.h"
#include "app/TitleScene.h"
#include "data/DefaultData.h"
#include "data/ProjectFolders.h"
#include "data/GameDatabase.h"
#include "data/SystemDataHelpers.h"
#include "draw/DisplayDevice.h"
#include "draw/DrawContext.h"
#include "draw/Font.h"
#include "draw/FrameEnd.h"
#include "draw/GlyphRasterizer.h"
#include "draw/PaletteFill.h"
#include "draw/PicturePrefetch.h"
#include "framework/CheckedVector.h"
#include "framework/DataRecord.h"
#include "framework/FileProblem.h"
#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ProgramEnd.h"
#include "framework/ShiftJis.h"
#include "framework/audio/MidiSynth.h"
#include "framework/Timer.h"
#include "globals/GameGlobals.h"
#include "input/InputBackend.h"
#include "input/KeyConfig.h"
#include "play/GameFonts.h"
#include "play/StageDraw.h"
#include "play/StageResources.h"
#include "sound/FrameTiming.h"
#include "sound/GameReport.h"
#include "sound/SoundEffects.h"

#include <csignal>
#include <cstdlib>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

BootSettings g_BootSettings;

namespace {

// Texts (Shift-JIS).
// "ゲーム"
const char kMutexName[] = "\x83Q\x81[\x83\x80";
// "二重起動"
const char kTwiceTitle[] = "\x93\xF1\x8F" "d\x8B" "N\x93\xAE";
// "既に起動しています。\n実行中のプログラムを閉じて再起動しますか？\n\nRunning this program now. Restart?"
const char kTwiceQuestion[] =
    "\x8A\xF9\x82\xC9\x8B" "N\x93\xAE\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B\n"
    "\x8E\xC0\x8Ds\x92\x86\x82\xCC\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xF0\x95\xC2\x82\xB6\x82\xC4\x8D\xC4\x8B" "N"
    "\x93\xAE\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n\nRunning this program now. Restart?";
// "プログラムの終了に失敗しました。"
const char kTerminateFailed[] =
    "\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xCC\x8FI\x97\xB9\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B";
// "ゲームスレッドの生成に失敗！"
const char kNoGameThread[] =
    "\x83Q\x81[\x83\x80\x83X\x83\x8C\x83" "b\x83h\x82\xCC\x90\xB6\x90\xAC\x82\xC9\x8E\xB8\x94s\x81I";
// "ウインドウが生成出来ません！"
const char kNoWindow[] = "\x83" "E\x83" "C\x83\x93\x83h\x83" "E\x82\xAA\x90\xB6\x90\xAC\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\x81I";
// "「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。"
const char kNoDataFolder[] =
    "\x81u" "data\x81v\x83t\x83H\x83\x8B\x83_\x82\xCC\x8D\xEC\x90\xAC\x82\xC9\x8E\xB8\x94s\x81" "c\n"
    "\x81u" "default\x81v\x83t\x83H\x83\x8B\x83_\x82\xC9\x96\xE2\x91\xE8\x82\xAA\x82\xA0\x82\xE9\x89\xC2\x94\\\x90\xAB"
    "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B";
// "プロジェクトフォルダ「%s」は削除されています。"
const char kFolderRemoved[] = "\x83v\x83\x8D\x83W\x83" "F\x83N\x83g\x83t\x83H\x83\x8B\x83_\x81u%s\x81v\x82\xCD\x8D\xED\x8F\x9C\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B";
// "データベースの読み込みに失敗…"
const char kNoDatabase[] =
    "\x83" "f\x81[\x83^\x83x\x81[\x83X\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x81" "c";
// "%s の読み込みに失敗…"
const char kReadFailed[] = "%s \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x81" "c";
// "System.ini の読み込みに失敗しました！"
const char kIniFailed[] =
    "System.ini \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I";
// "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！"
const char kWindowModeRejected[] =
    "\x89\xE6\x96\xCA\x83\x82\x81[\x83h\x82\xAA\x95s\x90\xB3\x82\xC5\x82\xB7\x81I\n"
    "\x83" "E\x83" "C\x83\x93\x83h\x83" "E\x83\x82\x81[\x83h\x82\xC5\x82\xCDSystem.ini\x82\xCC\x90\xDD\x92\xE8\x82\xC6"
    "\x89\xE6\x96\xCA\x82\xCC\x90" "F\x82\xCC\x90\xDD\x92\xE8\x82\xF0\x8D\x87\x82\xED\x82\xB9\x82\xC4\x89\xBA\x82\xB3"
    "\x82\xA2\x81I";
// "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！"
const char kModeRejected[] =
    "\x89\xE6\x96\xCA\x83\x82\x81[\x83h\x82\xAA\x95s\x90\xB3\x82\xC5\x82\xB7\x81I\n"
    "System.ini\x82\xC6\x89\xE6\x96\xCA\x82\xCC\x90\xDD\x92\xE8\x82\xF0\x8C\xA9\x92\xBC\x82\xB5\x82\xC4\x89\xBA\x82\xB3"
    "\x82\xA2\x81I";
// "テクスチャの作成に失敗しました！\nビデオカードの性能が十分ではないかもしれません。\n
//  System.iniファイルで「Direct3D=0」に変更してDirect3Dを無効にすれば改善される可能性があります。"
const char kTextureError[] =
    "\x83" "e\x83N\x83X\x83" "`\x83\x83\x82\xCC\x8D\xEC\x90\xAC\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD"
    "\x81I\n\x83r\x83" "f\x83I\x83J\x81[\x83h\x82\xCC\x90\xAB\x94\\\x82\xAA\x8F\\\x95\xAA\x82\xC5\x82\xCD\x82\xC8\x82"
    "\xA2\x82\xA9\x82\xE0\x82\xB5\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x81" "B\nSystem.ini\x83t\x83@\x83" "C\x83\x8B\x82\xC5"
    "\x81uDirect3D=0\x81v\x82\xC9\x95\xCF\x8D" "X\x82\xB5\x82\xC4" "Direct3D\x82\xF0\x96\xB3\x8C\xF8\x82\xC9\x82\xB7\x82"
    "\xEA\x82\xCE\x89\xFC\x91P\x82\xB3\x82\xEA\x82\xE9\x89\xC2\x94\\\x90\xAB\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7"
    "\x81" "B";
// "%s の読み込みに失敗！"
const char kPictureFailed[] = "%s \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x81I";
// "%s のロードに失敗！"
const char kLoadFailed[] = "%s \x82\xCC\x83\x8D\x81[\x83h\x82\xC9\x8E\xB8\x94s\x81I";
// "「%s」の読み込みに失敗しました！"
const char kStageMissing[] =
    "\x81u%s\x81v\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I";
const char kFailed[] = "\x8E\xB8\x94s";     // "失敗"
const char kSucceeded[] = "\x90\xAC\x8C\xF7";  // "成功"

const int32_t kVolumeSteps[11] = {-10000, -3000, -2000, -1300, -800, -500, -300, -150, -80, -30, 0};

char g_BgmOggNames[5][kBgmOggNameSize] = {"bgm\\Title.ogg", "bgm\\WorldMap.ogg", "bgm\\Challenge.ogg",
                                          "bgm\\Option.ogg", "bgm\\Stage.ogg"};
char g_BgmMidiNames[5][kBgmMidiNameSize] = {"bgm\\Title.mid", "bgm\\WorldMap.mid", "bgm\\Challenge.mid",
                                            "bgm\\Option.mid", "bgm\\Stage.mid"};

// A failed start or a fatal error ends the process with this code; a start the player stopped with 0.
constexpr int kStartFailed = 1;
constexpr uint32_t kTakeOverWaitMs = 2000;
// The longest the window thread waits before it takes the window's events again, and
// for a window without events of its own (only a signal's close comes there).
constexpr uint32_t kEventPumpMs = 16;
constexpr uint32_t kQuietEventPumpMs = 100;
bool g_bStartStopped = false;  // the start dialog was cancelled
// The system surface the start loads before the title (its debug display's picture).
constexpr int32_t kDebugSurface = 1;

DDSURFACEPARAM g_SysSurfaceDDParams[kSysSurfaceCount];
IGameWindowHost* g_pHost = nullptr;
StartupListener g_Listener;

void Note(const std::string& step)
{
    if (g_Listener)
        g_Listener(step);
}

// A trace line of the error-check log.
void Trace(const char* line)
{
    WriteECLog(line);
    Note(line);
}

// The fonts as the device restore walks them.
class GameFontList : public IDDFontList {
public:
    int32_t FontCount() const override { return kFontCount; }
    void OnLostDevice(int32_t, HRESULT* hrFont, HRESULT* hrSprite) override
    {
        *hrFont = D3D_OK;
        *hrSprite = D3D_OK;
    }
    void RestoreFont(int32_t i) override { Fonts[i].Restore(); }
};
GameFontList g_FontList;

// The same program file as ours (what "a window of class Pellicor" means here).
bool RunsThisProgram(pid_t pid)
{
    char self[4096] = {}, other[4096] = {};
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t a = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ssize_t b = ::readlink(link.c_str(), other, sizeof other - 1);
    return a > 0 && a == b && std::string(self, static_cast<size_t>(a)) == std::string(other, static_cast<size_t>(b));
}

// A second copy: asks, and on yes ends the running one and takes the lock over. The
// exit code when this copy must end (0: the user said no), -1 when it goes on.
int TakeOverFromRunningCopy(cSingleInstance& instance)
{
    if (MesBox(kTwiceQuestion, kTwiceTitle, MB_YESNO) != IDYES)
        return 0;
    const pid_t pid = instance.HolderPid();
    if (pid != 0 && (!RunsThisProgram(pid) || ::kill(pid, SIGTERM) != 0)) {
        MesBox(kTerminateFailed, kTwiceTitle, MB_OK);
        return kStartFailed;
    }
    // The running copy closes in order, which takes longer than a killed process.
    if (!instance.AcquireWithin(kTakeOverWaitMs)) {
        MesBox(kTerminateFailed, kTwiceTitle, MB_OK);
        return kStartFailed;
    }
    return -1;
}

bool LoadDatabaseStep()
{
    if (!LoadGameDatabases(Database)) {
        WriteLogAll("%s", kNoDatabase);
        return false;
    }
    CopyReversedEffects(Database);
    PostProcessAnimes(AnimeStepTable, Database);
    PostProcessEffects(EffectStepTable, Database);
    PostProcessCharaEffects(CharaEffectParams, CharaEffectParamsReversed, Database);
    PostProcessScrEffects(ScrEffectParams, ScrEffectParamsReversed, Database);
    return true;
}

void LoadSystemSettings()
{
    SetSystemSettingDefaults(GameSettings, SystemData.m_IniKeys);
    std::string reason;
    if (!ReadSystemIni("System.ini", GameSettings, SystemData.m_IniKeys, &reason)) {
        WriteLogAll("%s", WithReason(kIniFailed, reason).c_str());
        SetSystemSettingDefaults(GameSettings, SystemData.m_IniKeys);
    }
}

// The drawing mode: from "user_data\Boot.dat" or the start dialog when asked for.
bool ChooseDrawingMode()
{
    if (GameSettings.Direct3D < 2)
        return true;
    g_BootSettings = BootSettings();
    if (!g_BootSettings.Load(PathTable[PATH_BOOT]))
        g_BootSettings = BootSettings();
    if (!g_BootSettings.m_bDontAsk) {
        Note("start dialog");
        IGameDialogs* dialogs = GameDialogs();
        const int answer = dialogs ? dialogs->RunStartDialog(g_BootSettings, SystemData.m_strTitle) : -1;
        if (answer == 0) {
            g_bStartStopped = true;
            return false;
        }
        if (answer < 0)
            WriteLog("start dialog: no display for dialogs; drawing mode %d taken from Boot.dat",
                     g_BootSettings.m_nDrawMode);
    }
    GameSettings.Direct3D = g_BootSettings.m_nDrawMode == 1 ? 1 : 0;
    return true;
}

bool StartDrawingLayer(const ScreenModeResult& mode, int32_t showCommand)
{
    SystemSettings& s = GameSettings;
    BuildUserSurfaceParams(SysSurfaceParams, Off_Sys, g_SysSurfaceDDParams, kSysSurfaceCount);
    auto init = [&]() {
        return DDInit(s.Direct3D, &g_pHost->Display(), 640, 480, s.Bpp, s.VSync != 0, mode.windowFlag, 1, 60,
                      s.VSync != 0, Off_Sys, g_SysSurfaceDDParams, kSysSurfaceCount);
    };
    DDSetFramePacer(CheckFrameTimeAvg);
    Note("DDInit");
    bool ok = init();
    if (!ok && s.Direct3D) {
        DDUnInit();
        s.Direct3D = 0;
        g_pHost->Show(mode.windowFlag ? showCommand == SW_SHOWMAXIMIZED : true);
        Note("DDInit DirectDraw");
        ok = init();
    }
    if (!ok) {
        WriteECLogF("DDInit%s", kFailed);
        return false;
    }
    if (lpDTCon) {
        lpDTCon->strTextureErr = kTextureError;
        InitGlobalPointers();
        // A plain copy borrows its source's texture through the link made just now.
        BuildUserSurfaceParams(SysSurfaceParams, Off_Sys, g_SysSurfaceDDParams, kSysSurfaceCount);
    }
    InstallGameDrawingLayer(true);
    WriteDisplayReport(1);
    WriteECLogF("DDInit%s", kSucceeded);
    return true;
}

// The start cannot go on without the palette picture: its box, with the reason where the
// file itself was not read.
bool RefusePalettePicture(const std::string& paletteFile, const char* step)
{
    const std::string reason = FileErrorReason(LastFileError());
    WriteECLogF("%s%s", step, kFailed);
    ErrMesBox(WithReason(FormatString(kPictureFailed, paletteFile.c_str()), reason).c_str());
    return false;
}

bool SetPaletteAndTransparency(const ScreenModeResult& mode)
{
    const std::string& paletteFile = SysSurfaceParams[0].fileName;
    if (lpDTCon || lpDDPalette) {
        if (!DDLoadPaletteFromFile(GamePalette, paletteFile, mode.windowFlag))
            return RefusePalettePicture(paletteFile, "DDLoadPaletteFromFile");
        for (int i = 0; i < 256; ++i)
            DDPaletteEntries[i] = GamePalette[i];
    }
    const bool palettedBitmaps = SystemData.m_nBitmapMode == 0;
    if (palettedBitmaps || nDDBpp == 16) {
        if (!SetTrans(paletteFile))
            return RefusePalettePicture(paletteFile, "DDSetTransmit");
        if (!palettedBitmaps) {
            RGBTRIPLE colour;
            colour.rgbtRed = SystemData.m_byTransR;
            colour.rgbtGreen = SystemData.m_byTransG;
            colour.rgbtBlue = SystemData.m_byTransB;
            if (lpDTCon)
                lpDTCon->rgbKey_16 = colour;
            if (lpDDCon) {
                lpDDCon->rgbKey_16 = colour;
                lpDDCon->bKey16Set = 1;
            }
        }
    } else {
        DDSetTransmit(SystemData.m_byTransR, SystemData.m_byTransG, SystemData.m_byTransB);
    }
    Trace("1");
    return true;
}

bool CreateFonts()
{
    const int32_t index = SystemData.m_nFontIndex;
    const bool known = index >= 0 && index < kFontNameCount;
    for (FONTPARAM& param : FontParams) {
        if (known)
            param.faceName = FontNameTable[index];
        if (param.glyphCaches == kFontCacheSetting)
            param.glyphCaches = lpDTCon ? GameSettings.D3D_FontCache : GameSettings.DD_FontCache;
    }
    Note("fonts");
    if (!CreateGameFonts(Fonts, FontParams, kFontCount))
        return false;
    Font16.m_bPictureLetters = SystemData.m_bSymbolImages;
    // Uniform spacing centres each character of the small font in its cell.
    Font16.m_bCentre = SystemData.m_bEvenSpacing;
    if (!CreateDigitSheets(Off_Digit, DigitSheetParams, kFontCount, Fonts, FontParams))
        return false;
    DDSetFontList(&g_FontList);
    for (int32_t i = 0; i < kFontCount; ++i)
        GameFonts[i] = &Fonts[i];
    Trace("3");
    return true;
}

bool LoadProjectFile(DataRecord& record, const char* path)
{
    if (record.Load(path))
        return true;
    WriteLogAll(kLoadFailed, path);
    return false;
}

bool StartCommandLineStage()
{
    std::string& stage = GameSettings.FreeStage;
    if (stage.empty())
        return true;
    FindVersionedFile(stage, stage, ExtensionTable[EXT_STAGE]);
    // A folder (a project's, say) or a device is no stage either.
    const bool exists = PathExists(stage);
    if (!exists || !IsRegularFile(ResolvePath(stage))) {
        const std::string reason = FileErrorReason(exists ? kFileNotRegular : LastFileError());
        // the player sees why the title shows
        WriteLogAll("%s", WithReason(FormatString(kStageMissing, stage.c_str()), reason).c_str());
        stage.clear();
        return true;
    }
    g_bTestPlay = 1;
    Note("stage");
    if (!LoadSingleStage(stage, 1))
        return false;
    g_bChallengeStage = 0;
    TheSceneManager.m_nSubMode = 2;
    TheSceneManager.m_bRanking = 1;
    TheSceneManager.m_nGameMode = 3;
    TheSceneManager.m_nScene = SCENE_PLAY;
    TheSceneManager.m_nPrevScene = 0;
    return true;
}

}  // namespace

void SetStartupListener(StartupListener listener) { g_Listener = std::move(listener); }

void InitGlobalPointers() { LinkSourceSurfaces(Off_Sys, kSysSurfaceCount, &DDSURFACEDATA::lpMirrorSD); }

int32_t SoundVolumeOfStep(int32_t step)
{
    if (step < 0)
        step = 0;
    if (step > 10)
        step = 10;
    return kVolumeSteps[step];
}

bool ResolveScreenMode(SystemSettings& s, const cSystemData& system, int32_t desktopBits, bool osVersion6OrLater,
                       ScreenModeResult& result)
{
    result = ScreenModeResult();
    const bool direct3D = s.Direct3D != 0;
    if (direct3D) {
        result.windowFlag = s.WindowMode != 0 ? 1 : 0;
        if (s.VSync >= 2)
            s.VSync = 1;
    } else if (s.WindowMode != 0) {
        result.windowFlag = 1;
        s.VSync = 0;
    } else {
        result.windowFlag = 0;
        if (s.VSync >= 2)
            s.VSync = osVersion6OrLater ? 0 : 1;
    }
    const bool window = result.windowFlag != 0;
    if (s.Bpp == 0) {
        if (window)
            s.Bpp = desktopBits;
        else if (direct3D)
            s.Bpp = system.m_nD3DDepth == 1 ? 16 : 32;
        else if (system.m_nDDDepth == 1)
            s.Bpp = 16;
        else if (system.m_nDDDepth == 2)
            s.Bpp = system.m_nBitmapMode == 0 ? 8 : 32;
        else
            s.Bpp = 32;
    }
    const int32_t bpp = s.Bpp;
    bool accepted;
    if (direct3D)
        accepted = (bpp == 16 || bpp == 32) && (!window || bpp == desktopBits);
    else if (bpp == 8)
        accepted = !window && system.m_nBitmapMode == 0;
    else
        accepted = (bpp == 16 || bpp == 32) && (!window || bpp == desktopBits);
    result.maximised = !direct3D && !window;
    if (!accepted)
        result.rejection = window && (bpp == 16 || bpp == 32) ? kWindowModeRejected : kModeRejected;
    return accepted;
}

bool InitGame(const std::string& commandLine, int32_t showCommand)
{
    std::srand(timeGetTime());
    nDataVersion = 680;
    bStripCR = 1;
    g_bTestPlay = 0;
    g_bStartStopped = false;
    TheSceneManager.Reset();

    Note("data folder");
    // A project folder removed under the program has no data to make or read.
    if (const std::string removed = RemovedCurrentFolder(); !removed.empty()) {
        WriteLogAll(kFolderRemoved, Utf8ToSjis(removed).c_str());
        return false;
    }
    if (!CreateDefaultData([](const std::string& text, const std::string& title) {
            return MesBox(text.c_str(), title.c_str(), MB_YESNO) == IDYES;
        })) {
        WriteLogAll("%s", kNoDataFolder);
        return false;
    }
    MakeProjectFolders(kEditorOnlyFolders);
    RemoveProjectLeftovers();
    Note("database");
    if (!LoadDatabaseStep())
        return false;
    Note("system data");
    if (!SystemData.Load(PathTable[PATH_SYSTEM])) {
        WriteLogAll(kReadFailed, PathTable[PATH_SYSTEM]);
        return false;
    }
    Note("System.ini");
    LoadSystemSettings();
    if (!ChooseDrawingMode())
        return false;
    if (!commandLine.empty())
        GameSettings.FreeStage = commandLine;
    TheSceneManager.m_nFrameRate = 60;
    TheSceneManager.m_nFadeStep = 10;
    RegisterPlayScene(TheSceneManager);
    for (cInputDev& device : InputDevs)
        device.SetRepeat(18, 6);

    Note("screen mode");
    ScreenModeResult mode;
    if (!ResolveScreenMode(GameSettings, SystemData, g_pHost->DesktopBits(), IsOSVersionAtLeast(6, 0) != 0,
                           mode)) {
        ErrMesBox(mode.rejection);
        return false;
    }
    g_pHost->Show(mode.windowFlag ? showCommand == SW_SHOWMAXIMIZED : mode.maximised);
    MainWindow.Setup();
    g_bAppActive = 1;  // shown and activated
    g_pHost->SetTitle(SystemData.m_strTitle);
    if (GameSettings.Bpp == 8)
        GameSettings.DD_VideoStretch = 0;
    SpriteSettings.bVideoStretch = GameSettings.DD_VideoStretch;
    if (!StartDrawingLayer(mode, showCommand) || !SetPaletteAndTransparency(mode))
        return false;
    if (!lpDTCon)
        g_bBltPresent = mode.windowFlag || GameSettings.VSync == 0 || GetMonitorFrequency() < 60 ? 1 : 0;
    const int32_t debugSurface[] = {kDebugSurface};
    Note("surfaces");
    if (!LoadSurfaceTable(Off_Sys, debugSurface, 1))
        return false;
    if (!CreateFonts())
        return false;

    Note("input");
    for (cInputDev& device : InputDevs)
        device.SetDefaultJoyButtons();
    if (!ReadKeyConfig(PathTable[PATH_KEY_CONFIG], KeyConfig))
        SetDefaultKeyConfig(KeyConfig);
    Note("options");
    if (!OptionData.Load(PathTable[PATH_OPTION_FILE])) {
        // A missing file is a first start; one that is there and refused is told.
        if (PathExists(PathTable[PATH_OPTION_FILE]))
            TellReadRefused("options", PathTable[PATH_OPTION_FILE], LastDataFileError());
        OptionData = cOptionData();
    }
    if (nDDBpp == 8 && !ApplyColourScheme(OptionData.m_nColor))
        return false;
    // The sound device opens before the music's preload thread can reach its layer.
    DS_OpenDeviceFirst();
    if (OptionData.m_bBgm) {
        Note("music");
        InitTitleMusic();
    }
    Note("sounds");
    if (!InitSoundTable(&MainWindow, SystemData, Database, SoundVolumeOfStep(OptionData.m_nSeVolume), SoundList,
                        SoundFiles))
        return false;
    Note("world map");
    if (!LoadProjectFile(WorldMap, PathTable[PATH_WORLD_MAP]) ||
        !LoadProjectFile(CommonPalette, PathTable[PATH_COMMON_PALETTE]))
        return false;
    Trace("4");
    return StartCommandLineStage();
}

void UnInitGame()
{
    if (lpDTCon || lpDDCon) {
        if (Font10.m_lpFastFont_FullAdd)
            WriteLog("Font10 : %d", Font10.FullWidthCacheCount());
        if (Font16.m_lpFastFont_FullAdd)
            WriteLog("Font16 : %d", Font16.FullWidthCacheCount());
    }
    DS_UnInit();
    BgmManager.Release();
    TheSceneManager.DeleteScenes();
    ReleaseStagePictureSets();
    for (int32_t i = 0; i < kFontCount; ++i) {
        GameFonts[i] = nullptr;
        Fonts[i].Release();
        DDReleaseSurface(&Off_Digit[i]);
    }
    DDSetFontList(nullptr);
    InstallGameDrawingLayer(false);
    DDUnInit();
}

namespace {

int RunGame(const std::string& commandLine, int32_t showCommand, IGameWindowHost& host)
{
    g_pHost = &host;
    // Every way out waits for a sound font still loading.
    struct PreloadWait {
        ~PreloadWait() { MidiOutput::Instance().FinishPreload(); }
    } preloadWait;
    SetECLog(0, "EC_Game.txt");
    // A second copy leaves the running copy's log whole: its lines follow that copy's.
    cSingleInstance instance(kMutexName);
    const cSingleInstance::Result lock = instance.Acquire();
    // A project the player cannot write is still played: the log goes elsewhere.
    StartProgramReportLog("Report_Game.txt", "pellicor-game", lock != cSingleInstance::Result::Taken);
    WriteLog("App : ver %s", "680");
    StartSystemReport();
    struct SystemReportEnd {
        ~SystemReportEnd() { FinishSystemReport(); }
    } systemReportEnd;
    g_bStartedByEditor = showCommand == SW_SHOW ? 1 : 0;

    // A second copy asks its question before any other work starts.
    if (lock == cSingleInstance::Result::Taken) {
        const int exitCode = TakeOverFromRunningCopy(instance);
        if (exitCode >= 0)
            return exitCode;
    } else if (lock == cSingleInstance::Result::Unusable) {
        WriteLog("%s", UnguardedStartNote(instance).c_str());
    }
    // The start's picture and the title's, when the title comes first, and the system
    // font load while the window and the title are made (the font after the first frame
    // when the glyph cache answers for it); the pictures' threads start first, as no
    // thread starts while the font's libraries are being loaded.
    std::vector<std::string> pictures = {SysSurfaceParams[kDebugSurface].fileName};
    if (commandLine.empty())
        for (std::string& file : TitleScene::PictureFiles())
            pictures.push_back(std::move(file));
    PrefetchPictures(pictures);
    struct PrefetchEnd {
        ~PrefetchEnd() { EndPicturePrefetch(); }
    } prefetchEnd;
    if (IGlyphRasterizer* fonts = GetGlyphRasterizer())
        fonts->Prepare();
    SetFatalCloseHook([] {
        NoteFatalEnd();
        PostCloseToMainWindow();
    });
    struct CloseHookReset {
        ~CloseHookReset() { SetFatalCloseHook(nullptr); }
    } closeHookReset;

    if (!MainWindow.Create(&host, 640, 480)) {
        ErrMesBox(kNoWindow);
        return kStartFailed;
    }
    Trace("G");
    if (g_bStartedByEditor)
        NotifyEditorStart();
    Trace("H");
    auto endStart = [] {
        g_bGameRunning = 0;
        UnInitGame();
        if (g_bStartedByEditor)
            NotifyEditorEnd(0);
        MainWindow.Discard();
    };
    if (!InitGame(commandLine, showCommand)) {
        endStart();
        return g_bStartStopped ? 0 : kStartFailed;
    }
    g_bGameRunning = 1;
    Trace("I");
    if (!thGame.Start(GameLoop, nullptr)) {
        WriteLogAll("%s", kNoGameThread);
        endStart();
        return kStartFailed;
    }
    thGame.PostMessage(WM_APP);
    InputBackend().StartJoysticks();
    Trace("J");

    int32_t exitCode = 0;
    bool signalClosing = false;
    for (;;) {
        // A signal closes the game as its window's close does.
        if (!signalClosing && EndSignal() != 0) {
            signalClosing = true;
            MainWindow.PostMessage(WM_CLOSE);
        }
        WindowMessage message;
        if (MainWindow.PeekMessage(message)) {
            if (message.message == WM_QUIT) {
                exitCode = static_cast<int32_t>(message.wParam);
                break;
            }
            MainWindow.Dispatch(message);
            continue;
        }
        // Until a message comes; the window's events are taken at least once a frame,
        // just before the next frame is due (a window without events of its own, less often).
        MainWindow.WaitMessage(!MainWindow.HasOwnEvents() ? kQuietEventPumpMs
                               : g_bAppActive             ? MsUntilFrameDue(kEventPumpMs)
                                                          : 10);
    }
    g_bGameRunning = 0;
    UnInitGame();
    WriteECLog("UnInitGame\x8C\xE3");  // "UnInitGame後"
    instance.Release();
    WriteECLog("ReleaseMutex\x8C\xE3");  // "ReleaseMutex後"
    return exitCode;
}

}  // namespace

int GameMain(const std::string& commandLine, int32_t showCommand, IGameWindowHost& host)
{
    ResetProgramEnd();
    int exitCode = RunGame(commandLine, showCommand, host);
    if (exitCode == 0 && FatalEndNoted())
        exitCode = kStartFailed;
    WriteEndLine(exitCode);
    return exitCode;
}

void InitTitleMusic()
{
    // The sound font loads while the game goes on; the music starts when it is ready. With
    // the music off it is never loaded.
    MidiOutput::Instance().Preload();
    BgmManager.Init(1, g_BgmOggNames, g_BgmMidiNames, 5);
}
