#pragma once
#include "PropSheet.h"
#include "controls/SheetButtons.h"
#include "data/Chara.h"
#include "data/Palette.h"
#include "lists/CtrlList.h"
#include "palette/DefinitionPage.h"
#include "palette/DefinitionSheet.h"

#include <QCursor>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr uint16_t IDD_PAGE_CHARA1 = 140;
constexpr uint16_t IDD_PAGE_CHARA2 = 200;
constexpr uint16_t IDD_PAGE_CHARA3 = 143;
constexpr uint16_t IDD_PAGE_CHARA4 = 201;

class cSheetCharaData;

// What every page of the character window has besides a definition page's share: the
// "継承→" boxes of its own groups, stepping through the palette list, sharing its copy
// when the user leaves it.
class cPageCharaBase : public cDefinitionPage<cEdChara> {
public:
    // `host` set: a modal dialog of that window instead of a page of `sheet` (null then).
    cPageCharaBase(uint16_t templateId, int32_t index, cSheetCharaData* sheet, PaletteProject& project,
                   cWindowRegistry* registry, cDialog* host = nullptr);

    void OnInitDialog() override;
    void OnPaint() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // The definition becomes the page's copy; the controls are bound (and shown) again.
    void Refresh(const cEdChara& chara);
    // Leaving the page: the controls go into the copy, the copy to the other pages.
    void KillActive();
    // Shown again: every control from the copy.
    virtual void SetActive();
    // Enabled states: inheritance groups, operation rule, then the change handlers.
    void Derive();
    // "←" (-1) and "→" (+1) through page 1's list copy.
    void Step(int32_t step);
    // The controls read back into the copy, the lists included.
    void ReadBack();

    cCtrlEditVal<int8_t>* Value8(uint16_t id);
    cCtrlEditVal<int32_t>* Value32(uint16_t id);
    cCtrlCheck<uint8_t>* Check(uint16_t id);
    cCtrlCheck<uint8_t>* InheritBox(int32_t flag);

    int32_t m_nIndex;
    cSheetCharaData* m_pOwnerSheet;

    cCtrlEntryVector<cCtrlEditVal<int8_t>, EditValBind<int8_t>> m_Values8;
    cCtrlEntryVector<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_Values32;
    cCtrlEntryVector<cCtrlCheck<int8_t>, CheckBind<int8_t>> m_ChecksSigned;
    cCtrlEntryVector<cTextEdit, TextBind> m_Texts;

protected:
    // Fills the binding of every control from the copy.
    virtual void Bind() = 0;
    virtual void AttachLists() {}
    virtual void ListsToData() {}
    virtual void DataToLists() {}
    // After a step: the first row of every list of the page.
    virtual void SelectFirstRows() {}
    // The page's rules after the inheritance groups (its part of Derive).
    virtual void Rules();
    // A user change of a control that is not an inheritance box.
    virtual void PageChanged(uint16_t id) { Derive(); }
    // The page's own buttons and list commands; true when handled.
    virtual bool PageCommand(uint16_t id, uint16_t code) { return false; }
    // The definition as the picture 1060 shows it.
    virtual cEdChara Shown() { return m_Work; }
    // The right button went up: the list under the cursor selects its row there and
    // shows its popup menu.
    virtual void OnRightButtonUp() {}
    template <typename T>
    bool PopupOver(cCtrlList<T>& list)
    {
        if (!list.CursorOver())
            return false;
        const QPoint at = QCursor::pos();
        if (list.SelectAt(at.x(), at.y()))
            list.OnSelChange();
        TrackPopup(list.PopupMenu());
        return true;
    }

    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override;
    void EnableId(uint16_t id, bool enable);
    // Attaches every control, shows the copy and derives the enabled states.
    void AttachAndShow();
    void DrawPicture(uint16_t id, const cEdChara& shown);
    void BindInheritBoxes();
    // The copy takes the ticked groups from its source and shows them.
    void ReapplyInherit();

