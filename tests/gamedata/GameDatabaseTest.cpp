/*
 * Checks how the database read from files becomes the tables used in play: step lists for
 * animations and effects, and prepared parameters for character and screen effects, forwards and
 * backwards. The first tests build databases in memory and call the preparing functions directly.
 * The DatabaseStartUp tests save the same example to a temporary project and run the whole loading
 * path, including its failures. The prepared parameters point into the database's own lists, so
 * the database must outlive the tables and its lists must not be resized meanwhile.
 */
#include "data/GameDatabase.h"
#include "data/ValidationContext.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Steps = std::vector<std::vector<int32_t>>;  // (frame, wait, lock) per step

// Turns the steps into plain number lists, which compare with == and print readably when a test
// fails.
Steps StepsOf(const CheckedVector<AnimeStep>& steps)
{
    Steps out;
    for (const AnimeStep& s : steps)
        out.push_back({s.frame, s.wait, s.lock});
    return out;
}

struct FrameSpec {
    int32_t frame;
    int32_t time;
    // Defaults to 0, so frames without a command can be written as two numbers.
    int32_t command = 0;
};

// Clears the frame list first, so the animation holds just the frames given, whatever a new record
// starts with.
cEdAnime Anime(const std::vector<FrameSpec>& frames)
{
    cEdAnime anime;
    anime.m_Frames.clear();
    for (const FrameSpec& f : frames) {
        cEdAnimeFrame frame;
        frame.m_nFrame = f.frame;
        frame.m_nTime = f.time;
        frame.m_bCommand = f.command;
        anime.m_Frames.push_back(frame);
    }
    return anime;
}

// `command` is not used here, as the tests give effect frames no command.
cEdEffect Effect(const std::vector<FrameSpec>& frames)
{
    cEdEffect effect;
    effect.m_Frames.clear();
    for (const FrameSpec& f : frames) {
        cEdEffectFrame frame;
        frame.m_nFrame = f.frame;
        frame.m_nTime = f.time;
        effect.m_Frames.push_back(frame);
    }
    return effect;
}

// Parameters that are not given keep the value of a new record, which the tests expect to be 0:
// {5, 0, 32} reads back as {5, 0, 32, 0, 0}. At most kEffectParamCount values may be passed.
template <typename Record>
Record KindEffect(int32_t kind, std::vector<int32_t> params)
{
    Record record;
    record.m_nKind = kind;
    for (size_t i = 0; i < params.size(); ++i)
        record.m_nParams[i] = params[i];
    return record;
}

// Takes the common base, so character and screen effects can both be read with it.
std::vector<int32_t> ParamsOf(const cEdKindEffect& record)
{
    return std::vector<int32_t>(record.m_nParams, record.m_nParams + kEffectParamCount);
}

// A database whose animations and effects are the worked examples.
cDatabase ExampleDatabase()
{
    cDatabase db;
    // Entry 0 is the special looping one; the others have the command on the first frame, on a
    // middle frame, and on none.
    db.m_Animes = {
        Anime({{0, 5, 0}, {1, 5, 0}}),
        Anime({{7, 4, 1}}),
        Anime({{10, 1, 0}, {11, 2, 1}, {12, 3, 0}}),
        Anime({{3, 2, 0}, {4, 2, 0}}),
    };
    // Effect 0 and effect 3 are both empty, to show that they end differently.
    db.m_Effects = {Effect({}), Effect({{4, 2}, {5, 1}}), Effect({{9, 9}}), Effect({})};
    // Burst exchanges its start and end when reversed, while blink keeps its parameters.
    db.m_CharaEffects = {
        KindEffect<cEdCharaEffect>(kCharaEffectNone, {}),
        KindEffect<cEdCharaEffect>(kCharaEffectBurst, {5, 0, 32}),
        KindEffect<cEdCharaEffect>(kCharaEffectBlink, {10, 2}),
    };
    // Move exchanges two pairs of coordinates when reversed, while the horizontal shake keeps its
    // parameters.
    db.m_ScrEffects = {
        KindEffect<cEdScrEffect>(kScrEffectNone, {}),
        KindEffect<cEdScrEffect>(kScrEffectMove, {10, 0, 0, 640, 0}),
        KindEffect<cEdScrEffect>(kScrEffectShakeH, {10, 8, 3}),
    };
    return db;
}

