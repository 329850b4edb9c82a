#pragma once
#include "data/EditState.h"
#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/Stage.h"
#include "framework/MessageBox.h"
#include "framework/Thread.h"
#include "stage/Progress.h"

#include <string>

// Moving the edited stage between memory and its files: open, save in place with a
// backup in "data\work\", save under a chosen name retiring older versions to
// "data\vekm\old_ver\", the stage palette alone, and the prompts before unsaved work
// would be lost. Boxes and file dialogs go through the framework's interfaces.

// What the stage files ask of the main window.
class IStageFilesHost : public IProgressHost {
public:
    virtual WindowRef Owner() { return nullptr; }
    virtual void UpdateTitle() {}
    // The undo and redo buttons and menu items follow the counts.
    virtual void UpdateUndoControls() {}
};

// "vekm_680": the extension of stage files written now.
std::string CurrentStageExtension();
// The main window's title: "Pellicor", and two spaces and the stage path when one is set.
std::string MainWindowTitle(const std::string& stagePath);

class cStageFiles {
public:
    cStageFiles(cStage& stage, cStageEditState& state, cPalette& commonPalette, cPrjOption& options,
                cThread& loader, IStageFilesHost& host);

    // 1 when a stage was loaded. A file that cannot be read keeps the stage as it was.
    int OpenStage();
    // 1 when the stage was written or had nothing to write; 0 when the user cancelled
    // or the file could not be written (said in a box).
    int SaveStage(int32_t overwrite);
    // 1 when the stage palette was replaced; an unreadable file keeps it (with a box).
    int LoadStagePalette();
    // 1 when a file was chosen and written.
    int SaveStagePalette();
    // 0 when the work is to be kept open: the user cancelled, or a save it asked for
    // did not happen.
    int ConfirmSave();
    void CheckStagePath();
    void ClearUndo();

    // "data\CommonPalette.vekc"; 1 when written (the modified flag then cleared).
    int SaveCommonPalette();
    // The commands that replace the stage: each asks about unsaved work first; 1 when
    // the stage was replaced (the caller then rebuilds the main window).
    int OpenStageCommand();
    int CloseStageCommand();

private:
    int SaveInPlace();
    int SaveAs(int32_t overwrite);
    void RetireOldVersion(const std::string& oldPath);
    int WriteStage(const std::string& path);

    cStage& m_Stage;
    cStageEditState& m_State;
    cPalette& m_CommonPalette;
    cPrjOption& m_Options;
    cThread& m_Loader;
    IStageFilesHost& m_Host;
};
