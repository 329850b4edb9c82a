/*
 * Draws the backgrounds, the block map, the status bar, the caption and single characters, and
 * moves the automatic backgrounds. ScrollBacks changes the offsets that DrawBacks reads, so it
 * runs first in a frame. DrawBacks and DrawBlocks are called once per layer, 0 behind the objects
 * and 1 in front of them. DrawChara tells its caller through its result when a dead character can
 * be removed.
 */
#include "data/SystemDataHelpers.h"
#include "draw/Distortion.h"
#include "draw/DrawBatch.h"
#include "draw/DrawContext.h"
#include "draw/Font.h"
#include "draw/PaletteFill.h"
#include "framework/ShiftJis.h"
#include "globals/GameGlobals.h"
#include "play/GameFonts.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/NpcObj.h"
#include "play/SpriteSrc.h"

#include <algorithm>

namespace {

constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;
constexpr int32_t kCell = 32;
constexpr uint32_t kBackColour = 16;
// A bound on the tile loops that real pictures do not reach: even one 1 pixel wide needs only 640
// across.
constexpr int32_t kMaxTiles = 1000;

// Characters of a Shift-JIS text, a double-byte character counting as one; line feeds
// are left out with `skipLineFeeds`.
int32_t CountChars(const std::string& text, bool skipLineFeeds = false)
{
    int32_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lead byte takes the next byte with it, so "A" followed by one double-byte character
        // counts 2. A lead byte at the very end counts as one character.
        if (IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size())
            ++i;
        else if (skipLineFeeds && text[i] == '\n')
            continue;
        ++count;
    }
    return count;
}

// `value` mod `size`, made non-negative.
int32_t PositiveMod(int32_t value, int32_t size)
{
    // The remainder takes the sign of value in C++: -5 mod 32 gives -5, which becomes 27. The size
    // must not be 0.
    const int32_t r = value % size;
    return r < 0 ? r + size : r;
}

void TileBackground(DDSURFACEDATA* target, DDSURFACEDATA* picture, int32_t startX, int32_t startY, int32_t mode)
{
    const int32_t w = picture->nWidth;
    const int32_t h = picture->nHeight;
    int32_t rows = 0;
    // Starts at or just before the screen edge so that no gap is left: start 100 with a 64-pixel
    // picture gives the first tile at -36, the next at 28. Width and height must be above 0, which
    // DrawBacks checks.
    for (int32_t y = -PositiveMod(startY, h); y < kScreenH && rows < kMaxTiles; y += h, ++rows) {
        int32_t tiles = 0;
        for (int32_t x = -PositiveMod(startX, w); x < kScreenW && tiles < kMaxTiles; x += w, ++tiles)
            DDBlt(target, x, y, w, h, picture, 0, 0, mode);
    }
}

// Wraps an automatic-scroll offset into [0, size) by one size.
void WrapOffset(double& offset, int32_t size)
{
    // A missing picture has size 0 and leaves the offset alone. One step is enough for small moves
    // (-3 with size 640 becomes 637), and TileBackground takes the remainder again in any case.
    if (size <= 0)
        return;
    if (offset < 0.0)
        offset += size;
    else if (offset >= size)
        offset -= size;
}

Font* PlayFont(int index)
{
    return GameFonts[index];
}

}  // namespace

void PlayScene::ScrollBacks()
{
    int32_t k = 0;
    for (cStageBackground& back : CurStage.m_Backgrounds) {
        // Surfaces follow the place in the list, so the counter moves on for backgrounds that do
        // not scroll as well.
        DDSURFACEDATA* picture = UserSurface(kSurfBackground + k++);
        const int32_t w = picture != nullptr ? picture->nWidth : 0;
        const int32_t h = picture != nullptr ? picture->nHeight : 0;
        if (back.m_bAutoScrollX) {
            // For an automatic background m_dScrollX is the step per frame, and a positive one
            // moves the picture right. Otherwise DrawBacks uses the same field as a factor on the
            // view position.
            back.m_dOffsetX -= back.m_dScrollX;
            WrapOffset(back.m_dOffsetX, w);
        }
        if (back.m_bAutoScrollY) {
            back.m_dOffsetY -= back.m_dScrollY;
            WrapOffset(back.m_dOffsetY, h);
        }
    }
}

