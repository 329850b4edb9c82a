#pragma once
#include "draw/Surface.h"

#include <cstdint>

// Blits, render targets, the scene and the draw state of Direct3D blits.

// Blit modes (the values of DDBLTFAST_NOCOLORKEY and DDBLTFAST_SRCCOLORKEY).
constexpr int32_t kBltOpaque = 0;
constexpr int32_t kBltTransparent = 1;

// Draw state passed to the Ex blits.
struct DDDRAWSTATE {
    uint32_t dwDiffuse = 0xFFFFFFFFu;
    uint32_t nColorOp = D3DTOP_MODULATE;
};

void DDSetDiffuse(uint32_t argb);
void DDResetDiffuse();
void DDSetColorOp(uint32_t op);
void DDResetColorOp();
void DDSetAlphaOp(uint32_t op);
void DDResetAlphaOp();
bool DDBeginScene();
bool DDSetRenderTarget(int32_t index, DDSURFACEDATA* sd);
void DDUseMirror(DDSURFACEDATA** sd);
bool DDClipBlt(DDSURFACEDATA* dst, int32_t* x, int32_t* y, int32_t* w, int32_t* h, DDSURFACEDATA* src, int32_t* sx,
               int32_t* sy, int32_t* sw, int32_t* sh);
uint32_t DDBlt(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t w, int32_t h, DDSURFACEDATA* src, int32_t sx,
               int32_t sy, int32_t nMode);
void DDBltEx(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t w, int32_t h, DDSURFACEDATA* src, int32_t sx,
             int32_t sy, int32_t nMode, const DDDRAWSTATE* lpState);
uint32_t DDBltStretch(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t w, int32_t h, DDSURFACEDATA* src, int32_t sx,
                      int32_t sy, int32_t sw, int32_t sh, int32_t nMode);
void DDBltStretchEx(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t w, int32_t h, DDSURFACEDATA* src, int32_t sx,
                    int32_t sy, int32_t sw, int32_t sh, int32_t nMode, const DDDRAWSTATE* lpState);
uint32_t DDDrawSheetText(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t nCharWidth, int32_t nCharHeight,
                         DDSURFACEDATA* sheet, const char* text);
void DDDrawSheetTextF(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t nCharWidth, int32_t nCharHeight,
                      DDSURFACEDATA* sheet, const char* format, ...) __attribute__((format(printf, 7, 8)));

// The four vertices of a blit quad of (x, y, w, h) from (sx, sy, sw, sh) of a texture of
// size (tw, th), in strip order.
void BuildQuadVertices(DDVERTEX* v, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw,
                       int32_t sh, int32_t tw, int32_t th, uint32_t diffuse);
// Clears a rectangle of a render target to its empty value before an opaque blit of a
// colour-keyed source (the target is render target already).
void ClearForOpaqueBlit(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t w, int32_t h);
