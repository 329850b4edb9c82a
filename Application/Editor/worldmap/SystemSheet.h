#pragma once
#include "PropSheet.h"
#include "app/EditorWindows.h"
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "controls/SheetButtons.h"
#include "data/DatabaseMedia.h"
#include "data/SystemData.h"
#include "worldmap/SystemSheetRules.h"

#include <functional>
#include <string>
#include <vector>

constexpr uint16_t IDM_SYSTEM = 40122;
constexpr uint16_t IDD_SYSTEM2 = 277;
constexpr uint16_t IDD_SYSTEM5 = 251;
constexpr uint16_t IDD_SYSTEM6 = 272;

class cSheetSystem;
class cBgmManager;
struct MciSoundSet;

// A page of the system settings: its controls are bound to the sheet's working copy.
class cPageSystemBase : public cBoundDialog {
public:
    cPageSystemBase(uint16_t templateId, cWindowRegistry* registry, cSheetSystem* sheet);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual void AttachPage() = 0;
    // Enables the page's controls by the rules over the sheet's working copy.
    void ApplyRules();
    cSheetSystem* m_pSystemSheet;
};

using SysTextEntry = cCtrlEntry<cTextEdit, TextBind>;
using SysValEntry = cCtrlEntry<cCtrlEditVal<int32_t>, EditValBind<int32_t>>;
using SysComboEntry = cCtrlEntry<cCtrlCombo<int32_t>, ComboBind<int32_t>>;
using SysCheckEntry = cCtrlEntry<cCtrlCheck<int32_t>, CheckBind<int32_t>>;
using SysByteCheckEntry = cCtrlEntry<cCtrlCheck<uint8_t>, CheckBind<uint8_t>>;
using SysByteValEntry = cCtrlEntry<cCtrlEditVal<uint8_t>, EditValBind<uint8_t>>;
using SysPictureEntry = cCtrlEntry<cCtrlPicture, PictureBind>;

// Page 1: title, general options, compatibility switches, with a sample of the font.
class cPageSystem1 : public cPageSystemBase {
public:
    cPageSystem1(cWindowRegistry* registry, cSheetSystem* sheet);
    void OnInitDialog() override;
    // Draws "abc ABC あいう 剣弾魔龍" in the chosen face into the sample picture.
    void DrawFontSample();

private:
    void AttachPage() override;
    void OnCtrlChanged(uint16_t id) override;
    SysTextEntry m_cgTitle;
    SysComboEntry m_cgFont;
    SysValEntry m_cgScorePer1Up;
    SysValEntry m_cgInvincibleSpeed;
    static constexpr size_t kFlagCount = 16;
    SysCheckEntry m_cgChecks[kFlagCount];
    SysPictureEntry m_cgSample;
};

// Page 3: stock targets, bitmap format, sound effects and music.
class cPageSystem3 : public cPageSystemBase {
public:
    cPageSystem3(cWindowRegistry* registry, cSheetSystem* sheet);
    void OnInitDialog() override;

    // "参照" of sound i: a file from "wave\" made relative to the project folder.
    void BrowseSound(size_t i);
    // "再生" of sound i and of music i; false when nothing was played.
    bool PlaySound(size_t i);
    bool PlayBgm(size_t i);

private:
    void AttachPage() override;
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override;
    SysByteCheckEntry m_cgKept[cSystemData::kCarryOverCount];
    SysByteCheckEntry m_cgReset[cSystemData::kCarryOverCount];
    SysComboEntry m_cgBitmapMode;
    SysByteValEntry m_cgTransColour[3];
    SysTextEntry m_cgSounds[cSystemData::kSoundFileCount];
    SysComboEntry m_cgBgms[cSystemData::kBgmNumberCount];
    SysByteCheckEntry m_cgLoops[cSystemData::kBgmNumberCount];
    std::vector<std::string> m_BgmNames;
};

