/*
 * Builds, places and draws the messages shown during play: text, small pictures and a symbol. For
 * text, Set expands variable references, measures the result, adds a surface of that size to
 * Off_Msg and renders into it, so that later draws can copy it. Draw then counts down the time,
 * refreshes text whose variables have changed, asks Place for the position and puts the message on
 * screen. When Draw returns 1 the message is over, and a text message has released its surface by
 * then.
 */
#include "play/MessageObj.h"
#include "play/SpriteSrc.h"

#include "app/NumberFormat.h"
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/Font.h"
#include "draw/PaletteFill.h"
#include "framework/ShiftJis.h"
#include "globals/GameGlobals.h"
#include "play/CharaObj.h"
#include "play/GameFonts.h"
#include "play/PlayObjects.h"
#include "play/PictureObj.h"
#include "play/PlayScene.h"
#include "play/TargetSearch.h"
#include "sound/GameReport.h"

#include <cmath>

namespace {

constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;
constexpr int32_t kStatusBarBottom = 20;
constexpr int32_t kOpeningFrames = 10;
constexpr int32_t kRiseFrames = 30;
constexpr int32_t kAccessorySurface = 49;
constexpr int32_t kVarElementSize = 4;
constexpr int32_t kMaxVarNumber = 255;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of variable `number` of a list; an index outside it is reported and
// element 0 used.
int32_t VariableValue(CheckedVector<int32_t>& list, int32_t number)
{
    if (number >= 0 && static_cast<size_t>(number) < list.size())
        return list[static_cast<size_t>(number)];
    ReportBadIndex('V', number, static_cast<int32_t>(list.size()), kVarElementSize);
    return list.empty() ? 0 : list.front();
}

}  // namespace

Font* MessageFont()
{
    return GameFonts[kSmallFont];
}

cMessageObj::cMessageObj(int32_t kind, const std::string& text, int32_t pictureKind, int32_t picture, int32_t frame,
                         int32_t anchor, int32_t cellX, int32_t cellY, int32_t offsetX, int32_t offsetY,
                         int32_t keepInside, int32_t fixed, int32_t displayMode, int32_t displayTime,
                         int32_t countFrozen, int32_t target, int32_t noOpening, int32_t format, int32_t refresh,
                         int32_t refreshPeriod, int32_t frameStyle, int32_t idFlag, int32_t id)
{
    Set(kind, text, pictureKind, picture, frame, anchor, cellX, cellY, offsetX, offsetY, keepInside, fixed,
        displayMode, displayTime, countFrozen, target, noOpening, format, refresh, refreshPeriod, frameStyle, idFlag,
        id, 0);
}

void cMessageObj::Set(int32_t kind, const std::string& text, int32_t pictureKind, int32_t picture, int32_t frame,
                      int32_t anchor, int32_t cellX, int32_t cellY, int32_t offsetX, int32_t offsetY,
                      int32_t keepInside, int32_t fixed, int32_t displayMode, int32_t displayTime,
                      int32_t countFrozen, int32_t target, int32_t noOpening, int32_t format, int32_t refresh,
                      int32_t refreshPeriod, int32_t frameStyle, int32_t idFlag, int32_t id, int32_t reset)
{
    m_nKind = kind;
    // The unexpanded text is kept, because a refresh has to format it again from its references.
    m_strSource = text;
    m_strText = format ? FormatText(text) : text;
    m_nPictureKind = pictureKind;
    m_nPicture = picture;
    m_nPictureFrame = frame;
    m_nAnchor = anchor;
    m_nCellX = cellX;
    m_nCellY = cellY;
    m_nOffsetX = offsetX;
    m_nOffsetY = offsetY;
    m_bKeepInside = keepInside;
    m_bFixed = fixed;
    m_nDisplayMode = displayMode;
    m_nTimeLeft = displayTime;
    m_bCountFrozen = countFrozen;
    m_nTarget = target;
    m_bFormat = format;
    m_bRefresh = refresh;
    m_nRefreshPeriod = refreshPeriod;
    m_bFrameStyle = frameStyle;
    m_bIdFlag = idFlag;
    m_nIdValue = id;
    m_bStored = 0;
    // Only display mode 0 has an opening animation, and the caller can switch it off.
    m_bOpening = displayMode == 0 && noOpening == 0 ? 1 : 0;
    m_dOpenCount = 0.0;
    // Pictures and symbols have a fixed size and need no surface of their own.
    if (kind != kMessageText) {
        m_nWidth = kMessagePictureSize;
        m_nHeight = kMessagePictureSize;
        return;
    }
    MeasureText();
    // A reset renders into the surface the message already has instead of adding another.
    if (!reset && !CreateSurface())
        return;
    Render();
}

