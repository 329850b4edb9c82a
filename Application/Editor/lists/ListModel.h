/*
 * Keeps an editable copy of a list behind a list box and carries out the editing on that copy.
 * Attaching or reloading copies the bound list into the working vector, and the bound list changes
 * only when the working copy is written back. In between, the box reports its selection to the
 * model, one element at a time passes through the edit buffer, and a command that changes the
 * vector adjusts the current row, rebuilds the rows and then repairs the selection. That order
 * matters, because the repair measures the selection against the number of rows the box holds by
 * then.
 */
#pragma once
#include "framework/CheckedVector.h"
#include "lists/ListBox.h"
#include "util/EdUtil.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <type_traits>

// The editable list of the editor's dialogs without its widget: a working vector of
// elements shown one row each (numbered, from a first shown index, with an end row),
// single or extended selection, an edit buffer holding the current row's element, the
// seven edit commands with the list's own clipboard, and the command ids of its keys
// and popup menu. The list box comes in through cListBox. Every binding gives the vector
// mode (1); the linked-list mode (0) only copies its lists, counts and loads elements,
// and shows no rows.

// The refusal sound of the list commands; tests count it through the hook.
void ListBeep();
std::function<void()>& ListBeepHook();

// Each element of the list for its own type: Reset when the record has one.
template <typename T>
void ResetElement(T& element)
{
    // The test is made at compile time for each T, so a record without a callable Reset still
    // compiles and is assigned a value-initialized T instead.
    if constexpr (requires { element.Reset(); })
        element.Reset();
    else
        element = T();
}

// Inserts a copy of the record before element i; at or past the end it is appended.
template <typename List, typename T>
void InsertRecordAt(List& vector, uint32_t index, const T& record)
{
    // The index is unsigned, so a negative sum cast by a caller becomes a huge number and appends
    // instead of reaching before the first element.
    if (index < vector.size())
        vector.insert(vector.begin() + index, record);
    else
        vector.push_back(record);
}

// Erases element i; 0 when there is none.
template <typename List>
int32_t EraseRecordAt(List& vector, uint32_t index)
{
    if (index >= vector.size())
        return 0;
    vector.erase(vector.begin() + index);
    return 1;
}

// Erases n elements at i one by one; 0 when the vector ran out first.
template <typename List>
int32_t EraseRecordsAt(List& vector, uint32_t index, int32_t count)
{
    // The index stays the same because the later elements move down: two erased at 1 from a, b, c,
    // d leave a, d. Elements erased before the vector ran out stay erased, and a count of 0 or
    // less returns 1.
    for (int32_t k = 0; k < count; ++k)
        if (!EraseRecordAt(vector, index))
            return 0;
    return 1;
}

// Number of non-zero flags.
int32_t CountSelected(const CheckedVector<int32_t>& flags);

// The command slots in order: cut, copy, paste, append, insert, clear, delete.
constexpr int kListSlots = 7;
using ListCommandIds = std::array<uint16_t, kListSlots>;

// The ids of a preset (kind 0: append and clear, 1: insert and delete; sets 1 to 4);
// false for a preset that does not exist.
bool ListAccelPreset(int32_t kind, int32_t set, ListCommandIds& ids);
bool ListMenuPreset(int32_t kind, int32_t set, ListCommandIds& ids);
// The diagnostic box about a preset that does not exist (shown only with diagnostics on).
void ReportMissingPreset(bool menu);
// The key of each slot, and whether it needs Ctrl.
uint32_t ListSlotKey(int slot);
bool ListSlotNeedsCtrl(int slot);

// The row text of an element: (text to fill, data index, element).
template <typename T>
using ListItemText = std::function<void(std::string&, int32_t, const T*)>;

// The list a binding shows a working copy of: a vector of T or another list of T with
// the vector interface (a record's list that holds its first elements in itself).
// `Work` is the type of the working copy.
template <typename T, typename Work = CheckedVector<T>>
class BoundList {
public:
    // The empty binding has null function pointers as well as a null list, so the bool test must
    // come before CopyTo or CopyFrom.
    BoundList() = default;
    BoundList(std::nullptr_t) {}
    // The type of the list is known only here. The two lambdas capture nothing and so convert to
    // plain function pointers, which remember the type and cast the void pointer back to it. A
    // list of the same type as the working copy is assigned whole, another one element by element
    // through its iterators.
    template <typename List>
        requires std::is_same_v<typename List::value_type, T>
    BoundList(List* list)
        : m_pList(list), m_pfnCopyOut([](const void* from, Work& to) {
              const List& list = *static_cast<const List*>(from);
              if constexpr (std::is_same_v<List, Work>)
                  to = list;
              else
                  to.assign(list.begin(), list.end());
          }),
          m_pfnCopyIn([](void* to, const Work& from) {
              List& list = *static_cast<List*>(to);
              if constexpr (std::is_same_v<List, Work>)
                  list = from;
              else
                  list.assign(from.begin(), from.end());
          })
    {
        // A null pointer of a list type has set the copy functions already; this brings it to the
        // same state as the default constructor.
        if (!list)
            *this = BoundList();
    }

