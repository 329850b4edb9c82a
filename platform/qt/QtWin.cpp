/*
 * Puts a Win32-style window interface on Qt widgets: an HWND is a QWidget pointer, and its
 * messages go to the cMessageTarget kept on the widget as a property. BuildControls turns a dialog
 * template into widgets and links their Qt signals to WM_COMMAND, WM_NOTIFY and scroll messages
 * for the dialog. SendMessage calls the target at once; PostMessage queues a Qt event that a
 * filter on the application later passes to SendMessage. Styles, last texts and scroll ranges live
 * in dynamic properties. The setters of text, trackbar and scroll positions block Qt signals, so
 * changes by the program are not reported as the user's.
 */
#include "QtWin.h"

#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextCursor>
#include <QVariant>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

// A registered type keeps these events apart from Qt's own, so DeliverPostedMessages can flush
// them alone and the filter can cast on the type.
const QEvent::Type kMessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// One queued message. Qt owns it once posted and deletes it after delivery. The cast in
// MessageFilter relies on no other class using kMessageEventType.
class MessageEvent : public QEvent {
public:
    MessageEvent(uint32_t message, WPARAM wParam, LPARAM lParam)
        : QEvent(kMessageEventType), message(message), wParam(wParam), lParam(lParam)
    {
    }
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

// Virtual keys now held, filled by MessageFilter and SetAsyncKeyDown. As a set it counts a key
// once, even when the filter sees the same press again on its way up through parent widgets.
std::set<uint32_t> g_keysDown;
MouseButtons DefaultMouseButtons()
{
    Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    return {(buttons & Qt::LeftButton) != 0, (buttons & Qt::RightButton) != 0};
}
// Starts as the default and goes back to it when SetMouseButtonSource gets null, so
// GetMouseButtons can call it unchecked. g_cursorSource follows the same rule.
MouseButtonSource g_mouseSource = DefaultMouseButtons;
QPoint DefaultCursorPos()
{
    return QCursor::pos();
}
CursorPosSource g_cursorSource = DefaultCursorPos;
std::function<void()> g_beepHook;
std::function<void(const std::vector<std::string>&)> g_programStartHook;

// Delivers posted messages and keeps the held keys.
class MessageFilter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Returning true ends the event here, so the widget's own event handlers do not see it. A
        // message for an object that is no widget is dropped.
        if (event->type() == kMessageEventType) {
            auto* message = static_cast<MessageEvent*>(event);
            if (auto* widget = qobject_cast<QWidget*>(object))
                SendMessage(widget, message->message, message->wParam, message->lParam);
            return true;
        }
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            uint32_t vk = VirtualKeyFromQt(key->key());
            // Auto-repeat can arrive as pairs of release and press; skipping both keeps a held key
            // in the set without gaps. Keys that have no virtual code give 0 and are not tracked.
            if (vk && !key->isAutoRepeat()) {
                if (event->type() == QEvent::KeyPress)
                    g_keysDown.insert(vk);
                else
                    g_keysDown.erase(vk);
            }
        }
        // Keys are only watched here; the widget still has to receive them.
        return false;
    }
};

// Does nothing while there is no QApplication, and the next call tries again. qApp owns the
// filter, and the QPointer turns null when it dies, so a later application object gets a new one.
void EnsureMessageFilter()
{
    static QPointer<MessageFilter> filter;
    if (!filter && qApp) {
        filter = new MessageFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

// Built on first use, so a template registered during static initialization finds the map ready.
// Pointers from FindDialogTemplate stay valid as other ids are added, because map nodes do not
// move.
std::map<uint16_t, DialogTemplate>& Templates()
{
    static std::map<uint16_t, DialogTemplate> templates;
    return templates;
}

// An HACCEL points at a table inside this map; adding other ids leaves it valid, and registering
// the same id again changes the table it points to.
std::map<int, AcceleratorTable>& Accelerators()
{
    static std::map<int, AcceleratorTable> tables;
    return tables;
}

struct KeyPair {
    int qt;
    uint32_t vk;
};
// Read in both directions, first match wins, so order matters where one virtual key has two Qt
// keys: VK_TAB gives back Key_Tab, not Key_Backtab, and VK_RETURN gives Key_Return, not Key_Enter.
// Shift+Tab arrives from Qt as Key_Backtab and so still counts as VK_TAB.
const KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},       {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},
};

// Win32 scroll values kept on a Qt scroll bar.
ScrollInfo ReadInfo(QScrollBar* bar)
{
    ScrollInfo info;
    info.minimum = bar->property("SI_MIN").toInt();
    info.maximum = bar->property("SI_MAX").toInt();
    info.page = bar->property("SI_PAGE").toInt();
    // The position is the bar's own value; the three properties read as 0 until ApplyInfo has
    // stored them.
    info.position = bar->value();
    return info;
}

// Stores the Win32 numbers as given and derives Qt's range from them. Win32 counts the page as
// part of the range while Qt's maximum is the highest position: range 0 to 99 with page 10 lets
// the bar go to 99 - 9 = 90. A page of 0 or 1 takes nothing off. info.position is not applied;
// setRange itself pulls the value into the new range.
void ApplyInfo(QScrollBar* bar, const ScrollInfo& info)
{
    bar->setProperty("SI_MIN", info.minimum);
    bar->setProperty("SI_MAX", info.maximum);
    bar->setProperty("SI_PAGE", info.page);
    int top = info.maximum - std::max(info.page - 1, 0);
    QSignalBlocker blocker(bar);
    // A page larger than the range would put the top below the minimum; the bar then has the
    // minimum as its one position.
    bar->setRange(info.minimum, std::max(info.minimum, top));
    // Qt gets a page step of at least 1, though SI_PAGE keeps the 0 for ReadInfo.
    bar->setPageStep(std::max(info.page, 1));
}

