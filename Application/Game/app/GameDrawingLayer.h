#pragma once
#include <cstdint>

// The running drawing layer as the report log and the frame pacer read it: the mode
// and depth that DDInit stored, the software devices' capabilities and the display's
// refresh rate. Installed once DDInit has run, removed by the shutdown.
void InstallGameDrawingLayer(bool on);

// The refresh rate of the display the game shows on; 60 when the display does not say.
int32_t GetMonitorFrequency();

// Waits for the next vertical blank of the display: the software display has none, so
// it is the next tick after the last wait at the rate the drawing layer asked the
// display for (as a display switched to it would), else the display's own rate.
void WaitForVerticalBlank();
