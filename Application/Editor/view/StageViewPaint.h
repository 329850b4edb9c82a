#pragma once
#include "stage/StageView.h"

#include <QImage>
#include <QPainter>

// Paints the stage view into its back buffer: the three layers of the visible cells,
// the grid, the centre guide, the scroll-limit lines and the tool overlay; black
// without an open stage.
void PaintStageView(QImage& back, const cStageView& view, const cStageEditState& state, const cStage& stage,
                    bool shift);
// One cell of the pen pattern: the current layer's, or all three while Shift is held.
void DrawPatternCell(QPainter& painter, int32_t x, int32_t y, int32_t patternIndex, const cStageEditState& state,
                     bool shift);
