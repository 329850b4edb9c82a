/*
 * Turns database records into the row texts, step tables, value ranges and image copies that the
 * pages of the database window show, and runs the final save. A sample passes through three
 * functions: SampleRangesFor limits the fields, SampleSteps builds the player's table, and
 * SampleBlits turns kind, number and frame into copies to draw. A path picked in a dialog is
 * checked by ChosenPathProblem, and NameFromPath can derive a record name from it. The functions
 * keep no state between calls; PadDatabaseLists and SaveDatabaseFiles are the ones that change the
 * database passed in.
 */
#include "database/DatabaseModel.h"

#include "data/Block.h"
#include "data/Chara.h"
#include "framework/FileDialog.h"
#include "framework/FormatString.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "framework/TextField.h"

#include <algorithm>

// Indexed by page number, so the rows must stay in the order of the page constants. The captions
// are Shift-JIS bytes, and a literal is split wherever the next character could be read as a hex
// digit: "\x83A" would be taken as one escape, while "\x83" "A" gives the two bytes wanted.
const DatabasePageInfo DatabasePages[kDbFileCount] = {
    {212, "\x8A\xEE\x96{\x83" "A\x83j\x83\x81\x83Z\x83" "b\x83g", 1159, 0, 999},  // 基本アニメセット
    {226, "\x83" "A\x83j\x83\x81", 1160, 1, 999},                                  // アニメ
    {141, "\x83L\x83\x83\x83\x89\x82\xCC\x90\xEA\x97pbmp", 1054, 1, 999},           // キャラの専用bmp
    {222, "\x83\x5C\x81[\x83h\x83^\x83" "C\x83v", 1207, 0, 99},                     // ソードタイプ
    {211, "\x83G\x83t\x83" "F\x83N\x83g", 1158, 1, 999},                            // エフェクト
    {210, "\x83L\x83\x83\x83\x89\x83G\x83t\x83" "F\x83N\x83g", 1157, 1, 999},       // キャラエフェクト
    {235, "\x89\xE6\x96\xCA\x83G\x83t\x83" "F\x83N\x83g", 1224, 1, 999},            // 画面エフェクト
    {237, "\x83s\x83N\x83`\x83\x83\x81[", 1232, 1, 999},                           // ピクチャー
    {199, "\x8C\xF8\x89\xCA\x89\xB9", 1057, 1, 999},                               // 効果音
    {220, "BGM", 1198, 1, 999},
};

const char* const kDbCharaExcRebuildFailed =
    "\x83L\x83\x83\x83\x89\x82\xCC\x90\xEA\x97pbmp\x82\xCC\x90\xB6\x90\xAC\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82"
    "\xB5\x82\xBD\x81I";  // キャラの専用bmpの生成に失敗しました！
const char* const kDbPlayFailed = "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94s\x81I";  // 読み込み失敗！

namespace {

const char* const kBitmapTitle = "\x83r\x83" "b\x83g\x83}\x83" "b\x83v\x82\xCC\x91I\x91\xF0";  // ビットマップの選択
// The pairs end in a double zero: the last one written here plus the terminator that the compiler
// adds to the literal.
const char kBitmapFilter[] = "BitmapFile ( *.bmp )\0*.bmp\0";

const DatabaseFileChoice kCharaExcChoice{"bmp\\chara_sp\\",
                                         "\x90\xEA\x97pbmp\x82\xCC\x91I\x91\xF0",  // 専用bmpの選択
                                         kBitmapFilter, "bmp"};
const DatabaseFileChoice kSwordChoice{"bmp\\sword\\", kBitmapTitle, kBitmapFilter, "bmp"};
const DatabaseFileChoice kEffectChoice{"bmp\\effect\\", kBitmapTitle, kBitmapFilter, "bmp"};
const DatabaseFileChoice kPictureChoice{"bmp\\picture\\", kBitmapTitle, kBitmapFilter, "bmp"};
const DatabaseFileChoice kSoundChoice{"wave", "\x8C\xF8\x89\xCA\x89\xB9\x82\xCC\x91I\x91\xF0",  // 効果音の選択
                                      "WaveFile ( *.wav )\0*.wav\0", "wav"};
const DatabaseFileChoice kBgmChoice{"bgm\\", "BGM\x82\xCC\x91I\x91\xF0",  // BGMの選択
                                    "BgmFile ( *.mid;*.ogg )\0*.mid;*.ogg\0", "mid;ogg"};

template <typename T>
void PadList(CheckedVector<T>& list, size_t minimum)
{
    while (list.size() < minimum)
        list.push_back(T());
}

// "Direct3D有効時：" and "Direct3D無効時：" with nothing after them.
const char* const kBareNote = "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F";

template <typename DescOf>
EffectKindView KindView(int32_t kind, int32_t kindCount, const char* const* notes, DescOf descOf)
{
    EffectKindView view{};
    // Kind 0 and anything outside 1 to kindCount - 1 fall back to kind 0, so a damaged record
    // still gets a row to show.
    view.kind = kind >= 1 && kind < kindCount ? kind : 0;
    for (int p = 1; p <= kEffectParamCount; ++p)
        view.params[p - 1] = descOf(view.kind, p);
    // The notes start at kind 1, hence the shift by one: kind 3 reads notes[2]. Kind 0 has no
    // entry and takes the bare note.
    view.note = view.kind ? notes[view.kind - 1] : kBareNote;
    view.colourSample = false;
    return view;
}

}  // namespace

