#include "DialogLoader.h"
#include "ProgramModule.h"

#include "app/GameWindow.h"
#include "framework/Log.h"
#include "framework/Thread.h"
#include "globals/GameGlobals.h"

cDialogLoader::cDialogLoader(IMessageBoxes& fallback) : m_Fallback(fallback), m_WindowThread(std::this_thread::get_id())
{
}

cDialogLoader::~cDialogLoader() = default;

IGameDialogModule* cDialogLoader::Module()
{
    std::call_once(m_Loaded, [this] {
        if (!DialogDisplayAvailable())
            return;
        // Never unloaded: the toolkit does not expect to leave a running program.
        const ProgramModule module = OpenProgramModule(kDialogModuleFile, kDialogModuleEntry);
        if (module.entry)
            m_pModule.reset(reinterpret_cast<CreateGameDialogModuleFn>(module.entry)(m_WindowThread));
        WriteLog("dialogs: %s", m_pModule ? module.path.c_str() : module.entry ? "no entry" : module.error.c_str());
    });
    return m_pModule.get();
}

template <typename Result, typename Run>
Result cDialogLoader::Shown(Result none, Run run)
{
    // The toolkit makes threads of its own until its first window has been shown, and
    // waits for ever for one the system refuses (a process limit).
    if (!ToolkitCanStart())
        return none;
    IGameDialogModule* module = Module();
    if (!module)
        return none;
    const Result result = run(*module);
    m_bShownOnce = true;
    // The closed dialog does not always hand the keyboard back to the game's window.
    MainWindow.Activate();
    return result;
}

int cDialogLoader::RunStartDialog(BootSettings& settings, const std::string& sjisTitle)
{
    return Shown(-1, [&](IGameDialogModule& module) { return module.Dialogs().RunStartDialog(settings, sjisTitle); });
}

int cDialogLoader::RunNameEntry()
{
    return Shown(0, [](IGameDialogModule& module) { return module.Dialogs().RunNameEntry(); });
}

bool cDialogLoader::Open(const FileDialogRequest& request, std::vector<std::string>& chosen)
{
    return Shown(false, [&](IGameDialogModule& module) { return module.FileDialogs().Open(request, chosen); });
}

bool cDialogLoader::Save(const FileDialogRequest& request, std::string& chosen)
{
    return Shown(false, [&](IGameDialogModule& module) { return module.FileDialogs().Save(request, chosen); });
}

bool cDialogLoader::Folder(WindowRef owner, const std::string& initialFolder, const std::string& title,
                           std::string& chosen)
{
    return Shown(false, [&](IGameDialogModule& module) {
        return module.FileDialogs().Folder(owner, initialFolder, title, chosen);
    });
}

bool cDialogLoader::ToolkitCanStart()
{
    if (m_bShownOnce || ThreadsCanStart(kToolkitThreads))
        return true;
    WriteLog("dialogs: no threads for the dialog toolkit");
    return false;
}

int cDialogLoader::Show(WindowRef owner, const std::string& text, const std::string& caption, uint32_t type)
{
    // Where no thread can be had, neither can a box be drawn well: standard error and the log.
    if (!ToolkitCanStart())
        return UnshownMessageBoxes().Show(owner, text, caption, type);
    const int answer =
        Shown(0, [&](IGameDialogModule& module) { return module.Boxes().Show(owner, text, caption, type); });
    return answer != 0 ? answer : m_Fallback.Show(owner, text, caption, type);
}
