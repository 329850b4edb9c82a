/*
 * Draws the system-text box and the save-slot list with the font the caller passes; the slot list
 * draws its frame and numbers itself and leaves each saved time to DrawSlotDate.
 */
#include "draw/TextLists.h"

#include "data/SaveData.h"
#include "data/SystemDataHelpers.h"
#include "draw/PaletteFill.h"

namespace {
constexpr int32_t kSlotListWidth = 320;
constexpr int32_t kSlotLineHeight = 16;
constexpr uint32_t kSeparatorColor = 240;
}  // namespace

void DrawTextList(Font& font, const cSystemData& system, DDSURFACEDATA* surface, int32_t x, int32_t y,
                  int32_t start, int32_t count, int32_t cursor)
{
    TextListLayout layout;
    if (!LayoutTextList(system, start, count, cursor, layout))
        return;
    font.DrawWrappedF(surface, x, y, layout.width, layout.height, "%s", layout.text.c_str());
}

void DrawSlotList(Font& font, DDSURFACEDATA* surface, int32_t x, int32_t y, CheckedVector<cSlotInfo>& slots,
                  int32_t first, int32_t count)
{
    font.DrawFrameBox(surface, x, y, kSlotListWidth, count * kSlotLineHeight);
    for (int32_t i = 0; i < count; ++i) {
        int32_t lineY = y + kSlotLineHeight * i;
        // The separator takes the lowest dot row of its line, at 115 for the first when y is 100;
        // the last line has none, as the frame ends there.
        if (i != count - 1)
            DDFillRect(surface, x, lineY + kSlotLineHeight - 1, kSlotListWidth, 1, kSeparatorColor);
        // Ends the whole list at the first missing slot: with 3 slots, first 0 and count 5, the
        // fourth line still gets its separator.
        if (slots.empty() || first + i >= static_cast<int32_t>(slots.size()))
            return;
        font.DrawF(surface, x + 16, lineY, "%d", first + i + 1);
        DrawSlotDate(font, slots.CheckedAt(first + i), surface, x + 64, lineY);
    }
}

void DrawSlotDate(Font& font, const cSlotInfo& slot, DDSURFACEDATA* surface, int32_t x, int32_t y)
{
    if (!slot.m_bExists)
        return;
    const SystemTime& t = slot.m_SavedAt;
    font.DrawF(surface, x, y, "%04d/%02d/%02d %02d:%02d\n", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
}