// Maps Qt slider actions to scroll codes. An action with no counterpart gives SB_ENDSCROLL, which
// both callers treat as "no request": ConnectScrollRequests drops it and ConnectTrackbar uses it
// as its idle mark.
uint32_t ScrollRequestOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_ENDSCROLL;
    }
}

// A bar's user actions reach `target` as WM_HSCROLL / WM_VSCROLL requests. The position
// changes only when the owner sets it, as with the system's bars.
void ConnectScrollRequests(QScrollBar* bar, HWND target, LPARAM source)
{
    uint32_t message = bar->orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
    // The target may be destroyed before the bar; the QPointer then reads null and the request is
    // dropped.
    QPointer<QWidget> notify(target);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, message, notify, source](int action) {
        // Qt emits actionTriggered after moving the slider position but before making it the
        // value, so the wanted position can be read here and still be taken back.
        int requested = bar->sliderPosition();
        // Without this Qt would adopt the new position after the signal. With value 10 and a line
        // down, requested is 11, the slider returns to 10, and it moves only if the handler calls
        // SetScrollPos.
        bar->setSliderPosition(bar->value());
        uint32_t request = ScrollRequestOf(action);
        if (request != SB_ENDSCROLL && notify)
            SendMessage(notify, message, MakeWParam(request, static_cast<uint32_t>(requested)), source);
    });
}

// Sends a control's notifications to its dialog and refuses text that Shift-JIS cannot hold.
class ControlNotifier : public QObject {
public:
    // A child of its control, so it dies with it. A scroll area gets its mouse events on the
    // viewport, hence the second filter; the eventFilter tests against control_ keep the
    // viewport's events out of the focus and number checks.
    ControlNotifier(QWidget* control, HWND notify, uint16_t id) : QObject(control), control_(control), notify_(notify), id_(id)
    {
        control->installEventFilter(this);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
            area->viewport()->installEventFilter(this);
    }

    // Sends WM_COMMAND with the id and the notification code in wParam and the control in lParam.
    // It runs the dialog's handler before it returns.
    void Command(uint32_t code)
    {
        if (notify_)
            SendMessage(notify_, WM_COMMAND, MakeWParam(id_, code), reinterpret_cast<LPARAM>(control_.data()));
    }

    // True while a key or mouse press is being handled. MakeControl asks it to tell a selection
    // made by the user from one made by the program.
    bool UserInput() const { return userInput_ > 0; }

    // A user edit: kept when Shift-JIS holds it, otherwise the last text comes back.
    void TextEdited(const QString& text)
    {
        // Only the success of the conversion matters here; the converted bytes are not used.
        std::string sjis;
        if (!QStringToSjis(text, sjis)) {
            Beep();
            RestoreText();
            return;
        }
        // Stored before the notifications, so that it is already the text to return to if a
        // handler leads to another edit.
        control_->setProperty("LAST_TEXT", text);
        Command(EN_UPDATE);
        Command(EN_CHANGE);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusOut:
            // An open popup menu leaves the focus where it was.
            if (object == control_.data() && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                // Only edits and list boxes report losing the focus; other controls send nothing.
                if (qobject_cast<QLineEdit*>(control_) || qobject_cast<QPlainTextEdit*>(control_))
                    Command(EN_KILLFOCUS);
                else if (qobject_cast<QListWidget*>(control_))
                    Command(LBN_KILLFOCUS);
            }
            break;
        case QEvent::KeyPress:
            // Returning true keeps the character from the edit, so its text does not change and no
            // EN_UPDATE or EN_CHANGE follows. An accepted key falls through and counts as user
            // input.
            if (object == control_.data() && RefusedByNumberStyle(static_cast<QKeyEvent*>(event))) {
                Beep();
                return true;
            }
            [[fallthrough]];
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The filter runs before the control handles the press. The queued call lowers the
            // count only once control is back in the event loop, so signals raised while the press
            // is handled see it above 0. A counter, not a flag, because a second press can come
            // before the first call has run.
            ++userInput_;
            QMetaObject::invokeMethod(this, [this] { --userInput_; }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A printable character other than a digit typed into an edit with ES_NUMBER.
    bool RefusedByNumberStyle(const QKeyEvent* key) const
    {
        // The style is read at each key, so ES_NUMBER set later through SetWindowStyle takes
        // effect too.
        if (!qobject_cast<QLineEdit*>(control_) || !(GetWindowStyle(control_) & ES_NUMBER))
            return false;
        QString text = key->text();
        // Keys without text, such as arrows, and Ctrl or Meta shortcuts are let through.
        if (text.isEmpty() || key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return false;
        char16_t c = text.at(0).unicode();
        // Control characters pass, so Backspace, Return and Delete (0x7F) still work. '7' is
        // accepted; 'a', '-' and a full-width digit are refused.
        return c >= 0x20 && c != 0x7F && !(c >= '0' && c <= '9');
    }

    // Puts back LAST_TEXT, which TextEdited and SetWindowTextSjis keep up to date.
    void RestoreText()
    {
        QString last = control_->property("LAST_TEXT").toString();
        // Without the blocker, setPlainText would emit textChanged and lead straight back into
        // TextEdited.
        QSignalBlocker blocker(control_);
        if (auto* line = qobject_cast<QLineEdit*>(control_)) {
            // The cursor is cut to the restored length: a refused character at the end of "abc"
            // leaves it at 4, and min(4, 3) puts it at 3.
            int cursor = std::min(line->cursorPosition(), static_cast<int>(last.size()));
            line->setText(last);
            line->setCursorPosition(cursor);
        } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control_)) {
            int cursor = std::min(edit->textCursor().position(), static_cast<int>(last.size()));
            edit->setPlainText(last);
            // setPlainText moves the cursor to the start, so it is set again on a fresh
            // QTextCursor.
            QTextCursor c = edit->textCursor();
            c.setPosition(cursor);
            edit->setTextCursor(c);
        }
    }

    QPointer<QWidget> control_;
    QPointer<QWidget> notify_;
    uint16_t id_;
    int userInput_ = 0;
};

// The up-down control: two arrow buttons, a range and a position.
class UpDownWidget : public QWidget {
public:
    UpDownWidget(QWidget* parent, HWND notify) : QWidget(parent), notify_(notify)
    {
        for (int i = 0; i < 2; ++i) {
            auto* button = new QToolButton(this);
            button->setArrowType(i == 0 ? Qt::UpArrow : Qt::DownArrow);
            button->setAutoRepeat(true);
            // The arrows take no focus, so a click on them leaves it in the buddy edit and causes
            // no EN_KILLFOCUS there.
            button->setFocusPolicy(Qt::NoFocus);
            // A name that is not a number keeps the arrows out of reach of GetDlgItem, and
            // ControlIdOf gives 0 for them.
            button->setObjectName(i == 0 ? "#UP" : "#DOWN");
            QObject::connect(button, &QToolButton::clicked, this, [this, i] { Step(i == 0 ? 1 : -1); });
            buttons_[i] = button;
        }
    }

