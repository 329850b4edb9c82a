/*
 * Switches a character's animation set: each part of the database set becomes a step list, and the
 * resulting table is loaded into the base counter.
 */
#include "play/AnimeSet.h"

#include "globals/GameGlobals.h"
#include "play/CharaObj.h"

void SetAnime(cCharaObj& chara, int32_t set, int32_t force)
{
    if (!force && set == chara.m_Def.m_wAnimeSet)
        return;
    chara.m_Def.m_wAnimeSet = static_cast<int16_t>(set);
    const cEdAnimeSet& animeSet = Database.m_AnimeSets.CheckedAt(set);
    cAnimeCounter::Table table;
    table.reserve(animeSet.m_Animes.size());
    for (const cEdAnime& part : animeSet.m_Animes) {
        CheckedVector<AnimeStep> steps;
        for (const cEdAnimeFrame& frame : part.m_Frames)
            steps.push_back(AnimeStep{frame.m_nFrame, frame.m_nTime * 6, 1});
        // Each part ends with a step of frame -2, so even a part without frames has one step.
        steps.push_back(AnimeStep{-2, 0, 1});
        table.push_back(std::move(steps));
    }
    chara.m_Anime.SetTable(table);
    chara.m_Anime.SetAnime(0, 1);
}