    void Value(uint16_t id, int8_t* field, int8_t minimum, int8_t maximum, uint16_t spin);
    void Value(uint16_t id, int16_t* field, int16_t minimum, int16_t maximum, uint16_t spin);
    void Value(uint16_t id, int32_t* field, int32_t minimum, int32_t maximum, uint16_t spin);
    void Combo(uint16_t id, int8_t* field, const char* const* items, int32_t first = 0);
    void Combo(uint16_t id, int8_t* field, const std::vector<std::string>* items, int32_t first = 0);
    void Combo(uint16_t id, int16_t* field, const std::vector<std::string>* items, int32_t first = 0);
    void CheckBox(uint16_t id, uint8_t* field);
    void CheckBox(uint16_t id, int8_t* field);
    void Buttons(std::initializer_list<uint16_t> ids);
    // A one-line text of at most `maxChars` characters.
    void Text(uint16_t id, std::string* field, int32_t maxChars);
};

// Page 1: name, inheritance source, operation, side, id, appearance conditions, facing,
// clones and start offsets.
class cPageChara1 : public cPageCharaBase {
public:
    cPageChara1(cSheetCharaData& sheet, PaletteProject& project, cWindowRegistry* registry);
    ~cPageChara1() override;
    void OnSourceKindChanged();

    CheckedVector<cEdChara> m_ListCopy;
    CheckedVector<cEdCondition> m_WorkConditions;
    cEdCondition m_EditCondition;
    std::vector<std::string> m_SourceNames;
    cCtrlEntry<cCtrlList<cEdCondition>, ListBind<cEdCondition>> m_cgConditions;
    cDialog* m_pChooser = nullptr;

protected:
    void Bind() override;
    void AttachLists() override;
    void ListsToData() override;
    void DataToLists() override;
    void Rules() override;
    void PageChanged(uint16_t id) override;
    bool PageCommand(uint16_t id, uint16_t code) override;
    cEdChara Shown() override;
    void OnRightButtonUp() override { PopupOver(m_cgConditions.m_Ctrl); }

private:
    void EditCondition(int32_t isNew);
    void FillSourceNames();
};

// Page 2: graphic, animation set, display, effects, mark, flight, invincibility, size, sight.
class cPageChara2 : public cPageCharaBase {
public:
    cPageChara2(cSheetCharaData& sheet, PaletteProject& project, cWindowRegistry* registry);
    void OnPaint() override;

    std::vector<std::string> m_AnimeSets, m_CharaEffects;
    int32_t m_nSpecialCount = 1;

protected:
    void Bind() override;
    void Rules() override;
    void PageChanged(uint16_t id) override;
    bool PageCommand(uint16_t id, uint16_t code) override;
    cEdChara Shown() override;
};

// Page 3: hit and skill points, body attack, defence, action condition, group, score.
class cPageChara3 : public cPageCharaBase {
public:
    cPageChara3(cSheetCharaData& sheet, PaletteProject& project, cWindowRegistry* registry);

    std::vector<std::string> m_Effects;

protected:
    void Bind() override;
    void Rules() override;
};

// Page 4: the flows with their conditions, key conditions and commands. In item-flow mode
// it is a modal dialog of a flow-change command's dialog and edits the flows of
// `FlowChangeEdit`; "OK" writes them back there.
class cPageChara4 : public cPageCharaBase {
public:
    enum class Mode { Chara, ItemFlow };
    cPageChara4(cSheetCharaData& sheet, PaletteProject& project, cWindowRegistry* registry);
    cPageChara4(cDialog* host, PaletteProject& project, cWindowRegistry* registry);
    ~cPageChara4() override;
    void OnInitDialog() override;
    // The note 1417 and the group combo by the timing.
    void OnTimingChanged();
    // The edit buffer back into the current row of the flow list.
    void StoreFlow();
    // The flow of the current row into the edit buffer, the controls and the inner lists
    // (with `firstRows` their first rows selected).
    void LoadFlow(bool firstRows);
    // The four lists' clipboards back into the program-wide ones.
    void StoreClipboards();