    // One step up (+1) or down (-1): up moves toward the maximum.
    void Step(int direction)
    {
        NMUPDOWN change;
        change.hdr.hwndFrom = this;
        change.hdr.idFrom = ControlIdOf(this);
        change.hdr.code = UDN_DELTAPOS;
        change.iPos = position;
        // With a reversed range, up must lower the number to get closer to the maximum. In the
        // default range 100 to 0 at position 5, up gives -1 and moves to 4.
        change.iDelta = maximum >= minimum ? direction : -direction;
        // The handler may destroy this control, so no member is touched afterwards until alive has
        // been checked.
        QPointer<UpDownWidget> alive(this);
        if (notify_)
            SendMessage(notify_, WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change));
        if (!alive)
            return;
        // Added in 64 bits, since iDelta comes back from the handler and the sum could overflow an
        // int. std::clamp needs its bounds in order, hence min and max for a reversed range.
        int64_t next = static_cast<int64_t>(position) + change.iDelta;
        position = static_cast<int>(std::clamp<int64_t>(next, std::min(minimum, maximum), std::max(minimum, maximum)));
        // SetWindowTextSjis blocks the buddy's signals, so the new number sends no EN_CHANGE to
        // the dialog.
        if ((GetWindowStyle(this) & UDS_SETBUDDYINT) && buddy)
            SetWindowTextSjis(buddy, std::to_string(position));
    }

    // Watches the buddy's keys for UDS_ARROWKEYS. A former buddy may keep its filter, but
    // eventFilter acts only on the current one.
    void SetBuddy(QWidget* widget)
    {
        buddy = widget;
        if (widget)
            widget->installEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == buddy.data() && event->type() == QEvent::KeyPress && (GetWindowStyle(this) & UDS_ARROWKEYS) &&
            isEnabled()) {
            int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                Step(key == Qt::Key_Up ? 1 : -1);
                // The key is used up here, so the buddy does not act on it as well.
                return true;
            }
        }
        return false;
    }

    // The minimum may lie above the maximum; Step then reverses its direction.
    int minimum = 100, maximum = 0;  // the system's default range
    int position = 0;
    QPointer<QWidget> buddy;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        int half = height() / 2;
        buttons_[0]->setGeometry(0, 0, width(), half);
        // The lower button takes the odd pixel: a height of 21 gives 10 and 11.
        buttons_[1]->setGeometry(0, half, width(), height() - half);
    }

private:
    QPointer<QWidget> notify_;
    QToolButton* buttons_[2] = {};
};

// A check box whose text wraps at its right edge onto as many lines as its height holds.
class WrappingCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return NeededFor(width).height(); }
    // At its width, the size its whole text needs.
    QSize sizeHint() const override { return NeededFor(width()); }
    QSize minimumSizeHint() const override { return NeededFor(width()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString text = option.text;
        option.text.clear();  // the indicator alone; the text follows wrapped
        painter.drawControl(QStyle::CE_CheckBox, option);
        // The text goes back before the contents rectangle is asked for, so the style sees the
        // same option as in NeededFor.
        option.text = text;
        painter.drawItemText(style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this), kFlags,
                             option.palette, isEnabled(), text, QPalette::WindowText);
    }

private:
    // Shared by painting and measuring, so that both break the lines at the same places.
    static constexpr int kFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

    // The size the whole text needs when wrapped at `width`. The result can be wider than asked
    // for, since a single long word cannot be wrapped.
    QSize NeededFor(int width) const
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        option.rect.setWidth(width);
        const QRect area = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        // Measures in the text area alone, with a height far above what a dialog text fills.
        // Vertical centring is left out, as only the size counts.
        const QRect text = fontMetrics().boundingRect(QRect(0, 0, area.width(), 0xFFFF), kFlags & ~Qt::AlignVCenter,
                                                      option.text);
        const QSize box = QCheckBox::sizeHint();  // the indicator, the margins and the unwrapped lines
        const int unwrapped = fontMetrics().size(Qt::TextShowMnemonic, option.text).height();
        // What lies beside the text is added back to its width: with width 100, a text area of 80
        // and a word of 95, 115 is needed. For the height the unwrapped lines are swapped for the
        // wrapped ones: a box of 20 with a line of 14, wrapped to 28, needs 34.
        return QSize(std::max(width, width - area.width() + text.width()),
                     std::max(box.height(), box.height() - unwrapped + text.height()));
    }
};

