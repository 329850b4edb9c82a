/*
 * Defines the running-scene pointer and turns an unavailable operation into a logged close
 * request.
 */
#include "play/PlayObjects.h"

#include "framework/Log.h"
#include "play/PlayScene.h"

PlayScene* g_pPlayScene = nullptr;

void ReportMissingOperation(const char* name)
{
    WriteLog("%s: not available in this version", name);
    RequestFatalClose();
}
