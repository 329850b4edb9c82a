/*
 * Runs the options screen, where enabled items are listed with their values and changed in place.
 * Init collects the rows, and StateMenu passes each frame's input to StateList or StateEdit
 * according to m_bSceneFlag. StateEdit writes straight into OptionData through m_pValue, which
 * StateList must have set first, and puts the old value back on cancel. The option file is written
 * only in Exit, once the fade-out has ended, and the music player is made again there too.
 */
#include "app/OptionsScene.h"

#include "app/GameApp.h"
#include "app/GameWindow.h"
#include "app/NumberFormat.h"
#include "data/GameTables.h"
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/Font.h"
#include "framework/FileProblem.h"
#include "globals/GameGlobals.h"

namespace {

constexpr int32_t kBgmSlot = 3;
constexpr int32_t kTitleEntry = 5;  // "オプション"
constexpr int32_t kRowY = 96;
constexpr int32_t kRowH = 16;
constexpr int32_t kCursorX = 48;
constexpr int32_t kNameX = 64;
constexpr int32_t kValueX = 208;
constexpr int32_t kValueCursorX = 192;
constexpr uint16_t kMenuMask = 3;

std::string Number(int32_t value)
{
    std::string text;
    // Width 0 makes FormatNumber use the number's own digit count, so no padding appears.
    FormatNumber(text, value, 0, false, false);
    return text;
}

}  // namespace

void SetAllSoundVolumes(int32_t step)
{
    const int32_t volume = SoundVolumeOfStep(step);
    // A sound can hold several buffers, and each gets the volume so that all of them play at the
    // same level.
    for (DSSOUNDDATA& sound : SoundList)
        for (int32_t i = 0; i < sound.m_nBufferCount; ++i)
            DS_SetVolume(sound, i, volume, 0);
}

OptionScene::OptionScene() : MenuScreenScene(static_cast<StateFn>(&OptionScene::StateMenu), kMenuMask) {}

int32_t* OptionScene::ValueOf(int32_t item)
{
    switch (item) {
    case ITEM_COLOUR: return &OptionData.m_nColor;
    case ITEM_MUSIC: return &OptionData.m_bBgm;
    case ITEM_SOUND: return &OptionData.m_nSeVolume;
    case ITEM_RANK_ENTRY: return &OptionData.m_nRankEntry;
    // Null marks an item without an editable number; StateList relies on it to tell editing from
    // name entry and leaving.
    default: return nullptr;
    }
}

int32_t OptionScene::MaxOf(int32_t item)
{
    switch (item) {
    // Limits are inclusive, hence the count minus one.
    case ITEM_COLOUR: return cOptionData::kColorCount - 1;
    case ITEM_MUSIC: return 1;
    case ITEM_SOUND: return kSeVolumeStepCount - 1;
    case ITEM_RANK_ENTRY: return cOptionData::kRankEntryCount - 1;
    default: return 0;
    }
}

std::string OptionScene::ShownValue(int32_t item)
{
    switch (item) {
    case ITEM_COLOUR: return Number(OptionData.m_nColor);
    case ITEM_MUSIC: return OptionData.m_bBgm ? "ON" : "OFF";
    case ITEM_SOUND: return Number(OptionData.m_nSeVolume);
    case ITEM_RANK_ENTRY: return SystemData.m_RankingKinds.CheckedAt(OptionData.m_nRankEntry);
    case ITEM_RANK_NAME: return OptionData.m_strRankName;
    default: return std::string();
    }
}

void OptionScene::Init()
{
    RequestScreenBgm(kBgmSlot);
    const bool loaded = PrepareSurfaces();
    MenuCursor.Reset();
    m_nShownCount = 0;
    // m_ShownItems maps a screen row to its item: with items 0 and 2 enabled and 1 disabled, row 1
    // stands for item 2.
    for (int32_t i = 0; i < kItemCount && i < static_cast<int32_t>(SystemData.m_OptionMenu.size()); ++i)
        if (SystemData.m_OptionMenu[static_cast<size_t>(i)].m_bEnabled)
            m_ShownItems[m_nShownCount++] = i;
    // At least one row is kept, so the cursor grid is never empty and m_ShownItems[0] is valid as
    // StateList's fallback.
    if (m_nShownCount == 0) {
        m_ShownItems[0] = 0;
        m_nShownCount = 1;
    }
    // After a failed load the close is already posted; the scene still sets its flag and goes on
    // without a drawn picture.
    if (loaded)
        DrawItems();
    m_bSceneFlag = SUB_ENTRY;
}

void OptionScene::DrawItems()
{
    DDSURFACEDATA* surface = BeginScreen(kTitleEntry);
    if (!surface)
        return;
    Font* small = SmallFont();
    for (int32_t i = 0; i < m_nShownCount; ++i) {
        const int32_t item = m_ShownItems[i];
        // Row 3, for example, lies at 96 + 16 * 3 = 144.
        const int32_t y = kRowY + kRowH * i;
        small->Draw(surface, kNameX, y, SystemData.m_OptionMenu.CheckedAt(item).m_strText);
        small->Draw(surface, kValueX, y, ShownValue(item));
    }
}


// Only colour and sound take effect while they are edited. The music switch is acted on in Exit,
// and the ranking entry is just stored.
void OptionScene::ApplyItem()
{
    if (m_nItem == ITEM_COLOUR)
        ApplyColourScheme(OptionData.m_nColor);
    else if (m_nItem == ITEM_SOUND)
        SetAllSoundVolumes(OptionData.m_nSeVolume);
}