    explicit operator bool() const { return m_pList != nullptr; }
    const void* Address() const { return m_pList; }
    // The bound list into `work`, and `work` back into the bound list.
    void CopyTo(Work& work) const { m_pfnCopyOut(m_pList, work); }
    void CopyFrom(const Work& work) const { m_pfnCopyIn(m_pList, work); }

private:
    // Not owned: the bound list must outlive each copy of this object that is still used for a
    // transfer.
    void* m_pList = nullptr;
    void (*m_pfnCopyOut)(const void*, Work&) = nullptr;
    void (*m_pfnCopyIn)(void*, const Work&) = nullptr;
};

// The binding of a list: what Attach applies. The working copy is a vector of T, or a
// record's own list of another type that the list then edits in place.
template <typename T, typename Work = CheckedVector<T>>
struct ListBind {
    uint32_t m_nId = 0;
    int32_t m_nMode = 1;
    int32_t m_bMultiSel = 0;
    BoundList<T, Work> m_pBound;
    std::list<T>* m_pBoundList = nullptr;  // mode 0
    Work* m_pWork = nullptr;
    std::list<T>* m_pWorkList = nullptr;  // mode 0
    T* m_pEdit = nullptr;
    int32_t m_bNumbered = 0;
    int32_t m_nMinCount = 0;
    int32_t m_nMaxCount = 0;
    int32_t m_nFirstIndex = 0;
    int32_t m_bEndRow = 0;
    int32_t m_bAllowNoSel = 0;
    ListItemText<T> m_pfnItemText;

    // Fills a binding for the vector mode. The linked-list pointers are cleared so that a binding
    // used before for mode 0 carries nothing over.
    void Set(uint16_t id, BoundList<T, Work> bound, Work* work, T* edit, int32_t multiSel,
             ListItemText<T> itemText, int32_t numbered, int32_t minCount, int32_t maxCount, int32_t firstIndex,
             int32_t endRow, int32_t allowNoSel)
    {
        m_nId = id;
        m_nMode = 1;
        m_pBoundList = nullptr;
        m_pWorkList = nullptr;
        m_pBound = bound;
        m_pWork = work;
        m_pEdit = edit;
        m_bMultiSel = multiSel;
        m_pfnItemText = std::move(itemText);
        m_bNumbered = numbered;
        m_nMinCount = minCount;
        m_nMaxCount = maxCount;
        m_nFirstIndex = firstIndex;
        m_bEndRow = endRow;
        m_bAllowNoSel = allowNoSel;
    }
};

// The selection flags run parallel to the rows of the box, not to the elements: flag 0 belongs to
// the element at the first shown index, and the end row has a flag too. Rows and element indexes
// must therefore be converted by adding or subtracting the first index.
template <typename T, typename Work = CheckedVector<T>>
class cListModel {
public:
    cListModel() : m_strEndRow(64, '-') {}
    virtual ~cListModel() = default;

    // Takes the binding and the list box, shows the rows from the top with row 0 current.
    void AttachModel(const ListBind<T, Work>& bind, cListBox* box)
    {
        m_pBox = box;
        m_nMode = bind.m_nMode;
        if (m_nMode == 1) {
            m_pBound = bind.m_pBound;
            m_pWork = bind.m_pWork;
            if (m_pBound && m_pWork)
                m_pBound.CopyTo(*m_pWork);
            // The flags must have their size before SetCurSel below, which marks a row only if it
            // has a flag. With 5 elements, first index 1 and an end row the size is 5 - 1 + 1 = 5.
            // The end row setting is added as a number here, so it has to be 0 or 1.
            if (m_pWork && bind.m_bMultiSel) {
                int32_t n = static_cast<int32_t>(m_pWork->size()) - bind.m_nFirstIndex + bind.m_bEndRow;
                if (n > 0)
                    m_SelFlags.resize(static_cast<size_t>(n), 0);
            }
            m_pBoundList = m_pWorkList = nullptr;
        } else {
            // the linked lists come in through the binding
            m_pBoundList = bind.m_pBoundList;
            m_pWorkList = bind.m_pWorkList;
        }
        // These settings come before the first selection because the row count, and with it the
        // range check in SetCurSel, depends on the first index and the end row.
        m_pEdit = bind.m_pEdit;
        m_bMultiSel = bind.m_bMultiSel;
        m_pfnItemText = bind.m_pfnItemText;
        m_bNumbered = bind.m_bNumbered;
        m_nMinCount = bind.m_nMinCount;
        m_nMaxCount = bind.m_nMaxCount;
        m_nFirstIndex = bind.m_nFirstIndex;
        m_bEndRow = bind.m_bEndRow;
        m_bAllowNoSel = bind.m_bAllowNoSel;
        // With no minimum and no end row the list can become empty, and then there is no row that
        // could be selected, so having none is allowed whatever the binding says.
        if (m_nMinCount <= 0 && !m_bEndRow)
            m_bAllowNoSel = 1;
        m_nCurRow = m_nSavedRow = m_nAnchor = -1;
        m_nTopRow = 0;
        if (m_nMode == 1 && ElementCount() > 0)
            SetCurSel(0, 1);
        // SetCurSel above spoke to the box before the new rows were in it; filling and refreshing
        // apply the selection again to the real rows.
        Fill();
        Refresh();
    }

    // ---- data transfer

