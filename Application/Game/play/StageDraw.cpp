/*
 * Holds the stage's sprite settings and sword surfaces, and tells which sheet form applies.
 */
#include "play/StageDraw.h"

#include "draw/DrawContext.h"

cSpriteSettings SpriteSettings;
DDSurfaceArray SwordImages;

bool UsesFirstSpriteForm()
{
    return lpDTCon == nullptr && SpriteSettings.bVideoStretch != 0;
}