std::string cMessageObj::FormatText(const std::string& text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A two-byte character is copied whole; otherwise its second byte would be examined as a
        // character of its own and could be taken for a lead byte.
        if (i + 1 < text.size() && IsSjisLeadByte(c)) {
            out.append(text, i, 2);
            i += 2;
            continue;
        }
        if (c != '#') {
            out.push_back(text[i++]);
            continue;
        }
        // A reference: kind letter and number, then options after "_".
        const size_t start = i++;
        // In "#C12_5Z." the kind is C, the number 12, the width 5 and zero filling is on. Letters
        // work in either case, and of several width digits the last one counts.
        char kind = 0;
        int64_t number = 0;
        bool options = false;
        int32_t width = 0;
        bool plus = false;
        bool zero = false;
        while (i < text.size()) {
            const char r = text[i];
            if (!options && IsDigit(r)) {
                // The cap keeps a long row of digits from overflowing, and a capped number is
                // still too large to be accepted below.
                number = std::min<int64_t>(number * 10 + (r - '0'), 1000000);
            } else if (!options && (r == 'C' || r == 'c')) {
                kind = 'C';
            } else if (!options && (r == 'S' || r == 's')) {
                kind = 'S';
            } else if (!options && r == '_') {
                options = true;
            } else if (options && IsDigit(r)) {
                width = r - '0';
            } else if (options && (r == 'P' || r == 'p')) {
                plus = true;
            } else if (options && (r == 'Z' || r == 'z')) {
                zero = true;
            } else {
                // A dot ends the reference and is swallowed, so that digits or letters can follow
                // it directly; another character ends it too but stays in the text.
                if (r == '.')
                    ++i;
                break;
            }
            ++i;
        }
        // A reference without a kind or with a number outside 1 to 255, such as "#C0" or "#S256",
        // is copied as written. So is a stage variable while there is no play scene.
        if (kind == 0 || number < 1 || number > kMaxVarNumber || (kind == 'S' && g_pPlayScene == nullptr)) {
            out.append(text, start, i - start);
            continue;
        }
        const int32_t n = static_cast<int32_t>(number);
        const int32_t value =
            kind == 'C' ? VariableValue(SaveData.m_CommonVars, n) : VariableValue(g_pPlayScene->m_StageVars, n);
        std::string digits;
        FormatNumber(digits, value, width, zero, plus);
        out += digits;
    }
    return out;
}

void cMessageObj::MeasureText()
{
    int32_t w = 0;
    int32_t h = 0;
    if (Font* font = MessageFont()) {
        if (font->m_nPitch != 0)
            font->MeasureLines(m_strText, w, h);
        else
            font->MeasureLinesGdi(m_strText, w, h);
    }
    // The extra 2 pixels leave a margin of one on each side, which is why Render draws at 1, 1.
    m_nWidth = w + 2;
    m_nHeight = h + 2;
}

bool cMessageObj::CreateSurface()
{
    int32_t d3dMemory = DTMEMORYTYPE_VIDEO_RT;
    if (lpDTCon) {
        int32_t freeMB = 0;
        int32_t totalMB = 0;
        GetVideoMemoryMB(freeMB, totalMB);
        // With less than a fifth of the video memory free, the surface goes to system memory: 150
        // MB free of 1000 is below the limit of 200.
        if (freeMB < totalMB * 0.2)
            d3dMemory = DTMEMORYTYPE_SYSTEM;
    }
    if (!AddSurface(Off_Msg, m_nWidth, m_nHeight, 1, 0, d3dMemory, nullptr)) {
        // On failure both pointers are cleared, so Render and Draw skip the surface while the
        // requested close is pending.
        m_pSurface = nullptr;
        m_pSurfaceRecord = nullptr;
        RequestFatalClose();
        return false;
    }
    m_pSurface = &Off_Msg.surfaces.back();
    m_pSurfaceRecord = m_pSurface;
    return true;
}