void PlayScene::DrawBacks(DDSURFACEDATA* target, int32_t layer)
{
    bool anyShown = false;
    for (const cStageBackground& back : CurStage.m_Backgrounds)
        anyShown = anyShown || back.m_bShowAtStart;
    // With no background shown, the back layer is cleared to the plain colour, so nothing of the
    // last frame remains.
    if (layer == 0 && !anyShown) {
        DDFillRect(target, 0, 0, kScreenW, kScreenH, kBackColour);
        return;
    }
    bool drawn = false;
    int32_t k = -1;
    for (const cStageBackground& back : CurStage.m_Backgrounds) {
        // Counted before the skips, so that k keeps matching the surface numbers used by
        // ScrollBacks.
        ++k;
        if (!back.m_bShowAtStart || (back.m_bFront ? 1 : 0) != layer)
            continue;
        if (back.m_bColorFill) {
            // A colour fill covers the whole screen, including earlier backgrounds of this layer.
            DDFillRect(target, 0, 0, kScreenW, kScreenH, static_cast<uint32_t>(back.m_nColor));
            drawn = true;
            continue;
        }
        DDSURFACEDATA* picture = UserSurface(kSurfBackground + k);
        // A picture without size would divide by zero in TileBackground.
        if (picture == nullptr || picture->nWidth <= 0 || picture->nHeight <= 0)
            continue;
        // The map is padded by border cells, so the position is measured from the edge of the real
        // stage.
        const int32_t borderX = kCell * m_ScrollX.m_nBorderCells;
        const int32_t borderY = kCell * m_ScrollY.m_nBorderCells;
        int32_t ex;
        int32_t ey;
        // With position 164, a border of 2 cells and factor 0.5, the picture starts at (164 - 64)
        // * 0.5 = 50. Automatic scrolling adds its offset instead of using a factor.
        if (back.m_bAutoScrollX)
            ex = static_cast<int32_t>(m_ScrollX.m_dPos + back.m_dOffsetX - borderX);
        else
            ex = static_cast<int32_t>(
                static_cast<double>(static_cast<int32_t>(m_ScrollX.m_dPos + 0.5) - borderX) * back.m_dScrollX);
        if (back.m_bAutoScrollY)
            ey = static_cast<int32_t>(m_ScrollY.m_dPos + back.m_dOffsetY - borderY);
        else
            ey = static_cast<int32_t>(
                static_cast<double>(static_cast<int32_t>(m_ScrollY.m_dPos) - borderY) * back.m_dScrollY);
        // The first picture at the back is copied opaque, as nothing lies under it; later ones and
        // the front layer let what is beneath show through.
        const int32_t mode = (layer == 0 && !drawn) ? kBltOpaque : kBltTransparent;
        TileBackground(target, picture, ex, ey, mode);
        drawn = true;
    }
    // Covers the case where backgrounds are shown but none could be drawn at the back, for example
    // when all are in front.
    if (layer == 0 && !drawn)
        DDFillRect(target, 0, 0, kScreenW, kScreenH, kBackColour);
}

