#include "display_loss.h"

#include "platform/app_log.h"

#include <QGuiApplication>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// What the message handler, which may run on any thread, reads: set before it is installed. Only
// the main thread clears the end, and only the main thread runs it.
QtMessageHandler g_previous = nullptr;
QThread* g_mainThread = nullptr;
xcb_connection_t* g_connection = nullptr;
std::function<void()>* g_end = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    g_previous(type, context, message);
    if (QThread::currentThread() != g_mainThread || !g_end ||
        !xcb_connection_has_error(g_connection))
        return;
    AppLog::info(QStringLiteral("DisplayLoss"),
                 QStringLiteral("The connection to the X server broke: ending the program"));
    (*std::exchange(g_end, nullptr))();
    // Qt's exit() would now run the static destructors under the still running threads.
    std::fflush(nullptr);
    _exit(EXIT_SUCCESS);
}

} // namespace

DisplayLoss::DisplayLoss(std::function<void()> end)
    : m_end(std::move(end)) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform answers as X11 without a connection: nothing to lose there.
    if (!x11 || !x11->connection())
        return;
    g_mainThread = QThread::currentThread();
    g_connection = x11->connection();
    g_end = &m_end;
    // Known before the handler is installed: other threads may log meanwhile.
    g_previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(&onMessage);
}

DisplayLoss::~DisplayLoss() {
    if (!g_end)
        return;
    qInstallMessageHandler(g_previous);
    g_end = nullptr;
}
