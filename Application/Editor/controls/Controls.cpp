/*
 * Implements the bound controls on Qt widgets while keeping the Win32 style of messages and
 * handles. A numeric edit is guarded by an event filter that vets typed and composed characters
 * before the widget sees them; filter and control can each be destroyed first, so each tells the
 * other. The check box and combo helpers cast the handle to the widget type they need and do
 * nothing, or return a neutral value, when it does not fit. CtrlRef rows translate command
 * notifications into handler calls.
 */
#include "controls/Controls.h"

#include "Dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

// Stands between the numeric edit box and its typing: characters the control does not
// take are swallowed, and the input method's full-width digits arrive as typed digits.
class EditValFilter : public QObject {
public:
    // The edit is the parent, so Qt deletes the filter together with the widget.
    EditValFilter(cCtrlEditValBase* control, QWidget* edit) : QObject(edit), control_(control), edit_(edit)
    {
        edit->installEventFilter(this);
    }

    // The edit box is going away (or the control is): the control lets go of the window.
    ~EditValFilter() override
    {
        // The handle is compared first because the control may have been attached to another
        // window since; that newer handle must stay.
        if (control_ && control_->m_hWnd == edit_) {
            RemoveProp(edit_, "CTRL_EDITVAL_CLASS");
            control_->m_hWnd = nullptr;
        }
    }

    // Must precede deletion by the control's destructor, otherwise the filter's destructor would
    // reach back into a control being destroyed.
    void Release() { control_ = nullptr; }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!control_ || object != edit_)
            return false;
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Shortcuts and keys without a character pass (as they never arrive as WM_CHAR).
            if (key->key() == Qt::Key_Delete || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)))
                return false;
            // One refused character swallows the whole key press. Keys without text, such as the
            // arrows, skip the loop and pass.
            for (QChar c : key->text())
                if (!AcceptsEditChar(c.unicode(), control_->m_bReal != 0))
                    return true;
            return false;
        }
        if (event->type() == QEvent::InputMethod) {
            auto* input = static_cast<QInputMethodEvent*>(event);
            if (input->commitString().isEmpty())
                return false;
            std::string typed = FullWidthToAscii(QStringToSjisLossy(input->commitString()));
            QInputMethodEvent end;  // the composition shown in the field ends
            QApplication::sendEvent(edit_, &end);
            // Each character is sent as its own key press and so comes back through this filter,
            // where the KeyPress branch drops the unsuitable ones. Returning true afterwards keeps
            // the original commit text from being inserted as well.
            for (char c : typed) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
                QApplication::sendEvent(edit_, &press);
            }
            return true;
        }
        return false;
    }

private:
    cCtrlEditValBase* control_;
    QWidget* edit_;
};

cCtrlEditValBase::~cCtrlEditValBase()
{
    // The QPointer is null if the edit box went first and took the filter with it.
    if (m_pFilter) {
        m_pFilter->Release();
        delete m_pFilter.data();
    }
}

void cCtrlEditValBase::Subclass()
{
    // Attaching again to the same window keeps the existing filter; a second one would handle
    // every key twice.
    if (!m_hWnd || (m_pFilter && m_pFilter->parent() == m_hWnd))
        return;
    SetProp(m_hWnd, "CTRL_EDITVAL_CLASS", this);
    m_pFilter = new EditValFilter(this, m_hWnd);
}

std::string cCtrlEditValBase::ReadText() const
{
    return GetWindowTextSjis(m_hWnd);
}

void cCtrlEditValBase::WriteText(const std::string& text)
{
    SetWindowTextSjis(m_hWnd, text);
    Reread();
}

void cCtrlEditValBase::NotifyChange()
{
    // EN_CHANGE is the code that CtrlRef counts as a change of an edit; EN_UPDATE goes ahead of
    // it, as with a native edit box.
    for (uint32_t code : {EN_UPDATE, EN_CHANGE})
        SendMessage(m_hOwnerWnd, WM_COMMAND, MakeWParam(m_wId, code), reinterpret_cast<LPARAM>(m_hWnd));
}

void cTextEdit::Attach(cWindow* dialog, const TextBind& bind)
{
    m_nEditType = 2;
    cCtrlText::Attach(dialog, bind);
}

void cTextEdit::SetText(const std::string& text)
{
    SetDlgItemString(m_hOwnerWnd, m_wId, text);
    m_strPrevious = text;
    m_bAttaching = 1;
    OnChange();
    m_bAttaching = 0;
}

void cTextEdit::GetText(std::string& text) const
{
    // With a limit of 11, double-byte text gets 21 bytes, which is ten two-byte characters and one
    // byte more; otherwise the limit itself is the byte count.
    int32_t length = m_bDoubleByte ? 2 * m_nMaxLength - 1 : m_nMaxLength;
    GetDlgItemString(m_hOwnerWnd, m_wId, text, length);
}

void cCtrlPicture::Attach(cWindow* dialog, const PictureBind& bind)
{
    cCtrl::Attach(dialog, static_cast<uint16_t>(bind.m_nId));
    int32_t width = 0, height = 0;
    // Both sizes must be nonzero; if either is 0, the control's own client size is used.
    if (bind.m_nWidth && bind.m_nHeight) {
        Resize(bind.m_nWidth, bind.m_nHeight);
        width = bind.m_nWidth;
        height = bind.m_nHeight;
    } else if (m_hWnd) {
        QRect client = m_hWnd->contentsRect();
        width = client.width();
        height = client.height();
    }
    // The old buffer goes even if no new one follows, so a picture without a size has nothing for
    // Present to show.
    m_bmpBack.Release();
    if (width > 0 && height > 0)
        m_bmpBack.Create(width, height, 32, 0);
}

