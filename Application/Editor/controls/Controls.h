#pragma once
#include "Bitmap.h"
#include "Ctrl.h"
#include "QtWin.h"
#include "controls/Bind.h"
#include "controls/EditValLogic.h"

#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

// The bound controls of the editor's dialogs. Each wraps one control of a dialog template
// (found by id), knows the record field it edits and copies between the two on request.
// Controls are not copyable: the subclassed edit keeps its object's address in the window.

// Kind 0: a control the dialog only enables, shows or relabels.
class cCtrlPlain : public cCtrl {
public:
    cCtrlPlain() : cCtrl(0) {}
    void Attach(cWindow* dialog, const ItemBind& bind) { cCtrl::Attach(dialog, static_cast<uint16_t>(bind.m_nId)); }
};

// Kind 1: a push button whose click counts as a change of the dialog.
class cCtrlButton : public cCtrl {
public:
    cCtrlButton() : cCtrl(1) {}
    void Attach(cWindow* dialog, const ItemBind& bind) { cCtrl::Attach(dialog, static_cast<uint16_t>(bind.m_nId)); }
};

// Edit-box base of the numeric edit and the text field: 1 once attached as a numeric
// edit, 2 as a text field.
class cCtrlEdit : public cCtrl {
public:
    explicit cCtrlEdit(int32_t kind) : cCtrl(kind) {}
    int32_t m_nEditType = 0;
};

// Kind 9: the up-down control beside a numeric edit. Its position is never used; each
// click reaches the edit as UDN_DELTAPOS.
template <typename T>
class cCtrlSpin : public cCtrl {
public:
    cCtrlSpin() : cCtrl(9) {}

    void Attach(cWindow* dialog, const SpinBind<T>& bind)
    {
        cCtrl::Attach(dialog, static_cast<uint16_t>(bind.m_nId));
        m_pValue = bind.m_pValue;
        m_hBuddy = bind.m_hBuddy;
        m_Step = bind.m_Step;
        m_Min = bind.m_Min;
        m_Max = bind.m_Max;
        m_bNegative = bind.m_bNegative;
        SendRange();
    }

    void SetRange(T minimum, T maximum)
    {
        m_Min = minimum;
        m_Max = maximum;
        m_bNegative = minimum < 0 ? 1 : 0;
        SendRange();
    }

    T* m_pValue = nullptr;
    HWND m_hBuddy = nullptr;
    T m_Step{};
    T m_Min{};
    T m_Max{};
    int32_t m_bNegative = 0;

private:
    // The range as 32-bit values (a real range truncated toward zero).
    static int RangeValue(T value)
    {
        return static_cast<int>(ClampValue<double>(static_cast<double>(value), -2147483648.0, 2147483647.0));
    }
    void SendRange() { SetUpDownRange(m_hWnd, RangeValue(m_Min), RangeValue(m_Max)); }
};

class EditValFilter;

// The part of the numeric edit that does not depend on the value type.
class cCtrlEditValBase : public cCtrlEdit {
public:
    cCtrlEditValBase() : cCtrlEdit(2) {}
    ~cCtrlEditValBase() override;

    int32_t m_nValueKind = -1;
    int32_t m_bReal = 0;
    int32_t m_nDecimals = 0;
    int32_t m_bNaN = 0;
    std::string m_strKept;

protected:
    friend class EditValFilter;
    // Takes the edit box over once per window (property "CTRL_EDITVAL_CLASS"): its
    // typed characters and the input method's results pass the control first.
    void Subclass();
    std::string ReadText() const;
    // Writes the text and reads it again, as the edit's own change notice would.
    void WriteText(const std::string& text);
    // Tells the dialog that the text changed, as a user's edit does.
    void NotifyChange();
    virtual void Reread() = 0;

    QPointer<EditValFilter> m_pFilter;
};

// Kind 2: an edit box bound to a number of type T (int8_t, uint8_t, int16_t, int32_t,
// double). It keeps the text a number while the user types, shows the value within
// m_Min..m_Max and steps it with its up-down partner.
template <typename T>
class cCtrlEditVal : public cCtrlEditValBase {
public:
    void Attach(cWindow* dialog, const EditValBind<T>& bind)
    {
        m_nEditType = 1;
        cCtrl::Attach(dialog, bind.m_nId);
        RemoveStyle(ES_NUMBER);  // the control filters itself and takes "-" and "."
        m_pValue = bind.m_pValue;
        m_Min = bind.m_Min;
        m_Max = bind.m_Max;
        m_Step = bind.m_Step;
        m_nDecimals = CountDecimals(static_cast<double>(m_Step));
        if (bind.m_nSpinId) {
            SpinBind<T> spin;
            spin.Set(bind.m_nSpinId, m_hWnd, m_pValue, m_Step, m_Min, m_Max, m_Min < 0 ? 1 : 0);
            m_Spin.Attach(dialog, spin);
            m_Spin.RemoveStyle(UDS_SETBUDDYINT);
        }
        m_nValueKind = ValueKindOf<T>();
        m_bReal = (m_nValueKind == kValueDouble || m_nValueKind == kValueFloat) ? 1 : 0;
        Subclass();
        if (m_pValue)
            SetValue(*m_pValue);
    }

