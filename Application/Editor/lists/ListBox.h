#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the editable list needs of its list box: rows, selection, caret, anchor, top row,
// focus, the row under a screen point, and the owner's command channel. The Qt adaptor
// drives a list widget; cMemListBox keeps the same state in memory.
class cListBox {
public:
    virtual ~cListBox() = default;

    virtual void ResetContent() = 0;
    virtual void AddString(const std::string& text) = 0;
    virtual int32_t GetCount() const = 0;
    // Single selection: the selected row, -1 for none; SetCurSel(-1) removes it. A list
    // with extended selection ignores SetCurSel.
    virtual int32_t GetCurSel() const = 0;
    virtual void SetCurSel(int32_t row) = 0;
    // Extended selection; rows outside the list are ignored.
    virtual int32_t GetSel(int32_t row) const = 0;
    virtual void SetSel(int32_t row, bool selected) = 0;
    virtual int32_t GetCaretIndex() const = 0;
    virtual void SetCaretIndex(int32_t row) = 0;
    virtual int32_t GetAnchorIndex() const = 0;
    virtual void SetAnchorIndex(int32_t row) = 0;
    virtual int32_t GetTopIndex() const = 0;
    virtual void SetTopIndex(int32_t row) = 0;
    virtual void SetRedraw(bool redraw) = 0;

    virtual bool HasFocus() const = 0;
    virtual void SetFocus() = 0;
    // Whether a screen point lies on the list box (edges included), and the row shown
    // there (-1 for none).
    virtual bool HitTest(int32_t x, int32_t y) const = 0;
    virtual int32_t RowAt(int32_t x, int32_t y) const = 0;

    // WM_COMMAND with the id to the owner dialog, synchronously.
    virtual void SendCommand(uint16_t id) = 0;
    // Appends the accelerator table to the owner with the list box as target.
    virtual void AddAccelerator(int32_t tableId) = 0;
    // Loads the menu resource's first submenu as the list's popup menu.
    virtual void LoadPopupMenu(int32_t menuId) = 0;
};

// A list box in memory with the behaviour of the system's: the list of a window that is
// never shown, and the view of the model tests. Row height is 12 pixels from the top.
class cMemListBox : public cListBox {
public:
    explicit cMemListBox(bool multiSel) : m_bMultiSel(multiSel) {}

    void ResetContent() override;
    void AddString(const std::string& text) override;
    int32_t GetCount() const override { return static_cast<int32_t>(m_Rows.size()); }
    int32_t GetCurSel() const override;
    void SetCurSel(int32_t row) override;
    int32_t GetSel(int32_t row) const override;
    void SetSel(int32_t row, bool selected) override;
    int32_t GetCaretIndex() const override { return m_nCaret; }
    void SetCaretIndex(int32_t row) override;
    int32_t GetAnchorIndex() const override { return m_nAnchor; }
    void SetAnchorIndex(int32_t row) override;
    int32_t GetTopIndex() const override { return m_nTop; }
    void SetTopIndex(int32_t row) override;
    void SetRedraw(bool redraw) override { m_bRedraw = redraw; }
    bool HasFocus() const override { return m_bFocus; }
    void SetFocus() override { m_bFocus = true; }
    bool HitTest(int32_t x, int32_t y) const override;
    int32_t RowAt(int32_t x, int32_t y) const override;
    void SendCommand(uint16_t id) override { m_Sent.push_back(id); }
    void AddAccelerator(int32_t tableId) override { m_Accelerators.push_back(tableId); }
    void LoadPopupMenu(int32_t menuId) override { m_nMenu = menuId; }

    // A user's click: plain (only this row), with Ctrl (toggle) or with Shift (anchor
    // to row); the caret moves to the row.
    void Click(int32_t row, bool ctrl, bool shift);
    std::vector<int32_t> SelectedRows() const;

    bool m_bMultiSel;
    std::vector<std::string> m_Rows;
    std::vector<bool> m_Selected;
    int32_t m_nCaret = -1;
    int32_t m_nAnchor = -1;
    int32_t m_nTop = 0;
    bool m_bRedraw = true;
    bool m_bFocus = false;
    int32_t m_nLeft = 0, m_nTopEdge = 0, m_nWidth = 100, m_nHeight = 120;  // screen rectangle
    std::vector<uint16_t> m_Sent;
    std::vector<int32_t> m_Accelerators;
    int32_t m_nMenu = 0;
};