UpDownWidget* AsUpDown(HWND control)
{
    // UpDownWidget has no Q_OBJECT, which qobject_cast needs, so a dynamic_cast finds it.
    return dynamic_cast<UpDownWidget*>(control);
}

QSlider* AsTrackbar(HWND control)
{
    return qobject_cast<QSlider*>(control);
}

// A trackbar's moves reach `target` after the position changed; the end of a drag follows
// as the thumb position.
void ConnectTrackbar(QSlider* slider, HWND target)
{
    uint32_t message = slider->orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
    QPointer<QWidget> notify(target);
    // Shared by both lambdas: actionTriggered comes before the value changes and leaves its code
    // here, and valueChanged picks it up. It is held by shared_ptr because it must outlive this
    // call.
    auto request = std::make_shared<uint32_t>(SB_ENDSCROLL);
    auto send = [slider, message, notify](uint32_t code) {
        if (notify)
            SendMessage(notify, message, MakeWParam(code, static_cast<uint32_t>(slider->value())),
                        reinterpret_cast<LPARAM>(slider));
    };
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider,
                     [request](int action) { *request = ScrollRequestOf(action); });
    QObject::connect(slider, &QAbstractSlider::valueChanged, slider, [request, send](int) {
        // A change with no action before it is reported as a thumb position. Otherwise a page step
        // from 20 with page size 20 stores SB_PAGEDOWN, the value becomes 40, and the target gets
        // SB_PAGEDOWN with 40.
        uint32_t code = *request == SB_ENDSCROLL ? SB_THUMBPOSITION : *request;
        *request = SB_ENDSCROLL;
        // The code is reset before sending, so a handler that causes another change does not see a
        // stale one.
        send(code);
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [send] { send(SB_THUMBPOSITION); });
}

// Creates one control, places it, stores its style and connects its signals. The parent owns the
// widget. `previous` is the control made just before it, or null for the first. A new CtrlType
// needs its own case in the switch, because the code after it uses widget unchecked.
QWidget* MakeControl(QWidget* parent, const ControlTemplate& c, HWND notify, QWidget* previous)
{
    QString text = SjisToQString(c.text);
    QWidget* widget = nullptr;
    switch (c.type) {
    case CtrlType::Button:
    case CtrlType::DefaultButton: {
        auto* button = new QPushButton(text, parent);
        button->setDefault(c.type == CtrlType::DefaultButton);
        // Qt would otherwise make a push button in a dialog the default one as it gains the focus;
        // here only the template decides.
        button->setAutoDefault(false);
        widget = button;
        break;
    }
    case CtrlType::CheckBox:
        widget = (c.style & BS_MULTILINE) ? new WrappingCheckBox(text, parent) : new QCheckBox(text, parent);
        break;
    case CtrlType::RadioButton: widget = new QRadioButton(text, parent); break;
    case CtrlType::GroupBox: widget = new QGroupBox(text, parent); break;
    case CtrlType::Static: {
        auto* label = new QLabel(text, parent);
        label->setWordWrap(true);  // a text wider than its static goes on in the next line
        if (c.style & SS_CENTER)
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        widget = label;
        break;
    }
    case CtrlType::Picture: {
        auto* label = new PictureLabel(parent);
        label->setFrameShape(QFrame::Box);
        label->setFocusPolicy(Qt::StrongFocus);
        widget = label;
        break;
    }
    case CtrlType::Edit: {
        auto* line = new QLineEdit(text, parent);
        if (c.style & ES_RIGHT)
            line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        widget = line;
        break;
    }
    case CtrlType::MultiLineEdit: {
        auto* edit = new QPlainTextEdit(text, parent);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        widget = edit;
        break;
    }
    case CtrlType::ComboBox: widget = new QComboBox(parent); break;
    case CtrlType::ListBox: widget = new QListWidget(parent); break;
    case CtrlType::HScrollBar: widget = new QScrollBar(Qt::Horizontal, parent); break;
    case CtrlType::VScrollBar: widget = new QScrollBar(Qt::Vertical, parent); break;
    case CtrlType::UpDown: widget = new UpDownWidget(parent, notify); break;
    case CtrlType::Trackbar: {
        auto* slider = new QSlider((c.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        slider->setInvertedAppearance(slider->orientation() == Qt::Vertical);  // the minimum at the top
        slider->setRange(0, 100);
        slider->setPageStep(20);
        slider->setSingleStep(1);
        widget = slider;
        break;
    }
    }
    // The id is kept as the object name; GetDlgItem and ControlIdOf depend on this form.
    widget->setObjectName(QString::number(c.id));
    widget->setGeometry(c.x, c.y, c.width, c.height);
    // An automatic buddy is the control right before the up-down in the template, so the order of
    // the template's controls matters.
    if (auto* upDown = AsUpDown(widget); upDown && (c.style & UDS_AUTOBUDDY) && previous) {
        upDown->SetBuddy(previous);
        if (c.style & UDS_ALIGNRIGHT) {
            // The up-down takes its width from the buddy's right end, in place of its own template
            // position: a buddy at x 10 and 60 wide with an up-down 15 wide becomes 45 wide, and
            // the up-down starts at 55.
            QRect box = previous->geometry();
            previous->setGeometry(box.x(), box.y(), std::max(box.width() - c.width, 0), box.height());
            widget->setGeometry(box.x() + box.width() - c.width, box.y(), c.width, box.height());
        }
    }
    widget->setProperty("LAST_TEXT", text);
    if (c.style & WS_DISABLED)
        widget->setEnabled(false);
    // Qt has no place for Win32 style bits, so they are kept here for GetWindowStyle, which takes
    // visibility and enabling from the widget itself.
    widget->setProperty("WIN_STYLE", static_cast<uint>(c.style | WS_CHILD));

    // Made and connected after the text is set, so building a control sends no edit notifications.
    auto* notifier = new ControlNotifier(widget, notify, c.id);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QObject::connect(button, &QAbstractButton::clicked, notifier, [notifier] { notifier->Command(BN_CLICKED); });
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // textEdited fires for user edits only. QPlainTextEdit has no such signal, so its
        // textChanged is used and the program's changes have to be made with signals blocked.
        QObject::connect(line, &QLineEdit::textEdited, notifier, [notifier](const QString& t) { notifier->TextEdited(t); });
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        QObject::connect(edit, &QPlainTextEdit::textChanged, notifier,
                         [notifier, edit] { notifier->TextEdited(edit->toPlainText()); });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // activated comes from the user's choice alone, so selecting an entry in code sends no
        // CBN_SELCHANGE.
        QObject::connect(combo, &QComboBox::activated, notifier, [notifier] { notifier->Command(CBN_SELCHANGE); });
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        // Ctrl and Shift clicks change the selection without moving the current row.
        QObject::connect(list, &QListWidget::itemSelectionChanged, notifier, [notifier] {
            // itemSelectionChanged also fires for changes made in code, which must not be reported
            // as the user's.
            if (notifier->UserInput())
                notifier->Command(LBN_SELCHANGE);
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, notifier, [notifier] { notifier->Command(LBN_DBLCLK); });
    } else if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
        ConnectScrollRequests(bar, notify, reinterpret_cast<LPARAM>(bar));
    } else if (auto* slider = AsTrackbar(widget)) {
        ConnectTrackbar(slider, notify);
    }
    // A child made after its parent was shown stays hidden until it is shown itself.
    widget->show();
    return widget;
}

}  // namespace