    void DataToCtrl()
    {
        // An open element editor works on an element inside the working vector, so the copy that
        // would replace it is skipped; the rows are still rebuilt below.
        if (m_nMode == 1 && m_pBound && m_pWork && !m_bEditorOpen) {
            m_pBound.CopyTo(*m_pWork);
            if (m_pEdit) {
                int32_t current = GetCurIndex();
                int32_t n = ElementCount();
                // The box still holds the old rows here, so its index is checked against the new
                // element count. An index of -1 turns into the largest unsigned value and takes
                // this branch too.
                if (static_cast<uint32_t>(current) >= static_cast<uint32_t>(n)) {
                    if (m_bMultiSel)
                        Select(n - 1, 1);
                    else
                        SetCurSel(n - 1, 1);
                }
                LoadCurrent();
            }
        } else if (m_nMode == 0 && m_pBoundList && m_pWorkList) {
            *m_pWorkList = *m_pBoundList;
        }
        Fill();
    }

    // Writes back the working copy but not the edit buffer: changes in the buffer must go through
    // StoreCurrent first or they are not part of what is written.
    void CtrlToData()
    {
        if (m_nMode == 1 && m_pBound && m_pWork)
            m_pBound.CopyFrom(*m_pWork);
        else if (m_nMode == 0 && m_pBoundList && m_pWorkList)
            *m_pBoundList = *m_pWorkList;
    }

    // ---- rows and selection

    int32_t ElementCount() const
    {
        if (m_nMode == 0)
            return m_pWorkList ? static_cast<int32_t>(m_pWorkList->size()) : 0;
        return m_pWork ? static_cast<int32_t>(m_pWork->size()) : 0;
    }
    // Negative when the vector holds fewer elements than the first index; IsDataRow then refuses
    // every row. With 10 elements and first index 2 there are 8 data rows, and row 0 is element 2.
    int32_t DataRows() const { return ElementCount() - m_nFirstIndex; }
    int32_t RowCount() const { return DataRows() + (m_bEndRow ? 1 : 0); }
    bool IsDataRow(int32_t row) const { return row >= 0 && row < DataRows(); }
    // The end row follows the last data row, so its number equals the count of data rows: with 8
    // of them it is row 8.
    int32_t IsEndRow(int32_t row) const { return m_bEndRow && row == DataRows() ? 1 : 0; }

    void Fill()
    {
        if (!m_pBox)
            return;
        if (m_nMode == 1 && m_pWork) {
            int32_t width = m_bNumbered ? CountDigits(DataRows()) : 0;
            // The rows are built from nothing, so the scroll position, selection, caret and anchor
            // are put back afterwards from the members.
            m_pBox->ResetContent();
            std::string text, number;
            for (int32_t i = m_nFirstIndex; i < ElementCount(); ++i) {
                text.clear();
                // Without a text function the row is still added, with empty text, which keeps row
                // numbers and element indexes in step.
                if (m_pfnItemText)
                    m_pfnItemText(text, i, &(*m_pWork)[static_cast<size_t>(i)]);
                if (m_bNumbered) {
                    // Numbers count the shown rows from 1: with first index 2, element 2 gets
                    // number 1.
                    FormatZeroPadded(number, i - m_nFirstIndex + 1, width);
                    FormatString(text, "%s %s", number.c_str(), text.c_str());
                }
                m_pBox->AddString(text);
            }
            if (m_bEndRow)
                m_pBox->AddString(m_strEndRow);
        }
        m_pBox->SetTopIndex(m_nTopRow);
        if (m_bMultiSel) {
            for (size_t j = 0; j < m_SelFlags.size(); ++j)
                m_pBox->SetSel(static_cast<int32_t>(j), m_SelFlags[j] != 0);
            m_pBox->SetCaretIndex(m_nCurRow);
            m_pBox->SetAnchorIndex(m_nAnchor);
        } else {
            m_pBox->SetCurSel(m_nCurRow);
        }
    }

    // Makes a row current and, with load set, copies its element to the edit buffer. In extended
    // selection it adds the row to those already selected; Select is the call that drops the
    // others first.
    void SetCurSel(int32_t row, int32_t load)
    {
        m_nCurRow = row;
        // A request for no row becomes row 0 where a selection is required. The range check below
        // comes later and can still give -1, for instance when there are no rows.
        if (m_nCurRow == -1 && !m_bAllowNoSel)
            m_nCurRow = 0;
        if (static_cast<uint32_t>(m_nCurRow) >= static_cast<uint32_t>(RowCount()))
            m_nCurRow = -1;
        if (load)
            LoadCurrent();
        // A row without a flag, -1 included, falls back to the last row that both the flags and
        // the row count cover: 3 flags and 5 rows give row 2.
        if (m_bMultiSel) {
            if (static_cast<uint32_t>(m_nCurRow) < m_SelFlags.size())
                m_SelFlags[static_cast<size_t>(m_nCurRow)] = 1;
            else
                m_nCurRow = std::min(static_cast<int32_t>(m_SelFlags.size()), RowCount()) - 1;
            if (m_pBox) {
                m_pBox->SetSel(m_nCurRow, true);
                m_pBox->SetCaretIndex(m_nCurRow);
                m_pBox->SetAnchorIndex(m_nCurRow);
            }
            m_nAnchor = m_nCurRow;
        } else if (m_pBox) {
            m_pBox->SetCurSel(m_nCurRow);
        }
    }

    // Selects this row alone. The old flags go first, in the model and in the box, because
    // SetCurSel only adds one; in single selection the two calls do the same.
    void Select(int32_t row, int32_t load)
    {
        if (m_bMultiSel) {
            m_nCurRow = -1;
            m_nAnchor = -1;
            for (size_t j = 0; j < m_SelFlags.size(); ++j) {
                m_SelFlags[j] = 0;
                if (m_pBox)
                    m_pBox->SetSel(static_cast<int32_t>(j), false);
            }
        }
        SetCurSel(row, load);
    }

