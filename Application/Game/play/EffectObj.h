#pragma once
#include "draw/Surface.h"
#include "framework/MenuCursor.h"
#include "play/FieldObj.h"

#include <cstdint>

// An animation of the effect database played at a place of the stage.
class cEffectObj {
public:
    int32_t m_nEffect = 0;
    double m_dX = 0.0;        // top left, stage dots
    double m_dY = 0.0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_bScaled = 0;    // stretched from the definition's cell size
    cAnimeCounter m_Anime;
    int32_t m_nValue = 0;     // kept from the effect command; 0 for hit effects

    // The effect where an attacker's and a victim's rectangles overlap, sized by the
    // size factor when the effect allows it, jittered by the play's random generator.
    static cEffectObj MakeHitEffect(int32_t effect, const RectD& attacker, const RectD& victim, int32_t sizeFactor);
    // Starts the effect's animation from the runtime effect animation table.
    void SetAnime(int32_t effect);

    cEffectObj() = default;
    // The effect command's object: drawn stretched when `width` is not the cell width.
    cEffectObj(int32_t effect, double x, double y, int32_t width, int32_t height, int32_t value);
    // One frame; 1 when the effect has ended. Frozen, it stands on its current frame.
    int Draw(DDSURFACEDATA* target, int32_t frozen);
};

// The effect pictures, two forms per effect: effect n uses surfaces 2n - 2 and 2n - 1.
extern DDSurfaceArray EffectImages;
