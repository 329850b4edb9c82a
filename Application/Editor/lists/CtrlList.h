#pragma once
#include "Dialog.h"
#include "WindowRegistry.h"
#include "lists/ListInstances.h"
#include "lists/ListModel.h"
#include "lists/QtListBox.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>

#include <functional>
#include <memory>

// The edit context an element editor of the context form receives: the element of the
// current row, whether it was just inserted, and values the editor interprets.
struct cListEditContext {
    void* m_pElement = nullptr;
    int32_t m_bNew = 0;
    int32_t m_nValue[3] = {};
};
static_assert(sizeof(cListEditContext) == 24);

// What an element editor is built with.
struct cListEditorArgs {
    uint16_t m_nDialogId = 0;
    cDialog* m_pParent = nullptr;
    int32_t m_nKind = 1;
    cListEditContext* m_pContext = nullptr;  // null for the plain form
    cWindowRegistry* m_pRegistry = nullptr;
    cCtrl* m_pAnchor = nullptr;
    int32_t m_bCentre = 0;
};

// Builds the element editor of a list (the list's owner registers it); null when none.
using cListEditorFactory = std::function<cDialog*(const cListEditorArgs&)>;

// Kind 8: the editable list as a bound control of a dialog, over a list widget.
template <typename T, typename Work = CheckedVector<T>>
class cCtrlList : public cCtrl, public cListModel<T, Work> {
    using Model = cListModel<T, Work>;

public:
    cCtrlList() : cCtrl(8) {}

    void Attach(cDialog* dialog, const ListBind<T, Work>& bind)
    {
        if (!ListBeepHook())
            ListBeepHook() = [] { Beep(); };
        cCtrl::Attach(dialog, static_cast<uint16_t>(bind.m_nId));
        m_pDialog = dialog;
        if (!m_pListBox || m_pListWidget != m_hWnd) {
            // taken over once per list widget
            m_pListWidget = m_hWnd;
            m_pListBox = std::make_unique<cQtListBox>(qobject_cast<QListWidget*>(m_hWnd), dialog, bind.m_bMultiSel != 0,
                                                      [this](int32_t top) { this->m_nTopRow = top; });
            if (m_hWnd)
                SetProp(m_hWnd, "CTRL_LIST_CLASS", this);
        }
        m_pListBox->SetMultiSel(bind.m_bMultiSel != 0);
        Model::AttachModel(bind, m_pListBox.get());
    }

    void DataToCtrl() override { Model::DataToCtrl(); }
    void CtrlToData() override { Model::CtrlToData(); }
    // LBN_SELCHANGE
    void OnChange() override { Model::OnSelChange(); }
    void OnKillFocus() override { Model::OnKillFocus(); }
    // The end of every command of the owner.
    void RedrawRows() override { Model::Refresh(); }
    void OnKey(uint32_t key, LPARAM lParam, int32_t ctrlHeld) override { Model::OnKeyDown(key, lParam, ctrlHeld); }

    QMenu* PopupMenu() const { return m_pListBox ? m_pListBox->PopupMenu() : nullptr; }
    bool CursorOver() const { return m_pListBox && m_pListBox->CursorOver(); }

    // ---- element editors

    void SetEditorFactory(cListEditorFactory factory) { m_fnEditorFactory = std::move(factory); }

    // Context form.
    int32_t EditCurrent(cDialog** holder, uint16_t dialogId, cListEditContext* context, cWindowRegistry* registry,
                        int32_t windowMode, int32_t anchorFlag, cCtrl* anchor)
    {
        return OpenEditDialog(holder, dialogId, context, registry, windowMode, anchorFlag, anchor);
    }
    // Plain form.
    int32_t EditCurrent(cDialog** holder, uint16_t dialogId, cWindowRegistry* registry, int32_t windowMode,
                        int32_t anchorFlag)
    {
        return OpenEditDialog(holder, dialogId, nullptr, registry, windowMode, anchorFlag, nullptr);
    }

    // Runs the element editor modally over the current data row; 1 when closed with OK.
    int32_t OpenEditDialog(cDialog** holder, uint16_t dialogId, cListEditContext* context, cWindowRegistry* registry,
                           int32_t windowMode, int32_t anchorFlag, cCtrl* anchor)
    {
        if (Model::GetCurIndex() == -1 || !holder)
            return 0;
        ShowOthers(registry, windowMode, false);
        cListEditorArgs args;
        args.m_nDialogId = dialogId;
        args.m_pParent = m_pDialog;
        args.m_pContext = context;
        args.m_pRegistry = registry;
        args.m_pAnchor = anchor ? anchor : (anchorFlag ? this : nullptr);
        args.m_bCentre = args.m_pAnchor ? anchorFlag : 0;
        *holder = m_fnEditorFactory ? m_fnEditorFactory(args) : nullptr;
        int32_t result = 0;
        if (*holder) {
            this->m_bEditorOpen = 1;  // the context points into the working vector
            result = (*holder)->DoModal(0);
            this->m_bEditorOpen = 0;
            DeleteDialog(*holder);
        }
        if (result) {
            Model::Fill();
            Model::Refresh();
        }
        ShowOthers(registry, windowMode, true);
        return result;
    }

