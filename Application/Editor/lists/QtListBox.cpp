/*
 * Puts a Qt list widget behind the list box interface that the editable lists use. The constructor
 * sets the widget up and hangs an event filter on it, which records the anchor row, holds back
 * some input and passes the right button's release to the owner window. Calls that change rows,
 * selection or caret block the widget's signals meanwhile, so code driving the list does not set
 * off the handlers meant for the user. The widget is held by a guarded pointer, and the methods do
 * nothing or return a neutral value once it is gone.
 */
#include "lists/QtListBox.h"

#include "MenuRegistry.h"
#include "Window.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {

// Follows the anchor of the user's clicks (a click without Shift moves it), and keeps the
// widget's own copy key off the system clipboard: the list's keys are its commands. The
// widget keeps the right button's release; its owner still hears of it (unless the list
// opens its menu by itself).
class AnchorFilter : public QObject {
public:
    AnchorFilter(QListWidget* list, int32_t* anchor, cWindow* owner)
        : QObject(list), list_(list), anchor_(anchor), owner_(owner)
    {
    }

    // Returning true swallows the event, false lets the widget have it. Mouse events arrive at the
    // viewport and keys at the list itself, which is why the filter sits on both.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && object == list_)
            return static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy);
        if (event->type() == QEvent::MouseButtonRelease && object == list_->viewport())
            ForwardRightRelease(static_cast<QMouseEvent*>(event));
        // The double click counts as a press too, since Qt sends it in place of the second press
        // of a quick pair.
        const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        // A right click selects nothing by itself (a selection is a change the sheet hears of).
        if (press && object == list_->viewport() && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
        if (event->type() == QEvent::MouseButtonPress && object == list_->viewport()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!(mouse->modifiers() & Qt::ShiftModifier)) {
                // The event's position is already in viewport coordinates, as indexAt wants. A
                // click below the last row gives no valid index and leaves the anchor where it
                // was.
                QModelIndex index = list_->indexAt(mouse->position().toPoint());
                if (index.isValid())
                    *anchor_ = index.row();
            }
        }
        return false;
    }

private:
    void ForwardRightRelease(QMouseEvent* mouse) const
    {
        if (mouse->button() != Qt::RightButton || !owner_ || !owner_->m_hWnd ||
            list_->contextMenuPolicy() == Qt::CustomContextMenu)
            return;
        // The release carries a position in the viewport, but WM_RBUTTONUP needs one in the
        // owner's window, so it goes by way of screen coordinates.
        const QPoint at = owner_->m_hWnd->mapFromGlobal(mouse->globalPosition().toPoint());
        SendMessage(owner_->m_hWnd, WM_RBUTTONUP, 0, MakeLParam(at.x(), at.y()));
    }

    QListWidget* list_;
    int32_t* anchor_;
    cWindow* owner_;
};

}  // namespace

cQtListBox::cQtListBox(QListWidget* list, cWindow* owner, bool multiSel, std::function<void(int32_t)> onScroll)
    : m_pList(list), m_pOwner(owner)
{
    if (!list)
        return;
    // Scrolling by item makes the bar's value a row number. GetTopIndex and SetTopIndex depend on
    // it.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Long rows are cut at the edge unless the list box asks for a horizontal bar.
    if (!(GetWindowStyle(list) & WS_HSCROLL))
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Sorting would move rows away from the order in which AddString appended them, and row
    // numbers would no longer match the owner's data.
    list->setSortingEnabled(false);
    SetMultiSel(multiSel);
    // The filter writes straight into m_nAnchor, so it must not outlive this object although the
    // widget is its parent.
    auto* filter = new AnchorFilter(list, &m_nAnchor, owner);
    list->installEventFilter(filter);
    list->viewport()->installEventFilter(filter);
    m_pFilter = filter;
    // Qt emits actionTriggered before the bar takes its new value, so GetTopIndex still reads the
    // old row here. setValue does not emit it, so SetTopIndex causes no callback. With the filter
    // as context, the connection ends when the filter is deleted and the captured this is not used
    // afterwards.
    QObject::connect(list->verticalScrollBar(), &QScrollBar::actionTriggered, filter,
                     [this, onScroll](int) { onScroll(GetTopIndex()); });
}

cQtListBox::~cQtListBox()
{
    // If the widget went first, it took the filter along as its child. The guarded pointer is then
    // null and the delete does nothing.
    delete m_pFilter.data();
    delete m_pMenu.data();
}

void cQtListBox::SetMultiSel(bool multiSel)
{
    if (m_pList)
        m_pList->setSelectionMode(multiSel ? QAbstractItemView::ExtendedSelection
                                           : QAbstractItemView::SingleSelection);
}

bool cQtListBox::InRange(int32_t row) const
{
    return m_pList && row >= 0 && row < m_pList->count();
}

void cQtListBox::ResetContent()
{
    // QSignalBlocker accepts null, so it may stand before the check of the widget.
    QSignalBlocker quiet(m_pList.data());
    if (m_pList)
        m_pList->clear();
    m_nAnchor = -1;
}