const DatabaseFileChoice* DatabaseFileChoiceOf(int32_t page)
{
    switch (page) {
    case kDbBmpCharaExc: return &kCharaExcChoice;
    case kDbSwordType: return &kSwordChoice;
    case kDbEffect: return &kEffectChoice;
    case kDbPicture: return &kPictureChoice;
    case kDbSound: return &kSoundChoice;
    case kDbBgm: return &kBgmChoice;
    default: return nullptr;
    }
}

// The minimum is one more than the page's firstShown, so a page that hides entry 0 still has entry
// 1 to select.
void PadDatabaseLists(cDatabase& database)
{
    PadList(database.m_AnimeSets, 1);
    PadList(database.m_Animes, 2);
    PadList(database.m_BmpCharaExcs, 2);
    PadList(database.m_SwordTypes, 1);
    PadList(database.m_Effects, 2);
    PadList(database.m_CharaEffects, 2);
    PadList(database.m_ScrEffects, 2);
    PadList(database.m_Pictures, 2);
    PadList(database.m_Sounds, 2);
    PadList(database.m_Bgms, 2);
}

std::string AnimeSetAnimeRow(const cEdAnime& anime)
{
    return FormatString("%s \x81~%d", anime.m_strName.c_str(), static_cast<int32_t>(anime.m_Frames.size()));
}

std::string AnimeFrameRow(const cEdAnimeFrame& frame)
{
    return frame.m_bCommand ? FormatString("\x8E\xC0\x8Ds %d-%d", frame.m_nFrame, frame.m_nTime)  // 実行 %d-%d
                            : FormatString("%d-%d", frame.m_nFrame, frame.m_nTime);
}

std::string EffectFrameRow(const cEdEffectFrame& frame)
{
    return FormatString("%d-%d", frame.m_nFrame, frame.m_nTime);
}

std::string SwordPosRow(const cEdSwordPos& position)
{
    int32_t direction = position.m_nDirection;
    // A direction outside the name table gives an empty name instead of a read past the table.
    const char* name = direction >= 0 && direction < kSwordDirectionCount ? SwordDirectionNames[direction] : "";
    // %s(%d,%d) 横%d 縦%d 時間%d
    return FormatString("%s(%d,%d) \x89\xA1%d \x8F" "c%d \x8E\x9E\x8A\xD4%d", name, position.m_nOffsetX,
                        position.m_nOffsetY, position.m_nSrcWidth, position.m_nSrcHeight, position.m_nTime);
}

std::string CutToBytes(const std::string& text, size_t bytes)
{
    size_t end = 0;
    while (end < text.size()) {
        // Example with a limit of 3 bytes and two double-byte characters: the first ends at 2, the
        // second would end at 4, so the result is 2 bytes long.
        size_t width = IsDoubleByteChar(text.c_str() + end) ? 2 : 1;
        if (end + width > bytes)
            break;
        end += width;
    }
    return text.substr(0, end);
}

bool NameFromPath(const std::string& path, std::string& name)
{
    std::string file = path;
    StripDirectory(file);
    if (file.find('.') == std::string::npos)
        return false;
    RemoveExtension(file);
    size_t end = 0;
    // Counts characters, not bytes, so twelve double-byte characters may take 24 bytes.
    // "bmp\\effect\\fire.bmp" gives "fire".
    for (int32_t chars = 0; end < file.size() && chars < kDbNameChars; ++chars)
        end += IsDoubleByteChar(file.c_str() + end) ? 2 : 1;
    name = file.substr(0, end);
    return true;
}