// Stores the bare pointer and takes no ownership. A target that goes away before its window must
// be cleared first, or the next message would call through a dead pointer.
void SetMessageTarget(HWND window, cMessageTarget* target)
{
    EnsureMessageFilter();
    SetProp(window, "WND_TARGET", target);
}

cMessageTarget* GetMessageTarget(HWND window)
{
    // The property holds a void*, so this cast must name the exact type that SetMessageTarget
    // stored.
    return static_cast<cMessageTarget*>(GetProp(window, "WND_TARGET"));
}

// Runs the target's ReceiveMessage directly and returns its result. A null window or one without a
// target gives 0, which cannot be told from a handler's own 0.
LRESULT SendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (!window)
        return 0;
    cMessageTarget* target = GetMessageTarget(window);
    return target ? target->ReceiveMessage(window, message, wParam, lParam) : 0;
}

bool PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (!window)
        return false;
    // Delivery depends on the filter, so it must be in place before the event is.
    EnsureMessageFilter();
    // Qt takes the event over, and removes it from the queue if the window is destroyed first.
    QCoreApplication::postEvent(window, new MessageEvent(message, wParam, lParam));
    return true;
}

bool IsPostedMessageEvent(const QEvent* event)
{
    return event && event->type() == kMessageEventType;
}

void DeliverPostedMessages()
{
    // The null receiver means every window. Other kinds of Qt events stay queued, so no painting
    // or input is handled here.
    QCoreApplication::sendPostedEvents(nullptr, kMessageEventType);
}

void SetProp(HWND window, const char* name, void* value)
{
    if (window)
        window->setProperty(name, QVariant::fromValue(value));
}

void* GetProp(HWND window, const char* name)
{
    if (!window)
        return nullptr;
    QVariant value = window->property(name);
    // An unset property gives null, the same as one stored as null.
    return value.isValid() ? value.value<void*>() : nullptr;
}

void RemoveProp(HWND window, const char* name)
{
    if (window)
        window->setProperty(name, QVariant());
}

uint32_t GetWindowStyle(HWND window)
{
    if (!window)
        return 0;
    // The stored visible and disabled bits may be out of date, since ShowWindow and EnableWindow
    // change only the widget; both are taken from it afresh.
    uint32_t style = window->property("WIN_STYLE").toUInt() & ~(WS_VISIBLE | WS_DISABLED);
    // isHidden tells the widget's own state, so a control not hidden itself counts as visible even
    // while its dialog is not shown.
    if (!window->isHidden())
        style |= WS_VISIBLE;
    if (window->testAttribute(Qt::WA_Disabled))
        style |= WS_DISABLED;
    return style;
}

void SetWindowStyle(HWND window, uint32_t style)
{
    if (!window)
        return;
    // WS_DISABLED acts on the widget at once; the other bits are only stored, for code that reads
    // them through GetWindowStyle.
    window->setProperty("WIN_STYLE", static_cast<uint>(style));
    window->setEnabled(!(style & WS_DISABLED));
}

int GetSystemMetrics(int metric)
{
    QStyle* style = QApplication::style();
    switch (metric) {
    case SM_CXVSCROLL:
    // Scroll bar and caption sizes follow the current Qt style, with fixed numbers if there is
    // none. The frame and menu sizes are constants, and an unknown metric gives 0.
    case SM_CYHSCROLL: return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    case SM_CYCAPTION: return style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 20;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CYMENU: return 24;
    default: return 0;
    }
}