void PlayScene::DrawBlocks(DDSURFACEDATA* target, int32_t layer)
{
    DDBeginBatch(1);
    const int32_t scrollX = static_cast<int32_t>(m_ScrollX.m_dPos);
    const int32_t scrollY = static_cast<int32_t>(m_ScrollY.m_dPos);
    const int32_t firstCol = scrollX / kCell;
    const int32_t firstRow = scrollY / kCell;
    // The screen holds 15 rows and 20 columns; one more of each fills the edge when the scroll
    // position is not a multiple of 32. At scroll 100 the first column is 3, drawn at x -4.
    for (int32_t r = 0; r < 16; ++r) {
        const int32_t row = firstRow + r;
        if (row < 0 || row >= m_ScrollY.m_nPaddedCells)
            continue;
        for (int32_t c = 0; c < 21; ++c) {
            const int32_t col = firstCol + c;
            if (col < 0 || col >= m_ScrollX.m_nPaddedCells)
                continue;
            // Rows are a power of two apart in the map: with shift 7, row 2 and column 5 are cell
            // 261.
            cBlockCell& cell = BlockMap.CheckedAt(col + (row << m_ScrollX.m_nPitchShift));
            // The conditions are checked last, so they are worked out only for cells that this
            // layer would draw.
            if (cell.m_wGraphic == 0 || cell.m_bFront != layer || cell.m_bTransparent != 0 ||
                !CheckBlockConditions(cell))
                continue;
            const int32_t x = kCell * c - scrollX % kCell;
            const int32_t y = kCell * r - scrollY % kCell;
            cSpriteSrc src;
            src.Select(kUsePicture, kSpriteBlock, cell.m_wGraphic, 0, nullptr, 0);
            DDBlt(target, x, y, kCell, kCell, src.pChosen, src.sx, src.sy, kBltTransparent);
            // The mark is drawn after its block and so lies on top of it.
            if (cell.m_cMarkDisplay == 1) {
                DDSURFACEDATA* marks = g_pMarkSheet != nullptr ? g_pMarkSheet : UserSurface(kSurfMark + 1);
                DDBlt(target, x, y, kCell, kCell, marks, kCell * (cell.m_wMark / 15), kCell * (cell.m_wMark % 15),
                      kBltTransparent);
            }
        }
    }
    DDFlushBatch();
}

void PlayScene::DrawStatus(DDSURFACEDATA* target)
{
    // The position of an entry in m_StatusItems decides what it shows, so these values must match
    // the order of the system data.
    enum { kTotal = 0, kStage = 1, kHp = 2, kSp = 3, kLives = 4, kItemCount = 5 };
    const CheckedVector<cSysStatusItem>& items = SystemData.m_StatusItems;
    const int32_t count = static_cast<int32_t>(std::min<size_t>(items.size(), kItemCount));
    int32_t widths[kItemCount] = {};
    int32_t shown = 0;
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        const cSysStatusItem& item = items[static_cast<size_t>(i)];
        if (!item.m_bShow)
            continue;
        const int32_t label = item.m_bSymbol ? 16 : 16 * CountChars(item.m_strLabel);
        // Gauges are 50 pixels wide, and the other values take 16 pixels a digit. This first pass
        // only measures, because the gap depends on the sum.
        widths[i] = label + ((i == kHp || i == kSp) ? 50 : 16 * item.m_nDigits);
        sum += widths[i];
        ++shown;
    }
    if (shown == 0)
        return;
    // The space left is split evenly around the items: a sum of 400 with 5 items gives 238 / 6 =
    // 39 pixels.
    const int32_t gap = (638 - sum) / (shown + 1);
    if (!CurStage.m_bStatusWindow)
        return;
    DDBlt(target, 0, 0, kScreenW, 20, UserSurface(kSurfStatusWindow), 0, 0, kBltOpaque);

    DDSURFACEDATA* accessory = UserSurface(kSurfAccessory);
    Font* font = PlayFont(1);
    Font* small = PlayFont(0);
    const cCharaObj* hero = Player.empty() ? nullptr : &Player[0];
    constexpr int32_t y = 3;
    int32_t x = gap;
    for (int32_t i = 0; i < count; ++i) {
        const cSysStatusItem& item = items[static_cast<size_t>(i)];
        if (!item.m_bShow)
            continue;
        const char* label = item.m_strLabel.c_str();
        switch (i) {
        case kTotal:
        case kStage: {
            const int32_t value = i == kTotal ? SaveData.m_nTotalScore : SaveData.m_nStageScore;
            if (item.m_bSymbol) {
                DDBlt(target, x, y, 16, 16, accessory, 16 * i, 32, kBltTransparent);
                if (font != nullptr)
                    font->DrawF(target, x + 16, y, "%d", value);
            } else if (font != nullptr) {
                font->DrawF(target, x, y, "%s%d", label, value);
            }
            break;
        }
        case kHp:
        case kSp: {
            const int32_t sx = i == kHp ? 0 : 64;
            int32_t gx = x;
            if (item.m_bSymbol) {
                DDBlt(target, x, y, 16, 16, accessory, i == kHp ? 32 : 48, 32, kBltTransparent);
                gx += 16;
            } else {
                if (font != nullptr)
                    font->DrawF(target, x, y, "%s", label);
                gx += 16 * CountChars(item.m_strLabel);
            }
            // Without a hero both values are 0, which gives an empty gauge.
            const int32_t value = hero == nullptr ? 0 : (i == kHp ? hero->m_nHp : hero->m_nSp);
            const int32_t maximum = hero == nullptr ? 0 : (i == kHp ? hero->m_Def.m_nHp : hero->m_Def.m_nSp);
            DDBlt(target, gx, y, 50, 16, accessory, sx, 128, kBltTransparent);
            // 30 of 120 fills 12 of the 50 pixels. The product is made in 64 bits so that large
            // values do not overflow, and a maximum of 0 skips the division.
            const int32_t fill =
                maximum == 0 ? 0 : static_cast<int32_t>(50LL * value / maximum);
            // The threshold check only chooses the picture row of the filling, 160 or 144; the
            // empty gauge from row 128 is already drawn beneath.
            const bool low = CheckStatusThreshold(SystemData, i, value, maximum) != 0;
            DDBlt(target, gx, y, fill, 16, accessory, sx, low ? 160 : 144, kBltTransparent);
            if (item.m_bShowNumber && small != nullptr)
                small->DrawF(target, x, 6, "%d", value);
            break;
        }
        case kLives: {
            const int32_t lives = SaveData.m_nLives;
            if (item.m_bSymbol) {
                DDBlt(target, x, y, 16, 16, accessory, 64, 32, kBltTransparent);
                if (font != nullptr) {
                    // 999999 lives are shown as a dash instead of a number.
                    if (lives == 999999)
                        font->DrawF(target, x + 16, y, "-");
                    else
                        font->DrawF(target, x + 16, y, "%d", lives);
                }
            } else if (font != nullptr) {
                if (lives == 999999)
                    font->DrawF(target, x, y, "%s-", label);
                else
                    font->DrawF(target, x, y, "%s%d", label, lives);
            }
            break;
        }
        default:
            break;
        }
        // Hidden items skip this step and so leave no hole in the row.
        x += widths[i] + gap;
    }
}

