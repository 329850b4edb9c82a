#pragma once
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "data/EditConfig.h"
#include "data/EditState.h"
#include "data/WorldMap.h"
#include "lists/CtrlList.h"
#include "worldmap/WorldEventDialog.h"

#include <cstdint>
#include <functional>

constexpr uint16_t IDD_EVENT_PALETTE = 158;

// What the event palette works on.
struct EventPaletteEnv {
    cWorldMapEditState* state = nullptr;
    cWorldMap* map = nullptr;
    cEditConfig* config = nullptr;  // the three options and the palette's position
    std::function<void()> changed;  // the world map's changed flag
    std::function<void()> selected;  // the pen's template changed: the map is drawn again
    // Where the palette opens while EditConfig holds no position for it.
    int32_t defaultX = 0, defaultY = 0;
    WorldEventDialogEnv dialog;  // the event dialog the templates are edited in
};

// "イベントパレット": the event templates the pen places, with the three placement options.
// A modeless tool window of the world map window; the user cannot close it.
class cDlgEventPlt : public cBoundDialog {
public:
    cDlgEventPlt(cDialog* parent, const EventPaletteEnv& env, cWindowRegistry* registry);
    ~cDlgEventPlt() override;

    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // The current row's template becomes the pen's template (none without a row).
    void SelectCurrent();
    // Runs the event dialog on the current template; 1 on OK.
    int32_t EditCurrent();
    // A default template before the current row, edited at once; Cancel takes it back.
    int32_t InsertTemplate();
    // A cut or copy on the map fills the list's clipboard as a one-element list.
    void TakeMapClipboard(const cWorldMapEvent& event);
    // The rows again (after the map changed under the palette).
    void Refill();

    cCtrlList<cWorldMapEvent>& Templates() { return m_cgTemplates.m_Ctrl; }

    EventPaletteEnv m_Env;
    cCtrlEntry<cCtrlList<cWorldMapEvent>, ListBind<cWorldMapEvent>> m_cgTemplates;
    cCtrlEntryVector<cCtrlCheck<int32_t>, CheckBind<int32_t>> m_Checks;
    cCtrlEntryVector<cCtrlButton, ItemBind> m_Buttons;
    cListEditContext m_Context;
    cDialog* m_pEventDialog = nullptr;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
};

// Enters the window's control tables (done before it opens).
void RegisterEventPaletteTemplate();
