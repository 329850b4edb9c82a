#include "worldmap/WorldMapEventUi.h"

// Without the event palette and the event dialog built in, event mode offers only the
// template selected on opening, and no dialog confirms an edit.

void OpenWorldEventPalette(const WorldEventUi&) {}

void CloseWorldEventPalette() {}

cDialog* WorldEventPaletteWindow()
{
    return nullptr;
}

void RefreshWorldEventPalette() {}

void SetWorldEventPaletteClipboard(const cWorldMapEvent&) {}

bool EditWorldEvent(cWorldMapEvent&, const WorldEventUi&)
{
    return false;
}
