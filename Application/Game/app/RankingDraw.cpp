/*
 * Draws a ranking table and the result panel of a stage, both in the small font and on a grid of
 * 16-pixel cells. Both draw nothing when that font is missing. The table shows the used places
 * with number, name and value; the panel first decides which genres count, then measures their
 * texts, and then draws the box and rows to fit. Clear times are formatted as times, the other
 * genres as plain numbers.
 */
#include "app/NumberFormat.h"
#include "app/Ranking.h"
#include "app/SystemIni.h"
#include "data/SystemDataHelpers.h"
#include "draw/Blit.h"
#include "draw/Font.h"
#include "globals/GameGlobals.h"
#include "play/GameFonts.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kCell = 16;
constexpr int32_t kAccessorySurface = 49;
constexpr int32_t kRecordMarkX = 16;
constexpr int32_t kRecordMarkY = 48;
constexpr int32_t kGenreNameText = 5;
constexpr int32_t kGenreSwitchText = 24;
constexpr int32_t kTableBoxW = 270;
constexpr int32_t kTableBoxH = 350;
constexpr int32_t kTimeChars = 8;

// "ランキング    %s"
constexpr const char* kHeaderJapanese = "\x83\x89\x83\x93\x83\x4C\x83\x93\x83\x4F    %s";
constexpr const char* kHeaderEnglish = "Ranking     %s";

const std::string& SystemText(int32_t index)
{
    return SystemData.m_Texts.CheckedAt(index);
}

// The new-record mark at (x, y).
void DrawRecordMark(DDSURFACEDATA* surface, int32_t x, int32_t y)
{
    if (DDSURFACEDATA* accessory = UserSurface(kAccessorySurface))
        DDBlt(surface, x, y, kCell, kCell, accessory, kRecordMarkX, kRecordMarkY, 1);
}

// Draws with the font's uniform spacing off while the system setting has it on.
template <typename F>
void WithoutUniformSpacing(Font& font, F&& draw)
{
    // The flag belongs to the shared font object, so it is put back after the drawing; otherwise
    // later texts would lose their spacing too.
    const int32_t saved = font.m_bCentre;
    if (SystemData.m_bEvenSpacing)
        font.m_bCentre = 0;
    draw();
    font.m_bCentre = saved;
}

}  // namespace

void RankingTable::Draw(DDSURFACEDATA* surface, int32_t x, int32_t y, int32_t genre, int32_t highlight,
                        int32_t subMode)
{
    Font* font = GameFonts[kSmallFont];
    if (!font)
        return;
    font->DrawFrameBox(surface, x + 1, y + 1, kTableBoxW, kTableBoxH);
    const std::string& genreName = SystemText(genre + kGenreNameText);
    if (GameSettings.English)
        WithoutUniformSpacing(*font, [&] { font->DrawF(surface, x, y, kHeaderEnglish, genreName.c_str()); });
    else
        font->DrawF(surface, x, y, kHeaderJapanese, genreName.c_str());

    const int32_t count = static_cast<int32_t>(m_Entries.size());
    // Numbers are right-aligned to the first place's value, which is the largest in a table that
    // ranks higher values first. Clear time, the genre that ranks lower values first, has a fixed
    // width instead.
    const int32_t width = genre == RANK_CLEAR_TIME ? kTimeChars : count > 0 ? CountDigits(m_Entries[0].m_nValue) : 1;
    for (int32_t i = 0; i < count; ++i) {
        const RankingEntry& entry = m_Entries[static_cast<size_t>(i)];
        if (!entry.m_bUsed)
            continue;
        // The header takes the first line, so place i is drawn i + 1 cells down.
        const int32_t rowY = y + kCell * (i + 1);
        font->DrawF(surface, x + 16, rowY, "%d", i + 1);
        WithoutUniformSpacing(*font, [&] { font->DrawF(surface, x + 64, rowY, "%s", entry.m_strName.c_str()); });
        if (genre == RANK_CLEAR_TIME) {
            std::string time;
            FormatTime(time, entry.m_nValue);
            font->DrawF(surface, x + 144, rowY, "%s", time.c_str());
        } else {
            const int32_t digits = CountDigits(entry.m_nValue);
            // With a first value of 5 digits, a 5-digit number starts at x + 16 * 9 = x + 144 and
            // a 3-digit one at x + 16 * 11 = x + 176. At 16 pixels a digit both end at x + 224.
            font->DrawF(surface, x + kCell * (width - digits + 9), rowY, "%d", entry.m_nValue);
        }
    }
    if (SystemData.CountEnabled(subMode) >= 2) {
        const std::string& hint = SystemText(kGenreSwitchText);
        // Half of a 16-pixel character is 8, so the hint is centred on x + 136, the middle of the
        // 270-pixel box that starts at x + 1. It stands one line below the last place, used or
        // not.
        font->Draw(surface, x + 136 - 8 * TextWidthChars(hint), y + kCell + kCell * count, hint);
    }
    // The highlight counts from 0: row 0 puts the mark on the first place's line, left of its
    // number.
    if (highlight != -1)
        DrawRecordMark(surface, x, y + kCell * (highlight + 1));
}

