// The game program: the SDL devices around the game's start-up, run and shutdown.
#include "DialogLoader.h"
#include "FontFileCache.h"
#include "FontLoader.h"
#include "GlyphCache.h"
#include "app/EditorNotice.h"
#include "app/GameApp.h"
#include "app/ScenesB.h"
#include "app/TitleScene.h"
#include "draw/GlyphRasterizer.h"
#include "framework/FileDialog.h"
#include "framework/GameMarker.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ProgramEnd.h"
#include "framework/ToolArguments.h"
#include "globals/GameGlobals.h"
#include "headless/drive/TestDrive.h"
#include "input/InputBackend.h"
#include "sdl/diag/SdlDxDiag.h"
#include "sdl/display/SdlMemory.h"
#include "sdl/input/SdlInput.h"
#include "sdl/sound/SdlSoundDevice.h"
#include "sdl/window/SdlGameWindow.h"
#include "sound/GameReport.h"
#include "sound/SoundEffects.h"

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>

// The editor starts only a program with this mark for a test play.
PELLICOR_GAME_MARKER;
PELLICOR_END_SIGNALS_FROM_THE_START

namespace {

const char kUsage[] =
    "usage: pellicor-game [STAGEFILE]\n"
    "Plays the game project in the current folder; with STAGEFILE, test-plays that stage\n"
    "(a path from the project folder, \"--\" before one that starts with '-').\n";

// A signal's close has this long before the signal ends the game where it waits: what a
// close in order from a dialog takes on a loaded machine, with a margin.
constexpr int kSignalCloseMs = 450;

}  // namespace

int main(int argc, char** argv)
{
    CatchForeignExits(kForeignExitCause);
    int first = 1;
    if (const int answer = CheckStageArguments(argc, argv, kUsage, &first); answer >= 0)
        return answer;
    // The command line is one stage path; a path the shell split is joined again.
    std::string commandLine;
    for (int i = first; i < argc; ++i) {
        if (i > first)
            commandLine += ' ';
        commandLine += argv[i];
    }
    // A stage as the file system names it or as the project stores it, typed in a shell's
    // UTF-8, is taken in its stored form.
    commandLine = StoredStageArgument(commandLine);
    // The editor names its notice socket when it starts a test play.
    const int32_t showCommand = EditorSocketPath().empty() ? SW_SHOWNORMAL : SW_SHOW;

    UseHugePagesForSdl();
    // SIGINT and SIGTERM close the window, and end the game also where it cannot close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    InstallEndSignals(kSignalCloseMs);
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "pellicor-game: %s\n", SDL_GetError());
        return 1;
    }
    // A key script for end-to-end tests replaces the keyboard and the sound card.
    cTestDrive drive;
    SdlInput input;
    SetInputBackend(&drive.Input(input));
    SdlSoundDevice sound;
    SetSoundDevice(&drive.Sound(sound));
    // Lines drawn on an earlier start are taken from the glyph cache while what drew them
    // is unchanged, so that the first screens need not wait for the font library.
    cFontLoader fonts;
    cCachedRasterizer glyphs(fonts, glyphcache::DefaultFile(), cFontLoader::DecidingFiles, [] {
        fontcache::Matches matches;
        return fontcache::Load(fontcache::DefaultFile(), matches);
    });
    SetGlyphRasterizer(&glyphs);
    SdlDxDiag diagnostics;
    SetDxDiagProvider(&diagnostics);

    InstallScenesA();
    InstallScenesB();

    // The start and name-entry dialogs and the file dialogs, where there is a display to
    // answer them on; message boxes through the toolkit, else SDL's; a test hook in their
    // place when the environment names one. The toolkit is loaded with the first of them.
    cSdlMessageBoxes sdlBoxes(&UnshownMessageBoxes());
    cDialogLoader dialogs(sdlBoxes);
    if (DialogDisplayAvailable()) {
        SetGameDialogs(&dialogs);
        SetFileDialogs(&dialogs);
    }
    const std::unique_ptr<IMessageBoxes> boxHook = MessageBoxHookFromEnvironment();
    SetMessageBoxes(boxHook ? boxHook.get() : &dialogs);

    int exitCode;
    {
        cSdlGameWindow window;
        exitCode = GameMain(commandLine, showCommand, drive.Window(window));
    }
    SetGameDialogs(nullptr);
    SetFileDialogs(nullptr);
    SetDxDiagProvider(nullptr);
    SetGlyphRasterizer(nullptr);
    SetSoundDevice(nullptr);
    SetInputBackend(nullptr);
    SetMessageBoxes(nullptr);
    SDL_Quit();
    return exitCode;
}
