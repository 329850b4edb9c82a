#pragma once
#include "WindowRegistry.h"
#include "palette/EditModel.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

// The one open window of a definition kind, held by `Holder()`: opening disables every
// registered window and drops a window still held; closing enables them again, clears
// the window's edit pointer and current-window slot, and drops the window once the
// message that closed it is done.

template <typename Sheet, typename... Args>
Sheet* OpenHeldDefinitionWindow(std::unique_ptr<Sheet>& (*holder)(), cWindowRegistry* registry, Args&&... args)
{
    if (registry)
        registry->EnableAll(0);
    holder().reset();
    holder() = std::make_unique<Sheet>(std::forward<Args>(args)...);
    holder()->CreatePages();
    return holder().get();
}

template <typename Sheet, typename T>
void CloseHeldDefinitionWindow(Sheet* sheet, std::unique_ptr<Sheet>& (*holder)(), cWindowRegistry* registry,
                               T*& editTarget, const std::function<void()>& onClosed)
{
    if (registry)
        registry->EnableAll(1);
    editTarget = nullptr;
    ClearCurrentDefinitionWindow(sheet);
    std::function<void()> closed = onClosed;
    QTimer::singleShot(0, [holder] {
        if (holder() && holder()->m_bClosed)
            holder().reset();
    });
    if (closed)
        closed();
}
