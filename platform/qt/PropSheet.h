#pragma once
#include "Dialog.h"

#include "framework/CheckedVector.h"

// The editor's modeless property sheet: a window with tabs whose pages are dialogs.
class cPropSheet {
public:
    cPropSheet(int32_t modeless, cWindow* parent, cWindowRegistry* registry);
    virtual ~cPropSheet();
    cPropSheet(const cPropSheet&) = delete;
    cPropSheet& operator=(const cPropSheet&) = delete;

    void Create();
    void SetCurPage(int index);
    int GetCurPage() const;
    void PaintCurPage();
    void DestroySheetWindow();
    // Sizes the window to its largest page (and what lies under the tabs) and centres it
    // over its owner, inside the work area: pages taller or wider than the room scroll in
    // their tabs.
    void FitOnScreen();
    void AddStyle(uint32_t bits);
    void RemoveStyle(uint32_t bits);

    int32_t m_bModeless = 0;
    HWND m_hParentWnd = nullptr;
    cWindow* m_pParent = nullptr;
    void* m_pRegistryKey = nullptr;
    cWindowRegistry* m_pWindowRegistry = nullptr;
    CheckedVector<cDialog*> m_Pages;
    std::vector<HWND> m_PageHandles;
    HWND m_hSheetWnd = nullptr;
};

// The current page of a sheet window; none once the user has closed the sheet.
HWND PropSheetCurrentPage(HWND sheet);
