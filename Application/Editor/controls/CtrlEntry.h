#pragma once
#include "Dialog.h"
#include "controls/Controls.h"
#include "util/EdUtil.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A bound control as a member of its dialog: the control and its binding record.
template <typename Ctrl, typename Bind>
struct cCtrlEntry {
    Ctrl m_Ctrl;
    Bind m_Bind;
};

// The entries of one kind of a dialog, in attach order. The size is given once in the
// dialog's constructor; the entries never move afterwards, since the windows keep their
// controls' addresses. Access by position is guarded like every list of the editor.
template <typename Ctrl, typename Bind>
class cCtrlEntryVector {
public:
    using Entry = cCtrlEntry<Ctrl, Bind>;

    // Grows or shrinks at the end; the entries that stay keep their places.
    void resize(size_t count)
    {
        while (entries_.size() > count)
            entries_.pop_back();
        while (entries_.size() < count)
            entries_.push_back(std::make_unique<Entry>());
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    Entry& operator[](size_t index) { return *entries_[index]; }
    const Entry& operator[](size_t index) const { return *entries_[index]; }

    Entry& CheckedAt(int32_t index)
    {
        if (index >= 0 && static_cast<size_t>(index) < entries_.size())
            return *entries_[static_cast<size_t>(index)];
        ReportBadIndex('V', index, static_cast<int32_t>(entries_.size()), static_cast<int32_t>(sizeof(Entry)));
        if (entries_.empty()) {
            static Entry spare;
            return spare;
        }
        return *entries_.front();
    }

private:
    std::vector<std::unique_ptr<Entry>> entries_;
};

// Attaches an entry to its control of the dialog and puts it on the dialog's bound controls.
template <typename Ctrl, typename Bind>
void AttachCtrl(cDialog* dialog, cCtrlEntry<Ctrl, Bind>& entry)
{
    entry.m_Ctrl.Attach(dialog, entry.m_Bind);
    dialog->m_Controls.push_back(&entry.m_Ctrl);
}

// Attaches again with a new binding; the control stays once on the bound controls.
template <typename Ctrl, typename Bind>
void AttachCtrlUnlisted(cDialog* dialog, cCtrlEntry<Ctrl, Bind>& entry)
{
    entry.m_Ctrl.Attach(dialog, entry.m_Bind);
}

template <typename Ctrl, typename Bind>
int32_t AttachCtrls(cDialog* dialog, cCtrlEntryVector<Ctrl, Bind>& entries)
{
    for (size_t i = 0; i < entries.size(); ++i)
        AttachCtrl(dialog, entries[i]);
    return static_cast<int32_t>(entries.size());
}

template <typename Ctrl, typename Bind>
int32_t AttachCtrlsUnlisted(cDialog* dialog, cCtrlEntryVector<Ctrl, Bind>& entries)
{
    for (size_t i = 0; i < entries.size(); ++i)
        AttachCtrlUnlisted(dialog, entries[i]);
    return static_cast<int32_t>(entries.size());
}

// "コントロールID 【%u】 が見つかりません！" reported as a fault that the editor survives.
void ReportMissingCtrlId(uint16_t id);

// The first entry whose control has the id; null (after the report) when none has it.
template <typename Ctrl, typename Bind>
cCtrlEntry<Ctrl, Bind>* FindCtrlById(cCtrlEntryVector<Ctrl, Bind>& entries, uint16_t id)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].m_Ctrl.m_wId == id)
            return &entries[i];
    ReportMissingCtrlId(id);
    return nullptr;
}

// The control with the id, or null, without a report (for dialogs whose controls vary).
template <typename Ctrl, typename Bind>
Ctrl* CtrlWithId(cCtrlEntryVector<Ctrl, Bind>& entries, uint16_t id)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].m_Ctrl.m_wId == id)
            return &entries[i].m_Ctrl;
    return nullptr;
}

// A new entry at the end; its binding is to be set.
template <typename Ctrl, typename Bind>
Bind& AddEntry(cCtrlEntryVector<Ctrl, Bind>& entries)
{
    entries.resize(entries.size() + 1);
    return entries[entries.size() - 1].m_Bind;
}

// Enables or shows the control with the id; 0 when there is none.
template <typename Ctrl, typename Bind>
int32_t EnableCtrlById(cCtrlEntryVector<Ctrl, Bind>& entries, uint16_t id, int32_t enable)
{
    cCtrlEntry<Ctrl, Bind>* entry = FindCtrlById(entries, id);
    return entry ? (entry->m_Ctrl.Enable(enable), 1) : 0;
}

template <typename Ctrl, typename Bind>
int32_t ShowCtrlById(cCtrlEntryVector<Ctrl, Bind>& entries, uint16_t id, int32_t show)
{
    cCtrlEntry<Ctrl, Bind>* entry = FindCtrlById(entries, id);
    return entry ? (entry->m_Ctrl.Show(show), 1) : 0;
}

// Fills `items` with the numbered names of a definition list and makes them the items
// of the combo box with that id.
template <typename T, typename List>
void SetComboItemsById(cCtrlEntryVector<cCtrlCombo<T>, ComboBind<T>>& entries, uint16_t id,
                       std::vector<std::string>& items, const List& list)
{
    MakeNumberedNameList(items, list);
    if (auto* entry = FindCtrlById(entries, id))
        entry->m_Ctrl.SetItemList(&items);
}

// A button that opens a sub-dialog: the button, the sub-dialog's template, the member
// that holds the opened sub-dialog (cleared by Set) and a value for the opener.
struct DlgButtonEntry {
    uint16_t m_nButtonId = 0;
    uint16_t m_nTemplateId = 0;
    cDialog** m_ppDialog = nullptr;
    int32_t m_nValue = 0;

    void Set(uint16_t buttonId, uint16_t templateId, cDialog** holder, int32_t value)
    {
        m_nButtonId = buttonId;
        m_nTemplateId = templateId;
        m_ppDialog = holder;
        m_nValue = value;
        if (holder)
            *holder = nullptr;
    }
};

// The same with a second value.
struct DlgButtonEntry2 : DlgButtonEntry {
    int32_t m_nValue2 = 0;

    void Set(uint16_t buttonId, uint16_t templateId, cDialog** holder, int32_t value, int32_t value2)
    {
        DlgButtonEntry::Set(buttonId, templateId, holder, value);
        m_nValue2 = value2;
    }
};

// The row of a table of sub-dialog buttons whose (non-zero) button id is `id`; -1 for none.
template <typename Row>
int32_t DlgButtonRowOf(const std::vector<Row>& rows, uint16_t id)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].m_nButtonId != 0 && rows[i].m_nButtonId == id)
            return static_cast<int32_t>(i);
    return -1;
}

// Steps a record page to the next (`step` +1) or previous (-1) definition of its palette
// list, never to entry 0: the controls go into the edit buffer, the buffer back into the
// list, then `load` takes the new entry (into the buffer, binding the entries anew), the
// controls show it, `number` (if any) reads "No.%d" and the page repaints.
template <typename Record, typename Load>
void StepEditedRecord(Record*& current, int32_t& index, int32_t step, cDialog* dialog, cCtrl* number,
                      CheckedVector<Record>& list, Record& editBuffer, Load load)
{
    dialog->ControlsToData();
    list.CheckedAt(index) = editBuffer;
    if (list.size() < 2)
        return;
    AddWrap(&index, step, 1, static_cast<int32_t>(list.size()) - 1);
    current = &list.CheckedAt(index);
    load(current);
    dialog->DataToControls();
    if (number)
        number->SetTextF("No.%d", index);
    dialog->OnPaint();
}
