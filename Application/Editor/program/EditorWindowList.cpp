/*
 * Fills the shared window list with the editor's secondary windows and gives the stage dialogs
 * hooks that report back to the main window. The list is emptied first, so a second call replaces
 * the entries instead of doubling them.
 */
#include "program/EditorShell.h"

#include "app/EditorWindows.h"
#include "palette/PaletteWindows.h"
#include "program/MainWindow.h"
#include "program/TestPlayWindow.h"
#include "stagewin/StageDialogs.h"
#include "database/DatabaseWindow.h"
#include "worldmap/BitmapConvertDialog.h"
#include "worldmap/SystemSheet.h"
#include "worldmap/WorldMapWindow.h"

// The windows that the main window opens by command, one line each:
//     EditorWindows().Register(std::make_unique<cSomeWindows>());
void RegisterEditorWindows()
{
    cEditorWindows& windows = EditorWindows();
    windows.Clear();
    RegisterPaletteWindows(windows);
    RegisterDatabaseWindow(windows);
    RegisterWorldMapWindows(windows);
    RegisterSystemSheet(windows);
    RegisterTestPlayWindow(windows);
    StageDialogHooks stageHooks;
    // The hooks read lpMainWindow when they run, because the frame deletes and remakes the main
    // window; between the two it is null.
    stageHooks.settingsApplied = [] {
        if (lpMainWindow)
            lpMainWindow->OnStageResized();
    };
    stageHooks.settingsClosed = [] {
        if (lpMainWindow)
            lpMainWindow->OnStageSettingsClosed();
    };
    stageHooks.optionsClosed = [] {
        if (lpMainWindow)
            lpMainWindow->OnProjectOptionsClosed();
    };
    RegisterStageDialogs(windows, std::move(stageHooks));
}
