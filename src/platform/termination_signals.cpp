/*
 * Turns termination signals into the Qt signal received, by way of a pipe. The handler may
 * interrupt any code, so it only writes the signal's number to the pipe; a socket notifier then
 * wakes the event loop, where readPending can log and emit. The write end is a global, so only one
 * object may live at a time.
 */
#include "termination_signals.h"

#include "app_log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString logSource = QStringLiteral("TerminationSignals");

// The pipe's write end, for the handler; -1 while no object lives.
volatile sig_atomic_t g_writeEnd = -1;

void onSignal(int number) {
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    // Fails only on a full pipe, which already holds requests to end.
    if (write(g_writeEnd, &byte, 1) < 0) {
    }
    errno = saved;
}

QString errorText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString nameOf(int number) {
    // For example, 15 gives "TERM" on Linux and so "SIGTERM".
    return QStringLiteral("SIG") + QString::fromLatin1(sigabbrev_np(number));
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {
    Q_ASSERT(g_writeEnd == -1);
    int ends[2];
    // Non-blocking at both ends: a full pipe cannot hang the handler, and readPending's loop ends
    // once the pipe is empty.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        AppLog::error(logSource,
                      QStringLiteral("Cannot watch for SIGTERM, SIGINT and SIGHUP; they end the "
                                     "program at once"),
                      errorText());
        return;
    }
    m_readEnd = ends[0];
    // Set before any handler is installed, since a signal may arrive straight after sigaction.
    g_writeEnd = ends[1];
    auto* notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = &onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < handled.size(); ++i) {
        if (sigaction(handled[i], &action, &m_previous[i]) != 0)
            AppLog::error(logSource, QStringLiteral("Cannot watch for ") + nameOf(handled[i]),
                          errorText());
    }
}

TerminationSignals::~TerminationSignals() {
    if (m_readEnd < 0)
        return;
    // The previous handlers come back before the pipe closes, so that onSignal does not write to a
    // closed descriptor.
    for (std::size_t i = 0; i < handled.size(); ++i)
        sigaction(handled[i], &m_previous[i], nullptr);
    const int writeEnd = g_writeEnd;
    g_writeEnd = -1;
    close(writeEnd);
    close(m_readEnd);
}

void TerminationSignals::readPending() {
    unsigned char number = 0;
    while (read(m_readEnd, &number, 1) == 1) {
        AppLog::info(logSource, nameOf(number) + QStringLiteral(" received: ending"));
        emit received(number);
    }
}
