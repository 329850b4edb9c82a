#pragma once
#include "QtWin.h"
#include "framework/ShiftJis.h"

#include <deque>
#include <string>

// Helpers of the system settings pages' templates.
namespace system_sheet {

constexpr uint16_t kStatic = 0xFFFF;
constexpr uint32_t kSpin = UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;

// A label of a template, Shift-JIS, kept for the program's life.
inline const char* Sjis(const char* utf8)
{
    static std::deque<std::string> texts;
    texts.push_back(Utf8ToSjis(utf8));
    return texts.back().c_str();
}

inline ControlTemplate C(uint16_t id, CtrlType type, int x, int y, int w, int h, const char* text = "",
                         uint32_t style = 0)
{
    return ControlTemplate{id, type, x, y, w, h, text, WS_VISIBLE | style};
}

inline DialogTemplate PageTemplate(uint16_t id, const char* caption, int width, int height)
{
    DialogTemplate page;
    page.id = id;
    page.caption = caption;
    page.width = width;
    page.height = height;
    page.style = WS_CHILD;
    return page;
}

}  // namespace system_sheet