    // In single selection a step past the last row leaves no current row: with 5 rows and row 4
    // current, row 5 is out of range and becomes -1.
    void SelectNext(int32_t load)
    {
        if (m_bMultiSel) {
            m_SelFlags.Fill(0);
            if (static_cast<uint32_t>(m_nCurRow + 1) < m_SelFlags.size())
                m_SelFlags[static_cast<size_t>(m_nCurRow + 1)] = 1;
        }
        SetCurSel(m_nCurRow + 1, load);
    }

    // Asks the box and not the stored current row, so without a box or rows the answer is -1. In
    // extended selection the caret row counts only if its flag is set, which relies on flags
    // brought up to date by OnSelChange.
    int32_t GetCurSel() const
    {
        if (!m_pBox || m_pBox->GetCount() <= 0)
            return -1;
        if (m_bMultiSel) {
            int32_t caret = m_pBox->GetCaretIndex();
            if (caret < 0 || static_cast<size_t>(caret) >= m_SelFlags.size() || !m_SelFlags[static_cast<size_t>(caret)])
                return -1;
            return caret;
        }
        return m_pBox->GetCurSel();
    }

    // The element index of the current row: row 3 with first index 2 gives 5. The end row has no
    // element and gives -1, as does no selection.
    int32_t GetCurIndex() const
    {
        int32_t row = GetCurSel();
        return row == -1 || IsEndRow(row) ? -1 : row + m_nFirstIndex;
    }

    // Does nothing on the end row or without a current row, so the edit buffer keeps its old
    // content then; callers that need it emptied do that themselves.
    void LoadCurrent()
    {
        if (!m_pEdit || !IsDataRow(m_nCurRow))
            return;
        if (m_nMode == 0)
            *m_pEdit = CheckedListAt(*m_pWorkList, m_nFirstIndex + m_nCurRow);
        else
            *m_pEdit = Element(m_nCurRow);
    }

    // Puts the edit buffer over the current element and rebuilds the rows, since the row text may
    // depend on what changed. The vector keeps its size.
    void StoreCurrent()
    {
        if (!IsDataRow(m_nCurRow))
            return;
        if (m_pEdit && m_nMode == 1)
            Element(m_nCurRow) = *m_pEdit;
        Fill();
        Refresh();
    }

    // Takes the selection over from the box after the user changed it, loads the edit buffer and
    // rebuilds the rows. It does not enforce a required selection; Refresh does.
    void OnSelChange()
    {
        if (!m_pBox)
            return;
        // Read before the rows are rebuilt, because Fill scrolls the box to this value.
        m_nTopRow = m_pBox->GetTopIndex();
        if (m_bMultiSel) {
            int32_t n = m_pBox->GetCount();
            // The flags take the size of the box before they are indexed by its rows; a negative
            // count is treated as no rows.
            m_SelFlags.resize(static_cast<size_t>(std::max(n, 0)), 0);
            m_SavedSelFlags.resize(m_SelFlags.size(), 0);
            for (int32_t i = 0; i < n; ++i)
                m_SelFlags[static_cast<size_t>(i)] = m_pBox->GetSel(i);
            m_nCurRow = m_pBox->GetCaretIndex();
            m_nAnchor = m_pBox->GetAnchorIndex();
            if (m_nCurRow >= n)
                m_nCurRow = n - 1;
            // The edit buffer needs a selected row to show. If the caret row is not selected, the
            // first selected one becomes current: with rows 2 and 4 selected and the caret on 3,
            // it is row 2. With none selected the current row stays.
            if (m_pEdit && (m_nCurRow < 0 || !m_SelFlags[static_cast<size_t>(m_nCurRow)]))
                for (int32_t i = 0; i < n; ++i)
                    if (m_SelFlags[static_cast<size_t>(i)]) {
                        m_nCurRow = i;
                        break;
                    }
        } else {
            m_nCurRow = GetCurSel();
        }
        // On the end row or with no row the buffer gets an empty element, so it does not go on
        // showing the one left behind.
        if (m_pEdit) {
            if (IsDataRow(m_nCurRow)) {
                if (m_nMode == 1)
                    *m_pEdit = Element(m_nCurRow);
            } else if (m_nCurRow == -1 || IsEndRow(m_nCurRow)) {
                *m_pEdit = m_Temp;
            }
        }
        Fill();
    }

