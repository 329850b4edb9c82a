/*
 * Places, animates and draws effects of the database on the stage. MakeHitEffect and the command
 * constructor both settle number, place, size and the scaled flag, then call SetAnime to give the
 * counter its steps. Draw takes a frame from that counter, picks the matching cell of the effect's
 * picture and returns 1 once the animation is over. Definitions and step lists are looked up
 * through GuardedEntry, so a bad number is reported and replaced instead of read out of range.
 */
#include "play/EffectObj.h"

#include "app/SystemIni.h"
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "framework/CheckedVector.h"
#include "globals/GameGlobals.h"
#include "play/GameRandom.h"
#include "play/PlayScene.h"

#include <algorithm>

DDSurfaceArray EffectImages;

namespace {

constexpr int32_t kAnimeEnd = -4;

constexpr int32_t kEffectRecordSize = 100;
constexpr int32_t kStepListSize = 16;

// Entry `index` of a list; an index outside it is reported with the element size the
// report names, and entry 0 is used.
template <typename T>
const T& GuardedEntry(const CheckedVector<T>& list, int32_t index, int32_t elementSize)
{
    if (index >= 0 && static_cast<size_t>(index) < list.size())
        return list[static_cast<size_t>(index)];
    ReportBadIndex('V', index, static_cast<int32_t>(list.size()), elementSize);
    // An empty list has no entry 0 to fall back on, so the default element stands in.
    return list.empty() ? CheckedVector<T>::DefaultElement() : list.front();
}

const cEdEffect& EffectDef(int32_t effect)
{
    return GuardedEntry(Database.m_Effects, effect, kEffectRecordSize);
}

}  // namespace

cEffectObj cEffectObj::MakeHitEffect(int32_t effect, const RectD& attacker, const RectD& victim, int32_t sizeFactor)
{
    cEffectObj obj;
    obj.m_nEffect = effect;
    const cEdEffect& def = EffectDef(effect);
    int32_t factor = 1;
    if (def.m_bEnlarge && sizeFactor > 1) {
        factor = sizeFactor;
        obj.m_bScaled = 1;
    }
    obj.m_nWidth = def.m_nWidth * factor;
    obj.m_nHeight = def.m_nHeight * factor;

    RectD overlap{std::max(attacker.left, victim.left), std::max(attacker.top, victim.top),
                  std::min(attacker.right, victim.right), std::min(attacker.bottom, victim.bottom)};
    // Rectangles that do not meet give an inverted overlap, whose spans could be zero or negative;
    // a default RectD replaces it.
    if (overlap.left > overlap.right || overlap.top > overlap.bottom)
        overlap = RectD{};
    // Far edges are inclusive, hence the + 1: an overlap from 100 to 131 spans 32, its middle is
    // 116, and an effect 48 wide starts at 92 before the jitter.
    const int32_t spanX = static_cast<int32_t>(overlap.right - overlap.left + 1);
    const int32_t spanY = static_cast<int32_t>(overlap.bottom - overlap.top + 1);
    obj.m_dX = overlap.left + spanX / 2 - obj.m_nWidth / 2;
    obj.m_dY = overlap.top + spanY / 2 - obj.m_nHeight / 2;
    // For a non-negative random value the shift is -4 to 4 at factor 1 and -8 to 8 at factor 2. X
    // draws its number before y, so the order affects where a given random sequence puts the
    // effect.
    obj.m_dX += GameRand() % (8 * factor + 1) - 4 * factor;
    obj.m_dY += GameRand() % (8 * factor + 1) - 4 * factor;
    obj.SetAnime(effect);
    return obj;
}

void cEffectObj::SetAnime(int32_t effect)
{
    cAnimeCounter::Table table;
    // The table holds just this effect's step list, which is why the counter starts animation 0
    // whatever the effect number.
    table.push_back(GuardedEntry(EffectStepTable, effect, kStepListSize));
    m_Anime.SetTable(table);
    m_Anime.SetAnime(0, 1);
}

cEffectObj::cEffectObj(int32_t effect, double x, double y, int32_t width, int32_t height, int32_t value)
    : m_nEffect(effect), m_dX(x), m_dY(y), m_nWidth(width), m_nHeight(height), m_nValue(value)
{
    m_bScaled = EffectDef(effect).m_nWidth != width ? 1 : 0;
    SetAnime(effect);
}

int cEffectObj::Draw(DDSURFACEDATA* target, int32_t frozen)
{
    const cEdEffect& def = EffectDef(m_nEffect);
    if (def.m_Frames.empty())
        return 1;
    int32_t frame = 0;
    // An effect that holds the game (its command's pause flag) plays on while frozen.
    if (!frozen || m_nValue != 0) {
        frame = m_Anime.Advance();
        if (frame == kAnimeEnd)
            return 1;
    } else {
        frame = m_Anime.GetFrame();
    }

    const size_t first = static_cast<size_t>(2 * m_nEffect - 2);
    // Effect 3 uses surfaces 4 and 5. A number below 1 would wrap round in the unsigned index.
    // Returning 0 draws nothing but keeps the effect alive until its animation ends.
    if (m_nEffect < 1 || first + 1 >= EffectImages.surfaces.size())
        return 0;
    DDSURFACEDATA* firstForm = &EffectImages.surfaces[first];
    DDSURFACEDATA* secondForm = &EffectImages.surfaces[first + 1];
    const int32_t x = static_cast<int32_t>(m_dX - g_pPlayScene->m_ScrollX.m_dPos);
    const int32_t y = static_cast<int32_t>(m_dY - g_pPlayScene->m_ScrollY.m_dPos);
    if (m_bScaled) {
        DDSURFACEDATA* source = !lpDTCon && GameSettings.DD_VideoStretch ? firstForm : secondForm;
        // The source cell keeps the definition's size while the target takes the object's: frame 3
        // of a 64-dot cell is read from x = 192.
        DDBltStretch(target, x, y, m_nWidth, m_nHeight, source, frame * def.m_nWidth, 0, def.m_nWidth,
                     def.m_nHeight, 1);
    } else {
        DDBlt(target, x, y, m_nWidth, m_nHeight, firstForm, frame * m_nWidth, 0, 1);
    }
    return 0;
}