void OptionScene::DrawCursor()
{
    const cMenuCursor::Level& level = MenuCursor.Current();
    DrawAccessory(level.v[2], level.v[3], 16, 64, 0);
}

void OptionScene::StateMenu()
{
    const cInputDev& device = InputDevs.CheckedAt(0);
    switch (m_bSceneFlag) {
    case SUB_ENTRY:
        // The entry step only clears the cursor level; the list takes input and draws from the
        // next frame on.
        MenuCursor.Current() = cMenuCursor::Level{};
        m_bSceneFlag = SUB_LIST;
        break;
    case SUB_LIST:
        StateList(device.m_wDirections, device.m_wButtons);
        break;
    case SUB_EDIT:
        StateEdit(device.m_wDirections, device.m_wButtons);
        break;
    default:
        break;
    }
}

void OptionScene::StateList(uint16_t directions, uint16_t buttons)
{
    // The cursor moves before the buttons are looked at, so a confirm in the same frame applies to
    // the row just reached.
    MenuCursor.MoveGrid(directions, kCursorX, kRowY, 0, kRowH, 1, m_nShownCount);
    PlayCursorSound(directions, 2, kSoundCursor);
    if (buttons & kMenuConfirm) {
        RequestSound(kSoundDecide);
        const int32_t row = MenuCursor.Current().v[1];
        m_nItem = row >= 0 && row < m_nShownCount ? m_ShownItems[row] : m_ShownItems[0];
        if (int32_t* value = ValueOf(m_nItem)) {
            m_pValue = value;
            m_nMin = 0;
            m_nMax = MaxOf(m_nItem);
            // Kept so that cancel in StateEdit can undo every step made since.
            m_nSavedValue = *value;
            // The list's level stays beneath the pushed one: StateEdit reads the row's position
            // through Previous, and Pop returns the cursor to that row.
            MenuCursor.Push(0);
            m_bSceneFlag = SUB_EDIT;
        } else if (m_nItem == ITEM_RANK_NAME) {
            RequestNameEntry();
            // The request returns once the dialog has closed, so the rows are drawn again to show
            // the current name. The screen is copied here because the return below skips the usual
            // drawing.
            DrawItems();
            DrawScreen();
            DrawCursor();
        } else {
            // An item that has neither a value nor a name to enter leaves the screen, just as
            // cancel does; state 2 is the exit state.
            TheSceneManager.m_nNextScene = SCENE_TITLE;
            m_bSceneFlag = SUB_ENTRY;
            m_nState = 2;
        }
        return;
    }
    if (buttons & kMenuCancel) {
        RequestSound(kSoundCancel);
        TheSceneManager.m_nNextScene = SCENE_TITLE;
        m_bSceneFlag = SUB_ENTRY;
        m_nState = 2;
        return;
    }
    DrawScreen();
    DrawCursor();
}

void OptionScene::StateEdit(uint16_t directions, uint16_t buttons)
{
    int32_t& value = *m_pValue;
    // Stepping past one end continues at the other: with the music item's range 0 to 1, up from 1
    // gives 2 and wraps to 0, and down from 0 gives -1 and wraps to 1.
    auto wrap = [this, &value] {
        if (value < m_nMin)
            value = m_nMax;
        else if (value > m_nMax)
            value = m_nMin;
    };
    // With both direction bits set the value steps up and back down, ending where it began.
    if (directions & (kDirUp | kDirDown)) {
        if (directions & kDirUp) {
            ++value;
            wrap();
        }
        if (directions & kDirDown) {
            --value;
            wrap();
        }
        // Applied at each step, so the player can judge the new setting before confirming it.
        ApplyItem();
        DrawItems();
    }
    PlayCursorSound(directions, 2, kSoundCursor);
    // Confirm has nothing to store, since the value is already in OptionData and on the work
    // surface.
    if (buttons & kMenuConfirm) {
        RequestSound(kSoundDecide);
        MenuCursor.Pop(1);
        m_bSceneFlag = SUB_LIST;
        return;
    }
    if (buttons & kMenuCancel) {
        RequestSound(kSoundCancel);
        // The old value must be back before ApplyItem and DrawItems, as both read it from
        // OptionData.
        value = m_nSavedValue;
        ApplyItem();
        MenuCursor.Pop(1);
        m_bSceneFlag = SUB_LIST;
        DrawItems();
        return;
    }
    DrawScreen();
    // Two marks are drawn: one at the chosen row's list position and one beside its value at x
    // 192, on the same y.
    if (const cMenuCursor::Level* row = MenuCursor.Previous()) {
        DrawAccessory(row->v[2], row->v[3], 16, 80, 0);
        DrawAccessory(kValueCursorX, row->v[3], 16, 64, 0);
    }
}

void OptionScene::Exit()
{
    // Called again each frame until the fade has ended; the steps below then run once, because
    // FinishMenuExit switches the scene.
    if (!MenuFadeOut())
        return;
    // The ON/OFF choice takes effect here: the player is released in either case and made again
    // only when music is on.
    BgmManager.Release();
    if (OptionData.m_bBgm)
        InitTitleMusic();
    // The player made again knows no music: the title asks for its own.
    TheSceneManager.m_nLastBgm = 0;
    // A failed save is reported to the user but does not hold up the return to the next scene.
    if (!OptionData.Save(PathTable[PATH_OPTION_FILE]))
        TellSaveFailed(PathTable[PATH_OPTION_FILE], LastDataFileError(), LastDataFileReason());
    FinishMenuExit(SCENE_OPTIONS, true);
}