    // Inserts a new element before the current row and edits it; a cancelled editor takes
    // it back (0). 1 when it was kept or nothing could be inserted.
    int32_t InsertAndEdit(int32_t, cDialog** holder, uint16_t dialogId, cWindowRegistry* registry, int32_t windowMode,
                          int32_t anchorFlag)
    {
        if (!Model::InsertNew())
            return 1;
        if (!EditCurrent(holder, dialogId, registry, windowMode, anchorFlag)) {
            Model::Delete(this->m_nCurRow, 1);
            return 0;
        }
        Model::SelectNext(1);
        return 1;
    }

    // The edit button and double click of an instance's owner: its editor, window mode and
    // placement from the instance; the context form hands `context` (the owner's further
    // values set) the current element, as an existing one.
    int32_t EditCurrentAs(const ListInstance& instance, cDialog** holder, cWindowRegistry* registry,
                          cListEditContext* context = nullptr)
    {
        if (instance.form == ListEditorForm::Plain)
            return EditCurrent(holder, instance.editorId, registry, instance.windowMode,
                               instance.editAnchor == ListEditorAnchor::ListCentred ? 1 : 0);
        if (instance.form != ListEditorForm::Context || !context || Model::GetCurIndex() == -1)
            return 0;
        context->m_pElement = &this->m_pWork->CheckedAt(Model::GetCurIndex());
        context->m_bNew = 0;
        return EditInContext(instance, instance.editAnchor, holder, registry, context);
    }

    // The insert button and insert command of an instance's owner: a new element before the
    // current row, edited at once; a cancelled editor takes it back (0). 1 when it was kept
    // or nothing could be inserted.
    int32_t InsertAndEditAs(const ListInstance& instance, cDialog** holder, cWindowRegistry* registry,
                            cListEditContext* context = nullptr)
    {
        if (instance.form == ListEditorForm::Plain)
            return InsertAndEdit(0, holder, instance.editorId, registry, instance.windowMode,
                                 instance.insertAnchor == ListEditorAnchor::ListCentred ? 1 : 0);
        if (instance.form != ListEditorForm::Context || !context || !Model::InsertNew())
            return 1;
        context->m_pElement = &this->m_pWork->CheckedAt(this->m_nFirstIndex + this->m_nCurRow);
        context->m_bNew = 1;
        if (!EditInContext(instance, instance.insertAnchor, holder, registry, context)) {
            Model::Delete(this->m_nCurRow, instance.cancelCurrentOnly);
            return 0;
        }
        if (instance.selectNextAfterInsert)
            Model::SelectNext(1);
        return 1;
    }

    cDialog* m_pDialog = nullptr;

private:
    int32_t EditInContext(const ListInstance& instance, ListEditorAnchor anchor, cDialog** holder,
                          cWindowRegistry* registry, cListEditContext* context)
    {
        int32_t anchorFlag = 0;
        bool listIsAnchor = false;
        ListEditorPlacement(anchor, anchorFlag, listIsAnchor);
        return EditCurrent(holder, instance.editorId, context, registry, instance.windowMode, anchorFlag,
                           listIsAnchor ? this : nullptr);
    }

    static void ShowOthers(cWindowRegistry* registry, int32_t windowMode, bool on)
    {
        if (!registry)
            return;
        if (windowMode == 1)
            registry->ShowAll(on ? 1 : 0);
        else if (windowMode == 2)
            registry->EnableAll(on ? 1 : 0);
    }

    std::unique_ptr<cQtListBox> m_pListBox;
    HWND m_pListWidget = nullptr;
    cListEditorFactory m_fnEditorFactory;
};

// The list's popup menu on a right click over it: the row there becomes current first
// (then `selected` runs, so that the owner can show it).
template <typename T, typename Work>
void ConnectPopup(cCtrlList<T, Work>& list, std::function<void()> selected = {})
{
    auto* widget = qobject_cast<QListWidget*>(list.m_hWnd);
    if (!widget)
        return;
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QListWidget::customContextMenuRequested, widget, [&list, widget, selected](const QPoint& at) {
        QPoint global = widget->viewport()->mapToGlobal(at);
        if (list.SelectAt(global.x(), global.y()) && selected)
            selected();
        if (QMenu* menu = list.PopupMenu())
            menu->popup(global);
    });
}