void PlayScene::DrawCaption(DDSURFACEDATA* target, int32_t testPlay, int32_t byEditor)
{
    constexpr size_t kTestPlayText = 26;  // "スペースキーで終了"
    constexpr size_t kEditorText = 25;    // "スペースキーでタイトルへ戻る"
    if (!testPlay && !byEditor)
        return;
    // When both flags are set, the test play text wins.
    const std::string& text = SystemData.m_Texts.CheckedAt(testPlay ? kTestPlayText : kEditorText);
    // Line feeds are left out of the count, so that they do not shift the centring.
    if (Font* font = PlayFont(1))
        font->Draw(target, 320 - 8 * CountChars(text, true), 456, text);
}

int PlayScene::DrawChara(cNpcObj& chara, int32_t frozen)
{
    // Death goes before the other states, and only this branch can return nonzero, on which
    // PlayScene::Draw removes the character.
    if (chara.m_bDead) {
        chara.UpdateScreenRect();
        return chara.DrawDeath(&BackBuffer, frozen);
    }
    if (chara.m_bActive) {
        chara.UpdateScreenRect();
        // A hidden character is not drawn, but its animation and effect move on, and its gauges
        // still appear; only the carried mark is left out.
        if (chara.m_bHidden) {
            chara.StepAnime(frozen);
            chara.StepCharaEffectHidden(frozen);
        } else {
            chara.Draw(&BackBuffer, frozen);
        }
        chara.DrawHpGauge(&BackBuffer);
        chara.DrawSpGauge(&BackBuffer);
        if (!chara.m_bHidden)
            chara.DrawCarriedMark(&BackBuffer);
    } else if (chara.m_bStarted) {
        // A character that has started but is not active keeps its animation and effect running
        // unseen. One that has not started is left untouched.
        chara.StepAnime(frozen);
        chara.StepCharaEffectHidden(frozen);
    }
    return 0;
}
