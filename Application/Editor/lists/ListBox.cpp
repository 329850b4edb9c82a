/*
 * Keeps a list box's state in two vectors and a few integers, with no window behind it.
 * ResetContent and AddString change rows and selection flags together, so one range check serves
 * both. Single and extended selection share the flags but take separate paths in GetCurSel,
 * SetCurSel and Click.
 */
#include "lists/ListBox.h"

namespace {
bool InRange(int32_t row, size_t size)
{
    return row >= 0 && static_cast<size_t>(row) < size;
}
}  // namespace

void cMemListBox::ResetContent()
{
    m_Rows.clear();
    m_Selected.clear();
    m_nCaret = -1;
    m_nAnchor = -1;
    m_nTop = 0;
}

void cMemListBox::AddString(const std::string& text)
{
    m_Rows.push_back(text);
    m_Selected.push_back(false);
}

int32_t cMemListBox::GetCurSel() const
{
    // With extended selection only the caret row counts: rows 2 and 5 selected with the caret on 3
    // give -1.
    if (m_bMultiSel)
        return InRange(m_nCaret, m_Rows.size()) && m_Selected[static_cast<size_t>(m_nCaret)] ? m_nCaret : -1;
    for (size_t i = 0; i < m_Selected.size(); ++i)
        if (m_Selected[i])
            return static_cast<int32_t>(i);
    return -1;
}

void cMemListBox::SetCurSel(int32_t row)
{
    if (m_bMultiSel)
        return;
    // The flags are cleared before the range check, so -1 removes the selection while the caret
    // keeps its old row.
    m_Selected.assign(m_Rows.size(), false);
    if (InRange(row, m_Rows.size())) {
        m_Selected[static_cast<size_t>(row)] = true;
        m_nCaret = row;
    }
}

int32_t cMemListBox::GetSel(int32_t row) const
{
    return InRange(row, m_Rows.size()) && m_Selected[static_cast<size_t>(row)] ? 1 : 0;
}

void cMemListBox::SetSel(int32_t row, bool selected)
{
    if (m_bMultiSel && InRange(row, m_Rows.size()))
        m_Selected[static_cast<size_t>(row)] = selected;
}

void cMemListBox::SetCaretIndex(int32_t row)
{
    if (InRange(row, m_Rows.size()))
        m_nCaret = row;
}

void cMemListBox::SetAnchorIndex(int32_t row)
{
    if (InRange(row, m_Rows.size()))
        m_nAnchor = row;
}

void cMemListBox::SetTopIndex(int32_t row)
{
    if (InRange(row, m_Rows.size()))
        m_nTop = row;
}

bool cMemListBox::HitTest(int32_t x, int32_t y) const
{
    return x >= m_nLeft && x <= m_nLeft + m_nWidth && y >= m_nTopEdge && y <= m_nTopEdge + m_nHeight;
}

int32_t cMemListBox::RowAt(int32_t x, int32_t y) const
{
    if (!HitTest(x, y))
        return -1;
    // With the top edge at 0 and top row 5, y = 30 gives 30 / 12 + 5 = row 7.
    int32_t row = (y - m_nTopEdge) / 12 + m_nTop;
    return InRange(row, m_Rows.size()) ? row : -1;
}

void cMemListBox::Click(int32_t row, bool ctrl, bool shift)
{
    if (!InRange(row, m_Rows.size()))
        return;
    if (!m_bMultiSel) {
        SetCurSel(row);
        return;
    }
    // The anchor stays put here, so a further Shift click spans from the same row: anchor 5 and a
    // click on 2 select 2 to 5. Without an anchor the click counts as a Ctrl or plain one.
    if (shift && InRange(m_nAnchor, m_Rows.size())) {
        if (!ctrl)
            m_Selected.assign(m_Rows.size(), false);
        int32_t from = m_nAnchor < row ? m_nAnchor : row;
        int32_t to = m_nAnchor < row ? row : m_nAnchor;
        for (int32_t i = from; i <= to; ++i)
            m_Selected[static_cast<size_t>(i)] = true;
    } else if (ctrl) {
        m_Selected[static_cast<size_t>(row)] = !m_Selected[static_cast<size_t>(row)];
        m_nAnchor = row;
    } else {
        m_Selected.assign(m_Rows.size(), false);
        m_Selected[static_cast<size_t>(row)] = true;
        m_nAnchor = row;
    }
    m_nCaret = row;
}

std::vector<int32_t> cMemListBox::SelectedRows() const
{
    std::vector<int32_t> rows;
    for (size_t i = 0; i < m_Selected.size(); ++i)
        if (m_Selected[i])
            rows.push_back(static_cast<int32_t>(i));
    return rows;
}
