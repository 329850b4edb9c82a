#include "play/PlayScene.h"

// The play's copy of the start by the editor; the play scene's maker sets it.
int32_t g_bLaunchedByEditor = 0;
