/*
 * Keeps menu descriptions in one map for the whole process and builds Qt popups from them on
 * demand. A command id becomes the action's objectName for later lookup, and the WM_COMMAND
 * parameter when the item is triggered.
 */
#include "MenuRegistry.h"

#include <QAction>
#include <QPointer>

#include <map>

namespace {
std::map<int, MenuResource>& Menus()
{
    // Built on first use, so static initialisers elsewhere may already register menus.
    static std::map<int, MenuResource> menus;
    return menus;
}
}  // namespace

void RegisterMenuResource(int id, const MenuResource& menu)
{
    // Registering an id again overwrites its menu in place, so pointers from FindMenuResource stay
    // valid.
    Menus()[id] = menu;
}

const MenuResource* FindMenuResource(int id)
{
    auto found = Menus().find(id);
    return found == Menus().end() ? nullptr : &found->second;
}

QMenu* LoadMenuPopup(int id, int position, HWND owner)
{
    const MenuResource* menu = FindMenuResource(id);
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->size())
        return nullptr;
    const MenuPopupResource& popup = (*menu)[static_cast<size_t>(position)];
    auto* result = new QMenu(SjisToQString(popup.title), owner);
    for (const MenuItemResource& item : popup.items) {
        if (!item.id) {
            result->addSeparator();
            continue;
        }
        QAction* action = result->addAction(SjisToQString(item.text));
        action->setObjectName(QString::number(item.id));
        uint16_t command = item.id;
        // Turns null once the owner is destroyed, so a late trigger sends nothing.
        QPointer<QWidget> target = owner;
        QObject::connect(action, &QAction::triggered, result, [target, command] {
            if (target)
                SendMessage(target, WM_COMMAND, MakeWParam(command, 0), 0);
        });
    }
    return result;
}

QAction* FindMenuAction(QMenu* menu, uint16_t id)
{
    return menu ? menu->findChild<QAction*>(QString::number(id)) : nullptr;
}

void EnableCommandActions(QWidget* menu, QWidget* toolbar, uint16_t id, bool enable)
{
    const QString name = QString::number(id);
    if (menu)
        for (QAction* action : menu->findChildren<QAction*>(name))
            action->setEnabled(enable);
    // A toolbar can show actions that have another parent, so its action list is searched instead
    // of its children.
    if (toolbar)
        for (QAction* action : toolbar->actions())
            if (action->objectName() == name)
                action->setEnabled(enable);
}
