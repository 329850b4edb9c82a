#include "DialogLoader.h"
#include "ProgramModule.h"

#include "app/GameWindow.h"
#include "framework/Log.h"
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
    IGameDialogModule* module = Module();
    if (!module)
        return none;
    const Result result = run(*module);
    // The closed dialog does not always hand the keyboard back to the game's window.
    MainWindow.Activate();
    return result;
}

int cDialogLoader::RunStartDialog(BootSettings& settings, const std::string& sjisTitle)
{
    return Shown(0, [&](IGameDialogModule& module) { return module.Dialogs().RunStartDialog(settings, sjisTitle); });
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

int cDialogLoader::Show(WindowRef owner, const std::string& text, const std::string& caption, uint32_t type)
{
    const int answer =
        Shown(0, [&](IGameDialogModule& module) { return module.Boxes().Show(owner, text, caption, type); });
    return answer != 0 ? answer : m_Fallback.Show(owner, text, caption, type);
}
