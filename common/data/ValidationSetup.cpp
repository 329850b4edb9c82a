/*
 * Copies the sizes of the database lists and palettes into a validation context as plain numbers.
 * The context keeps no link to those lists, so it has to be filled again once their sizes change.
 */
#include "data/ValidationSetup.h"

namespace {

template <typename T>
int32_t Count(const CheckedVector<T>& list)
{
    return static_cast<int32_t>(list.size());
}

} // namespace

// Leaves the palette sizes of the context as they were; the overload below sets them as well.
void FillValidationContext(ValidationContext& context, const cDatabase& database)
{
    context.nAnimeSets = Count(database.m_AnimeSets);
    context.nAnimes = Count(database.m_Animes);
    context.nBmpCharaExc = Count(database.m_BmpCharaExcs);
    context.nEffects = Count(database.m_Effects);
    context.nCharaEffects = Count(database.m_CharaEffects);
    context.nScrEffects = Count(database.m_ScrEffects);
    context.nPictures = Count(database.m_Pictures);
    context.nSounds = Count(database.m_Sounds);
    context.nBgms = Count(database.m_Bgms);
    // The loop appends, so the entries of an earlier fill, or the one a new context starts with,
    // have to go first.
    context.swordPositionTimes.clear();
    for (const cEdSwordType& sword : database.m_SwordTypes) {
        CheckedVector<int32_t> times;
        for (const cEdSwordPos& position : sword.m_Positions)
            times.push_back(position.m_nTime);
        context.swordPositionTimes.push_back(std::move(times));
    }
}

void FillValidationContext(ValidationContext& context, const cDatabase& database, const PaletteLists& common,
                           const PaletteLists& stage)
{
    FillValidationContext(context, database);
    context.commonPalette = PaletteSizesOf(common);
    context.stagePalette = PaletteSizesOf(stage);
}