void cMessageObj::ReleaseSurface()
{
    if (m_pSurface)
        RemoveSurface(Off_Msg, m_pSurface);
    // Clearing the pointers makes a second release do nothing.
    m_pSurface = nullptr;
    m_pSurfaceRecord = nullptr;
}

void cMessageObj::Render()
{
    Font* font = MessageFont();
    if (!m_pSurface || !font)
        return;
    if (m_bFrameStyle) {
        font->DrawWrapped(m_pSurface, 1, 1, 0, 0, m_strText, 0);
    } else {
        // The surface is cleared first, or earlier text would show through after a refresh.
        DDFillSurface(m_pSurface, 0);
        font->Draw(m_pSurface, 1, 1, m_strText);
    }
}

bool cMessageObj::Place(int32_t& x, int32_t& y)
{
    PlayScene& scene = *g_pPlayScene;
    const int32_t scrollX = static_cast<int32_t>(scene.m_ScrollX.m_dPos);
    const int32_t scrollY = static_cast<int32_t>(scene.m_ScrollY.m_dPos);
    const int32_t w = m_nWidth;
    const int32_t h = m_nHeight;
    switch (m_nAnchor) {
    case 0:
        // Centred on the screen: a width of 100 without offset gives 320 - 50 = 270.
        x = m_nOffsetX - w / 2 + kScreenW / 2;
        y = m_nOffsetY - h / 2 + kScreenH / 2;
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
        cCharaObj* chara = FindCharaById(m_nTarget);
        // Without its target character the message has no position, and the caller has to handle
        // that.
        if (!chara)
            return false;
        const int32_t cx = static_cast<int32_t>(chara->m_dX - scene.m_ScrollX.m_dPos);
        const int32_t cy = static_cast<int32_t>(chara->m_dY - scene.m_ScrollY.m_dPos);
        // Centres the message on the character's picture: at cx 200 with a picture width of 64, a
        // hot spot of 16 and a message width of 32, x is 200 + 32 - 16 - 16 = 200. The anchor then
        // decides the height: 1 and 4 above the picture, 2 and 5 below it, 3 and 6 at its middle.
        x = cx + chara->m_nDrawW / 2 - w / 2 - chara->m_nHotX + m_nOffsetX;
        if (m_nAnchor == 1 || m_nAnchor == 4)
            y = cy - chara->m_nHotY - h + m_nOffsetY;
        else if (m_nAnchor == 2 || m_nAnchor == 5)
            y = cy + chara->m_nDrawH - chara->m_nHotY + 1 + m_nOffsetY;
        else
            y = cy + chara->m_nDrawH / 2 - h / 2 - chara->m_nHotY + m_nOffsetY;
        break;
    }
    case 7:
        // Anchor 7 counts cells from the screen corner, while 8 counts stage cells and so adds the
        // border cells and takes off the scroll.
        x = m_nOffsetX + 32 * m_nCellX;
        y = m_nOffsetY + 32 * m_nCellY;
        break;
    case 8:
        x = 32 * (m_nCellX + scene.m_ScrollX.m_nBorderCells) + m_nOffsetX - scrollX;
        y = 32 * (m_nCellY + scene.m_ScrollY.m_nBorderCells) + m_nOffsetY - scrollY;
        break;
    default:
        x = 0;
        y = 0;
        break;
    }

    const bool screenAnchor = m_nAnchor == 0 || m_nAnchor == 7;
    // Set clears m_bStored, so each newly set message starts without a held position.
    if (!screenAnchor && m_bFixed)
        HoldFirstPosition(m_bStored, m_nStoredX, m_nStoredY, x, y);
    else if (screenAnchor && !m_bFixed)  // kept in stage coordinates: moves with the stage
        HoldFirstPosition(m_bStored, m_nStoredX, m_nStoredY, x, y, scrollX, scrollY);

    // A width of 100 at x 545 reaches 645, so x becomes 540. The right and bottom tests come last
    // and win for a message larger than the screen. At the top, the 20 pixels of the status bar
    // stay free.
    if (m_bKeepInside) {
        if (x < 0)
            x = 0;
        if (x + w > kScreenW - 2)
            x = kScreenW - w;
        if (y <= kStatusBarBottom - 1)
            y = kStatusBarBottom;
        if (y + h > kScreenH - 2)
            y = kScreenH - h;
    }
    return true;
}

