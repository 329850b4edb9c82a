// pellicor-editor-script SCRIPT LOG: the editor on the project in the current folder,
// played by a script (README.md).
#include "ScriptPlayer.h"
#include "program/EditorShell.h"

#include "framework/ToolArguments.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A script that cannot be played: said on standard error and in the log.
int Refuse(const char* logPath, const std::string& reason)
{
    std::fprintf(stderr, "pellicor-editor-script: %s\n", reason.c_str());
    if (logPath) {
        std::ofstream log(logPath, std::ios::binary | std::ios::trunc);
        log << "error\t" << reason << "\nexit\t" << ScriptPlayer::kScriptFailed << '\n';
    }
    return ScriptPlayer::kScriptFailed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int answer = CheckToolArguments(argc, argv, 2, 2, "usage: pellicor-editor-script SCRIPT LOG\n"); answer >= 0)
        return answer;
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return Refuse(argv[2], std::string("cannot read the script ") + argv[1]);
    std::ostringstream text;
    text << in.rdbuf();
    ScriptParseResult script = ParseScript(text.str());
    if (!script.error.empty())
        return Refuse(argv[2], script.error);

    // Offscreen always; the caller's offscreen options (a screen configuration) are kept.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform).rfind("offscreen", 0) != 0)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ScriptPlayer player(std::move(script.lines), argv[2]);
    if (!player.LogOpen())
        return Refuse(nullptr, std::string("cannot write the log ") + argv[2]);
    player.Install();
    char* editorArgs[] = {argv[0], nullptr};
    int editorArgc = 1;
    const int code = RunEditorProgram(editorArgc, editorArgs);
    return player.Finish(code);
}
