/*
 * Starts the game program as a child process, on the stage being edited or on the whole game, and
 * keeps the running flag of the shared edit state in step with it. A start looks for the program,
 * refuses a second run, saves an open stage and launches; the child's process id then decides
 * which notices and exits count. Whichever comes first, the end notice or the exit, clears that
 * id, so the later one is ignored.
 */
#include "app/TestPlay.h"

#include "framework/ShiftJis.h"

namespace {

void ErrorBox(const char* utf8)
{
    ErrMesBox(Utf8ToSjis(utf8).c_str());
}

void ErrorBoxTo(WindowRef owner, const char* utf8)
{
    const std::string text = Utf8ToSjis(utf8);
    MesBoxTo(owner, text.c_str(), Utf8ToSjis("エラー").c_str(), MB_OK);
}

} // namespace

cTestPlay::cTestPlay(cStageEditState& state, ITestPlayHost& host, ITestPlayLauncher& launcher, Finder finder,
                     Clock clock)
    : m_State(state), m_Host(host), m_Launcher(launcher), m_Finder(std::move(finder)), m_Clock(std::move(clock))
{
}

void cTestPlay::TestPlay(int32_t wholeGame)
{
    std::string program;
    if (!m_Finder(program)) {
        const std::string hint = m_Host.MissingGameHint();
        ErrorBox(("ゲームプログラムが見つかりません！" + (hint.empty() ? hint : "\n" + hint)).c_str());
        return;
    }
    if (m_State.bTestPlayRunning) {
        // Unsigned subtraction survives a wrap of the clock: started at 0xFFFFFF00 and asked again
        // at 0x100, 512 ticks have passed, so the second request is dropped without a box.
        if (static_cast<uint32_t>(m_Clock() - dwTestPlayStart) < 3000)
            return;
        ErrorBox("二重起動はできません！\n二重起動でないのにこのエラーが出る場合はエディタープログラムとゲームプログラムの"
                 "バージョンが合っていない可能性があります。");
        return;
    }
    dwTestPlayStart = m_Clock();
    // Set ahead of the saves, so each early return below has to clear it again.
    m_State.bTestPlayRunning = 1;
    if (m_Host.StageOpen()) {
        if (m_State.m_strStagePath.empty()) {
            ErrorBox("ステージファイルのパスが無効です！\n1度はステージを保存しないと、テストプレイは実行できません！");
            m_State.bTestPlayRunning = 0;
            return;
        }
        if (!m_Host.HasHero()) {
            ErrorBoxTo(m_Host.MainOwner(), "プレイヤーが配置されていません！");
            m_State.bTestPlayRunning = 0;
            return;
        }
        if (!m_Host.SaveStage()) {
            ErrorBox("ステージファイルのパスが無効です！\n1度ステージを保存する必要があります！");
            m_State.bTestPlayRunning = 0;
            return;
        }
        m_State.bStageModified = 0;
        // A common palette that could not be saved stays unsaved, so that it is asked for.
        if (m_Host.SaveCommonPalette())
            m_State.bCommonPaletteModified = 0;
        m_Host.ClearUndo();
    }
    std::vector<std::string> arguments;
    if (!wholeGame && m_Host.StageOpen())
        arguments.push_back(m_State.m_strStagePath);
    int32_t pid = 0;
    if (m_Launcher.Launch(program, arguments, pid)) {
        m_nChildPid = pid;
    } else {
        m_State.bTestPlayRunning = 0;
        m_nChildPid = 0;
        ErrorBoxTo(m_Host.FrameOwner(), "ゲームプログラムが呼び出せません！");
    }
    m_Host.Deactivate();
}

void cTestPlay::End()
{
    // Cleared before the host is told, so a notice or exit that arrives meanwhile no longer
    // matches.
    m_nChildPid = 0;
    m_Host.GameEnded();
    m_State.bTestPlayRunning = 0;
}

void cTestPlay::OnNotice(int32_t kind, int32_t senderPid)
{
    if (kind != 0 || senderPid <= 0 || senderPid != m_nChildPid)
        return;
    End();
}

void cTestPlay::OnChildExit(int32_t pid)
{
    if (pid <= 0 || pid != m_nChildPid)
        return;
    End();
}

bool ParseGameNotice(const uint8_t* bytes, size_t size, int32_t& kind, int32_t& value, int32_t& pid)
{
    if (!bytes || size != 12)
        return false;
    int32_t values[3];
    for (int i = 0; i < 3; ++i) {
        // Built from the highest byte down: 01 02 00 00 gives 0x0201, which is 513.
        uint32_t v = 0;
        for (int b = 3; b >= 0; --b)
            v = (v << 8) | bytes[i * 4 + b];
        values[i] = static_cast<int32_t>(v);
    }
    kind = values[0];
    value = values[1];
    pid = values[2];
    return true;
}