// Page 4: status window, title, world map and option menus, ranking kinds.
class cPageSystem4 : public cPageSystemBase {
public:
    cPageSystem4(cWindowRegistry* registry, cSheetSystem* sheet);
    void OnInitDialog() override;

private:
    void AttachPage() override;
    void OnCtrlChanged(uint16_t id) override;
    static constexpr size_t kItems = cSystemData::kStatusItemCount;
    SysCheckEntry m_cgShow[kItems], m_cgSymbol[kItems], m_cgNumber[kItems];
    SysTextEntry m_cgLabel[kItems];
    SysValEntry m_cgDigits[kItems], m_cgThreshold[kItems];
    SysComboEntry m_cgUnit[kItems];
    SysCheckEntry m_cgTitleImage;
    static constexpr size_t kMenuRows =
        cSystemData::kTitleMenuCount + cSystemData::kMapMenuCount + cSystemData::kOptionMenuCount;
    SysCheckEntry m_cgMenuChecks[kMenuRows];
    SysTextEntry m_cgMenuTexts[kMenuRows];
    SysTextEntry m_cgRankingKinds[cSystemData::kRankingKindCount];
};

// Page 2: the play modes with their lives and rankings.
class cPageSystem2 : public cPageSystemBase {
public:
    cPageSystem2(cWindowRegistry* registry, cSheetSystem* sheet);
    void OnInitDialog() override;

private:
    void AttachPage() override;
    void OnCtrlChanged(uint16_t id) override;
    void ApplyEnabling();
    static constexpr int kModes = 3;  // story, challenge, free
    SysValEntry m_cgLives[kModes];
    SysCheckEntry m_cgUnlimited[kModes];
    SysCheckEntry m_cgRankingOn[kModes];
    SysByteCheckEntry m_cgColumns[kModes][cSysRankingSet::kColumnCount];
    SysValEntry m_cgWorlds;
    static constexpr size_t kFlagCount = 14;
    SysCheckEntry m_cgChecks[kFlagCount];  // the plain flags
};

// Page 5: the 28 terms and menu texts of the game screens.
class cPageSystem5 : public cPageSystemBase {
public:
    cPageSystem5(cWindowRegistry* registry, cSheetSystem* sheet);

private:
    void AttachPage() override;
    SysTextEntry m_cgTexts[cSystemData::kTextCount];
};

// Page 6: the "System.ini" identifiers with their defaults, and the full-screen depths.
class cPageSystem6 : public cPageSystemBase {
public:
    cPageSystem6(cWindowRegistry* registry, cSheetSystem* sheet);

private:
    void AttachPage() override;
    SysTextEntry m_cgKeys[cSystemData::kIniKeyCount];
    SysValEntry m_cgValues[cSystemData::kIniKeyCount];
    SysTextEntry m_cgFreeStage;
    SysComboEntry m_cgD3DDepth;
    SysComboEntry m_cgDDDepth;
};

// The modeless "システムの設定" sheet. Its pages edit a working copy; OK and Apply copy it
// into the project's system data and write "data\System.dat", Cancel drops it.
class cSheetSystem : public cPropSheet {
public:
    cSheetSystem(QWidget* parent, cWindowRegistry* registry, cSystemData& target, std::function<void()> closed);
    ~cSheetSystem() override;

    void CreatePages();
    // The working copy into the project's data and the file; false (after a box) when
    // the file could not be written.
    bool Apply();
    void OnOk();
    void OnCancel();
    void OnApply();
    bool ApplyEnabled() const;
    // Closing no longer calls back whoever opened the sheet.
    void ForgetOwner() { m_Closed = nullptr; }

    // The database's BGM entries for the music combos, and the editor's players of the
    // previews (none: nothing is played).
    void SetMedia(const CheckedVector<cEdBgm>* bgms, cBgmManager* music, MciSoundSet* sounds);
    const CheckedVector<cEdBgm>* Bgms() const { return m_pBgms; }
    cBgmManager* Music() const { return m_pMusic; }
    MciSoundSet* Sounds() const { return m_pSounds; }

    cSystemData m_Work;

private:
    const CheckedVector<cEdBgm>* m_pBgms = nullptr;
    cBgmManager* m_pMusic = nullptr;
    MciSoundSet* m_pSounds = nullptr;
    cSystemData& m_Target;
    std::function<void()> m_Closed;
    cSheetButtons m_Buttons;
};

// The open sheet, if any.
extern cSheetSystem* lpSheetSystem;

// Opens the sheet for command 40122 (one at a time).
void RegisterSystemSheet(cEditorWindows& windows);
// The editor's music and sound preview, for the sheets opened from now on.
void SetSystemSheetAudio(cBgmManager* music, MciSoundSet* sounds);

// Registers the templates of pages 1, 3 and 4.
void RegisterSystemPageTemplates();

// Enters the window's control tables (done before it opens).
void RegisterSystemTemplates();