    void Enable(int32_t enable) override
    {
        EnableWindow(m_hWnd, enable != 0);
        EnableWindow(m_Spin.m_hWnd, enable != 0);
    }

    // A shown value replaces whatever the user left in the field.
    void DataToCtrl() override
    {
        if (!m_pValue)
            return;
        m_strKept.clear();
        SetValue(*m_pValue);
    }

    // The value read back is brought into the range before it is stored. With
    // m_bKeepStored, a stored value outside the range that the field shows clamped stays.
    void CtrlToData() override
    {
        if (!m_pValue)
            return;
        const T shown = ClampValue(GetValue(), m_Min, m_Max);
        if (!m_bKeepStored || shown != ClampValue(*m_pValue, m_Min, m_Max))
            *m_pValue = shown;
    }

    void OnChange() override
    {
        GetValue();
        if (m_bBusy)
            return;
        m_bBusy = 1;
        int start = 0, end = 0;
        GetEditSelection(m_hWnd, start, end);
        T value = GetValue();
        if (!m_bNaN)
            ShowValue(value, 0, 1);
        SetEditSelection(m_hWnd, start, end);
        m_bBusy = 0;
    }

    // The change handler under the name the dialogs call after changing the range.
    void OnUpdate() { OnChange(); }

    int32_t OnNotify(WPARAM, LPARAM lParam) override
    {
        auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || !m_Spin.m_hWnd || header->idFrom != m_Spin.m_wId || header->code != UDN_DELTAPOS)
            return 0;
        int32_t delta = reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta;
        T value = StepValue(GetValue(), delta, m_Spin.m_Step, m_Min, m_Max);
        m_bNaN = 0;
        m_strKept.clear();
        SetValue(value);
        NotifyChange();
        return 1;
    }

    // Leaving the field: an empty field gets the larger of m_Min and 0, and any text kept
    // in place of the number ("-", "-0") gives way to the number in the range.
    void OnKillFocus() override
    {
        if (m_bBusy)
            return;
        m_bBusy = 1;
        T value = GetValue();
        if (m_bNaN) {
            m_bNaN = 0;
            value = m_Min > 0 ? m_Min : T(0);
        }
        m_strKept.clear();
        SetValue(value);
        m_bBusy = 0;
    }

    T GetValue()
    {
        EditReading<T> reading = ReadEditText<T>(ReadText(), m_Min, m_nDecimals);
        m_bNaN = reading.noNumber ? 1 : 0;
        m_strKept = reading.kept;
        return reading.value;
    }

    // While `typing`, only a limit that more digits cannot undo is applied (ClampTyped).
    void ShowValue(T value, int32_t force, int32_t typing = 0)
    {
        auto text = EditTextFor<T>(value, m_Min, m_Max, m_bNaN != 0, force != 0, m_nDecimals, m_strKept, typing != 0);
        if (text)
            WriteText(*text);
    }

    void SetValue(T value)
    {
        m_bNaN = 0;
        ShowValue(value, 1);
    }

    void SetRange(T minimum, T maximum)
    {
        m_Min = minimum;
        m_Max = maximum;
        if (m_Spin.m_hWnd)
            m_Spin.SetRange(minimum, maximum);
    }

    int32_t ValueKind() const { return ValueKindOf<T>(); }

    T* m_pValue = nullptr;
    cCtrlSpin<T> m_Spin;
    T m_Min{};
    T m_Max{};
    T m_Step{};
    int32_t m_bKeepStored = 0;

protected:
    void Reread() override { GetValue(); }
};

// Kind 3: a text field bound to a string, kept within its length and line limits.
class cTextEdit : public cCtrlText {
public:
    int32_t m_nEditType = 0;

    void Attach(cWindow* dialog, const TextBind& bind);
    // Writes the text; the limits then apply to it as to typed text.
    void SetText(const std::string& text);
    void GetText(std::string& text) const;
};

// Kind 4: a picture control with a back buffer of a fixed size that the dialog draws into.
class cCtrlPicture : public cCtrl {
public:
    cCtrlPicture() : cCtrl(4) {}

    // With a width and a height the control takes that size where it stands; otherwise
    // it keeps its own and the back buffer gets its client size.
    void Attach(cWindow* dialog, const PictureBind& bind);
    // Moves the control to (x, y) in its parent, keeping its size.
    void MoveTo(int32_t x, int32_t y);
    // Shows the back buffer in the control; nothing while there is no control or buffer.
    void Present();

    cBitmap m_bmpBack;
};

// The check state of a check box (BM_SETCHECK, BM_GETCHECK).
void SetCheckState(HWND control, int32_t state);
int32_t GetCheckState(HWND control);

