/*
 * Keeps the program's one draw batch and turns each blit into a request with its own copy of the
 * draw state.
 */
#include "draw/DrawBatchState.h"

#include "draw/DrawContext.h"

DDDrawBatch& TheDrawBatch()
{
    static DDDrawBatch batch;
    return batch;
}

void DDBatchAppend(DDSURFACEDATA* dst, DDSURFACEDATA* src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                   int32_t sy, int32_t sw, int32_t sh, int32_t nMode)
{
    DDDrawBatch& batch = TheDrawBatch();
    // A source without a rank keeps base 0.
    uint32_t base = 0;
    if (batch.bSort)
        for (const auto& [surface, surfaceBase] : batch.order)
            if (surface == src) {
                base = surfaceBase;
                break;
            }
    DDDRAWREQUEST request;
    // With base 200000 and 7 requests before it, the key is 200007.
    request.key = base + batch.nCounter++;
    request.dst = dst;
    request.src = src;
    request.x = x;
    request.y = y;
    request.w = w;
    request.h = h;
    request.sx = sx;
    request.sy = sy;
    request.sw = sw;
    request.sh = sh;
    request.nMode = nMode;
    // Copied now, so a later change of colour or operation does not reach blits already queued.
    request.dwDiffuse = lpDTCon ? lpDTCon->dwDiffuse : 0xFFFFFFFFu;
    request.nColorOp = lpDTCon ? lpDTCon->nColorOp : D3DTOP_MODULATE;
    request.nAlphaOp = lpDTCon ? lpDTCon->nAlphaOp : D3DTOP_SELECTARG1;
    request.zero = 0;
    batch.requests.push_back(request);
}
