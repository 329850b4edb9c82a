/*
 * Turns the database files into the tables that play steps through frame by frame.
 * LoadAndPrepareDatabase fixes the order: load the files, copy the effect lists, then build the
 * step lists and the prepared effect values. Tables are filled by list position and rebuilt from
 * nothing on each call. The backward preparation swaps parameters inside the reversed lists, so
 * running it twice on the same copies would swap them back to forward order.
 */
#include "data/GameDatabase.h"

#include "data/ValidationSetup.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"

#include <limits>
#include <string>

namespace {

// A display time in tenths of a second as frames of 1/60 s, kept inside 32 bits.
int32_t WaitFrames(int32_t tenths)
{
    // The product is formed in 64 bits: 400000000 tenths give 2400000000 frames, which is cut to
    // 2147483647 instead of overflowing.
    const int64_t frames = static_cast<int64_t>(tenths) * 6;
    if (frames > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (frames < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(frames);
}

constexpr AnimeStep kLoopStep{-2, 0, 1};  // entry 0: back to step 0, locked
constexpr AnimeStep kEndStep{-4, 0, 0};   // every other entry: the animation has ended

// One step list per record of `list`. `isCommand` says whether a frame locks its step
// and the later ones.
template <typename Record, typename CommandFlag>
void BuildStepTable(StepTable& table, const CheckedVector<Record>& list, CommandFlag isCommand)
{
    table.clear();
    table.resize(list.size());
    for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
        const auto& frames = list.CheckedAt(i).m_Frames;
        CheckedVector<AnimeStep>& steps = table.CheckedAt(i);
        const int32_t frameCount = static_cast<int32_t>(frames.size());
        // One element more than there are frames, so a record without frames still has its closing
        // entry, at position 0.
        steps.resize(frames.size() + 1);
        const bool looping = i == 0;
        // The lock is never cleared within a record: with a command in frame 2 of frames 0 to 4,
        // steps 0 and 1 stay open and 2, 3 and 4 are locked.
        int32_t lock = looping ? 1 : 0;
        for (int32_t j = 0; j < frameCount; ++j) {
            const auto& frame = frames.CheckedAt(j);
            if (isCommand(frame))
                lock = 1;
            // A time of 5 tenths is stored as 30 frames; entry 0 ignores its stored times and gets
            // 0.
            steps.CheckedAt(j) = AnimeStep{frame.m_nFrame, looping ? 0 : WaitFrames(frame.m_nTime), lock};
        }
        steps.CheckedAt(frameCount) = looping ? kLoopStep : kEndStep;
    }
}

// Both directions of every effect of a list into zeroed tables.
template <typename Record, typename Prepare>
void PrepareBothWays(EffectParamTable& forward, EffectParamTable& reversed, const CheckedVector<Record>& list,
                     cDatabase& database, Prepare prepare)
{
    // Resizing alone would keep old elements, and an effect kind that fills only some members
    // would then carry values from an earlier run.
    forward.clear();
    reversed.clear();
    forward.resize(list.size());
    reversed.resize(list.size());
    for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
        const int16_t index = static_cast<int16_t>(i);
        prepare(forward.CheckedAt(i), index, 0, database);
        // Reads the reversed list at an index taken from the forward list, so the two must have
        // the same length.
        prepare(reversed.CheckedAt(i), index, 1, database);
    }
}

} // namespace

int LoadGameDatabases(cDatabase& database)
{
    // The hook belongs to the class, not to this database, so it is removed right after the load
    // and later loads do not open this box.
    cDatabase::SetLoadFailureHook([](const std::string& fileName) {
        // %s のロードに失敗！
        ErrMesBoxF("%s \x82\xCC\x83\x8D\x81[\x83h\x82\xC9\x8E\xB8\x94s\x81I", fileName.c_str());
    });
    const int result = database.LoadDatabases();
    cDatabase::SetLoadFailureHook(nullptr);
    // The records read later (palettes, stages) are checked against this database.
    if (result)
        FillValidationContext(CurrentValidationContext(), database);
    // After a failed load the validation context still holds what it held before the call.
    return result;
}

void CopyReversedEffects(cDatabase& database)
{
    database.m_CharaEffectsReversed = database.m_CharaEffects;
    database.m_ScrEffectsReversed = database.m_ScrEffects;
}

void PostProcessAnimes(StepTable& table, const cDatabase& database)
{
    BuildStepTable(table, database.m_Animes, [](const cEdAnimeFrame& frame) { return frame.m_bCommand != 0; });
}

void PostProcessEffects(StepTable& table, const cDatabase& database)
{
    // Effect frames never lock, so entry 0 is the only locked list in this table.
    BuildStepTable(table, database.m_Effects, [](const cEdEffectFrame&) { return false; });
}

void PostProcessCharaEffects(EffectParamTable& forward, EffectParamTable& reversed, cDatabase& database)
{
    PrepareBothWays(forward, reversed, database.m_CharaEffects, database, PrepareCharaEffect);
}

void PostProcessScrEffects(EffectParamTable& forward, EffectParamTable& reversed, cDatabase& database)
{
    PrepareBothWays(forward, reversed, database.m_ScrEffects, database, PrepareScrEffect);
}

int LoadAndPrepareDatabase(cDatabase& database, const DatabaseTables& tables)
{
    if (!LoadGameDatabases(database)) {
        WriteLog("\x83" "f\x81[\x83^\x83x\x81[\x83X\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x81" "c");  // データベースの読み込みに失敗…
        return 0;
    }
    CopyReversedEffects(database);
    PostProcessAnimes(tables.animeSteps, database);
    PostProcessEffects(tables.effectSteps, database);
    PostProcessCharaEffects(tables.charaEffects, tables.charaEffectsReversed, database);
    PostProcessScrEffects(tables.scrEffects, tables.scrEffectsReversed, database);
    return 1;
}
