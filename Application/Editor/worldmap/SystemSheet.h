#pragma once
#include "PropSheet.h"
#include "app/EditorWindows.h"
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "controls/SheetButtons.h"
#include "data/SystemData.h"

#include <functional>
#include <string>
#include <vector>

constexpr uint16_t IDM_SYSTEM = 40122;
constexpr uint16_t IDD_SYSTEM2 = 277;
constexpr uint16_t IDD_SYSTEM5 = 251;
constexpr uint16_t IDD_SYSTEM6 = 272;

class cSheetSystem;

// A page of the system settings: its controls are bound to the sheet's working copy.
class cPageSystemBase : public cBoundDialog {
public:
    cPageSystemBase(uint16_t templateId, cWindowRegistry* registry, cSheetSystem* sheet);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual void AttachPage() = 0;
    cSheetSystem* m_pSystemSheet;
};

using SysTextEntry = cCtrlEntry<cTextEdit, TextBind>;
using SysValEntry = cCtrlEntry<cCtrlEditVal<int32_t>, EditValBind<int32_t>>;
using SysComboEntry = cCtrlEntry<cCtrlCombo<int32_t>, ComboBind<int32_t>>;
using SysCheckEntry = cCtrlEntry<cCtrlCheck<int32_t>, CheckBind<int32_t>>;
using SysByteCheckEntry = cCtrlEntry<cCtrlCheck<uint8_t>, CheckBind<uint8_t>>;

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

    cSystemData m_Work;

private:
    cSystemData& m_Target;
    std::function<void()> m_Closed;
    cSheetButtons m_Buttons;
};

// The open sheet, if any.
extern cSheetSystem* lpSheetSystem;

// Opens the sheet for command 40122 (one at a time).
void RegisterSystemSheet(cEditorWindows& windows);