void PictureLabel::paintEvent(QPaintEvent* e)
{
    const QPixmap picture = pixmap();
    // QLabel would grey the picture of a disabled label. In that case the frame is drawn by QFrame
    // and the pixmap as it is, so the colours stay.
    if (isEnabled() || picture.isNull()) {
        QLabel::paintEvent(e);
        return;
    }
    QFrame::paintEvent(e);
    QPainter painter(this);
    style()->drawItemPixmap(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), picture);
}

HWND GetActiveWindow()
{
    return QApplication::activeWindow();
}

HWND GetFocus()
{
    return QApplication::focusWidget();
}

bool ShowWindow(HWND window, bool show)
{
    if (!window)
        return false;
    // The result is whether the window was shown before the call, not whether the call worked.
    bool was = !window->isHidden();
    window->setVisible(show);
    return was;
}

bool EnableWindow(HWND window, bool enable)
{
    if (!window)
        return false;
    // As in Win32, the result is true if the window was disabled before.
    bool wasDisabled = window->testAttribute(Qt::WA_Disabled);
    window->setEnabled(enable);
    return wasDisabled;
}

bool IsWindowEnabled(HWND window)
{
    return window && window->isEnabled();
}

bool IsWindowVisible(HWND window)
{
    return window && window->isVisible();
}

void DestroyWindow(HWND window)
{
    // Deletes at once, children included, even from inside one of the window's own handlers. Code
    // that sends a message and then goes on must guard its pointers, as UpDownWidget::Step does.
    delete window;
}

bool IsAsyncKeyDown(uint32_t virtualKey)
{
    return g_keysDown.count(virtualKey) != 0;
}

// Changes the same set as real key events do, so a later press or release of that key overrides
// it.
void SetAsyncKeyDown(uint32_t virtualKey, bool down)
{
    if (down)
        g_keysDown.insert(virtualKey);
    else
        g_keysDown.erase(virtualKey);
}

void SetMouseButtonSource(MouseButtonSource source)
{
    g_mouseSource = source ? source : DefaultMouseButtons;
}

MouseButtons GetMouseButtons()
{
    return g_mouseSource();
}

void SetCursorPosSource(CursorPosSource source)
{
    g_cursorSource = source ? source : DefaultCursorPos;
}

QPoint GetCursorPos()
{
    return g_cursorSource();
}

void Beep()
{
    if (g_beepHook)
        g_beepHook();
    else
        QApplication::beep();
}

void SetBeepHook(std::function<void()> hook)
{
    g_beepHook = std::move(hook);
}

// Only tells the hook; without one the call does nothing.
void ReportProgramStart(const std::vector<std::string>& argv)
{
    if (g_programStartHook)
        g_programStartHook(argv);
}

void SetProgramStartHook(std::function<void(const std::vector<std::string>&)> hook)
{
    g_programStartHook = std::move(hook);
}

uint32_t VirtualKeyFromQt(int qtKey)
{
    for (const KeyPair& pair : kKeys)
        if (pair.qt == qtKey)
            return pair.vk;
    // Letters and digits have the same codes as their ASCII characters in Win32, so an offset is
    // enough: Key_C gives 'C'.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<uint32_t>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<uint32_t>('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VK_F1 + static_cast<uint32_t>(qtKey - Qt::Key_F1);
    // 0 stands for "no virtual key"; MessageFilter relies on it to leave such keys out.
    return 0;
}

int QtKeyFromVirtual(uint32_t virtualKey)
{
    for (const KeyPair& pair : kKeys)
        if (pair.vk == virtualKey)
            return pair.qt;
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return Qt::Key_A + static_cast<int>(virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return Qt::Key_0 + static_cast<int>(virtualKey - '0');
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12)
        return Qt::Key_F1 + static_cast<int>(virtualKey - VK_F1);
    return 0;
}

