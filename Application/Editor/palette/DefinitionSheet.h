#pragma once
#include "PropSheet.h"
#include "controls/SheetButtons.h"
#include "framework/MessageBox.h"
#include "palette/DefinitionHolder.h"

#include <QObject>
#include <QTabWidget>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

// A definition window of several pages (characters, items) with OK, cancel and apply:
// the current window of its kind while it lives, cancelled when the registry releases
// it, the page shown last kept in `*m_pLastPage`. `Sheet` is the window class, `T` the
// definition it edits and `Holder` the slot that holds the open window.
template <typename Sheet, typename T, int32_t Kind, std::unique_ptr<Sheet>& (*Holder)()>
class cDefinitionSheet : public cPropSheet, public cDefinitionWindow {
public:
    cDefinitionSheet(PaletteProject& project, cWindowRegistry* registry, int32_t* lastPage,
                     std::function<void()> onClosed)
        : cPropSheet(1, nullptr, registry), m_Project(project), m_pLastPage(lastPage), m_OnClosed(std::move(onClosed))
    {
        SetCurrentDefinitionWindow(this, Kind);
        m_pRegistryKey = this;
        if (registry)
            registry->AddSheetEntry(this, [] {
                if (Holder())
                    Holder()->Finish(false);
            });
    }

    ~cDefinitionSheet() override
    {
        QObject::disconnect(m_TabChange);
        m_Buttons.Detach();
        ClearCurrentDefinitionWindow(this);
        for (cDialog* page : m_Pages)
            DeleteDialog(page);
        m_Pages.clear();
    }

    int32_t DefinitionKind() const override { return Kind; }
    int32_t CurrentPage() const override { return GetCurPage(); }

    // The edit goes back to its origin.
    virtual void Apply() = 0;

    // OK (apply, then close) and cancel (close).
    void Finish(bool apply)
    {
        if (m_bClosed)
            return;
        if (apply)
            Apply();
        else if (m_pLastPage)
            *m_pLastPage = m_nShownPage;
        m_bClosed = true;
        StoreClipboards();
        if (m_hSheetWnd)
            m_hSheetWnd->hide();
        CloseHeldDefinitionWindow(static_cast<Sheet*>(this), Holder, m_pWindowRegistry, EditTargetOf<T>(),
                                  m_OnClosed);
    }

    PaletteProject& m_Project;
    int32_t* m_pLastPage;
    std::function<void()> m_OnClosed;
    cSheetButtons m_Buttons;
    int32_t m_nShownPage = 0;
    bool m_bClosed = false;
    QMetaObject::Connection m_TabChange;

protected:
    // The pages, made with new (std::nothrow), become the sheet's; when one could not be
    // made none is kept and the shortage is told (false).
    bool TakePages(std::initializer_list<cDialog*> pages)
    {
        for (cDialog* page : pages)
            if (!page) {
                for (cDialog* made : pages)
                    DeleteDialog(made);
                ReportOutOfMemory();
                return false;
            }
        for (cDialog* page : pages)
            m_Pages.push_back(page);
        return true;
    }

    // Builds the window of the pages taken with its title and buttons, and shows the page
    // shown last.
    void Open(const char* title)
    {
        Create();
        if (!m_hSheetWnd)
            return;
        SetWindowTextSjis(m_hSheetWnd, title);
        m_Buttons.Build(*this, [this] { Finish(true); }, [this] { Finish(false); }, [this] { Apply(); });
        if (auto* tabs = m_hSheetWnd->findChild<QTabWidget*>("#SHEET_TABS"))
            m_TabChange = QObject::connect(tabs, &QTabWidget::currentChanged, m_hSheetWnd, [this](int index) {
                LeavePage(m_nShownPage);
                m_nShownPage = index;
                ShowPage(index);
            });
        const int32_t last = m_pLastPage ? *m_pLastPage : 0;
        if (last > 0 && static_cast<size_t>(last) < m_Pages.size())
            SetCurPage(last);
    }

    // The user leaves the page `index` for another, which is then shown.
    virtual void LeavePage(int32_t index) = 0;
    virtual void ShowPage(int32_t index) = 0;
    // On closing: the pages' clipboards into the program-wide ones.
    virtual void StoreClipboards() = 0;
};
