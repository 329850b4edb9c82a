#pragma once
#include "draw/Surface.h"

#include <cstdint>
#include <utility>
#include <vector>

// The state of the Direct3D draw batch and the append that the blits make while it is
// open. Opening, ordering and drawing the batch are DDBeginBatch, DDBatchSourceOrder
// and DDFlushBatch.

struct DDDRAWREQUEST {
    uint32_t key = 0;
    DDSURFACEDATA* dst = nullptr;
    DDSURFACEDATA* src = nullptr;
    int32_t x = 0, y = 0, w = 0, h = 0;
    int32_t sx = 0, sy = 0, sw = 0, sh = 0;
    int32_t nMode = 0;
    uint32_t dwDiffuse = 0;
    uint32_t nColorOp = 0;
    uint32_t nAlphaOp = 0;
    uint32_t zero = 0;
};

struct DDDrawBatch {
    int32_t bOpen = 0;
    int32_t bSort = 0;
    std::vector<DDDRAWREQUEST> requests;
    uint32_t nCounter = 0;
    std::vector<std::pair<DDSURFACEDATA*, uint32_t>> order;  // source surface, base
    cSoftVertexBuffer* lpVB = nullptr;
    cSoftIndexBuffer* lpIB = nullptr;
    std::vector<DDVERTEX> vertices;
};
DDDrawBatch& TheDrawBatch();

// Appends a clipped blit with the current draw state (batch open, Direct3D).
void DDBatchAppend(DDSURFACEDATA* dst, DDSURFACEDATA* src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                   int32_t sy, int32_t sw, int32_t sh, int32_t nMode);
