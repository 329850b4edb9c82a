#include "worldmap/WorldMapEventUi.h"

#include "framework/MessageBox.h"
#include "view/EditorImages.h"
#include "worldmap/EventPalette.h"
#include "worldmap/WorldMapEdit.h"

#include <memory>
#include <new>

namespace {

DialogPtr<cDlgEventPlt>& Palette()
{
    static DialogPtr<cDlgEventPlt> palette;
    return palette;
}

// The event dialog as the world map uses it; `onAccept` runs on OK before the event changes.
WorldEventDialogEnv DialogEnv(const WorldEventUi& ui, std::function<void()> onAccept)
{
    WorldEventDialogEnv env;
    env.commonVariables = ui.commonVarNames;
    env.eventImage = &EditorBitmaps().Slot(kSlotWorldEvent);
    env.onAccept = std::move(onAccept);
    return env;
}

}  // namespace

void OpenWorldEventPalette(const WorldEventUi& ui)
{
    CloseWorldEventPalette();
    if (!ui.map || !ui.state || !ui.config)
        return;
    EventPaletteEnv env;
    env.state = ui.state;
    env.map = ui.map;
    env.config = ui.config;
    env.defaultX = ui.defaultX;
    env.defaultY = ui.defaultY;
    env.changed = ui.changed;
    env.selected = ui.redrawMap;
    // A template's OK takes the map's undo step as every OK of the dialog does.
    env.dialog = DialogEnv(ui, [ui] {
        cWorldMapEdit(*ui.state, *ui.map).PushUndo();
        if (ui.changed)
            ui.changed();
        if (ui.redrawMap)
            ui.redrawMap();
    });
    cDlgEventPlt* palette = new (std::nothrow) cDlgEventPlt(nullptr, env, ui.registry);
    if (!palette) {
        ReportOutOfMemory();
        return;
    }
    Palette().reset(palette);
    palette->m_hParentWnd = ui.owner;
    palette->Create(0, 1);
}

void CloseWorldEventPalette()
{
    Palette().reset();
}

cDialog* WorldEventPaletteWindow()
{
    return Palette().get();
}

void RefreshWorldEventPalette()
{
    if (Palette() && Palette()->m_hWnd)
        Palette()->Refill();
}

void SetWorldEventPaletteClipboard(const cWorldMapEvent& event)
{
    if (Palette())
        Palette()->TakeMapClipboard(event);
}

bool EditWorldEvent(cWorldMapEvent& event, const WorldEventUi& ui)
{
    // The caller takes the undo step after OK: the dialog edits a copy of the event.
    return RunWorldEventDialog(nullptr, event, DialogEnv(ui, ui.changed), ui.registry, 4) == 1;
}
