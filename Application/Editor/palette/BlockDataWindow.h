#pragma once
#include "data/Block.h"
#include "lists/CtrlList.h"
#include "palette/DefinitionPage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr uint16_t IDD_PAGE_BLOCK = 137;
constexpr uint16_t ID_SHEET_OK = 1;
constexpr uint16_t ID_SHEET_CANCEL = 2;
constexpr uint16_t ID_SHEET_APPLY = 12321;

class cSheetBlockData;

// The block page: one block definition's working copy with its controls, inheritance
// boxes, appearance conditions and previews.
class cPageBlock : public cDefinitionPage<cEdBlock> {
public:
    cPageBlock(cSheetBlockData& sheet, PaletteProject& project, cWindowRegistry* registry);
    ~cPageBlock() override;

    void OnInitDialog() override;
    // After each command of the initialised page "適用" is offered, as a sheet page's
    // change notice does; it is off from the opening, after an apply and after a
    // refused paste.
    void OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // The working copy becomes the definition; the source names are refilled.
    void SetRecord(const cEdBlock& block);
    void FillSourceNames();
    void ReapplyInherit();
    void EnableGroups();
    void RunChangeHandlers(uint16_t except = 0);
    // The paste of the condition list, refused when the clipboard holds a distance condition.
    bool PasteConditions();
    // Steps to the previous (-1) or next (+1) entry of the list copy.
    void Step(int32_t step);

    cSheetBlockData& m_Sheet;
    CheckedVector<cEdBlock> m_ListCopy;
    CheckedVector<cEdCondition> m_WorkConditions;
    cEdCondition m_EditCondition;
    std::vector<std::string> m_SourceNames, m_ItemNames;
    int32_t m_nLastAction = 255;
    int32_t m_nSpecialCount = 1;

    cCtrlEntry<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_cgActionX;
    cCtrlEntry<cTextEdit, TextBind> m_cgName;
    cCtrlEntry<cCtrlList<cEdCondition>, ListBind<cEdCondition>> m_cgConditions;
    cDialog* m_pChooser = nullptr;
    // The command ended without a change: no change notice.
    bool m_bNothingChanged = false;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override;

private:
    void EnableId(uint16_t id, bool enable);
    void OnInheritKindChanged();
    void OnGraphicKindChanged();
    void OnMarkKindChanged();
    void OnActionChanged();
    void OnItemSourceChanged();
    void EditCondition(int32_t isNew);
    void DrawPreview(uint16_t pictureId);
};

// The block data window ("ブロックデータ"): the page with OK, cancel and apply.
class cSheetBlockData : public cDefinitionWindow {
public:
    cSheetBlockData(PaletteProject& project, cWindowRegistry* registry, std::function<void()> onClosed);
    ~cSheetBlockData() override;

    int32_t DefinitionKind() const override { return kPaletteBlocks; }
    int32_t CurrentPage() const override { return 0; }

    void CreatePages();
    // PSN_APPLY: the working copy goes back to its origin.
    void Apply();
    // OK (apply, then close) and cancel (close).
    void Finish(bool apply);

    PaletteProject& m_Project;
    cWindowRegistry* m_pRegistry;
    DialogPtr<cPageBlock> m_pPage;
    std::function<void()> m_OnClosed;
    bool m_bClosed = false;
};

// The one open block window (the holder slot).
std::unique_ptr<cSheetBlockData>& BlockWindowHolder();

// Opens the block window on the context just set (nEditSource, lpEditBlock): disables
// every registered window, drops a window still held, builds the new one. `onClosed`
// runs after it closed (the main window's OnBlockEdited).
cSheetBlockData* OpenBlockWindow(PaletteProject& project, cWindowRegistry* registry, std::function<void()> onClosed);

// The shared condition clipboard of the definition windows.
CheckedVector<cEdCondition>& SharedConditionClipboard();
// Inserts (isNew 1) or edits the current condition of a definition page's list through
// the condition chooser (`centred` on the list, or where it stood last); a cancelled
// insert removes the new row again.
void EditConditionRow(cCtrlList<cEdCondition>& list, CheckedVector<cEdCondition>& work, cDialog** chooser,
                      cWindowRegistry* registry, int32_t isNew, int32_t centred);
// The commands of a block or item page's condition list (1044) and its buttons: open or
// edit (`edit` 0), insert (`edit` 1), delete and paste. False for another command.
bool ConditionListCommand(cCtrlList<cEdCondition>& list, uint16_t id, uint16_t code,
                          const std::function<void(int32_t)>& edit, const std::function<void()>& paste);
// True when a list of conditions holds a distance condition.
bool HasDistanceCondition(const CheckedVector<cEdCondition>& conditions);
// The paste of a block or item condition list: refused with a box when the clipboard
// holds a distance condition (false, nothing changed).
bool PasteWithoutDistance(cCtrlList<cEdCondition>& list, HWND owner);

// Enters the window's control tables (done before it opens).
void RegisterBlockTemplate();
