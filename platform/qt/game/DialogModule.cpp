// The entry of the dialog library (libpellicor-dialogs.so).
#include "game/DialogModule.h"

#include "WindowRegistry.h"
#include "game/QtGameDialogs.h"

namespace {

class cDialogModule : public IGameDialogModule {
public:
    explicit cDialogModule(std::thread::id windowThread)
        : m_Dialogs(&m_Registry), m_FileDialogs(m_Dialogs), m_Boxes(m_Dialogs, windowThread)
    {
    }
    IGameDialogs& Dialogs() override { return m_Dialogs; }
    IFileDialogs& FileDialogs() override { return m_FileDialogs; }
    IMessageBoxes& Boxes() override { return m_Boxes; }

private:
    // Members are built in this order and destroyed in reverse: the registry must exist before
    // m_Dialogs takes its address, and m_Dialogs before the two members built from it.
    cWindowRegistry m_Registry;
    cQtGameDialogs m_Dialogs;
    cQtGameFileDialogs m_FileDialogs;
    cQtGameMessageBoxes m_Boxes;
};

}  // namespace

// C linkage keeps the exported name unmangled, so that it matches kDialogModuleEntry.
extern "C" __attribute__((visibility("default"))) IGameDialogModule* CreateGameDialogModule(std::thread::id windowThread)
{
    return new cDialogModule(windowThread);
}
