#include "app/SingleStage.h"

#include "play/PlayObjects.h"

int32_t g_bTestPlay = 0;
int32_t g_bChallengeStage = 0;

int LoadSingleStage(const std::string&, int32_t)
{
    // The single-stage start of the title scene is not part of this version.
    ReportMissingOperation("LoadSingleStage");
    return 0;
}
