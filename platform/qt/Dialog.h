#pragma once
#include "Ctrl.h"
#include "Window.h"
#include "WindowRegistry.h"

#include "framework/CheckedVector.h"

#include <memory>
#include <utility>

class cPropSheet;

// Base of every dialog, page and tool window: built from its dialog template, modal or
// modeless, with its bound controls, an optional pair of scroll bars of its own and the
// keyboard hook. The object is kept in the window property "DLG_CLASS".
class cDialog : public cWindow {
public:
    cDialog(uint16_t templateId, cDialog* parent, int32_t kind, cWindowRegistry* registry);
    cDialog(uint16_t templateId, cDialog* parent, int32_t kind, cWindowRegistry* registry, cCtrl* owner,
            int32_t centre);
    ~cDialog() override;

    void OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void RedrawList() override;
    virtual LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
    virtual void OnInitDialog();

    void Setup(uint16_t templateId, cDialog* parent, cWindowRegistry* registry);
    int32_t DoModal(int32_t flags);
    void Create(int32_t flags, int32_t show);
    void Close(int32_t result);
    void Destroy();
    void RestoreOwners();
    void DataToControls();
    void DataToControlsExcept(const cCtrl* control);
    void OnDataChanged(int32_t unused);
    void OnControlChanged(const cCtrl* control);
    void ControlsToData();
    uint16_t GetChangedControlId(WPARAM wParam) const;
    void DragScroll(int32_t* horizontal, int32_t* vertical);
    virtual int32_t CanCommand(int32_t command) { return 1; }
    static void SetDialogScrollIds(uint16_t horizontal, uint16_t vertical);
    static void ReportResourceShortage();
    // Builds the window of a page inside a property sheet (the sheet calls this).
    void CreatePage(HWND container);

    int32_t m_bModeless = 0;
    int32_t m_nOpenFlags = 0;
    int32_t m_bAttached = 0;  // the object is stored in its window's "DLG_CLASS"
    int32_t m_nResult = 0;
    cHook m_Hook;
    cDialog* m_pParentDialog = nullptr;
    cPropSheet* m_pSheet = nullptr;
    cCtrl m_PagePicture{4};
    cCtrlScroll m_HScroll;
    ScrollDescriptor m_HScrollDesc;
    cCtrlScroll m_VScroll;
    ScrollDescriptor m_VScrollDesc;
    int32_t m_bChanged = 0;
    CheckedVector<cCtrl*> m_Controls;

    static uint16_t HScrollId;
    static uint16_t VScrollId;

private:
    HWND BuildWindow(HWND parent, bool dialog);
    void PlaceScrollBars();
    void HideOrDisableOwners();
    // Without a sizing border and sizes of its own, the dialog keeps the size it is laid out in.
    bool HasFixedSize(uint32_t style) const;
    int32_t ScrollOwnBar(cCtrlScroll& bar, uint32_t request, int32_t track);
};

// Lets a dialog object go in two steps: its window is destroyed while the whole object
// still takes the WM_DESTROY (where a derived window stores its placement or clipboards),
// then the object is deleted. Every owner of a dialog lets it go this way.
struct DialogDeleter {
    void operator()(cDialog* dialog) const;
};
template <typename T>
using DialogPtr = std::unique_ptr<T, DialogDeleter>;
template <typename T>
void DeleteDialog(T*& dialog)
{
    DialogDeleter()(std::exchange(dialog, nullptr));
}
