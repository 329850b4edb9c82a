#include "PropSheet.h"
#include "Window.h"

#include "framework/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The sheet's window: closing it leaves it without a current page until the registry
// removes it.
class SheetWindow : public QDialog {
public:
    explicit SheetWindow(QWidget* parent) : QDialog(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        tabs = new QTabWidget(this);
        tabs->setObjectName("#SHEET_TABS");
        layout->addWidget(tabs);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    }
    QTabWidget* tabs;
    bool closed = false;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        closed = true;
        hide();
        PostMessage(this, WM_NULL, 0, 0);  // the registry looks at the next message
    }
    void reject() override { close(); }
};

SheetWindow* AsSheet(HWND window)
{
    return dynamic_cast<SheetWindow*>(window);
}

}  // namespace

HWND PropSheetCurrentPage(HWND sheet)
{
    SheetWindow* window = AsSheet(sheet);
    if (!window || window->closed)
        return nullptr;
    QWidget* page = window->tabs->currentWidget();
    auto* scroller = qobject_cast<QScrollArea*>(page);
    return scroller ? scroller->widget() : page;
}

cPropSheet::cPropSheet(int32_t modeless, cWindow* parent, cWindowRegistry* registry)
    : m_bModeless(modeless), m_hParentWnd(parent ? parent->m_hWnd : nullptr), m_pParent(parent),
      m_pWindowRegistry(registry)
{
}

cPropSheet::~cPropSheet()
{
    m_PageHandles.clear();
    if (m_pWindowRegistry && !m_pWindowRegistry->RemoveSheet(static_cast<cPropSheet*>(m_pRegistryKey)))
        ErrMesBoxF("\x83""E\x83""C\x83\x93\x83h\x83""E\x82\xCC\x94j\x8A\xFC\x82\xC9\x8E\xB8\x94s\x81I");  // ウインドウの破棄に失敗！
    if (m_hSheetWnd) {
        HWND window = m_hSheetWnd;
        m_hSheetWnd = nullptr;
        window->deleteLater();
    }
    m_Pages.clear();
}

void cPropSheet::Create()
{
    m_bModeless = 1;
    for (cDialog* page : m_Pages) {
        page->m_bModeless = 1;
        page->m_pSheet = this;
        page->m_pParentDialog = dynamic_cast<cDialog*>(m_pParent);
    }
    auto* window = new SheetWindow(m_hParentWnd);
    m_PageHandles.assign(m_Pages.size(), nullptr);
    for (size_t i = 0; i < m_Pages.size(); ++i) {
        cDialog* page = m_Pages[i];
        page->CreatePage(window->tabs);
        m_PageHandles[i] = page->m_hWnd;
        const DialogTemplate* layout = FindDialogTemplate(page->m_wTemplateId);
        if (page->m_hWnd)
            window->tabs->addTab(page->m_hWnd, layout ? SjisToQString(layout->caption) : QString());
    }
    if (window->tabs->count() != static_cast<int>(m_Pages.size())) {
        delete window;
        ErrMesBox("\x83""E\x83""C\x83\x93\x83h\x83""E\x82\xCC\x90\xB6\x90\xAC\x82\xC9\x8E\xB8\x94s\x81I");  // ウインドウの生成に失敗！
        PostMessage(m_hParentWnd, WM_CLOSE, 0, 0);
        return;
    }
    window->tabs->setCurrentIndex(0);
    m_hSheetWnd = window;
    for (cDialog* page : m_Pages)
        page->m_hSheetWnd = window;
    // The editor's sheets and data windows stand for the others while they are up.
    ComeBackWhenMinimised(window);
    // One without an owner stays above the window it was opened from, which the editor
    // may activate again while the sheet is up.
    if (!m_hParentWnd)
        KeepAboveOwner(window, QApplication::activeWindow());
    window->show();
    FitOnScreen();
}

void cPropSheet::FitOnScreen()
{
    SheetWindow* window = AsSheet(m_hSheetWnd);
    if (!window)
        return;
    QTabWidget* tabs = window->tabs;
    const int current = tabs->currentIndex();
    const QSignalBlocker quiet(tabs);
    const auto replace = [tabs](int index, QWidget* content) {
        const QString caption = tabs->tabText(index);
        tabs->removeTab(index);
        tabs->insertTab(index, content, caption);
    };
    // Each page straight in its tab, as large as its table says.
    for (int i = 0; i < tabs->count(); ++i)
        if (auto* scroller = qobject_cast<QScrollArea*>(tabs->widget(i))) {
            replace(i, scroller->takeWidget());
            scroller->deleteLater();
        }
    for (cDialog* page : m_Pages)
        if (const DialogTemplate* layout = FindDialogTemplate(page->m_wTemplateId); layout && page->m_hWnd)
            page->m_hWnd->setMinimumSize(layout->width, layout->height);
    // Not adjustSize(), which keeps a window within two thirds of the screen.
    QSize size = window->sizeHint().expandedTo(window->minimumSizeHint());

    const QScreen* screen = window->screen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    const QSize room = work.size().shrunkBy(FrameMarginsOf(window));
    if (size.width() > room.width() || size.height() > room.height()) {
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* page = tabs->widget(i);
            auto* scroller = new QScrollArea;
            scroller->setFrameShape(QFrame::NoFrame);
            scroller->setWidgetResizable(true);
            replace(i, scroller);
            scroller->setWidget(page);
        }
        // Room for the bar across the side that does not scroll, where the screen has it.
        const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (size.height() > room.height())
            size.rwidth() += bar;
        if (size.width() > room.width())
            size.rheight() += bar;
        size = size.boundedTo(room);
    }
    window->resize(size);
    tabs->setCurrentIndex(current);
    // A page that changed parents went to the end of the focus chain: Tab from a page's
    // last control reaches what lies under the tabs again.
    QWidget* last = nullptr;
    for (QWidget* widget : tabs->findChildren<QWidget*>())
        if (widget->focusPolicy() & Qt::TabFocus)
            last = widget;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (last && widget != tabs && !tabs->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus)) {
            QWidget::setTabOrder(last, widget);
            last = widget;
        }
    CentreOver(window, m_hParentWnd);
}

void cPropSheet::SetCurPage(int index)
{
    if (SheetWindow* window = AsSheet(m_hSheetWnd))
        window->tabs->setCurrentIndex(index);
}

int cPropSheet::GetCurPage() const
{
    SheetWindow* window = AsSheet(m_hSheetWnd);
    return window ? window->tabs->currentIndex() : -1;
}

void cPropSheet::PaintCurPage()
{
    int index = GetCurPage();
    if (index >= 0 && index < static_cast<int>(m_Pages.size()))
        m_Pages[static_cast<size_t>(index)]->OnPaint();
}

void cPropSheet::DestroySheetWindow()
{
    if (m_bModeless && m_hSheetWnd) {
        HWND window = m_hSheetWnd;
        m_hSheetWnd = nullptr;
        for (cDialog* page : m_Pages)
            page->m_hSheetWnd = nullptr;
        window->deleteLater();
    }
}

void cPropSheet::AddStyle(uint32_t bits)
{
    SetWindowStyle(m_hSheetWnd, GetWindowStyle(m_hSheetWnd) | bits);
}

void cPropSheet::RemoveStyle(uint32_t bits)
{
    SetWindowStyle(m_hSheetWnd, GetWindowStyle(m_hSheetWnd) & ~bits);
}