    // Repairs the selection where one is required, sends it to the box and saves it as the state
    // to return to. The row count comes from the box, so after a change of the vector Fill has to
    // run first.
    void Refresh()
    {
        if (!m_pBox)
            return;
        int32_t count = m_pBox->GetCount();
        if (m_bMultiSel) {
            if (!m_bAllowNoSel) {
                // More flags than rows remain after rows went away; both flag sets are cut so that
                // they can still be compared by size below.
                if (static_cast<int32_t>(m_SelFlags.size()) > count) {
                    m_SelFlags.resize(static_cast<size_t>(count));
                    if (static_cast<int32_t>(m_SavedSelFlags.size()) > count)
                        m_SavedSelFlags.resize(static_cast<size_t>(count));
                    if (CountSelected(m_SelFlags) == 0) {
                        if (count > 0)
                            m_SelFlags[0] = 1;
                        m_nCurRow = 0;
                    }
                }
                if (CountSelected(m_SelFlags) == 0) {
                    // Nothing is selected although something must be. If the saved flags still
                    // fit, the former selection returns, so unselecting the last selected row is
                    // undone; otherwise row 0 is taken.
                    if (m_SelFlags.size() == m_SavedSelFlags.size()) {
                        m_SelFlags = m_SavedSelFlags;
                        m_nCurRow = m_nSavedRow;
                        if (CountSelected(m_SelFlags) == 0 && !m_SelFlags.empty())
                            m_SelFlags[0] = 1;
                    } else {
                        if (m_SelFlags.empty())
                            m_SelFlags.resize(1, 0);
                        m_SelFlags[0] = 1;
                        m_nCurRow = 0;
                    }
                    m_nAnchor = m_nCurRow;
                }
                // never beyond the rows, and none only while no row is selected
                if (m_nCurRow >= count)
                    m_nCurRow = count - 1;
                if (m_nCurRow < 0)
                    for (size_t j = 0; j < m_SelFlags.size(); ++j)
                        if (m_SelFlags[j]) {
                            m_nCurRow = static_cast<int32_t>(j);
                            break;
                        }
            }
            for (size_t j = 0; j < m_SelFlags.size(); ++j)
                m_pBox->SetSel(static_cast<int32_t>(j), m_SelFlags[j] != 0);
            m_pBox->SetAnchorIndex(m_nAnchor);
            m_pBox->SetCaretIndex(m_nCurRow);
            m_pBox->SetTopIndex(m_nTopRow);
            m_SavedSelFlags = m_SelFlags;
        } else {
            if (!m_bAllowNoSel) {
                // No current row goes back to the one saved by the last refresh, or to row 0 if
                // there was none.
                if (m_nCurRow == -1)
                    m_nCurRow = m_nSavedRow == -1 ? 0 : m_nSavedRow;
                if (m_nCurRow >= count)
                    m_nCurRow = 0;
            }
            m_pBox->SetCurSel(m_nCurRow);
            m_pBox->SetTopIndex(m_nTopRow);
        }
        m_nSavedRow = m_nCurRow;
        m_pBox->SetRedraw(true);
    }

    void OnKillFocus()
    {
        if (m_pBox)
            m_pBox->SetCurSel(m_nCurRow);
    }

    // ---- edit commands: 1 done, 0 refused with the beep

    int32_t Cut()
    {
        // The copy comes first, so a refused copy leaves the list untouched. If the deletion is
        // refused afterwards, the clipboard already holds the new content.
        if (!Copy())
            return 0;
        return Delete(-1, 0) ? 1 : 0;
    }

    int32_t Copy()
    {
        // Copies the selected data rows in row order and skips the end row. With nothing selected
        // the clipboard ends up empty and the result is still 1.
        if (m_bMultiSel) {
            if (m_nMode == 1 && m_pWork) {
                m_Clipboard.clear();
                for (size_t j = 0; j < m_SelFlags.size(); ++j)
                    if (m_SelFlags[j] && IsDataRow(static_cast<int32_t>(j)))
                        m_Clipboard.push_back(Element(static_cast<int32_t>(j)));
            }
            return 1;
        }
        m_nCurRow = GetCurSel();
        if (!IsDataRow(m_nCurRow))
            return Refuse();
        if (m_nMode == 1) {
            m_Clipboard.clear();
            m_Clipboard.push_back(Element(m_nCurRow));
        }
        return 1;
    }

    int32_t Paste()
    {
        if (m_bEditorOpen)
            return Refuse();
        m_nCurRow = GetCurSel();
        // Paste needs a row to insert before, unlike InsertNew, which takes row 0 when there is
        // none. The end row will do: its index is the vector's size, so the records are appended.
        if (m_nCurRow == -1)
            return Refuse();
        if (m_nMode == 1 && m_pWork) {
            // the whole clipboard must fit below the maximum
            if (IsFull() || DataRows() + static_cast<int32_t>(m_Clipboard.size()) > m_nMaxCount)
                return Refuse();
            // Adding k keeps the clipboard's order: a and b pasted at row 2 become rows 2 and 3,
            // and the old row 2 becomes row 4.
            for (size_t k = 0; k < m_Clipboard.size(); ++k)
                InsertRecordAt(*m_pWork, static_cast<uint32_t>(m_nFirstIndex + m_nCurRow + static_cast<int32_t>(k)),
                               m_Clipboard[k]);
            // The current row now holds the first pasted record, so the edit buffer has to be
            // loaded again.
            if (!m_Clipboard.empty())
                LoadCurrent();
        }
        return Finish();
    }

    int32_t Append()
    {
        if (m_bEditorOpen)
            return Refuse();
        if (m_nMode == 1 && m_pWork) {
            if (IsFull())
                return Refuse();
            // Counted before the new element goes in, because the old number of data rows is the
            // new element's row: 5 data rows and an end row make 6, less 1 gives row 5.
            int32_t rows = m_pBox ? m_pBox->GetCount() : RowCount();
            m_pWork->push_back(T());
            m_nCurRow = rows - (m_bEndRow ? 1 : 0);
            LoadCurrent();
        }
        return Finish();
    }

