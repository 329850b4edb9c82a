/*
 * Hands the scene manager two makers, each allocating a new scene when called.
 */
#include "app/ScenesB.h"

#include "app/ChallengeScene.h"
#include "app/OptionsScene.h"
#include "app/SceneManager.h"

void InstallScenesB()
{
    SetSceneFactory(SCENE_CHALLENGE, [] { return new ChallengeSelectScene; });
    SetSceneFactory(SCENE_OPTIONS, [] { return new OptionScene; });
}