void cQtListBox::AddString(const std::string& text)
{
    QSignalBlocker quiet(m_pList.data());
    if (!m_pList)
        return;
    // A row is one line: the breaks of a message text do not split it.
    QString row = SjisToQString(text);
    // The pair must go first: "A\r\nB" becomes "A B", whereas replacing the single characters
    // first would leave two spaces.
    row.replace(QLatin1String("\r\n"), QLatin1String(" "));
    row.replace(QLatin1Char('\r'), QLatin1Char(' '));
    row.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_pList->addItem(row);
}

int32_t cQtListBox::GetCount() const
{
    return m_pList ? m_pList->count() : 0;
}

// Returns the first selected row, not the caret row. With rows 2 and 5 selected the result is 2;
// with none it is -1.
int32_t cQtListBox::GetCurSel() const
{
    if (!m_pList)
        return -1;
    for (int32_t row = 0; row < m_pList->count(); ++row)
        if (m_pList->item(row)->isSelected())
            return row;
    return -1;
}

// Works in single selection only; a multiple selection is set through SetSel. A row out of range,
// such as -1, clears both selection and caret.
void cQtListBox::SetCurSel(int32_t row)
{
    QSignalBlocker quiet(m_pList.data());
    if (!m_pList || m_pList->selectionMode() != QAbstractItemView::SingleSelection)
        return;
    if (InRange(row)) {
        m_pList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    } else {
        m_pList->clearSelection();
        m_pList->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    }
}

int32_t cQtListBox::GetSel(int32_t row) const
{
    return InRange(row) && m_pList->item(row)->isSelected() ? 1 : 0;
}

void cQtListBox::SetSel(int32_t row, bool selected)
{
    QSignalBlocker quiet(m_pList.data());
    if (InRange(row) && m_pList->item(row)->isSelected() != selected)
        m_pList->item(row)->setSelected(selected);
}

int32_t cQtListBox::GetCaretIndex() const
{
    return m_pList ? m_pList->currentRow() : -1;
}

void cQtListBox::SetCaretIndex(int32_t row)
{
    QSignalBlocker quiet(m_pList.data());
    // NoUpdate moves the caret and leaves the selection alone.
    if (InRange(row))
        m_pList->setCurrentRow(row, QItemSelectionModel::NoUpdate);
}

void cQtListBox::SetAnchorIndex(int32_t row)
{
    if (InRange(row))
        m_nAnchor = row;
}

int32_t cQtListBox::GetTopIndex() const
{
    return m_pList ? m_pList->verticalScrollBar()->value() : 0;
}

void cQtListBox::SetTopIndex(int32_t row)
{
    if (InRange(row))
        m_pList->verticalScrollBar()->setValue(row);
}

void cQtListBox::SetRedraw(bool redraw)
{
    if (m_pList)
        m_pList->setUpdatesEnabled(redraw);
}

bool cQtListBox::HasFocus() const
{
    return m_pList && GetFocus() == m_pList;
}

void cQtListBox::SetFocus()
{
    if (m_pList)
        m_pList->setFocus(Qt::MouseFocusReason);
}

// Takes screen coordinates and counts the far edges as inside: a list at x 10 with width 100
// accepts 10 to 110.
bool cQtListBox::HitTest(int32_t x, int32_t y) const
{
    if (!m_pList)
        return false;
    QPoint origin = m_pList->mapToGlobal(QPoint(0, 0));
    return x >= origin.x() && x <= origin.x() + m_pList->width() && y >= origin.y() &&
           y <= origin.y() + m_pList->height();
}

bool cQtListBox::CursorOver() const
{
    return m_pList && m_pList->isVisible() && m_pList->rect().contains(m_pList->mapFromGlobal(QCursor::pos()));
}

int32_t cQtListBox::RowAt(int32_t x, int32_t y) const
{
    if (!m_pList)
        return -1;
    // The point is in screen coordinates and goes to the viewport, not the list, because the frame
    // shifts the two against each other.
    QModelIndex index = m_pList->indexAt(m_pList->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? index.row() : -1;
}

void cQtListBox::SendCommand(uint16_t id)
{
    // The high word is 0, as for a command chosen from a menu.
    if (m_pOwner && m_pOwner->m_hWnd)
        SendMessage(m_pOwner->m_hWnd, WM_COMMAND, MakeWParam(id, 0), 0);
}

void cQtListBox::AddAccelerator(int32_t tableId)
{
    if (m_pOwner)
        m_pOwner->AddAccelerator(m_pList, tableId);
}

void cQtListBox::LoadPopupMenu(int32_t menuId)
{
    // The old popup is deleted first, so a second call does not leave it behind.
    delete m_pMenu.data();
    m_pMenu = LoadMenuPopup(menuId, 0, m_pOwner ? m_pOwner->m_hWnd : nullptr);
}
