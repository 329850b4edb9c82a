#pragma once
#include "Ctrl.h"

#include <cstdint>
#include <string>
#include <vector>

// The binding records of the bound controls: what a dialog's constructor fills for each
// control (its id, the record field and the limits) and the control's attach applies.

class cDialog;

// Plain controls and push buttons.
struct ItemBind {
    uint32_t m_nId = 0;
    void Set(uint16_t id) { m_nId = id; }
};

// Numeric edit: the field, its range, the up-down control (0: none) and its step.
template <typename T>
struct EditValBind {
    uint16_t m_nId = 0;
    T* m_pValue = nullptr;
    T m_Min{};
    T m_Max{};
    uint16_t m_nSpinId = 0;
    T m_Step{};

    EditValBind() = default;
    EditValBind(uint16_t id, T* value, T minimum, T maximum, uint16_t spinId, T step)
    {
        Set(id, value, minimum, maximum, spinId, step);
    }
    void Set(uint16_t id, T* value, T minimum, T maximum, uint16_t spinId, T step)
    {
        m_nId = id;
        m_pValue = value;
        m_Min = minimum;
        m_Max = maximum;
        m_nSpinId = spinId;
        m_Step = step;
    }
};

// Up-down partner of a numeric edit (built by the edit's attach).
template <typename T>
struct SpinBind {
    uint32_t m_nId = 0;
    HWND m_hBuddy = nullptr;
    T* m_pValue = nullptr;
    T m_Step{};
    T m_Min{};
    T m_Max{};
    int32_t m_bNegative = 0;

    void Set(uint16_t id, HWND buddy, T* value, T step, T minimum, T maximum, int32_t negative)
    {
        m_nId = id;
        m_hBuddy = buddy;
        m_pValue = value;
        m_Step = step;
        m_Min = minimum;
        m_Max = maximum;
        m_bNegative = negative;
    }
};

// Text field: `Set` binds one line of at most `maxLength` characters (with `doubleByte` a
// double-byte character counts as one, else bytes are counted and a line may hold 1024);
// `SetLines` binds several lines of `lineLength` characters.
struct TextBind : TextBinding {
    void Set(uint16_t id, std::string* text, int32_t maxLength, int32_t doubleByte)
    {
        *this = TextBind();
        this->id = id;
        target = text;
        this->maxLength = maxLength + 1;
        lineWidth = doubleByte ? maxLength : 0;
        lineCount = 1;
        this->doubleByte = doubleByte;
    }
    void SetLines(uint16_t id, std::string* text, int32_t doubleByte, int32_t lineLength, int32_t lines)
    {
        *this = TextBind();
        this->id = id;
        target = text;
        lineWidth = lineLength;
        lineCount = lines;
        this->doubleByte = doubleByte;
    }
};

// The multi-line binding under its own name.
struct LineTextBind : TextBind {
    void Set(uint16_t id, std::string* text, int32_t doubleByte, int32_t lineLength, int32_t lines)
    {
        SetLines(id, text, doubleByte, lineLength, lines);
    }
};

// Picture: its size (0 and 0: the size the template gives it).
struct PictureBind {
    uint32_t m_nId = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    void Set(uint16_t id, int32_t width, int32_t height)
    {
        m_nId = id;
        m_nWidth = width;
        m_nHeight = height;
    }
};

// Check box: the field holds the check state.
template <typename T>
struct CheckBind {
    uint32_t m_nId = 0;
    T* m_pValue = nullptr;
    void Set(uint16_t id, T* value)
    {
        m_nId = id;
        m_pValue = value;
    }
};

// Combo box: item texts as an array ended by an empty string (or a null entry), or as a
// vector; list position p stands for the value `first` + p.
template <typename T>
struct ComboBind {
    uint32_t m_nId = 0;
    T* m_pValue = nullptr;
    const char* const* m_pItems = nullptr;
    const std::vector<std::string>* m_pItemList = nullptr;
    int32_t m_nFirst = 0;
    const void* m_pTable = nullptr;  // positions to values; no binding sets one

    void Set(uint16_t id, T* value, const char* const* items, int32_t first)
    {
        *this = ComboBind();
        m_nId = id;
        m_pValue = value;
        m_pItems = items;
        m_nFirst = first;
    }
    void Set(uint16_t id, T* value, const std::vector<std::string>* items, int32_t first)
    {
        *this = ComboBind();
        m_nId = id;
        m_pValue = value;
        m_pItemList = items;
        m_nFirst = first;
    }
};

// Trackbar with an optional partner numeric edit (0: none).
struct SliderBind {
    uint16_t m_nId = 0;
    int32_t* m_pValue = nullptr;
    int32_t m_nMin = 0;
    int32_t m_nMax = 0;
    int32_t m_nPageSize = 0;
    int32_t m_nLineSize = 0;
    uint16_t m_nEditId = 0;
    void Set(uint16_t id, int32_t* value, int32_t minimum, int32_t maximum, int32_t pageSize, int32_t lineSize,
             uint16_t editId)
    {
        m_nId = id;
        m_pValue = value;
        m_nMin = minimum;
        m_nMax = maximum;
        m_nPageSize = pageSize;
        m_nLineSize = lineSize;
        m_nEditId = editId;
    }
};

using ScrollBind = ScrollDescriptor;

// A row of a dialog's table of watched controls.
struct CtrlRef {
    int32_t m_nKind = 0;
    uint16_t m_nId = 0;
    void (*m_pfnHandler)(cDialog*) = nullptr;

    void Set(int32_t kind, uint16_t id, void (*handler)(cDialog*))
    {
        m_nKind = kind;
        m_nId = id;
        m_pfnHandler = handler;
    }
    // 1 when the command reports a user change of this control: a click of a button or
    // check box, a text change of an edit, a selection change of a combo box or list.
    int32_t IsChangeCommand(WPARAM wParam) const;
};

// Calls the handler of the first row whose control the command changed; 1 when one ran.
int32_t CallChangedCtrlRef(const std::vector<CtrlRef>& rows, cDialog* dialog, WPARAM wParam);
