/*
 * Carries a modeless sheet from its first window to its end. A derived sheet fills m_Pages and
 * calls Finish, which creates the window and ties the three buttons to handlers that run the
 * derived Apply. Closing the window ends in the destructor, which deletes the pages and gives the
 * other windows back.
 */
#include "stagewin/EditorSheet.h"

#include "Dialog.h"
#include "QtWin.h"
#include "WindowRegistry.h"
#include "framework/ShiftJis.h"

cEditorSheet::cEditorSheet(QWidget* parent, cWindowRegistry* registry, std::function<void()> closed)
    : cPropSheet(1, nullptr, registry), m_Closed(std::move(closed))
{
    m_hParentWnd = parent;
    m_pRegistryKey = this;
}

cEditorSheet::~cEditorSheet()
{
    m_Buttons.Detach();
    for (cDialog* page : m_Pages)
        DeleteDialog(page);
    m_Pages.clear();
    if (m_pWindowRegistry) {
        // The call-back shows only the windows that belong on screen: showing them all
        // first would flash the hidden ones.
        if (!m_Closed)
            m_pWindowRegistry->ShowAll(1);
        m_pWindowRegistry->EnableAll(1);
    }
    // The derived destructor has already run, so the call-back must not reach into the derived
    // sheet.
    if (m_Closed)
        m_Closed();
}

void cEditorSheet::Finish(const char* caption)
{
    Create();
    if (!m_hSheetWnd)
        return;
    SetWindowTextSjis(m_hSheetWnd, Utf8ToSjis(caption));
    m_Buttons.Build(*this, [this] { OnOk(); }, [this] { OnCancel(); }, [this] { OnApply(); });
}

bool cEditorSheet::ApplyEnabled() const
{
    return m_Buttons.ApplyEnabled();
}

void cEditorSheet::OnApply()
{
    // A failed Apply leaves the button enabled, so the user can try again.
    if (Apply())
        m_Buttons.SetApplyEnabled(false);
}

void cEditorSheet::OnOk()
{
    if (Apply() && m_hSheetWnd)
        m_hSheetWnd->close();  // the registry deletes the sheet at the next message
}

void cEditorSheet::OnCancel()
{
    if (m_hSheetWnd)
        m_hSheetWnd->close();
}

void HideRegisteredWindows(cWindowRegistry* registry)
{
    if (!registry)
        return;
    registry->ShowAll(0);
    registry->EnableAll(0);
}
