/*
 * Keeps the editor's windows in the order they were registered and passes commands and events on
 * to them. A command goes to the first window that handles it, found the same way for Dispatch and
 * CanCommand, while events go to the windows one after another.
 */
#include "app/EditorWindows.h"

void cEditorWindows::Register(std::unique_ptr<IEditorWindow> window)
{
    // A null window is dropped here, so the loops below can use each entry unchecked.
    if (window)
        windows_.push_back(std::move(window));
}

IEditorWindow* cEditorWindows::Find(uint16_t command) const
{
    for (const auto& window : windows_)
        if (window->Handles(command))
            return window.get();
    return nullptr;
}

bool cEditorWindows::Dispatch(uint16_t command, EditorContext& context)
{
    IEditorWindow* window = Find(command);
    if (!window)
        return false;
    window->OnCommand(command, context);
    return true;
}

int cEditorWindows::CanCommand(uint16_t command, const EditorContext& context) const
{
    const IEditorWindow* window = Find(command);
    return window ? window->CanCommand(command, context) : -1;
}

void cEditorWindows::Idle(EditorContext& context)
{
    // A window must not call Register or Clear from inside such a loop: changing the vector would
    // invalidate the iteration.
    for (auto& window : windows_)
        window->OnIdle(context);
}

void cEditorWindows::StageChanged(EditorContext& context)
{
    for (auto& window : windows_)
        window->OnStageChanged(context);
}

bool cEditorWindows::CloseAll(EditorContext& context)
{
    // Stops at the first refusal: if the second of three windows refuses, the first has already
    // been through OnClose and the third is not asked.
    for (auto& window : windows_)
        if (!window->OnClose(context))
            return false;
    return true;
}

void cEditorWindows::MainWindowCreated(EditorContext& context)
{
    for (auto& window : windows_)
        window->OnMainWindowCreated(context);
}

void cEditorWindows::MainWindowDestroyed(EditorContext& context)
{
    for (auto& window : windows_)
        window->OnMainWindowDestroyed(context);
}

void cEditorWindows::LayerChanged(EditorContext& context, int32_t layer)
{
    for (auto& window : windows_)
        window->OnLayerChanged(context, layer);
}

void cEditorWindows::RedrawPalettes(EditorContext& context)
{
    for (auto& window : windows_)
        window->OnRedrawPalettes(context);
}

bool cEditorWindows::WantsFrames(const EditorContext& context) const
{
    for (const auto& window : windows_)
        if (window->WantsFrames(context))
            return true;
    return false;
}

cEditorWindows& EditorWindows()
{
    static cEditorWindows windows;
    return windows;
}