QString SjisToQString(const std::string& sjis)
{
    QString text = QString::fromStdString(SjisToUtf8(sjis));
    // Qt texts use a bare "\n"; QStringToSjis turns it back into "\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// Returns false if the text does not fit Shift-JIS, the test by which TextEdited refuses an edit.
// Qt's paragraph separators become line ends first, so both kinds of break come out as "\r\n".
bool QStringToSjis(const QString& text, std::string& sjis)
{
    QString crlf = text;
    crlf.replace(QChar(QChar::ParagraphSeparator), QChar('\n'));
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return Utf8ToSjis(crlf.toStdString(), sjis);
}

// Ignores a failed conversion and returns whatever it left in the string, for callers that have no
// way to refuse a text.
std::string QStringToSjisLossy(const QString& text)
{
    std::string sjis;
    QStringToSjis(text, sjis);
    return sjis;
}

namespace {
// Bytes the UTF-16 unit at i takes in Shift-JIS. A line break counts 2 because it is stored as
// "\r\n"; ASCII and half-width katakana count 1. A surrogate pair counts 2 on its high half and 0
// on its low half.
int SjisWidth(const QString& text, int i)
{
    QChar c = text.at(i);
    if (c == QChar('\n'))
        return 2;
    if (c.isLowSurrogate())
        return 0;
    ushort u = c.unicode();
    if (u < 0x80 || (u >= 0xFF61 && u <= 0xFF9F))
        return 1;
    return 2;
}
}  // namespace

// Win32 callers count edit positions in bytes, Qt in UTF-16 units. In "aあ\nb" position 3 is offset
// 1 + 2 + 2 = 5. A position beyond the text gives the length of the whole.
int SjisOffsetOf(const QString& text, int position)
{
    int offset = 0;
    for (int i = 0; i < position && i < text.size(); ++i)
        offset += SjisWidth(text, i);
    return offset;
}

int QStringPositionOf(const QString& text, int sjisOffset)
{
    int offset = 0;
    int i = 0;
    for (; i < text.size(); ++i) {
        int width = SjisWidth(text, i);
        // An offset inside a two-byte character falls back to its start: in "aあ", offset 2 gives
        // position 1, as 1 + 2 is more than 2. An offset past the end gives the text's length.
        if (offset + width > sjisOffset)
            break;
        offset += width;
    }
    return i;
}

void RegisterDialogTemplate(const DialogTemplate& dialog)
{
    Templates()[dialog.id] = dialog;
}

const DialogTemplate* FindDialogTemplate(uint16_t id)
{
    auto found = Templates().find(id);
    return found == Templates().end() ? nullptr : &found->second;
}

// The id to use for closing the dialog without accepting it, or 0 if there is none. The whole
// template is searched for IDCANCEL before any caption is tried, so a captioned button earlier in
// the list does not win over it.
uint16_t CancelButtonId(const DialogTemplate& dialog)
{
    // Kept as Shift-JIS bytes because template texts are compared without conversion.
    static const std::string kCaptions[] = {"\xB7\xAC\xDD\xBE\xD9",                          // ｷｬﾝｾﾙ
                                            "\x83L\x83\x83\x83\x93\x83Z\x83\x8B"};  // キャンセル
    for (const ControlTemplate& control : dialog.controls)
        if (control.id == IDCANCEL)
            return IDCANCEL;
    for (const ControlTemplate& control : dialog.controls)
        if ((control.type == CtrlType::Button || control.type == CtrlType::DefaultButton) &&
            std::find(std::begin(kCaptions), std::end(kCaptions), control.text) != std::end(kCaptions))
            return control.id;
    return 0;
}

void BuildControls(HWND window, const DialogTemplate& dialog, HWND notify)
{
    EnsureMessageFilter();
    QWidget* previous = nullptr;
    // Each control is handed to the next one as its possible buddy.
    for (const ControlTemplate& control : dialog.controls)
        previous = MakeControl(window, control, notify, previous);
}

void SetUpDownRange(HWND control, int minimum, int maximum)
{
    if (UpDownWidget* upDown = AsUpDown(control)) {
        // The position is left as it is, even outside the new range; the next Step clamps it.
        upDown->minimum = minimum;
        upDown->maximum = maximum;
    }
}

int GetUpDownPos(HWND control)
{
    UpDownWidget* upDown = AsUpDown(control);
    return upDown ? upDown->position : 0;
}

void SetTrackbarRange(HWND control, int minimum, int maximum)
{
    if (QSlider* slider = AsTrackbar(control)) {
        // A new range can move the value; unblocked, that would reach the dialog as a scroll
        // message.
        QSignalBlocker blocker(slider);
        slider->setRange(minimum, maximum);
    }
}

void SetTrackbarPageSize(HWND control, int size)
{
    if (QSlider* slider = AsTrackbar(control))
        slider->setPageStep(size);
}

void SetTrackbarLineSize(HWND control, int size)
{
    if (QSlider* slider = AsTrackbar(control))
        slider->setSingleStep(size);
}

void SetTrackbarPos(HWND control, int position)
{
    if (QSlider* slider = AsTrackbar(control)) {
        // Blocked, so a handler that sets the position does not get another message from it.
        QSignalBlocker blocker(slider);
        slider->setValue(position);
    }
}

int GetTrackbarPos(HWND control)
{
    QSlider* slider = AsTrackbar(control);
    return slider ? slider->value() : 0;
}

HWND GetDlgItem(HWND dialog, int id)
{
    if (!dialog)
        return nullptr;
    // The id is cut to 16 bits, so -1 looks for "65535". The search covers children at any depth,
    // not just direct ones.
    return dialog->findChild<QWidget*>(QString::number(static_cast<uint16_t>(id)));
}

int GetDlgCtrlID(HWND control)
{
    return ControlIdOf(control);
}

uint16_t ControlIdOf(HWND control)
{
    if (!control)
        return 0;
    // A name that is not a number gives 0, which callers cannot tell from a real id of 0.
    bool ok = false;
    uint id = control->objectName().toUInt(&ok);
    return ok ? static_cast<uint16_t>(id) : 0;
}

std::string GetWindowTextSjis(HWND control)
{
    QString text;
    if (!control)
        return {};
    if (auto* line = qobject_cast<QLineEdit*>(control))
        text = line->text();
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        text = edit->toPlainText();
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(control))
        text = label->text();
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        text = group->title();
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        text = combo->currentText();
    else if (control->isWindow())
        text = control->windowTitle();
    // A control of any other kind leaves text empty.
    return QStringToSjisLossy(text);
}

void SetWindowTextSjis(HWND control, const std::string& text)
{
    if (!control)
        return;
    QString value = SjisToQString(text);
    QSignalBlocker blocker(control);
    // Also the text that a refused user edit goes back to, so it has to follow the program's
    // changes.
    control->setProperty("LAST_TEXT", value);
    if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setText(value);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        edit->setPlainText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(value);
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->isEditable())
        combo->setEditText(value);
    else if (control->isWindow())
        control->setWindowTitle(value);
}

