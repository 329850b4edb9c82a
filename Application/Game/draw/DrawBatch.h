#pragma once
#include "draw/DrawBatchState.h"

#include <cstdint>

// The Direct3D draw batch: blits made between DDBeginBatch and DDFlushBatch are drawn
// by the flush, many quads of one texture at a time.
void DDBeginBatch(int32_t bSort);
void DDBatchSourceOrder(DDSURFACEDATA* sd);
void DDFlushBatch();
