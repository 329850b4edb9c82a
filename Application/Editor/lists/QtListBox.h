#pragma once
#include "QtWin.h"
#include "lists/ListBox.h"

#include <QListWidget>
#include <QMenu>
#include <QPointer>

#include <functional>

class cWindow;

// The list box of an editable list as a list widget (extended or single selection, one
// item per scroll step). The anchor row is kept here: the widget has none to report.
// Changes made through it notify nobody: only the user's own changes reach the owner.
class cQtListBox : public cListBox {
public:
    // `onScroll` gets the top row as it was before each user scroll of the bar.
    cQtListBox(QListWidget* list, cWindow* owner, bool multiSel, std::function<void(int32_t)> onScroll);
    ~cQtListBox() override;

    void ResetContent() override;
    void AddString(const std::string& text) override;
    int32_t GetCount() const override;
    int32_t GetCurSel() const override;
    void SetCurSel(int32_t row) override;
    int32_t GetSel(int32_t row) const override;
    void SetSel(int32_t row, bool selected) override;
    int32_t GetCaretIndex() const override;
    void SetCaretIndex(int32_t row) override;
    int32_t GetAnchorIndex() const override { return m_nAnchor; }
    void SetAnchorIndex(int32_t row) override;
    int32_t GetTopIndex() const override;
    void SetTopIndex(int32_t row) override;
    void SetRedraw(bool redraw) override;
    bool HasFocus() const override;
    void SetFocus() override;
    bool HitTest(int32_t x, int32_t y) const override;
    int32_t RowAt(int32_t x, int32_t y) const override;
    void SendCommand(uint16_t id) override;
    void AddAccelerator(int32_t tableId) override;
    void LoadPopupMenu(int32_t menuId) override;

    QMenu* PopupMenu() const { return m_pMenu; }
    // Whether the mouse cursor is over the shown list.
    bool CursorOver() const;
    void SetMultiSel(bool multiSel);

private:
    bool InRange(int32_t row) const;

    QPointer<QListWidget> m_pList;
    cWindow* m_pOwner;
    QPointer<QMenu> m_pMenu;
    QPointer<QObject> m_pFilter;
    int32_t m_nAnchor = -1;
};