// Gives byte offsets for the Shift-JIS text, start before end. Without a selection both are the
// cursor; a control that is no edit gives 0 and 0.
void GetEditSelection(HWND control, int& start, int& end)
{
    start = end = 0;
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        QString text = line->text();
        // QLineEdit reports -1 as the selection start when nothing is selected, so the cursor is
        // used instead.
        if (line->hasSelectedText()) {
            start = SjisOffsetOf(text, line->selectionStart());
            end = SjisOffsetOf(text, line->selectionEnd());
        } else {
            start = end = SjisOffsetOf(text, line->cursorPosition());
        }
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        QString text = edit->toPlainText();
        QTextCursor cursor = edit->textCursor();
        start = SjisOffsetOf(text, cursor.selectionStart());
        end = SjisOffsetOf(text, cursor.selectionEnd());
    }
}

void SetEditSelection(HWND control, int start, int end)
{
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        QString text = line->text();
        int from = QStringPositionOf(text, start);
        int to = QStringPositionOf(text, end);
        if (from == to)
            line->setCursorPosition(to);
        else
            line->setSelection(from, to - from);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        QString text = edit->toPlainText();
        QTextCursor cursor = edit->textCursor();
        // The first call sets the anchor and the second one drags the cursor, so the caret ends up
        // at `end`.
        cursor.setPosition(QStringPositionOf(text, start));
        cursor.setPosition(QStringPositionOf(text, end), QTextCursor::KeepAnchor);
        QSignalBlocker blocker(edit);
        edit->setTextCursor(cursor);
    }
}

// For SB_CTL the window is itself the bar. Otherwise the window's own bar is found by name, or
// made on the first request, so even GetScrollPos can create one.
HWND GetScrollBarWidget(HWND window, int bar)
{
    if (!window)
        return nullptr;
    if (bar == SB_CTL)
        return qobject_cast<QScrollBar*>(window) ? window : nullptr;
    const char* name = bar == SB_HORZ ? "#SB_HORZ" : "#SB_VERT";
    // Direct children only, so the bar of a nested child window is not taken for this window's.
    auto* scroll = window->findChild<QScrollBar*>(name, Qt::FindDirectChildrenOnly);
    if (!scroll) {
        // A window's own bar along its bottom or right edge.
        scroll = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, window);
        scroll->setObjectName(name);
        int extent = GetSystemMetrics(bar == SB_HORZ ? SM_CYHSCROLL : SM_CXVSCROLL);
        if (bar == SB_HORZ)
            scroll->setGeometry(0, window->height() - extent, window->width(), extent);
        else
            scroll->setGeometry(window->width() - extent, 0, extent, window->height());
        // Source 0 tells a window's own bar from a scroll bar control, which sends its pointer.
        ConnectScrollRequests(scroll, window, 0);
        scroll->show();
    }
    return scroll;
}

void SetScrollRange(HWND window, int bar, int minimum, int maximum)
{
    if (auto* scroll = qobject_cast<QScrollBar*>(GetScrollBarWidget(window, bar))) {
        // Reads all values and writes them back with one change, since ApplyInfo needs the page to
        // work out the top position.
        ScrollInfo info = ReadInfo(scroll);
        info.minimum = minimum;
        info.maximum = maximum;
        ApplyInfo(scroll, info);
    }
}

void SetScrollPage(HWND window, int bar, int page)
{
    if (auto* scroll = qobject_cast<QScrollBar*>(GetScrollBarWidget(window, bar))) {
        ScrollInfo info = ReadInfo(scroll);
        info.page = page;
        ApplyInfo(scroll, info);
    }
}

int SetScrollPos(HWND window, int bar, int position)
{
    auto* scroll = qobject_cast<QScrollBar*>(GetScrollBarWidget(window, bar));
    if (!scroll)
        return 0;
    int previous = scroll->value();
    // Returns the position from before the call. The range set by ApplyInfo limits the new one, so
    // range 0 to 99 with page 10 turns 95 into 90.
    QSignalBlocker blocker(scroll);
    scroll->setValue(position);  // clamped to the range less the page, as the system does
    return previous;
}

int GetScrollPos(HWND window, int bar)
{
    auto* scroll = qobject_cast<QScrollBar*>(GetScrollBarWidget(window, bar));
    return scroll ? scroll->value() : 0;
}

ScrollInfo GetScrollInfo(HWND window, int bar)
{
    auto* scroll = qobject_cast<QScrollBar*>(GetScrollBarWidget(window, bar));
    // A window without a usable bar gives a default ScrollInfo.
    return scroll ? ReadInfo(scroll) : ScrollInfo{};
}

void RegisterAcceleratorTable(int id, const AcceleratorTable& table)
{
    Accelerators()[id] = table;
}

HACCEL LoadAccelerators(int id)
{
    auto found = Accelerators().find(id);
    return found == Accelerators().end() ? nullptr : &found->second;
}

int TranslateAccelerator(HWND window, HACCEL table, const MSG& message)
{
    if (!window || !table || (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN))
        return 0;
    // The modifiers must match exactly: an entry for Ctrl+S does not answer Ctrl+Shift+S. The
    // first matching entry wins.
    bool control = message.modifiers & Qt::ControlModifier;
    bool shift = message.modifiers & Qt::ShiftModifier;
    bool alt = message.modifiers & Qt::AltModifier;
    for (const Accel& accel : *table) {
        if (accel.key != message.wParam || ((accel.flags & FCONTROL) != 0) != control ||
            ((accel.flags & FSHIFT) != 0) != shift || ((accel.flags & FALT) != 0) != alt)
            continue;
        // The 1 beside the command marks it as coming from an accelerator, as in Win32, where a
        // menu sends 0.
        SendMessage(window, WM_COMMAND, MakeWParam(accel.command, 1), 0);
        // Means the key was translated, whatever the window did with the command, so the caller
        // should not handle the key again.
        return 1;
    }
    return 0;
}
