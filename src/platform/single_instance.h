#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>

struct sockaddr_un;

// Keeps one running instance per user: a later start hands its files over to the running one
// and asks it to come to the front.
//
// The socket lives in a folder where no one else can create a file: $XDG_RUNTIME_DIR when it
// is a directory of ours with mode 0700, else <temp>/<name>-<uid>, made with mode 0700 and used
// only while it is a directory (not a link) of ours with that mode. Where neither is, or the
// running instance cannot be reached or does not confirm, this start runs alone: a second
// window is better than a program that never opens. Only a socket of ours that nobody listens
// on is ever removed.
//
// What one connection may cost the running instance is bounded: it must come from a process
// of this user, and send its whole request, at most maxRequestBytes, within requestTimeout of
// being accepted. At most maxConnections are open at once; the rest wait in the kernel's queue,
// as they do while the process is out of descriptors.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxRequestBytes = 1 << 20;
    static constexpr std::chrono::milliseconds requestTimeout{2000};
    static constexpr int maxConnections = 8;
    // How long a later start waits for the running one to take its request: long enough for a
    // first start that is still building its window.
    static constexpr std::chrono::milliseconds replyTimeout{5000};

    // name: the socket's file name, and the start of the fallback folder's.
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one that runs; false when another instance was asked to
    // raise its window and open files (absolute paths) instead, and confirmed it.
    bool claim(const QStringList& files = {});

signals:
    void raiseRequested();
    // The files a later start was given, after its raiseRequested().
    void filesOpened(const QStringList& files);

private:
    enum class HandOver { Done, NoSocket, StaleSocket, Failed };

    HandOver handOver(const sockaddr_un& address, const QString& path, const QStringList& files);
    void listen(const sockaddr_un& address, const QString& path);
    void acceptPending();
    void serve(int descriptor);
    bool handleRequest(const QByteArray& request);
    void updateAccepting();

    QString m_name;
    QString m_path;
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_accepting;
    // While the process is out of descriptors, accepting waits for this.
    QTimer m_descriptorRetry;
    // Logged once for a run of failed accepts.
    bool m_acceptFailing = false;
    int m_open = 0;
};