    int32_t InsertNew()
    {
        if (m_bEditorOpen)
            return Refuse();
        m_nCurRow = GetCurSel();
        // With no selection the new element goes to the top, which also lets an empty list take
        // its first one.
        if (m_nCurRow == -1)
            m_nCurRow = 0;
        if (m_nMode == 1 && m_pWork) {
            if (IsFull())
                return Refuse();
            InsertRecordAt(*m_pWork, static_cast<uint32_t>(m_nFirstIndex + m_nCurRow), T());
            LoadCurrent();
            if (m_bMultiSel) {
                // only the new row stays selected
                m_SelFlags.assign(static_cast<size_t>(RowCount()), 0);
                if (IsDataRow(m_nCurRow))
                    m_SelFlags[static_cast<size_t>(m_nCurRow)] = 1;
                m_SavedSelFlags.push_back(0);
            }
        }
        return Finish();
    }

    int32_t ClearItems()
    {
        // Clearing resets the selected elements in place and removes none, so the minimum count
        // plays no part here.
        if (m_bEditorOpen)
            return Refuse();
        if (m_bMultiSel) {
            if (m_nMode == 1 && m_pWork) {
                for (size_t j = 0; j < m_SelFlags.size(); ++j)
                    if (m_SelFlags[j] && IsDataRow(static_cast<int32_t>(j)))
                        ResetElement(Element(static_cast<int32_t>(j)));
                // The current element may be among those just reset, and the edit buffer would
                // still show its old content.
                LoadCurrent();
            }
            return Finish();
        }
        m_nCurRow = GetCurSel();
        if (IsDataRow(m_nCurRow) && m_nMode == 1) {
            ResetElement(Element(m_nCurRow));
            LoadCurrent();
        }
        return Finish();
    }

    // In single selection the row is the one to delete, with -1 for the box's own, and currentOnly
    // has no effect. In extended selection the flags decide and the row is ignored; currentOnly
    // limits the deletion to the current row if it is selected.
    int32_t Delete(int32_t row, int32_t currentOnly)
    {
        if (m_bEditorOpen)
            return Refuse();
        if (!m_bMultiSel) {
            m_nCurRow = row == -1 ? GetCurSel() : row;
            // The end row or no row is not refused: nothing is erased, the display is refreshed
            // and the result is 1.
            if (!IsDataRow(m_nCurRow) || m_nMode != 1)
                return Finish();
            if (IsAtMinimum())
                return Refuse();
            EraseRecordAt(*m_pWork, static_cast<uint32_t>(m_nFirstIndex + m_nCurRow));
            // The next element has moved into the erased row and becomes current. After the last
            // one was erased the row above is taken: of 4 rows, deleting row 3 leaves row 2
            // current.
            if (IsDataRow(m_nCurRow)) {
                LoadCurrent();
            } else {
                --m_nCurRow;
                LoadCurrentOrClear();
            }
            return Finish();
        }
        if (m_nMode != 1 || !m_pWork)
            return Finish();
        if (IsAtMinimum())
            return Refuse();
        int32_t erased = 0;
        // The index moves on only past rows that stay, because an erasure brings the next row to
        // the same index. Flags 0 1 1 0 lose row 1, become 0 1 0, and row 1 is erased again.
        for (size_t j = 0; j < m_SelFlags.size();) {
            int32_t r = static_cast<int32_t>(j);
            if (currentOnly && r != m_nCurRow) {
                ++j;
                continue;
            }
            // Checked before each erasure, so a large selection is deleted from the top only down
            // to the minimum: 4 selected rows with a minimum of 2 lose the first two.
            if (IsAtMinimum())
                break;
            if (!m_SelFlags[j] || !IsDataRow(r)) {
                ++j;
                continue;
            }
            // A row above the current one is going away, so the current row number drops by one to
            // stay on the same element.
            if (r < m_nCurRow)
                --m_nCurRow;
            EraseRecordAt(*m_pWork, static_cast<uint32_t>(m_nFirstIndex + r));
            // The flag must go together with its element, or the flags behind it would mark the
            // wrong rows.
            EraseRecordAt(m_SelFlags, static_cast<uint32_t>(r));
            ++erased;
            if (currentOnly)
                break;
        }
        // Reached without an erasure when, for example, only the end row was selected.
        if (!erased)
            return Refuse();
        if (m_nCurRow >= RowCount())  // never beyond the rows
            m_nCurRow = RowCount() - 1;
        if (m_nCurRow < 0 && DataRows() > 0)  // none current: the first row that remains
            m_nCurRow = 0;
        // Rows left over from a deletion stopped at the minimum lose their selection here; only
        // the current row keeps one.
        for (size_t j = 0; j < m_SelFlags.size(); ++j)
            m_SelFlags[j] = static_cast<int32_t>(j) == m_nCurRow ? 1 : 0;
        // The buffer follows the new current row, and it is emptied if that is the end row or no
        // data is left.
        if (m_pEdit) {
            if (IsDataRow(m_nCurRow)) {
                LoadCurrent();
            } else if (DataRows() <= 0) {
                ResetElement(*m_pEdit);
                m_nCurRow = -1;
            } else if (IsEndRow(m_nCurRow)) {
                ResetElement(*m_pEdit);
            }
        }
        return Finish();
    }

    // After the current row left the data: the element editor shows the current row, or
    // an empty element with no current row when the list has no data left.
    void LoadCurrentOrClear()
    {
        if (!m_pEdit)
            return;
        if (DataRows() > 0) {
            LoadCurrent();
        } else {
            ResetElement(*m_pEdit);
            m_nCurRow = -1;
        }
    }

