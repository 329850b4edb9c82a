/*
 * Queues blits and draws them later in as few texture and state changes as their order allows.
 * DDBeginBatch empties the shared batch, DDBatchSourceOrder may then rank source surfaces, and the
 * blits made next are appended as requests. DDFlushBatch sorts them if asked, cuts the list into
 * runs of like neighbours, and builds, draws and releases one pair of buffers for each run. Ranks
 * must be given before the blits, because a request's key is fixed when it is appended.
 */
#include "draw/DrawBatch.h"

#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "framework/Log.h"

#include <algorithm>
#include <cstring>

namespace {

// The counter runs through the whole batch, so surfaces keep to their own key ranges while it
// holds no more than 100000 requests.
constexpr uint32_t kOrderBaseStep = 100000;

// Works on a half-built run too: a buffer that was not made is null and is passed over.
// FillRunBuffers relies on this and leaves its cleaning up to DDFlushBatch.
void ReleaseRunBuffers(DDDrawBatch& batch) {
    if (batch.lpVB) {
        batch.lpVB->Release();
        batch.lpVB = nullptr;
    }
    if (batch.lpIB) {
        batch.lpIB->Release();
        batch.lpIB = nullptr;
    }
    batch.vertices.clear();
    batch.vertices.shrink_to_fit();
}

// Position, size and key may differ within a run. The target must match because it is set once for
// each run.
bool SameRun(const DDDRAWREQUEST& a, const DDDRAWREQUEST& b) {
    return a.src == b.src && a.dst == b.dst && a.nMode == b.nMode && a.dwDiffuse == b.dwDiffuse &&
           a.nColorOp == b.nColorOp && a.nAlphaOp == b.nAlphaOp && a.zero == b.zero;
}

// Builds the run's vertex and index buffers; false when either can't be made or filled.
bool FillRunBuffers(DDDrawBatch& batch, const DDDRAWREQUEST* run, size_t n) {
    batch.vertices.resize(4 * n);
    for (size_t k = 0; k < n; ++k) {
        const DDDRAWREQUEST& r = run[k];
        BuildQuadVertices(&batch.vertices[4 * k], r.x, r.y, r.w, r.h, r.sx, r.sy, r.sw, r.sh, r.src->nTexWidth,
                          r.src->nTexHeight, r.dwDiffuse);
    }
    const uint32_t count = static_cast<uint32_t>(n);
    if (FAILED(lpDevice->CreateVertexBuffer(kQuadBytes * count, D3DUSAGE_WRITEONLY, kQuadFVF, D3DPOOL_MANAGED,
                                            &batch.lpVB))) {
        // Nulled so that ReleaseRunBuffers does not release a buffer that was not made.
        batch.lpVB = nullptr;
        WriteLogBoth("CreateVertexBuffer Err");
        return false;
    }
    void* data = nullptr;
    if (FAILED(batch.lpVB->Lock(0, kQuadBytes * count, &data)))
        return false;
    std::memcpy(data, batch.vertices.data(), kQuadBytes * count);
    batch.lpVB->Unlock();
    // Eight bytes for each quad: four indices of 16 bits. They can number 65536 vertices, which
    // limits a run to 16384 quads.
    if (FAILED(lpDevice->CreateIndexBuffer(8 * count, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                           &batch.lpIB))) {
        batch.lpIB = nullptr;
        return false;
    }
    if (FAILED(batch.lpIB->Lock(0, 8 * count, &data)))
        return false;
    uint16_t* index = static_cast<uint16_t*>(data);
    for (uint32_t i = 0; i < 4 * count; ++i)
        index[i] = static_cast<uint16_t>(i);
    batch.lpIB->Unlock();
    return true;
}

// Draws one run of requests with one texture and one set of stage states; false when
// the scene or a render target could not be set.
bool DrawRun(DDDrawBatch& batch, const DDDRAWREQUEST* run, size_t n) {
    const DDDRAWREQUEST& first = run[0];
    if (!DDBeginScene() || !DDSetRenderTarget(0, first.dst))
        return false;
    // The destinations are all cleared before the first quad is drawn; clearing between quads
    // would wipe out earlier ones where the rectangles overlap.
    if (first.nMode == 0 && first.src->lpDT && first.src->lpDT->bColorKey)
        for (size_t k = 0; k < n; ++k)
            ClearForOpaqueBlit(run[k].dst, run[k].x, run[k].y, run[k].w, run[k].h);
    // The first request's states hold for the whole run, since SameRun compared them.
    lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, first.nColorOp);
    lpDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, first.nAlphaOp);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    lpDevice->SetTexture(0, first.src->lpDT ? first.src->lpDT->lpTexture : nullptr);
    lpDevice->SetStreamSource(0, batch.lpVB, 0, sizeof(DDVERTEX));
    lpDevice->SetIndices(batch.lpIB);
    lpDevice->SetFVF(kQuadFVF);
    // Each quad is a strip of its own, so neighbours are not joined by stray triangles. Quad 2
    // uses vertices 8 to 11 and starts at index 8.
    for (uint32_t k = 0; k < n; ++k)
        lpDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4 * k, 4, 4 * k, 2);
    return true;
}

}  // namespace

void DDBeginBatch(int32_t bSort) {
    if (!lpDTCon)
        return;
    DDDrawBatch& batch = TheDrawBatch();
    batch.bOpen = 1;
    batch.bSort = bSort;
    // Requests left from a batch that was not flushed are dropped here, not drawn.
    ReleaseRunBuffers(batch);
    batch.requests.clear();
    batch.order.clear();
    batch.nCounter = 0;
}

void DDBatchSourceOrder(DDSURFACEDATA* sd) {
    DDDrawBatch& batch = TheDrawBatch();
    if (!lpDTCon || !batch.bOpen || !batch.bSort)
        return;
    // A surface keeps the rank of its first call; repeats change nothing.
    for (const auto& entry : batch.order)
        if (entry.first == sd)
            return;
    // The first surface gets 100000 and the second 200000; surfaces not listed have base 0 and so
    // are drawn before both.
    batch.order.emplace_back(sd, kOrderBaseStep * static_cast<uint32_t>(batch.order.size() + 1));
}

void DDFlushBatch() {
    DDDrawBatch& batch = TheDrawBatch();
    std::vector<DDDRAWREQUEST>& req = batch.requests;
    if (lpDTCon && lpDevice && !req.empty()) {
        if (batch.bSort)
            std::stable_sort(req.begin(), req.end(),
                             [](const DDDRAWREQUEST& a, const DDDRAWREQUEST& b) { return a.key < b.key; });
        size_t i = 0;
        while (i < req.size()) {
            // Only neighbours are joined, which keeps the drawing order: sources A, A, B, A give
            // three runs.
            size_t end = i + 1;
            while (end < req.size() && SameRun(req[i], req[end]))
                ++end;
            const bool filled = FillRunBuffers(batch, &req[i], end - i);
            const bool drawn = filled && DrawRun(batch, &req[i], end - i);
            ReleaseRunBuffers(batch);
            // Each failure gives up one request: a run of 3 that keeps failing is tried with 3,
            // then 2, then 1.
            if (!drawn) {
                ++i;  // the run starts again at the next request
                continue;
            }
            // The run is drawn: the walk goes on after it even when the resting target
            // can't be set again, so that no request is drawn twice.
            DDSetRenderTarget(0, lpDTCon->lpRestTarget);
            i = end;
        }
    }
    // The batch is emptied and closed even when there was no device to draw with.
    ReleaseRunBuffers(batch);
    req.clear();
    batch.order.clear();
    batch.nCounter = 0;
    batch.bOpen = 0;
}