std::string ChosenPathProblem(const std::string& relativePath)
{
    // The longest path accepted is kDbPathBytes - 1, that is 259 bytes.
    if (relativePath.size() >= static_cast<size_t>(kDbPathBytes))
        return kChosenPathTooLong;
    // Searching by byte is enough, since '?' (0x3F) is below the range of Shift-JIS second bytes
    // and cannot be half of a character.
    if (relativePath.find('?') != std::string::npos && !PathExists(relativePath))
        // 選んだファイルの名前にはShift-JISで表せない文字があります！
        return "\x91I\x82\xF1\x82\xBE\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x96\xBC\x91O\x82\xC9\x82\xCDShift-JIS\x82\xC5"
               "\x95\x5C\x82\xB9\x82\xC8\x82\xA2\x95\xB6\x8E\x9A\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81I";
    return std::string();
}

cAnimeCounter::Table SampleSteps(const cEdAnime& anime)
{
    CheckedVector<AnimeStep> steps;
    bool moves = false;
    for (const cEdAnimeFrame& frame : anime.m_Frames) {
        // Frames {3, time 2} and {5, time 0} give the steps {3, 12, 0}, {5, 0, 0} and then {-2, 0,
        // 0}.
        steps.push_back(AnimeStep{frame.m_nFrame, frame.m_nTime * 6, 0});
        moves = moves || frame.m_nTime > 0;
    }
    if (!moves) {
        // nothing would ever be shown for a tick: hold the first frame
        steps.resize(std::min<size_t>(steps.size(), 1));
        // An animation without frames also lands here, and gets pattern 0 so that the table has a
        // step to hold.
        if (steps.empty())
            steps.push_back(AnimeStep{0, 0, 0});
        steps.push_back(AnimeStep{-1, 0, 0});
    } else {
        steps.push_back(AnimeStep{-2, 0, 0});
    }
    cAnimeCounter::Table table;
    table.push_back(steps);
    return table;
}

SampleRanges SampleRangesFor(int32_t kind, size_t charaExcCount)
{
    switch (kind) {
    case 1: return SampleRanges{true, 19, 119, true};
    case 4: {
        // Entry 0 is reserved, so 10 entries allow the numbers 1 to 9. The cap of 32767 keeps the
        // result within the 16-bit ranges and record field it is later cast to.
        int32_t last = charaExcCount > 1 ? static_cast<int32_t>(std::min<size_t>(charaExcCount - 1, 32767)) : 1;
        return SampleRanges{true, 239, last, false};
    }
    default: return SampleRanges{false, 19, 119, true};
    }
}

std::vector<ImageBlit> SampleBlits(int32_t kind, int32_t number, int32_t frame, const cDatabase& database)
{
    cEdChara chara;
    chara.m_cFacingRight = 0;
    chara.m_cGraphicKind = static_cast<int8_t>(kind);
    chara.m_wGraphic = static_cast<int16_t>(number);
    chara.m_wGraphicShift = static_cast<int16_t>(frame);
    return CharaImageBlits(0, 0, chara, false, database);
}

EffectKindView CharaEffectKindView(int32_t kind)
{
    EffectKindView view = KindView(kind, kCharaEffectKindCount, CharaEffectNotes, CharaEffectParamDesc);
    view.colourSample = view.kind == kCharaEffectColor;
    return view;
}

EffectKindView ScrEffectKindView(int32_t kind)
{
    return KindView(kind, kScrEffectKindCount, ScrEffectNotes, ScrEffectParamDesc);
}

int32_t ColourSampleIndex(int32_t typed)
{
    // The result indexes a colour table, so the typed value is forced inside it: 300 becomes 255
    // and -4 becomes 0.
    return std::clamp(typed, 0, 255);
}

std::string SaveDatabaseFiles(cDatabase& database, const std::function<bool()>& rebuild)
{
    // The bitmaps are rebuilt before the files are written. An empty `rebuild` skips this step,
    // and a failed one is reported without stopping the save.
    if (rebuild && !rebuild())
        ErrMesBox(kDbCharaExcRebuildFailed);
    if (database.SaveDatabases())
        return std::string();
    // Asked before the general failure text, because files deliberately left as they are on disk
    // need their own message.
    if (database.KeptChangedSet())
        return Utf8ToSjis("データベースは保存しませんでした。\nほかで変更されたディスク上のファイルを残しています。");
    return DatabaseSaveFailureText(database.UnsavedFiles(), database.SavedFiles(), database.UnsavedReasons());
}
