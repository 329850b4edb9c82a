#pragma once
#include "QtWin.h"

// A shown control of a dialog template.
inline ControlTemplate Control(uint16_t id, CtrlType type, int x, int y, int w, int h, const char* text,
                               uint32_t style = 0)
{
    return ControlTemplate{id, type, x, y, w, h, text, WS_VISIBLE | style};
}

// An up-down control beside its numeric edit (the control before it in the template).
constexpr uint32_t kBuddySpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
