#pragma once
#include "PropSheet.h"
#include "controls/SheetButtons.h"
#include "data/Item.h"
#include "data/Palette.h"
#include "lists/CtrlList.h"
#include "palette/DefinitionPage.h"
#include "palette/DefinitionSheet.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr uint16_t IDD_PAGE_ITEM1 = 202;
constexpr uint16_t IDD_PAGE_ITEM2 = 203;

class cSheetItemData;

// What both item pages share besides a definition page's share: the inheritance boxes of
// the page's groups and stepping.
class cPageItemBase : public cDefinitionPage<cEdItem> {
public:
    cPageItemBase(uint16_t templateId, int32_t firstFlag, int32_t flagCount, cSheetItemData& sheet,
                  PaletteProject& project, cWindowRegistry* registry);

    cCtrlCheck<uint8_t>* InheritBox(int32_t flag);
    // The definition becomes the working copy; the controls are bound again.
    void SetRecord(const cEdItem& item);
    // The controls (lists included) into the working copy.
    void ReadBack();
    // Enables or disables the page's groups by their boxes.
    void EnableGroups();
    virtual void Refresh() = 0;
    virtual void ShowData();

    cSheetItemData& m_Sheet;
    int32_t m_nFirstFlag;
    int32_t m_nFlagCount;

    cCtrlEntryVector<cCtrlEditVal<int8_t>, EditValBind<int8_t>> m_Values8;

protected:
    virtual void Bind() = 0;
    virtual void AttachLists() = 0;
    virtual void ListsToData() = 0;
    void EnableId(uint16_t id, bool enable);
    void AttachAll();
    void DrawItem(uint16_t pictureId, const cEdItem& shown);
    void ReapplyInherit();
    void Step(int32_t step);
    // A page command common to both pages; true when handled.
    bool CommonCommand(uint16_t id);
    bool InheritBoxChanged(uint16_t id);
};

// Page "1": name, inheritance, appearance conditions, offsets, graphic, Z, transparency, mark.
class cPageItem1 : public cPageItemBase {
public:
    cPageItem1(cSheetItemData& sheet, PaletteProject& project, cWindowRegistry* registry);
    ~cPageItem1() override;
    void OnInitDialog() override;
    void OnPaint() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void Refresh() override;
    void FillSourceNames();
    void OnInheritKindChanged();
    void OnGraphicKindChanged();

    CheckedVector<cEdItem> m_ListCopy;
    CheckedVector<cEdCondition> m_WorkConditions;
    cEdCondition m_EditCondition;
    std::vector<std::string> m_SourceNames;
    cCtrlEntry<cTextEdit, TextBind> m_cgName;
    cCtrlEntry<cCtrlList<cEdCondition>, ListBind<cEdCondition>> m_cgConditions;
    cDialog* m_pChooser = nullptr;
    int32_t m_nSpecialCount = 1;

protected:
    void Bind() override;
    void AttachLists() override;
    void ListsToData() override;
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override;

private:
    void EditCondition(int32_t isNew);
    cEdItem Shown();
};

// Page "2": size, pick-up, the item over the taker's head, sound and the item commands.
class cPageItem2 : public cPageItemBase {
public:
    cPageItem2(cSheetItemData& sheet, PaletteProject& project, cWindowRegistry* registry);
    ~cPageItem2() override;
    void OnInitDialog() override;
    void OnPaint() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void Refresh() override;
    void FillSoundNames();
    // The row text of an item command (an empty row for kind 0 or a kind outside the table).
    void CommandRowText(std::string& text, const cEdCommand& command);
    // Insert (isNew 1) or edit the current command through the item command chooser.
    void EditCommand(int32_t isNew);

    CheckedVector<cEdCommand> m_WorkCommands;
    cEdCommand m_EditCommand;
    std::vector<std::string> m_SoundNames;
    cPalette m_StagePalette;
    cCtrlEntry<cCtrlList<cEdCommand>, ListBind<cEdCommand>> m_cgCommands;
    cDialog* m_pChooser = nullptr;

protected:
    void Bind() override;
    void AttachLists() override;
    void ListsToData() override;
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override;
};

std::unique_ptr<cSheetItemData>& ItemWindowHolder();

// The item data window ("アイテムデータ"): the two pages with OK, cancel and apply.
class cSheetItemData : public cDefinitionSheet<cSheetItemData, cEdItem, kPaletteItems, ItemWindowHolder> {
public:
    using cDefinitionSheet::cDefinitionSheet;

    bool ItemCommandChooserOpen() const override;

    void CreatePages();
    // A definition into the working copy of page 2 (argument 0) or page 1 (argument 1).
    void SetPageCopy(const cEdItem& item, int32_t page);
    // Leaving a page: its controls into its copy, the copy into the other page.
    void LeavePage(int32_t index) override;
    void Apply() override;
    cPageItem1* Page1() const;
    cPageItem2* Page2() const;

protected:
    void ShowPage(int32_t index) override;
    void StoreClipboards() override;
};

// Opens the item window on the context just set (nEditSource, lpEditItem).
cSheetItemData* OpenItemWindow(PaletteProject& project, cWindowRegistry* registry, int32_t* lastPage,
                               std::function<void()> onClosed);

// The program-wide clipboard of item commands.
CheckedVector<cEdCommand>& SharedItemCommandClipboard();

// Enters the window's control tables (done before it opens).
void RegisterItemTemplates();
