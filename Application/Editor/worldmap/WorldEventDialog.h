#pragma once
#include "Bitmap.h"
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "data/GValInfo.h"
#include "data/WorldMap.h"
#include "lists/CtrlList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr uint16_t IDD_WORLD_EVENT = 161;

// What the event dialog uses of the editor.
struct WorldEventDialogEnv {
    GValInfoList* commonVariables = nullptr;
    const char* commonVariableFile = "data\\GValInfo.dat";
    const cBitmap* eventImage = nullptr;  // "bmp\WorldEvent.bmp": the graphic rows and the preview
    // Runs on OK before the event changes: the undo step and the map's changed flag.
    std::function<void()> onAccept;
};

// "イベント": one world map event, its name and its pages. The dialog works on a copy;
// only OK writes it into the event.
class cDlgWorldEvent : public cBoundDialog {
public:
    cDlgWorldEvent(cDialog* parent, cWorldMapEvent& event, const WorldEventDialogEnv& env, cWindowRegistry* registry);

    void OnInitDialog() override;
    void OnPaint() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // The enabling rule on the controls as they stand; a road or a wall loses its world number.
    void UpdateEnables();
    void DrawPreview();
    // "_": renames the chosen common variable and saves the names; false when nothing was renamed.
    bool RenameVariable();
    void BrowseStage();
    bool IsEnabled(uint16_t id) const;

    cCtrlList<cWorldMapEventPage>& Pages() { return m_cgPages.m_Ctrl; }

    cWorldMapEvent& m_Target;
    WorldEventDialogEnv m_Env;
    cWorldMapEvent m_Work;
    CheckedVector<cWorldMapEventPage> m_WorkPages;
    cWorldMapEventPage m_Page;
    std::vector<std::string> m_GraphicRows, m_VariableRows;

    cCtrlEntry<cTextEdit, TextBind> m_cgName, m_cgWorldName, m_cgStage;
    cCtrlEntryVector<cCtrlCombo<int32_t>, ComboBind<int32_t>> m_Combos;
    cCtrlEntryVector<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_Values;
    cCtrlEntryVector<cCtrlCheck<int32_t>, CheckBind<int32_t>> m_Checks;
    cCtrlEntry<cCtrlPicture, PictureBind> m_cgPreview;
    cCtrlEntry<cCtrlList<cWorldMapEventPage>, ListBind<cWorldMapEventPage>> m_cgPages;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override;

private:
    cCtrlEditVal<int32_t>* Value(uint16_t id);
    cCtrlCombo<int32_t>* Combo(uint16_t id);
    void ShowPage();
};

// Runs the dialog modally; 1 on OK.
int32_t RunWorldEventDialog(cDialog* parent, cWorldMapEvent& event, const WorldEventDialogEnv& env,
                            cWindowRegistry* registry, int32_t flags = 0);

// Enters the window's control tables (done before it opens).
void RegisterWorldEventTemplate();
