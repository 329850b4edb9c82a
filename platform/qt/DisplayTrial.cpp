/*
 * Opens a bare xcb connection to learn whether the X display answers, and turns the toolkit's
 * fatal messages into a controlled end. The message handler repeats the trial to find the cause,
 * and passes other messages to its predecessor.
 */
#include "DisplayTrial.h"

#include "framework/ProgramEnd.h"

#include <QString>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

cDisplayTrial::cDisplayTrial()
{
    auto value = [](const char* name) {
        const char* text = std::getenv(name);
        return std::string_view(text ? text : "");
    };
    const std::string_view platform = value("QT_QPA_PLATFORM");
    // Only the first three letters count: "xcb;wayland" goes on to the trial, "offscreen" returns
    // with no problem set.
    if (!platform.empty() && platform.substr(0, 3) != "xcb")
        return;  // another platform reports for itself
    if (value("DISPLAY").empty()) {
        if (platform.empty() && !value("WAYLAND_DISPLAY").empty())
            return;  // Wayland
        m_strProblem = "no display is set (DISPLAY is empty)";
        return;
    }
    // xcb_connect returns an object even when it fails, so the destructor has to disconnect it in
    // both cases.
    m_pConnection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_pConnection) != 0)
        m_strProblem = "the display " + std::string(value("DISPLAY")) + " cannot be reached";
}

cDisplayTrial::~cDisplayTrial()
{
    if (m_pConnection)
        xcb_disconnect(m_pConnection);
}

namespace {

QtMessageHandler g_previousHandler = nullptr;

void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (g_previousHandler)
            g_previousHandler(type, context, message);
        return;
    }
    static std::string cause;  // kept for the end, which takes no copy
    const cDisplayTrial trial;
    cause = !trial.Problem().empty() ? trial.Problem()
                                     : "the toolkit failed: " + message.section(QLatin1Char('\n'), 0, 0).toStdString();
    EndNowAsFailure(cause.c_str());
}

}  // namespace

void EndAtToolkitFailure()
{
    // Without this guard a second call would store OnToolkitMessage as its own predecessor, and it
    // would call itself endlessly.
    if (!g_previousHandler)
        g_previousHandler = qInstallMessageHandler(OnToolkitMessage);
}