// Combo boxes without a value type: the list of item texts and the selection.
void SetComboItems(HWND control, const std::vector<std::string>& items);
int32_t GetComboSel(HWND control);
int32_t SetComboSel(HWND control, int32_t position);  // -1 when there is no such item
// The texts of an array ended by an empty string or a null entry.
std::vector<std::string> ItemsOfArray(const char* const* items);

// Kind 5: a check box whose state (0, 1, 2 for indeterminate) is the field's value.
template <typename T>
class cCtrlCheck : public cCtrl {
public:
    cCtrlCheck() : cCtrl(5) {}

    void Attach(cWindow* dialog, const CheckBind<T>& bind)
    {
        cCtrl::Attach(dialog, static_cast<uint16_t>(bind.m_nId));
        m_pValue = bind.m_pValue;
    }
    void DataToCtrl() override
    {
        if (m_pValue)
            SetCheckState(m_hWnd, static_cast<int32_t>(*m_pValue));
    }
    void CtrlToData() override
    {
        if (m_pValue)
            *m_pValue = static_cast<T>(GetCheck());
    }
    void SetCheck(T state) { SetCheckState(m_hWnd, static_cast<int32_t>(state)); }
    int32_t GetCheck() const { return GetCheckState(m_hWnd); }

    T* m_pValue = nullptr;
};

// Kind 7: a drop-down list whose position p stands for the value m_nFirst + p.
template <typename T>
class cCtrlCombo : public cCtrl {
public:
    cCtrlCombo() : cCtrl(7) {}

    void Attach(cWindow* dialog, const ComboBind<T>& bind)
    {
        cCtrl::Attach(dialog, static_cast<uint16_t>(bind.m_nId));
        m_pValue = bind.m_pValue;
        m_pItems = bind.m_pItems;
        m_pItemList = bind.m_pItemList;
        m_nFirst = bind.m_nFirst;
        Refill();
    }
    void DataToCtrl() override
    {
        if (m_pValue)
            SelectData(*m_pValue);
    }
    // No selection leaves the field as it is.
    void CtrlToData() override
    {
        int32_t position = GetComboSel(m_hWnd);
        if (m_pValue && position >= 0)
            *m_pValue = PosToData(position);
    }
    T GetSelData() const { return PosToData(GetComboSel(m_hWnd)); }
    void SelectData(T value) { SetComboSel(m_hWnd, DataToPos(value)); }
    int32_t DataToPos(T value) const { return static_cast<int32_t>(value) - m_nFirst; }
    T PosToData(int32_t position) const { return static_cast<T>(position + m_nFirst); }

    void SetItems(const char* const* items)
    {
        m_pItems = items;
        m_pItemList = nullptr;
        Fill(ItemsOfArray(items));
    }
    void SetItemList(const std::vector<std::string>* items)
    {
        m_pItemList = items;
        m_pItems = nullptr;
        Fill(items ? *items : std::vector<std::string>());
    }
    void Refill()
    {
        if (m_pItems)
            SetItems(m_pItems);
        else if (m_pItemList)
            SetItemList(m_pItemList);
    }
    // Brings the selection into the values the items stand for.
    void Adjust()
    {
        int32_t smallest = m_nFirst;
        int32_t largest = m_nFirst + ItemCount() - 1;
        int32_t value = static_cast<int32_t>(GetSelData());
        if (value < smallest)
            SelectData(static_cast<T>(smallest));
        else if (value > largest)
            SelectData(static_cast<T>(largest));
    }
    // A new value for position 0. The field is left alone: the selection, kept at or
    // above the new first value, is what the dialog stores on OK.
    void SetMin(int32_t first)
    {
        m_nFirst = first;
        Refill();
    }

    T* m_pValue = nullptr;
    const char* const* m_pItems = nullptr;
    const std::vector<std::string>* m_pItemList = nullptr;
    int32_t m_nFirst = 0;

private:
    int32_t ItemCount() const
    {
        if (m_pItems)
            return static_cast<int32_t>(ItemsOfArray(m_pItems).size());
        return m_pItemList ? static_cast<int32_t>(m_pItemList->size()) : 0;
    }
    void Fill(const std::vector<std::string>& items)
    {
        T selected = GetSelData();
        SetComboItems(m_hWnd, items);
        SelectData(selected);
        Adjust();
    }
};

// Kind 10: a trackbar bound to an int, with an optional partner edit showing its position.
class cCtrlSlider : public cCtrl {
public:
    cCtrlSlider() : cCtrl(10) {}

    void Attach(cWindow* dialog, const SliderBind& bind);
    void Enable(int32_t enable) override;
    void DataToCtrl() override;
    void CtrlToData() override;
    int32_t OnScroll(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void SetPos(int32_t position);
    int32_t GetPos() const;

    int32_t* m_pValue = nullptr;
    int32_t m_Min = 0, m_Max = 0;
    int32_t m_nPageSize = 0, m_nLineSize = 0;
    cCtrlEditVal<int32_t> m_Edit;
};
