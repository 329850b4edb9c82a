/*
 * Keeps one borrowed pointer to the drawing layer, null until installed.
 */
#include "sound/DrawingLayerInfo.h"

namespace {
IDrawingLayerInfo* g_drawingLayer = nullptr;
}

void SetDrawingLayerInfo(IDrawingLayerInfo* info)
{
    g_drawingLayer = info;
}

IDrawingLayerInfo* DrawingLayerInfo()
{
    return g_drawingLayer;
}
