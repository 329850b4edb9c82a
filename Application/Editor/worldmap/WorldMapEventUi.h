#pragma once
#include "data/EditConfig.h"
#include "data/EditState.h"
#include "data/GValInfo.h"
#include "data/WorldMap.h"

#include <cstdint>
#include <functional>

class cDialog;
class cWindowRegistry;
class QWidget;

// What the world map window gives the event palette and the event dialog.
struct WorldEventUi {
    cWorldMap* map = nullptr;
    cWorldMapEditState* state = nullptr;
    cEditConfig* config = nullptr;        // the three placement options, the palette's placement
    GValInfoList* commonVarNames = nullptr;
    cWindowRegistry* registry = nullptr;
    QWidget* owner = nullptr;             // the world map window
    int32_t defaultX = 0, defaultY = 0;   // the palette's place without a stored placement
    std::function<void()> changed;        // sets the world map's changed flag
    std::function<void()> redrawMap;      // the map after the palette changed the pen
};

// The event palette (158): made when the palette mode becomes events, destroyed when it
// changes back or the world map window goes.
void OpenWorldEventPalette(const WorldEventUi& ui);
void CloseWorldEventPalette();
// The palette window while it exists, else null.
cDialog* WorldEventPaletteWindow();
// The template list refilled and shown again (after the pen or a popup command).
void RefreshWorldEventPalette();
// A cut or copy on the map: the list's clipboard takes the event as a one-element list.
void SetWorldEventPaletteClipboard(const cWorldMapEvent& event);

// Runs the event dialog (161) modally on `event`, with the other registered windows
// disabled; true on OK, when `event` holds the edit. The caller pushes the undo step.
bool EditWorldEvent(cWorldMapEvent& event, const WorldEventUi& ui);
