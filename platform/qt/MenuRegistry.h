#pragma once
#include "QtWin.h"

#include <QMenu>

#include <cstdint>
#include <string>
#include <vector>

// Menu resources keyed by number: popups of items, each action's objectName its command
// id, so that code and tests find an action by name. An item with id 0 is a separator.
struct MenuItemResource {
    uint16_t id = 0;
    std::string text;  // Shift-JIS
};
struct MenuPopupResource {
    std::string title;  // Shift-JIS
    std::vector<MenuItemResource> items;
};
using MenuResource = std::vector<MenuPopupResource>;

void RegisterMenuResource(int id, const MenuResource& menu);
const MenuResource* FindMenuResource(int id);
// Builds popup `position` of the menu as a menu owned by `owner`; a chosen item reaches
// the owner as WM_COMMAND with its id. Null when there is no such menu or popup.
QMenu* LoadMenuPopup(int id, int position, HWND owner);
// The action with the command id in a menu built here.
QAction* FindMenuAction(QMenu* menu, uint16_t id);

// Enables the actions of a command id in a menu bar and a toolbar (either may be null).
void EnableCommandActions(QWidget* menu, QWidget* toolbar, uint16_t id, bool enable);