    // Sets the number of data rows, leaving out the elements before the first index: 5 rows with
    // first index 1 make a vector of 6. A count outside the limits is refused, not adjusted.
    int32_t SetCount(int32_t count)
    {
        if (m_bEditorOpen || count < m_nMinCount || count > m_nMaxCount)
            return Refuse();
        if (m_nMode == 1 && m_pWork) {
            m_pWork->resize(static_cast<size_t>(m_nFirstIndex + count));
            // If the current row was cut off, row 0 takes its place.
            if (IsDataRow(m_nCurRow)) {
                LoadCurrent();
            } else {
                m_nCurRow = 0;
                LoadCurrentOrClear();
            }
        }
        return Finish();
    }

    // ---- command ids and keys

    void SetAccelIds(const ListCommandIds& ids) { m_AccelIds = ids; }
    void SetMenuIds(const ListCommandIds& ids) { m_MenuIds = ids; }

    int32_t LoadAccelPreset(int32_t tableId, int32_t kind, int32_t set) { return LoadPreset(false, tableId, kind, set); }
    int32_t LoadMenuPreset(int32_t menuId, int32_t kind, int32_t set) { return LoadPreset(true, menuId, kind, set); }

    // Both presets are loaded before the results are combined, so a missing key preset does not
    // keep the menu from being set up.
    int32_t SetupCommands(int32_t tableId, int32_t menuId, int32_t kind, int32_t set)
    {
        int32_t accel = LoadAccelPreset(tableId, kind, set);
        int32_t menu = LoadMenuPreset(menuId, kind, set);
        return accel && menu ? 1 : 0;
    }

    void SetAccel(int32_t tableId, const ListCommandIds& ids)
    {
        if (m_pBox)
            m_pBox->AddAccelerator(tableId);
        SetAccelIds(ids);
    }

    void SetPopupMenu(int32_t menuId, const ListCommandIds& ids)
    {
        if (m_pBox)
            m_pBox->LoadPopupMenu(menuId);
        SetMenuIds(ids);
    }

    // Returns 1 only when a command ran and was done; an id that belongs to no slot and a refused
    // command both give 0.
    int32_t OnAccelCommand(uintptr_t wParam) { return Dispatch(m_AccelIds, wParam); }
    int32_t OnMenuCommand(uintptr_t wParam) { return Dispatch(m_MenuIds, wParam); }

    // A key of a modal owner: each slot whose key it is sends its command to the owner.
    void OnKeyDown(uint32_t key, intptr_t, int32_t ctrl)
    {
        for (int slot = 0; slot < kListSlots; ++slot) {
            // A slot with id 0 has no command. Ctrl is only tested where it is required, so a slot
            // without that need also answers while Ctrl is down.
            if (!m_AccelIds[slot] || (ListSlotNeedsCtrl(slot) && !ctrl) || key != ListSlotKey(slot))
                continue;
            if (m_pBox)
                m_pBox->SendCommand(m_AccelIds[slot]);
        }
    }

    // Makes the row under a screen point current and focuses the list; 1 when there was one.
    int32_t SelectAt(int32_t x, int32_t y)
    {
        if (!m_pBox || !m_pBox->HitTest(x, y))
            return 0;
        // Kept so that the next Fill does not scroll the list away from the row just picked.
        m_nTopRow = m_pBox->GetTopIndex();
        int32_t row = m_pBox->RowAt(x, y);
        int32_t count = m_pBox->GetCount();
        if (m_nMode != 1 || row < 0 || row >= count)
            return 0;
        if (m_bMultiSel) {
            m_pBox->SetAnchorIndex(row);
            m_pBox->SetCaretIndex(row);
            m_SelFlags.resize(static_cast<size_t>(count), 0);
            m_SavedSelFlags.resize(static_cast<size_t>(count), 0);
            // A row that is already selected keeps the whole selection, so a command that follows
            // acts on all selected rows; another row becomes the only one selected.
            if (m_SelFlags[static_cast<size_t>(row)]) {
                m_pBox->SetSel(row, true);
            } else {
                m_SelFlags.Fill(0);
                m_SelFlags[static_cast<size_t>(row)] = 1;
                for (int32_t j = 0; j < count; ++j)
                    m_pBox->SetSel(j, m_SelFlags[static_cast<size_t>(j)] != 0);
            }
        } else {
            m_pBox->SetCurSel(row);
        }
        m_nCurRow = row;
        m_pBox->SetFocus();
        LoadCurrent();
        return 1;
    }

    // ---- the file list (names)

    void AddItem(const std::string& name, int32_t unique)
        requires std::is_same_v<T, std::string>
    {
        if (!m_pWork)
            return;
        AddName(name, unique);
        ShowNewItems();
    }

    // The names are added first and the box is updated once at the end. A name repeated within the
    // given vector is also caught when unique is set, as each is compared with those added before
    // it.
    void AddItems(const std::vector<std::string>& names, int32_t unique)
        requires std::is_same_v<T, std::string>
    {
        if (!m_pWork)
            return;
        for (const std::string& name : names)
            AddName(name, unique);
        ShowNewItems();
    }

