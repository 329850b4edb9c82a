#include "play/PlayObjects.h"
#include "play/StatusOps.h"

// The scroll axis's auto-scroll set-up and the sight-mask drawing belong to the stage
// set-up and the stage drawing; until those are part of the program, a change that
// needs them is reported.

void ReapplyAutoScroll(int32_t /*axis*/)
{
    ReportMissingOperation("auto-scroll speed");
}

void RebuildHeroSight()
{
    ReportMissingOperation("sight mask");
}