void RankingSet::DrawTable(DDSURFACEDATA* surface, int32_t x, int32_t y, int32_t genre, int32_t highlight,
                           int32_t subMode)
{
    m_Tables.CheckedAt(genre).Draw(surface, x, y, genre, highlight, subMode);
}

void DrawStageResult(DDSURFACEDATA* surface, int32_t x, int32_t y, const CheckedVector<int32_t>& positions,
                     int32_t subMode, bool testPlay)
{
    Font* font = GameFonts[kSmallFont];
    if (!font)
        return;
    // The order must follow RankingGenre, because the row number indexes this array, the flags and
    // the genre names alike.
    const int32_t values[kRankingGenreCount] = {SaveData.m_nTotalScore, SaveData.m_nTimeLeftTotal,
                                                SaveData.m_nClearTimeTotal, SaveData.m_nHpLeftTotal,
                                                SaveData.m_nSpLeftTotal};
    // A sub-mode outside the system data's list gives null, and then no row is shown unless this
    // is a test play.
    const CheckedVector<uint8_t>* columns =
        subMode >= 0 && static_cast<size_t>(subMode) < SystemData.m_Rankings.size()
            ? &SystemData.m_Rankings[static_cast<size_t>(subMode)].m_Columns
            : nullptr;
    std::vector<int32_t> shown(kRankingGenreCount, 0);
    for (int32_t row = 0; row < kRankingGenreCount; ++row) {
        const bool stageOn = static_cast<size_t>(row) < CurStage.m_RankingFlags.size() &&
                             CurStage.m_RankingFlags[static_cast<size_t>(row)] != 0;
        // A test play asks only for the stage's own flag; otherwise the sub-mode's column must be
        // on as well.
        const bool modeOn = testPlay || (columns && static_cast<size_t>(row) < columns->size() &&
                                         (*columns)[static_cast<size_t>(row)] != 0);
        shown[static_cast<size_t>(row)] = stageOn && modeOn ? 1 : 0;
    }
    const int32_t rows = CountValue(shown, 1);
    if (rows == 0)
        return;

    int32_t labelChars = 1;
    int32_t valueChars = 1;
    for (int32_t row = 0; row < kRankingGenreCount; ++row) {
        if (!shown[static_cast<size_t>(row)])
            continue;
        labelChars = std::max(labelChars, TextWidthChars(SystemText(kGenreNameText + row)));
        const int32_t chars = row == RANK_CLEAR_TIME ? kTimeChars : CountDigits(values[row]);
        // The score is row 0, so its assignment replaces nothing but the starting value; later
        // rows can only widen the column.
        valueChars = row == RANK_SCORE ? chars : std::max(valueChars, chars);
    }

    // The 3 extra cells are the left margin, the gap between label and value, and the right
    // margin. With 4 label and 8 value characters the box is 16 * 15 = 240 wide: the label starts
    // at x + 16, the value at x + 96, and it ends at x + 224.
    font->DrawFrameBox(surface, x, y, kCell * (valueChars + labelChars + 3), kCell * rows);
    int32_t rowY = y;
    for (int32_t row = 0; row < kRankingGenreCount; ++row) {
        if (!shown[static_cast<size_t>(row)])
            continue;
        font->DrawF(surface, x + kCell, rowY, "%s", SystemText(kGenreNameText + row).c_str());
        const int32_t valueX = x + kCell * labelChars + 32;
        if (row == RANK_CLEAR_TIME) {
            std::string time;
            FormatTime(time, values[row]);
            font->DrawF(surface, valueX, rowY, "%s", time.c_str());
        } else {
            font->DrawF(surface, valueX, rowY, "%d", values[row]);
        }
        // Only a shown row moves the position on, so genres left out leave no gap and the rows
        // fill the box exactly.
        rowY += kCell;
    }
    int32_t markY = y;
    for (int32_t position : positions) {
        if (position == -1)
            continue;
        DrawRecordMark(surface, x, markY);
        markY += kCell;
    }
}
