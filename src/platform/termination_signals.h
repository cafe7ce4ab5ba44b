#pragma once

#include <QObject>

#include <array>
#include <csignal>

// SIGTERM (logout, systemctl --user stop), SIGINT (Ctrl+C) and SIGHUP (the terminal closed), each
// a request to end the program, told as received() on the thread that made this object. The
// handler only writes the signal's number into a pipe, which is async-signal-safe; the rest runs
// in the event loop. One at a time in a process; while it lives the signals no longer end the
// program by themselves, and the dispositions they had come back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    static constexpr std::array<int, 3> handled{SIGTERM, SIGINT, SIGHUP};

signals:
    void received(int signalNumber);

private:
    void readPending();

    int m_readEnd = -1;
    // What each of the handled signals did before.
    std::array<struct sigaction, handled.size()> m_previous{};
};