void cCtrlPicture::MoveTo(int32_t x, int32_t y)
{
    if (!m_hWnd)
        return;
    m_hWnd->move(x, y);
    StorePos();
}

void cCtrlPicture::Present()
{
    auto* label = qobject_cast<QLabel*>(m_hWnd);
    if (!label || m_bmpBack.IsEmpty())
        return;
    label->setPixmap(QPixmap::fromImage(m_bmpBack.Image()));
}

void SetCheckState(HWND control, int32_t state)
{
    auto* box = qobject_cast<QCheckBox*>(control);
    if (!box)
        return;
    // A state other than 0 or 2 shows as ticked, so a stored 5 would read back as 1.
    box->setCheckState(state == 0 ? Qt::Unchecked : state == 2 ? Qt::PartiallyChecked : Qt::Checked);
}

int32_t GetCheckState(HWND control)
{
    auto* box = qobject_cast<QCheckBox*>(control);
    if (!box)
        return 0;
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void SetComboItems(HWND control, const std::vector<std::string>& items)
{
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!combo)
        return;
    // Clearing and filling would otherwise emit selection changes that look like the user's.
    QSignalBlocker blocker(combo);
    combo->clear();
    for (const std::string& item : items)
        combo->addItem(SjisToQString(item));
    // Qt selects the first item added to an empty combo box; this undoes it, leaving the choice to
    // the caller.
    combo->setCurrentIndex(-1);
}

int32_t GetComboSel(HWND control)
{
    auto* combo = qobject_cast<QComboBox*>(control);
    return combo ? combo->currentIndex() : -1;
}

int32_t SetComboSel(HWND control, int32_t position)
{
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!combo)
        return -1;
    bool valid = position >= 0 && position < combo->count();
    // An invalid position clears the selection, which cCtrlCombo's Adjust then repairs. With first
    // value 1 and three items, value 7 is position 6: nothing is selected, that reads as 0, and
    // Adjust picks value 1.
    combo->setCurrentIndex(valid ? position : -1);
    return valid ? position : -1;
}

std::vector<std::string> ItemsOfArray(const char* const* items)
{
    std::vector<std::string> texts;
    for (; items && *items && **items; ++items)
        texts.emplace_back(*items);
    return texts;
}

void cCtrlSlider::Attach(cWindow* dialog, const SliderBind& bind)
{
    cCtrl::Attach(dialog, bind.m_nId);
    m_pValue = bind.m_pValue;
    m_Min = bind.m_nMin;
    m_Max = bind.m_nMax;
    m_nPageSize = bind.m_nPageSize;
    m_nLineSize = bind.m_nLineSize;
    // The trackbar takes its range as two 16-bit halves.
    SetTrackbarRange(m_hWnd, static_cast<int16_t>(m_Min), static_cast<int16_t>(m_Max));
    SetTrackbarPageSize(m_hWnd, m_nPageSize);
    SetTrackbarLineSize(m_hWnd, m_nLineSize);
    int32_t value = m_pValue ? *m_pValue : 0;
    // The position follows the range, since a trackbar holds its position within the range in
    // force.
    SetTrackbarPos(m_hWnd, value);
    if (bind.m_nEditId) {
        // The partner edit is bound to the same field and limits, without an up-down control; step
        // 1 means no decimals.
        m_Edit.Attach(dialog, EditValBind<int32_t>(bind.m_nEditId, m_pValue, m_Min, m_Max, 0, 1));
        m_Edit.SetValue(value);
    }
    SetPos(value);
}

void cCtrlSlider::Enable(int32_t enable)
{
    EnableWindow(m_hWnd, enable != 0);
    m_Edit.Enable(enable);
}

void cCtrlSlider::DataToCtrl()
{
    if (m_pValue)
        SetPos(*m_pValue);
}

void cCtrlSlider::CtrlToData()
{
    // The trackbar's position is stored, not the partner edit's text.
    if (m_pValue)
        *m_pValue = GetPos();
}

int32_t cCtrlSlider::OnScroll(uint32_t, WPARAM, LPARAM lParam)
{
    // Scroll messages carry the sending control in lParam, so those of other trackbars are ignored
    // here.
    if (m_hWnd && lParam == reinterpret_cast<LPARAM>(m_hWnd) && m_Edit.m_hWnd)
        m_Edit.SetValue(GetPos());
    return 0;
}

void cCtrlSlider::SetPos(int32_t position)
{
    SetTrackbarPos(m_hWnd, position);
    if (m_Edit.m_hWnd)
        m_Edit.SetValue(position);
}

int32_t cCtrlSlider::GetPos() const
{
    return GetTrackbarPos(m_hWnd);
}

int32_t CtrlRef::IsChangeCommand(WPARAM wParam) const
{
    if (LoWord(wParam) != m_nId)
        return 0;
    uint32_t code = HiWord(wParam);
    // The numbers are the kinds the control classes pass to cCtrl; a kind not listed, such as the
    // slider's 10, does not report a change here.
    switch (m_nKind) {
    case 1:
    case 5: return code == BN_CLICKED;
    case 2:
    case 3: return code == EN_CHANGE;
    case 7: return code == CBN_SELCHANGE;
    case 8: return code == LBN_SELCHANGE;
    default: return 0;
    }
}

int32_t CallChangedCtrlRef(const std::vector<CtrlRef>& rows, cDialog* dialog, WPARAM wParam)
{
    // The search ends at the first match even if its handler is null, so a later row for the same
    // control and notification is not reached.
    for (const CtrlRef& row : rows)
        if (row.IsChangeCommand(wParam)) {
            if (row.m_pfnHandler)
                row.m_pfnHandler(dialog);
            return 1;
        }
    return 0;
}
