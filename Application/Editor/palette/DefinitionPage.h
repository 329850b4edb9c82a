#pragma once
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "palette/EditModel.h"
#include "palette/PaletteRules.h"

#include <cstdint>

// What the pages of the block, character and item data windows share: the working copy
// of the definition, the bound controls they all have, the "継承→" boxes, the stepping
// buttons and the entry number.
template <typename T>
class cDefinitionPage : public cBoundDialog {
public:
    cDefinitionPage(uint16_t templateId, cDialog* parent, int32_t kind, cWindowRegistry* registry,
                    PaletteProject& project)
        : cBoundDialog(templateId, parent, kind, registry), m_Project(project)
    {
    }

    bool IsEnabled(uint16_t id) const
    {
        HWND control = m_hWnd ? GetDlgItem(m_hWnd, id) : nullptr;
        return control && control->isEnabled();
    }
    cCtrlEditVal<int16_t>* Value16(uint16_t id) { return CtrlWithId(m_Values16, id); }
    cCtrlCombo<int8_t>* Combo8(uint16_t id) { return CtrlWithId(m_Combos8, id); }

    PaletteProject& m_Project;
    T m_Work;

    cCtrlEntryVector<cCtrlCombo<int8_t>, ComboBind<int8_t>> m_Combos8;
    cCtrlEntryVector<cCtrlCombo<int16_t>, ComboBind<int16_t>> m_Combos16;
    cCtrlEntryVector<cCtrlEditVal<int16_t>, EditValBind<int16_t>> m_Values16;
    cCtrlEntryVector<cCtrlCheck<uint8_t>, CheckBind<uint8_t>> m_Checks;
    cCtrlEntryVector<cCtrlCheck<uint8_t>, CheckBind<uint8_t>> m_InheritChecks;
    cCtrlEntryVector<cCtrlButton, ItemBind> m_Buttons;

protected:
    static bool EditsPaletteEntry() { return nEditSource == kEditStagePalette || nEditSource == kEditCommonPalette; }

    // A palette entry is edited in a copy of its palette's list, which "←" and "→" step
    // through: the edit target points into the copy.
    void TakeEntryList(CheckedVector<T>& listCopy)
    {
        if (!EditsPaletteEntry())
            return;
        listCopy = TakeListCopy<T>(m_Project, nEditSource);
        EditTargetOf<T>() = &listCopy.CheckedAt(m_Project.state.m_nSelIndex);
    }

    // "←", "→" and the entry number are shown only for a palette entry.
    void ShowStepping()
    {
        const bool stepping = EditsPaletteEntry();
        for (uint16_t id : {uint16_t(1021), uint16_t(1022), uint16_t(1023)})
            ShowWindow(GetDlgItem(m_hWnd, id), stepping);
    }

    // The ranges of the graphic's image number (1036) and frame (1038) and the list
    // button (1446) follow graphic kind `kind`.
    void FollowGraphicKind(int32_t kind, int32_t specialCount)
    {
        const GraphicKindRule rule = GraphicKindRuleOf(kind, specialCount);
        if (cCtrlEditVal<int16_t>* frame = Value16(1038)) {
            frame->SetRange(static_cast<int16_t>(rule.frame.minimum), static_cast<int16_t>(rule.frame.maximum));
            frame->Enable(rule.frameEnabled);
        }
        if (cCtrlEditVal<int16_t>* image = Value16(1036)) {
            image->SetRange(static_cast<int16_t>(rule.image.minimum), static_cast<int16_t>(rule.image.maximum));
            image->ShowValue(image->GetValue(), 1);
        }
        EnableWindow(GetDlgItem(m_hWnd, 1446), rule.pickEnabled);
    }

    void ShowNumber()
    {
        if (m_hWnd && EditsPaletteEntry())
            SetWindowTextSjis(GetDlgItem(m_hWnd, 1023), FormatString("No.%d", m_Project.state.m_nSelIndex));
    }
};