    CheckedVector<cEdFlow> m_WorkFlows;
    cEdFlow m_EditFlow;
    CheckedVector<cEdCondition> m_WorkConditions;
    cEdCondition m_EditCondition;
    CheckedVector<cEdKeyCond> m_WorkKeyConds;
    cEdKeyCond m_EditKeyCond;
    CheckedVector<cEdCommand> m_WorkCommands;
    cEdCommand m_EditCommand;
    cPalette m_StagePalette;  // the stage palette as the command rows name it
    cCtrlEntry<cCtrlList<cEdFlow>, ListBind<cEdFlow>> m_cgFlowList;
    cCtrlEntry<cCtrlList<cEdCondition>, ListBind<cEdCondition>> m_cgCondList;
    cCtrlEntry<cCtrlList<cEdKeyCond>, ListBind<cEdKeyCond>> m_cgKeyCondList;
    cCtrlEntry<cCtrlList<cEdCommand>, ListBind<cEdCommand>> m_cgCommandList;
    cDialog* m_pEditor = nullptr;
    bool m_bClipboardsLoaded = false;
    Mode m_Mode = Mode::Chara;

protected:
    void Bind() override;
    void AttachLists() override;
    void ListsToData() override;
    void DataToLists() override;
    void Rules() override;
    void PageChanged(uint16_t id) override;
    bool PageCommand(uint16_t id, uint16_t code) override;
    void OnRightButtonUp() override;
    // Item-flow mode on a "変更" operation: the flow id is the chosen one and fixed.
    bool FlowIdLocked() const;
    void SelectFirstRows() override
    {
        m_cgFlowList.m_Ctrl.SetCurSel(0, 1);
        LoadFlow(true);
    }

private:
    // Insert (isNew 1) or edit the current element of an inner list through its editor.
    template <typename T>
    void EditInner(cCtrlEntry<cCtrlList<T>, ListBind<T>>& entry, int32_t isNew);
    void AfterInnerCommand();
};

// The one open character window.
std::unique_ptr<cSheetCharaData>& CharaWindowHolder();

// The character data window ("キャラデータ"): the four pages with OK, cancel and apply.
class cSheetCharaData : public cDefinitionSheet<cSheetCharaData, cEdChara, kPaletteCharas, CharaWindowHolder> {
public:
    using cDefinitionSheet::cDefinitionSheet;

    void CreatePages();
    // The given definition into the copies of the three other pages.
    void ShareData(int32_t source, const cEdChara& chara);
    // The current page's controls into page 1's copy, which goes back to its origin.
    void Apply() override;
    cPageCharaBase* Page(int32_t index) const;
    cPageChara1* Page1() const;

protected:
    void LeavePage(int32_t index) override;
    void ShowPage(int32_t index) override;
    void StoreClipboards() override;
};

// Opens the character window on the context just set (nEditSource, lpEditChara).
// `lastPage` keeps the page shown last; `onClosed` runs after it closed.
cSheetCharaData* OpenCharaWindow(PaletteProject& project, cWindowRegistry* registry, int32_t* lastPage,
                                 std::function<void()> onClosed);

// Runs the flow page in item-flow mode on `FlowChangeEdit` as a modal dialog of `host`:
// 1 after "OK", 0 after cancel or the close box.
int32_t RunItemFlowPage(cDialog* host, PaletteProject& project, cWindowRegistry* registry);

// The program-wide clipboards of the flow page.
CheckedVector<cEdFlow>& SharedFlowClipboard();
CheckedVector<cEdCondition>& SharedFlowConditionClipboard();
CheckedVector<cEdKeyCond>& SharedKeyCondClipboard();
CheckedVector<cEdCommand>& SharedCommandClipboard();

// Enters the window's control tables (done before it opens).
void RegisterCharaTemplates();