// The program's tables, kept together for a test.
struct Tables {
    StepTable animeSteps, effectSteps;
    EffectParamTable chara, charaReversed, scr, scrReversed;
    // Hands out references to the tables of this object, so the results appear here and the object
    // must outlive their use.
    DatabaseTables Refs() { return {animeSteps, effectSteps, chara, charaReversed, scr, scrReversed}; }
    // Used to show that a failed start-up has filled none of the six tables.
    bool AllEmpty() const
    {
        return animeSteps.empty() && effectSteps.empty() && chara.empty() && charaReversed.empty() && scr.empty() &&
               scrReversed.empty();
    }
};

TEST(StepTables, WorkedExamples)
{
    cDatabase db = ExampleDatabase();
    StepTable animes, effects;
    // Leftovers of an earlier build are replaced.
    animes.resize(9, CheckedVector<AnimeStep>(3, AnimeStep{1, 1, 1}));
    // Nine rows have to shrink to four above, and this single row has to grow to four.
    effects.resize(1);
    PostProcessAnimes(animes, db);
    PostProcessEffects(effects, db);
    ASSERT_EQ(animes.size(), db.m_Animes.size());
    ASSERT_EQ(effects.size(), db.m_Effects.size());

    struct Case {
        const char* name;
        // A reference, so the cases read the tables built above without copying them.
        const StepTable& table;
        int index;
        Steps steps;
    };
    // A display time counts six to the unit: times 1, 2 and 3 give waits 6, 12 and 18. Entry 0
    // ignores its times, locks its steps and closes with -2; the others close with -4, wait 0 and
    // lock 0. A command sets the lock from its own step onwards, so the frames before it stay
    // unlocked.
    const Case cases[] = {
        {"anime 0 loops, locked, no waits", animes, 0, {{0, 0, 1}, {1, 0, 1}, {-2, 0, 1}}},
        {"a command on the first frame locks every step", animes, 1, {{7, 24, 1}, {-4, 0, 0}}},
        {"locked from the command frame on", animes, 2, {{10, 6, 0}, {11, 12, 1}, {12, 18, 1}, {-4, 0, 0}}},
        {"no command frame, no lock", animes, 3, {{3, 12, 0}, {4, 12, 0}, {-4, 0, 0}}},
        {"effect 0 without frames", effects, 0, {{-2, 0, 1}}},
        {"effect frames run once", effects, 1, {{4, 12, 0}, {5, 6, 0}, {-4, 0, 0}}},
        {"effect without frames ends at once", effects, 3, {{-4, 0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepsOf(c.table[static_cast<size_t>(c.index)]), c.steps) << c.name;
}

TEST(StepTables, EffectZeroLoopsItsFrames)
{
    // By the ordinary rule time 7 would give a wait of 42 and the list would close with -4. Entry
    // 0 gets wait 0, lock 1 and -2 instead.
    cDatabase db;
    db.m_Effects = {Effect({{2, 7}, {3, 7}})};
    StepTable table;
    PostProcessEffects(table, db);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(StepsOf(table[0]), (Steps{{2, 0, 1}, {3, 0, 1}, {-2, 0, 1}}));
}

TEST(StepTables, HugeDisplayTimesStayInsideTheWait)
{
    cDatabase db;
    // Six times either value does not fit into 32 bits, so the wait stops at the nearest limit.
    // The empty entry 0 is there because that entry ignores its times.
    db.m_Animes = {Anime({}), Anime({{1, 0x7FFFFFFF, 0}, {2, -0x7FFFFFFF, 0}})};
    StepTable table;
    PostProcessAnimes(table, db);
    EXPECT_EQ(StepsOf(table[1]), (Steps{{1, 0x7FFFFFFF, 0}, {2, INT32_MIN, 0}, {-4, 0, 0}}));
}

TEST(EffectPreparation, WorkedExamplesReverseTheCopiesOnly)
{
    cDatabase db = ExampleDatabase();
    Tables t;
    // The copies must exist before the tables are prepared, since the backward entries refer to
    // them.
    CopyReversedEffects(db);
    PostProcessCharaEffects(t.chara, t.charaReversed, db);
    PostProcessScrEffects(t.scr, t.scrReversed, db);

    EXPECT_EQ(ParamsOf(db.m_CharaEffects[1]), (std::vector<int32_t>{5, 0, 32, 0, 0}));
    // Start and end change places: {5, 0, 32} becomes {5, 32, 0}. The run time in front stays.
    EXPECT_EQ(ParamsOf(db.m_CharaEffectsReversed[1]), (std::vector<int32_t>{5, 32, 0, 0, 0}));
    EXPECT_EQ(ParamsOf(db.m_CharaEffectsReversed[2]), ParamsOf(db.m_CharaEffects[2]));
    EXPECT_EQ(ParamsOf(db.m_ScrEffects[1]), (std::vector<int32_t>{10, 0, 0, 640, 0}));
    // The points (0, 0) and (640, 0) change places as pairs, which puts 640 into the second
    // parameter.
    EXPECT_EQ(ParamsOf(db.m_ScrEffectsReversed[1]), (std::vector<int32_t>{10, 640, 0, 0, 0}));
    EXPECT_EQ(ParamsOf(db.m_ScrEffectsReversed[2]), ParamsOf(db.m_ScrEffects[2]));

    ASSERT_EQ(t.chara.size(), 3u);
    ASSERT_EQ(t.charaReversed.size(), 3u);
    ASSERT_EQ(t.scr.size(), 3u);
    ASSERT_EQ(t.scrReversed.size(), 3u);
    for (int16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t.chara[i].m_nEffect, i);
        // Compares addresses, not contents: an entry must refer to the record in the database
        // itself, and a backward entry to the reversed copy.
        EXPECT_EQ(t.chara[i].m_pDef, &db.m_CharaEffects[i]);
        EXPECT_EQ(t.charaReversed[i].m_nEffect, i);
        EXPECT_EQ(t.charaReversed[i].m_pDef, &db.m_CharaEffectsReversed[i]);
        EXPECT_EQ(t.scr[i].m_pDef, &db.m_ScrEffects[i]);
        EXPECT_EQ(t.scrReversed[i].m_pDef, &db.m_ScrEffectsReversed[i]);
    }

    // 破裂 forwards from 0 to 32 and backwards from 32 to 0, 32 dots in 30 frames.
    EXPECT_EQ(t.chara[1].m_nStart, 0);
    EXPECT_EQ(t.chara[1].m_nEnd, 32);
    EXPECT_DOUBLE_EQ(t.chara[1].m_dValue, 0.0);
    // Time 5 is 30 frames and the distance is 32. The step is positive backwards too, so the
    // direction has to be read from start and end.
    EXPECT_DOUBLE_EQ(t.chara[1].m_dStep, 32.0 / 30.0);
    EXPECT_EQ(t.charaReversed[1].m_nStart, 32);
    EXPECT_EQ(t.charaReversed[1].m_nEnd, 0);
    EXPECT_DOUBLE_EQ(t.charaReversed[1].m_dValue, 32.0);
    EXPECT_DOUBLE_EQ(t.charaReversed[1].m_dStep, 32.0 / 30.0);

    // A reversed move starts at the defined end point.
    EXPECT_EQ(t.scr[1].m_nWord1, 0);
    EXPECT_EQ(t.scr[1].m_nWord2, 0);
    EXPECT_EQ(t.scrReversed[1].m_nWord1, 640);
    EXPECT_EQ(t.scrReversed[1].m_nWord2, 0);
    // Time 10 is 60 frames, and 10 / 60 is 1/6 for each frame.
    EXPECT_DOUBLE_EQ(t.scrReversed[1].m_dStep, 1.0 / 6.0);
}

// Which parameters a kind exchanges backwards and which values it prepares.
enum class Form { Range, RangeClearsWord, Tenths, Move, Shake, Blink, None };

// Marks every prepared value, so a test sees which ones a kind writes.
cEffectParam Marked()
{
    // 99 appears in none of the parameters used with it, so a value still at 99 was not written.
    // `m_nEffect` and `m_pDef` are left unmarked because they are checked for every kind.
    cEffectParam p;
    p.m_dValue = p.m_dStep = p.m_dOffset = 99.0;
    p.m_nStart = p.m_nEnd = p.m_nCounter = p.m_nToggle = p.m_nWord1 = p.m_nWord2 = 99;
    return p;
}

// Prepares entry 1 of a one-effect list both ways from marked entries and checks what
// every kind shares: the number, the record of each direction, the list left as defined.
template <typename Record>
void PrepareEntryOne(cDatabase& db, CheckedVector<Record>& list, CheckedVector<Record>& reversedList,
                     void (*prepare)(cEffectParam&, int16_t, int, cDatabase&), int32_t kind,
                     const std::vector<int32_t>& params, cEffectParam& forward, cEffectParam& reversed)
{
    // `list` and `reversedList` must be the matching lists of `db`, because the copying and
    // preparing work on `db`. Entry 0 is just a filler so that the tested record gets number 1.
    list = {Record(), KindEffect<Record>(kind, params)};
    CopyReversedEffects(db);
    forward = Marked();
    reversed = Marked();
    prepare(forward, 1, 0, db);
    prepare(reversed, 1, 1, db);
    // Checked after both directions are prepared, so a backward run that changed the original
    // would be noticed.
    EXPECT_EQ(ParamsOf(list[1]), params);
    EXPECT_EQ(forward.m_nEffect, 1);
    EXPECT_EQ(reversed.m_nEffect, 1);
    EXPECT_EQ(forward.m_pDef, &list[1]);
    EXPECT_EQ(reversed.m_pDef, &reversedList[1]);
}

TEST(EffectPreparation, CharacterEffectKinds)
{
    struct Case {
        int32_t kind;
        Form form;
    };
    std::vector<Case> cases;
    // Kinds 1 to 16 count as a range unless named below; 0 and 17, on either side, are expected to
    // prepare nothing.
    for (int32_t kind = 1; kind <= 16; ++kind) {
        Form form = Form::Range;
        if (kind == kCharaEffectWaveH || kind == kCharaEffectWaveV)
            form = Form::RangeClearsWord;
        else if (kind == kCharaEffectBlink || kind == kCharaEffectTranslucent)
            form = Form::Tenths;
        cases.push_back({kind, form});
    }
    cases.push_back({0, Form::None});
    cases.push_back({17, Form::None});

    // Five different values, so an exchange of the wrong two shows up.
    const std::vector<int32_t> params = {4, 3, 15, 7, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        cDatabase db;
        cEffectParam forward, reversed;
        PrepareEntryOne(db, db.m_CharaEffects, db.m_CharaEffectsReversed, PrepareCharaEffect, c.kind, params, forward,
                        reversed);
        const bool swaps = c.form == Form::Range || c.form == Form::RangeClearsWord;
        // The second and third parameters, 3 and 15, change places; the run time 4 and the last
        // two stay.
        const std::vector<int32_t> backwards = swaps ? std::vector<int32_t>{4, 15, 3, 7, 2} : params;
        EXPECT_EQ(ParamsOf(db.m_CharaEffectsReversed[1]), backwards);

        switch (c.form) {
        case Form::Range:
        case Form::RangeClearsWord:
            EXPECT_EQ(forward.m_nStart, 3);
            EXPECT_EQ(forward.m_nEnd, 15);
            EXPECT_DOUBLE_EQ(forward.m_dValue, 3.0);
            EXPECT_EQ(reversed.m_nStart, 15);
            EXPECT_EQ(reversed.m_nEnd, 3);
            EXPECT_DOUBLE_EQ(reversed.m_dValue, 15.0);
            // From 3 to 15 is 12, and time 4 is 24 frames, so the step is 0.5 in both directions.
            EXPECT_DOUBLE_EQ(forward.m_dStep, 12.0 / 24.0);
            EXPECT_DOUBLE_EQ(reversed.m_dStep, 12.0 / 24.0);
            // The two wave kinds also set the counter to 0; for the other range kinds the mark
            // must survive.
            EXPECT_EQ(forward.m_nCounter, c.form == Form::RangeClearsWord ? 0 : 99);
            EXPECT_EQ(forward.m_nToggle, 99);
            break;
        case Form::Tenths:
            // These kinds count from 0 to the run time 4 at 1/6 a frame, which takes 24 frames,
            // and do the same backwards.
            for (const cEffectParam* p : {&forward, &reversed}) {
                EXPECT_EQ(p->m_nStart, 0);
                EXPECT_EQ(p->m_nEnd, 4);
                EXPECT_DOUBLE_EQ(p->m_dValue, 0.0);
                EXPECT_DOUBLE_EQ(p->m_dStep, 1.0 / 6.0);
                EXPECT_EQ(p->m_nCounter, 0);
                EXPECT_EQ(p->m_nToggle, 0);
            }
            break;
        default:
            // An unprepared kind keeps its marks, though PrepareEntryOne has already checked its
            // number and record.
            EXPECT_EQ(forward.m_nStart, 99);
            EXPECT_DOUBLE_EQ(forward.m_dValue, 99.0);
            EXPECT_DOUBLE_EQ(reversed.m_dStep, 99.0);
            break;
        }
        // The screen effects' values are not touched.
        EXPECT_DOUBLE_EQ(forward.m_dOffset, 99.0);
        EXPECT_EQ(forward.m_nWord1, 99);
    }
}

TEST(EffectPreparation, ScreenEffectKinds)
{
    struct Case {
        int32_t kind;
        Form form;
    };
    std::vector<Case> cases = {{0, Form::None},
                               {kScrEffectMove, Form::Move},
                               {kScrEffectShakeH, Form::Shake},
                               {kScrEffectShakeV, Form::Shake},
                               {kScrEffectWaveH, Form::RangeClearsWord},
                               {kScrEffectWaveV, Form::RangeClearsWord},
                               {kScrEffectBlink, Form::Blink},
                               {14, Form::None}};
    // These kinds follow the plain range rule and leave both words alone.
    for (int32_t kind : {kScrEffectSplitH, kScrEffectSplitV, kScrEffectRotate, kScrEffectCircle, kScrEffectZoom,
                         kScrEffectLens, kScrEffectMosaic})
        cases.push_back({kind, Form::Range});

    const std::vector<int32_t> params = {4, 3, 15, 7, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        cDatabase db;
        cEffectParam forward, reversed;
        PrepareEntryOne(db, db.m_ScrEffects, db.m_ScrEffectsReversed, PrepareScrEffect, c.kind, params, forward,
                        reversed);
        std::vector<int32_t> backwards = params;
        // A range exchanges 3 with 15, while a move exchanges the pair 3, 15 with the pair 7, 2.
        if (c.form == Form::Range || c.form == Form::RangeClearsWord)
            backwards = {4, 15, 3, 7, 2};
        else if (c.form == Form::Move)
            backwards = {4, 7, 2, 3, 15};
        EXPECT_EQ(ParamsOf(db.m_ScrEffectsReversed[1]), backwards);

        switch (c.form) {
        case Form::Range:
        case Form::RangeClearsWord:
            EXPECT_DOUBLE_EQ(forward.m_dValue, 3.0);
            EXPECT_DOUBLE_EQ(reversed.m_dValue, 15.0);
            EXPECT_DOUBLE_EQ(forward.m_dStep, 0.5);
            EXPECT_DOUBLE_EQ(reversed.m_dStep, 0.5);
            // A wave clears the first word but not the second.
            EXPECT_EQ(forward.m_nWord1, c.form == Form::RangeClearsWord ? 0 : 99);
            EXPECT_EQ(forward.m_nWord2, 99);
            break;
        case Form::Move:
            // The words begin at the start point: (3, 15) forwards, and backwards (7, 2), the end
            // point as defined.
            EXPECT_EQ(forward.m_nWord1, 3);
            EXPECT_EQ(forward.m_nWord2, 15);
            EXPECT_EQ(reversed.m_nWord1, 7);
            EXPECT_EQ(reversed.m_nWord2, 2);
            break;
        case Form::Shake:
        case Form::Blink:
            // Both directions must give the same values. A shake also clears the offset and a
            // blink the second word, and each leaves the other's value marked.
            for (const cEffectParam* p : {&forward, &reversed}) {
                EXPECT_DOUBLE_EQ(p->m_dValue, 0.0);
                EXPECT_DOUBLE_EQ(p->m_dStep, 1.0 / 6.0);
                EXPECT_EQ(p->m_nWord1, 0);
                EXPECT_DOUBLE_EQ(p->m_dOffset, c.form == Form::Shake ? 0.0 : 99.0);
                EXPECT_EQ(p->m_nWord2, c.form == Form::Blink ? 0 : 99);
            }
            break;
        default:
            EXPECT_DOUBLE_EQ(forward.m_dValue, 99.0);
            EXPECT_EQ(reversed.m_nWord1, 99);
            break;
        }
        // The value and step of a move, which its case above does not look at: it counts from 0 at
        // 1/6 a frame.
        if (c.form == Form::Move) {
            EXPECT_DOUBLE_EQ(forward.m_dValue, 0.0);
            EXPECT_DOUBLE_EQ(reversed.m_dStep, 1.0 / 6.0);
        }
        // The character effects' values are not touched.
        EXPECT_EQ(forward.m_nStart, 99);
        EXPECT_EQ(forward.m_nCounter, 99);
    }
}

TEST(EffectPreparation, ARunTimeBelowOneTenthStillGivesAFiniteStep)
{
    for (int32_t time : {0, -3}) {
        SCOPED_TRACE(time);
        cDatabase db;
        // The distance is 30 in both records. A step of 5 means 6 frames, so times 0 and -3 count
        // as one tenth and nothing is divided by zero.
        db.m_CharaEffects = {cEdCharaEffect(), KindEffect<cEdCharaEffect>(kCharaEffectZoom, {time, 10, 40})};
        db.m_ScrEffects = {cEdScrEffect(), KindEffect<cEdScrEffect>(kScrEffectMosaic, {time, 40, 10})};
        CopyReversedEffects(db);
        cEffectParam chara, scr;
        // One effect is prepared forwards and the other backwards, rising and falling over the
        // same distance, so the step must come out positive each way.
        PrepareCharaEffect(chara, 1, 0, db);
        PrepareScrEffect(scr, 1, 1, db);
        EXPECT_DOUBLE_EQ(chara.m_dStep, 5.0);
        EXPECT_DOUBLE_EQ(scr.m_dStep, 5.0);
    }
}

TEST(EffectPreparation, TheStepOfExtremeValuesDoesNotOverflow)
{
    cDatabase db;
    // Neither the distance of 4294967295 nor the frame count of 6 * INT32_MAX fits into 32 bits,
    // so both must be worked out in a wider type. The step is about 1/3.
    db.m_CharaEffects = {cEdCharaEffect(), KindEffect<cEdCharaEffect>(kCharaEffectBurst, {INT32_MAX, INT32_MIN, INT32_MAX})};
    CopyReversedEffects(db);
    cEffectParam param;
    PrepareCharaEffect(param, 1, 0, db);
    EXPECT_DOUBLE_EQ(param.m_dStep, 4294967295.0 / (6.0 * INT32_MAX));
}

// The start-up step over files in a project folder.
class DatabaseStartUp : public ::testing::Test {
protected:
    // Writes a complete set of good files. A test may call it again to replace files that it has
    // damaged.
    void SetUp() override
    {
        SetDataVersion(680, 1);
        ASSERT_EQ(CreateReportLog((dir.Path() + "/Report_Game.txt").c_str()), 1);
        std::filesystem::create_directories("data/database");
        cDatabase db = ExampleDatabase();
        ASSERT_EQ(db.SaveDatabases(), 1);
    }
    // The data version is global, so the second setting goes back to 0 for the tests that follow.
    void TearDown() override { SetDataVersion(680, 0); }

    // The text comes back as stored, in Shift-JIS, so a search text has to be converted first.
    std::string ReportLog()
    {
        std::vector<unsigned char> bytes = ReadBytes(dir.Path() + "/Report_Game.txt");
        return std::string(bytes.begin(), bytes.end());
    }

    TempDir dir;
    // Collects the message boxes, so a test can check their text and number.
    ScriptedMessageBoxes boxes;
};

TEST_F(DatabaseStartUp, BuildsEveryTableFromTheFiles)
{
    cDatabase db;
    Tables t;
    ASSERT_EQ(LoadAndPrepareDatabase(db, t.Refs()), 1);
    EXPECT_TRUE(boxes.Boxes().empty());

    // These counts are the list sizes of ExampleDatabase, here after a trip through the files.
    EXPECT_EQ(t.animeSteps.size(), 4u);
    EXPECT_EQ(StepsOf(t.animeSteps[2]), (Steps{{10, 6, 0}, {11, 12, 1}, {12, 18, 1}, {-4, 0, 0}}));
    EXPECT_EQ(StepsOf(t.effectSteps[1]), (Steps{{4, 12, 0}, {5, 6, 0}, {-4, 0, 0}}));
    EXPECT_EQ(db.m_CharaEffectsReversed.size(), 3u);
    EXPECT_EQ(db.m_ScrEffectsReversed.size(), 3u);
    EXPECT_EQ(t.chara.size(), 3u);
    EXPECT_EQ(t.scrReversed.size(), 3u);
    EXPECT_EQ(t.charaReversed[1].m_nStart, 32);
    EXPECT_EQ(t.scrReversed[1].m_nWord1, 640);

    // A second start-up takes the reversed copies afresh instead of turning them back.
    ASSERT_EQ(LoadAndPrepareDatabase(db, t.Refs()), 1);
    // Turning the old copy round once more would give {5, 0, 32} again, so 32 in second place
    // shows a fresh copy.
    EXPECT_EQ(ParamsOf(db.m_CharaEffectsReversed[1]), (std::vector<int32_t>{5, 32, 0, 0, 0}));
    EXPECT_EQ(t.charaReversed[1].m_nStart, 32);
    EXPECT_EQ(t.charaReversed[1].m_pDef, &db.m_CharaEffectsReversed[1]);
    EXPECT_EQ(t.scrReversed[1].m_nWord1, 640);
}

TEST_F(DatabaseStartUp, RecordsReadAfterTheDatabaseAreCheckedAgainstItsLists)
{
    // Five sounds and seven pieces of music: a command's sound 4 and a stage's music 6
    // are good numbers, and the counts of the template no longer hold.
    cDatabase db = ExampleDatabase();
    db.m_Sounds.resize(5);
    db.m_Bgms.resize(7);
    // Replaces the files from SetUp with ones whose sound and music counts differ from the
    // example's.
    ASSERT_EQ(db.SaveDatabases(), 1);
    const ValidationContext saved = CurrentValidationContext();
    // Starts from a new context, so counts left by earlier tests cannot make the check pass.
    CurrentValidationContext() = ValidationContext();
    cDatabase loaded;
    ASSERT_EQ(LoadGameDatabases(loaded), 1);
    // Copied before the old context is put back; the checks below use the copy, so the global
    // state is already restored when they run.
    const ValidationContext context = CurrentValidationContext();
    CurrentValidationContext() = saved;
    EXPECT_EQ(context.nSounds, 5);
    EXPECT_EQ(context.nBgms, 7);
    EXPECT_EQ(context.nAnimes, static_cast<int32_t>(loaded.m_Animes.size()));
    EXPECT_EQ(context.nEffects, static_cast<int32_t>(loaded.m_Effects.size()));
}

TEST_F(DatabaseStartUp, AFileThatCannotBeReadStopsBeforeAnyTable)
{
    struct Case {
        const char* file;
        bool truncate;
    };
    // Two files are missing and two are cut short, so both ways of failing are covered, each on
    // files of different kinds.
    const Case cases[] = {
        {"Sound.dat", false},
        {"AnimeSet.dat", false},
        {"CharaEffect.dat", true},
        {"Bgm.dat", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Writes all files afresh, so the one damaged in the round before does not fail this round
        // too.
        SetUp();
        const std::string path = std::string("data/database/") + c.file;
        if (c.truncate) {
            std::vector<unsigned char> bytes = ReadBytes(path);
            // Losing three bytes leaves a file that opens but ends too early.
            bytes.resize(bytes.size() - 3);
            WriteBytes(path, bytes);
        } else {
            std::filesystem::remove(path);
        }
        // The boxes are shared by all rounds, so they are emptied before counting the one this
        // round should show.
        boxes.Clear();
        cDatabase db;
        Tables t;
        EXPECT_EQ(LoadAndPrepareDatabase(db, t.Refs()), 0);
        // Exactly one box: loading stops at the first bad file and the caller adds no second
        // message.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(SjisToUtf8(boxes.Boxes()[0].text), std::string("data\\database\\") + c.file + " のロードに失敗！");
        EXPECT_EQ(SjisToUtf8(boxes.Boxes()[0].caption), "エラー");
        EXPECT_NE(ReportLog().find(Utf8ToSjis("データベースの読み込みに失敗…\n")), std::string::npos);
        // The tables and reversed copies are new in this round, so empty ones show that the
        // failure came before any of them was filled.
        EXPECT_TRUE(t.AllEmpty());
        EXPECT_TRUE(db.m_CharaEffectsReversed.empty());
        EXPECT_TRUE(db.m_ScrEffectsReversed.empty());
    }
}

} // namespace
