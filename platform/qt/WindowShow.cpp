#include "WindowShow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

constexpr int kFirstAskMs = 100;
constexpr int kLongestAskMs = 1000;
// The object name of a watch, which its window's children are searched for.
const QString kWatchName = QStringLiteral("pellicor-show-watch");

// Follows one shown window until it is mapped, hidden again or the bound passes.
class ShowWatch : public QObject {
public:
    ShowWatch(QWidget* window, xcb_connection_t* connection, int boundMs,
              const std::function<void(QWidget*)>& neverShown)
        : QObject(window), m_window(window), m_connection(connection), m_boundMs(boundMs), m_neverShown(neverShown)
    {
        setObjectName(kWatchName);
        m_since.start();
        QTimer::singleShot(m_intervalMs, this, [this] { Check(); });
    }

private:
    bool Mapped() const
    {
        const xcb_window_t id = static_cast<xcb_window_t>(m_window->winId());
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, id), nullptr),
            &std::free);
        // A window gone from the server is not waited on.
        return !reply || reply->map_state != XCB_MAP_STATE_UNMAPPED;
    }

    void Check()
    {
        // A window minimised on purpose is unmapped too, and left so.
        if (!m_window || !m_window->isVisible() || m_window->isMinimized() || Mapped()) {
            deleteLater();
            return;
        }
        if (m_since.elapsed() >= m_boundMs) {
            deleteLater();
            if (m_neverShown)
                m_neverShown(m_window);
            return;
        }
        xcb_map_window(m_connection, static_cast<xcb_window_t>(m_window->winId()));
        xcb_flush(m_connection);
        m_intervalMs = std::min(m_intervalMs * 2, kLongestAskMs);
        QTimer::singleShot(m_intervalMs, this, [this] { Check(); });
    }

    QPointer<QWidget> m_window;
    xcb_connection_t* m_connection;
    int m_boundMs;
    std::function<void(QWidget*)> m_neverShown;
    QElapsedTimer m_since;
    int m_intervalMs = kFirstAskMs;
};

// Starts a watch for each window shown.
class ShowFilter : public QObject {
public:
    ShowFilter(xcb_connection_t* connection, int boundMs, std::function<void(QWidget*)> neverShown)
        : QObject(qApp), m_connection(connection), m_boundMs(boundMs), m_neverShown(std::move(neverShown))
    {
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !object->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(object);
        // Menus and tips are mapped by the server at once; no manager is asked.
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
            !widget->testAttribute(Qt::WA_X11NetWmWindowTypeDropDownMenu) && !widget->findChild<QObject*>(kWatchName, Qt::FindDirectChildrenOnly))
            new ShowWatch(widget, m_connection, m_boundMs, m_neverShown);
        return false;
    }

private:
    xcb_connection_t* m_connection;
    int m_boundMs;
    std::function<void(QWidget*)> m_neverShown;
};

}  // namespace

void WatchWindowShows(int boundMs, std::function<void(QWidget*)> neverShown)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    qApp->installEventFilter(new ShowFilter(connection, boundMs, std::move(neverShown)));
}