int cMessageObj::Draw(DDSURFACEDATA* target, int32_t frozen)
{
    // While play is frozen the time stands still unless m_bCountFrozen is set. A time of 30 is
    // drawn with 29 down to 0 left, and the 31st counted call ends the message.
    if (m_nDisplayMode == kMessageTimed && !(frozen && !m_bCountFrozen)) {
        if (--m_nTimeLeft < 0) {
            if (m_nKind == kMessageText)
                ReleaseSurface();
            return 1;
        }
    }

    // The period is tested before the modulo, so a period of 0 means no refresh rather than a
    // division by zero.
    if (m_bRefresh && m_nRefreshPeriod > 0 && g_pPlayScene->m_nFrame % m_nRefreshPeriod == 0 &&
        m_nKind == kMessageText && m_bFormat) {
        std::string text = FormatText(m_strSource);
        if (text != m_strText) {
            m_strText = std::move(text);
            const int32_t oldW = m_nWidth;
            const int32_t oldH = m_nHeight;
            MeasureText();
            // The surface is replaced only when the size changes; otherwise the new text is
            // rendered into the old one.
            if (m_nWidth != oldW || m_nHeight != oldH) {
                ReleaseSurface();
                CreateSurface();
            }
            Render();
        }
    }

    int32_t x = 0;
    int32_t y = 0;
    if (!Place(x, y)) {
        // Text whose target is gone ends here and gives its surface back.
        if (m_nKind == kMessageText) {
            ReleaseSurface();
            return 1;
        }
    }

    // For a time of 30 the rise goes from 0 pixels with 29 frames left, floor(1 / 4), to 7 with
    // none left, floor(30 / 4).
    const int32_t rise = static_cast<int32_t>(std::floor((kRiseFrames - m_nTimeLeft) / 4.0));
    switch (m_nKind) {
    case kMessageText: {
        // A lost surface no longer holds its picture, so the text is rendered again before it is
        // copied.
        if (m_pSurface && m_pSurface->bLost) {
            Render();
            m_pSurface->bLost = 0;
        }
        if (m_strText.empty())
            break;
        // The first nine draws show only a growing frame box, and the tenth goes on to the text.
        // At count 3 a width of 200 gives a box 60 wide, starting 100 - 30 = 70 pixels in from the
        // left, so it opens from the centre.
        if (m_bOpening && m_dOpenCount < kOpeningFrames) {
            m_dOpenCount += 1.0;
            if (m_dOpenCount < kOpeningFrames) {
                const double s = m_dOpenCount * 0.1;
                const int32_t bw = static_cast<int32_t>(m_nWidth * s);
                const int32_t bh = static_cast<int32_t>(m_nHeight * s);
                if (Font* font = MessageFont())
                    font->DrawFrameBox(target, x + m_nWidth / 2 - bw / 2, y + m_nHeight / 2 - bh / 2, bw, bh);
                break;
            }
        }
        if (m_pSurface)
            DDBlt(&BackBuffer, x, y, m_nWidth, m_nHeight, m_pSurface, 0, 0, 1);
        break;
    }
    case kMessagePicture:
        DrawMiniSprite(target, x, y - rise, m_nPictureKind, m_nPicture, m_nPictureFrame);
        break;
    case kMessageSymbol:
        // Without the accessory surface the symbol is left out, but the message keeps running.
        if (DDSURFACEDATA* accessory = UserSurface(kAccessorySurface))
            DDBlt(target, x, y - rise, kMessagePictureSize, kMessagePictureSize, accessory, 0, 48, 1);
        break;
    default:
        break;
    }
    return 0;
}
