#pragma once
#include "data/Database.h"
#include "framework/MenuCursor.h"
#include "stage/StageDraw.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the database window computes without a widget: the table of its ten pages, the
// file choices of their "参照" buttons, the rows of the inner lists, the sample
// animation's steps and ranges, the rows of the effect kinds, and the save of the files.

constexpr uint16_t IDC_DB_NAME = 1002;
constexpr uint16_t IDC_DB_PATH = 1003;
constexpr uint16_t IDC_DB_BROWSE = 1055;
constexpr uint16_t IDC_DB_CLEAR = 1056;
constexpr uint16_t IDC_DB_NEW = 1066;
constexpr uint16_t IDC_DB_COUNT = 11071;
constexpr uint16_t IDC_DB_PLAY = 1309;
constexpr uint16_t IDC_DB_NAME_FROM_FILE = 14390;
constexpr int32_t kDbNameChars = 12;
constexpr int32_t kDbPathBytes = 260;

struct DatabasePageInfo {
    uint16_t dialogId;
    const char* caption;  // the tab's text
    uint16_t listId;
    int32_t firstShown;   // 1: entry 0 is reserved and never shown
    int32_t maxCount;     // of the shown entries
};
extern const DatabasePageInfo DatabasePages[kDbFileCount];

// The open-file dialog of a "参照" button.
struct DatabaseFileChoice {
    const char* initialFolder;
    const char* title;
    const char* filter;  // classic pairs "description\0pattern\0\0"
    const char* defaultExtension;
};
// The choice of a page; the sword type page's is the one of both its buttons. Null for a
// page without a file.
const DatabaseFileChoice* DatabaseFileChoiceOf(int32_t page);

// A database list shorter than its page needs gets default records at its end: at least
// one for the animation sets and the sword types, two for the others.
void PadDatabaseLists(cDatabase& database);

// Rows of the inner lists.
std::string AnimeSetAnimeRow(const cEdAnime& anime);        // "%s ×%d"
std::string AnimeFrameRow(const cEdAnimeFrame& frame);       // "実行 %d-%d" or "%d-%d"
std::string EffectFrameRow(const cEdEffectFrame& frame);     // "%d-%d"
std::string SwordPosRow(const cEdSwordPos& position);        // "%s(%d,%d) 横%d 縦%d 時間%d"

// The name a file path gives: the file name without its last extension, cut to
// kDbNameChars characters on a character boundary. False (name untouched) when the
// file name has no dot.
bool NameFromPath(const std::string& path, std::string& name);

// A text cut to at most `bytes` bytes without splitting a double-byte character.
std::string CutToBytes(const std::string& text, size_t bytes);

// Why a path chosen in a file dialog cannot be stored: "" when it can. A name that
// Shift-JIS could not hold came back with '?' in its place and names no file.
std::string ChosenPathProblem(const std::string& relativePath);

// The sample player's steps of an animation: one step per frame {pattern, time x 6
// ticks}, then {-2, 0}. Times that are all 0 hold the first frame still.
cAnimeCounter::Table SampleSteps(const cEdAnime& anime);


// How the sample fields of a kind are limited.
struct SampleRanges {
    bool startEnabled;
    int32_t startMax;
    int32_t numberMax;
    bool pickerEnabled;
};
// The special bitmap kind (4) numbers 1 to the last entry; with none, 1 to 1 (nothing drawn).
SampleRanges SampleRangesFor(int32_t kind, size_t charaExcCount);

// The copies that draw a sample: a default character facing left with the kind, number
// and frame given, at (0, 0) of a 32 x 32 picture.
std::vector<ImageBlit> SampleBlits(int32_t kind, int32_t number, int32_t frame, const cDatabase& database);

// One row of an effect kind table as the page shows it. A kind outside the table shows
// kind 0: empty labels, disabled fields of range 0 to 0, the bare note.
struct EffectKindView {
    int32_t kind;  // the kind shown (0 for one outside the table)
    ParamDescriptor params[kEffectParamCount];
    std::string note;   // two lines
    bool colourSample;  // the character effect "色変化"
};
EffectKindView CharaEffectKindView(int32_t kind);
EffectKindView ScrEffectKindView(int32_t kind);

// The palette entry the colour sample fills with: the typed value within 0 .. 255.
int32_t ColourSampleIndex(int32_t typed);

// The end of an apply: the bitmaps of the special list are made again (`rebuild`, false
// on failure: its box is shown and the save goes on), then the ten files are written.
// The text of the files that were not written, or "" when all were.
std::string SaveDatabaseFiles(cDatabase& database, const std::function<bool()>& rebuild);

extern const char* const kDbCharaExcRebuildFailed;  // "キャラの専用bmpの生成に失敗しました！"
extern const char* const kDbPlayFailed;             // "読み込み失敗！"
