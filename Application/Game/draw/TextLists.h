#pragma once
#include "draw/Font.h"
#include "framework/CheckedVector.h"

#include <cstdint>

class cSlotInfo;
class cSystemData;

// The game screens' lists of texts, drawn with a given font (the game passes its global
// fonts: Font10 for the text lists, Font16 for the slot list).

// The system texts m_Texts[start .. start + count - 1], one a line, in a framed box at
// (x, y); with the cursor flag each line begins with a blank. The texts are drawn as
// they are (a per-cent sign is a character).
void DrawTextList(Font& font, const cSystemData& system, DDSURFACEDATA* surface, int32_t x, int32_t y,
                  int32_t start, int32_t count, int32_t cursor);

// `count` lines of the story slot list from slot `first`: a box 320 dots wide, 16 dots a
// line, separator lines of colour 240, the slot number and its saved time.
void DrawSlotList(Font& font, DDSURFACEDATA* surface, int32_t x, int32_t y, CheckedVector<cSlotInfo>& slots,
                  int32_t first, int32_t count);

// The saved time of an existing slot, "yyyy/mm/dd hh:mm"; nothing for an empty slot.
void DrawSlotDate(Font& font, const cSlotInfo& slot, DDSURFACEDATA* surface, int32_t x, int32_t y);