    // Elements before the first index have no row and stay in place. The lower limit of 0 keeps a
    // negative index from turning into a huge size.
    void ResetItems()
        requires std::is_same_v<T, std::string>
    {
        if (m_pWork)
            m_pWork->resize(static_cast<size_t>(std::max(m_nFirstIndex, 0)));
        ShowNewItems();
    }

    // ---- members

    int32_t m_nCurRow = -1;
    int32_t m_nAnchor = -1;
    // One flag per row of the box, the end row included; used in extended selection only.
    CheckedVector<int32_t> m_SelFlags;
    int32_t m_nSavedRow = -1;
    // The flags as the last Refresh left them, used to bring back a selection when none is left
    // but one is required.
    CheckedVector<int32_t> m_SavedSelFlags;
    int32_t m_nTopRow = 0;
    int32_t m_nMode = 1;
    int32_t m_bMultiSel = 0;
    std::list<T>* m_pBoundList = nullptr;
    BoundList<T, Work> m_pBound;
    Work* m_pWork = nullptr;
    std::list<T>* m_pWorkList = nullptr;
    T* m_pEdit = nullptr;
    CheckedVector<T> m_Clipboard;
    // The empty element copied to the edit buffer when no data row is current. Being const, it
    // also rules out assigning one model to another.
    const T m_Temp{};
    int32_t m_bNumbered = 0;
    int32_t m_nMinCount = 0;
    // Like the minimum, it counts from the first shown index on. With 0 the list is full from the
    // start and takes no new elements by command.
    int32_t m_nMaxCount = 0;
    int32_t m_bAllowNoSel = 0;
    int32_t m_nFirstIndex = 0;
    int32_t m_bEndRow = 0;
    // What a list that its owner never configures keeps.
    ListCommandIds m_AccelIds{40009, 40001, 40007, 40002, 40033, 40008, 40032};
    // The append slot has id 0, so no menu command reaches it until other ids are set.
    ListCommandIds m_MenuIds{40038, 40039, 40040, 0, 40042, 40041, 40043};
    ListItemText<T> m_pfnItemText;
    std::string m_strEndRow;
    // Set while an element editor works on an element of the working vector: the
    // vector must not change under it.
    int32_t m_bEditorOpen = 0;
    // Not owned and may be null. Without it GetCurSel gives -1, so commands that start from the
    // box's row find none.
    cListBox* m_pBox = nullptr;

protected:
    // Call it only in mode 1 and for a row that passed IsDataRow, since the working vector is used
    // here without a null check.
    T& Element(int32_t row) { return m_pWork->CheckedAt(m_nFirstIndex + row); }
    // With first index 1 and a maximum of 10 the vector is full at 11 elements.
    bool IsFull() const { return ElementCount() >= m_nFirstIndex + m_nMaxCount; }
    bool IsAtMinimum() const { return ElementCount() <= m_nFirstIndex + m_nMinCount; }

    int32_t Refuse()
    {
        ListBeep();
        return 0;
    }

    // The common end of the changing commands. The rows must be rebuilt first, because Refresh
    // fits the selection to the box's row count.
    int32_t Finish()
    {
        Fill();
        Refresh();
        return 1;
    }

    // Registers the resource whatever the preset, then takes the preset's ids when it exists.
    int32_t LoadPreset(bool menu, int32_t resourceId, int32_t kind, int32_t set)
    {
        if (m_pBox)
            menu ? m_pBox->LoadPopupMenu(resourceId) : m_pBox->AddAccelerator(resourceId);
        // The preset is read into a local array, so a missing one leaves the ids in use as they
        // were.
        ListCommandIds ids{};
        if (!(menu ? ListMenuPreset(kind, set, ids) : ListAccelPreset(kind, set, ids))) {
            ReportMissingPreset(menu);
            return 0;
        }
        (menu ? m_MenuIds : m_AccelIds) = ids;
        return 1;
    }

    // The cases follow the slot order of the id arrays, with delete as the default, so a change to
    // that order has to be made here as well.
    int32_t RunSlot(int slot)
    {
        switch (slot) {
        case 0: return Cut();
        case 1: return Copy();
        case 2: return Paste();
        case 3: return Append();
        case 4: return InsertNew();
        case 5: return ClearItems();
        default: return Delete(-1, 0);
        }
    }

    int32_t Dispatch(const ListCommandIds& ids, uintptr_t wParam)
    {
        // Several lists can use the same ids, as the built-in ones show, so the list with the
        // focus is the one that answers.
        if (!m_pBox || !m_pBox->HasFocus())
            return 0;
        // The low word of a Windows command parameter holds the id; the high word is dropped.
        uint16_t id = static_cast<uint16_t>(wParam & 0xFFFF);
        // An id of 0 would otherwise match the first slot that has no command.
        if (!id)
            return 0;
        for (int slot = 0; slot < kListSlots; ++slot)
            if (ids[slot] == id)
                return RunSlot(slot) ? 1 : 0;
        return 0;
    }

    // With unique set, a name already in the vector is dropped without a sound; the search also
    // covers elements before the first index.
    void AddName(const std::string& name, int32_t unique)
    {
        if (unique)
            for (const std::string& listed : *m_pWork)
                if (StrEqual(listed, name))
                    return;
        m_pWork->push_back(name);
    }

    void ShowNewItems()
    {
        // First takes the user's selection and scroll position from the box, which does not yet
        // show the new names, so that rebuilding the rows keeps them.
        OnSelChange();
        Fill();
        Refresh();
    }
};
