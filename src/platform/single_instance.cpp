/*
 * Lets one process own a Unix socket and has later starts pass it their file paths. claim() finds
 * a private folder, then handOver() tries to connect: a confirmed request means this process need
 * not run, a missing or stale socket leads to listen(), and other failures let it run without a
 * socket. On the listening side acceptPending() takes connections, serve() checks the peer and
 * gathers the request, and handleRequest() turns it into signals. The count of open connections
 * and the retry timer together decide when new ones are accepted.
 */
#include "single_instance.h"

#include "app_log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString logSource = QStringLiteral("SingleInstance");

// "raise", one file URL per line (encoded URLs hold no line breaks, whatever the path does),
// then an empty line. The running instance answers "ok" once it has taken the request.
const QByteArray raiseLine = "raise";
// The first break ends the last line and the second is the empty line, so cutting the request at
// this marker leaves no trailing break to split on.
const QByteArray requestEnd = "\n\n";
const QByteArray takenReply = "ok\n";
constexpr std::chrono::milliseconds kDescriptorRetry{200};

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why no one else is kept from creating files in folder, or nothing when they are. lstat, so
// that a link to a folder of ours, which someone else could point elsewhere, is refused too.
std::optional<QString> unsafeBecause(const QString& folder) {
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return systemError(errno);
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("a symbolic link");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("not a directory");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("owned by uid %1").arg(info.st_uid);
    // The mask takes in the setuid, setgid and sticky bits as well, so a folder of mode 01700 is
    // refused too.
    if ((info.st_mode & 07777) != S_IRWXU)
        return QStringLiteral("mode %1 instead of 0700")
            .arg(info.st_mode & 07777, 4, 8, QChar('0'));
    return std::nullopt;
}

// Not the home folder: one shared by several machines would let an instance on another
// machine take a socket that only looks stale from here.
std::optional<QString> privateFolder(const QString& name) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const std::optional<QString> reason = QDir::isAbsolutePath(runtime)
                                                  ? unsafeBecause(runtime)
                                                  : QStringLiteral("not an absolute path");
        if (!reason)
            return runtime;
        AppLog::warning(logSource,
                        QStringLiteral("XDG_RUNTIME_DIR %1 not used: %2").arg(runtime, *reason));
    }
    const QString own = QDir::tempPath() + QStringLiteral("/%1-%2").arg(name).arg(::geteuid());
    // An existing folder is fine here, since an earlier start may have made it. It may also be
    // someone else's, which is why unsafeBecause() looks at it after mkdir and not before.
    if (::mkdir(QFile::encodeName(own).constData(), S_IRWXU) != 0 && errno != EEXIST) {
        AppLog::error(logSource, QStringLiteral("Folder %1 not made").arg(own), systemError(errno));
        return std::nullopt;
    }
    if (const std::optional<QString> reason = unsafeBecause(own)) {
        AppLog::warning(logSource, QStringLiteral("Folder %1 not used: %2").arg(own, *reason));
        return std::nullopt;
    }
    return own;
}

// Only a socket of ours goes: anything else at that path is left as it is.
bool removeStaleSocket(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    // lstat does not follow a link, so a symbolic link to a socket fails the type check and stays.
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        AppLog::warning(logSource,
                        QStringLiteral("%1 is not a socket of ours; left alone").arg(path));
        return false;
    }
    if (::unlink(encoded.constData()) != 0) {
        AppLog::error(logSource, QStringLiteral("Stale socket %1 not removed").arg(path),
                      systemError(errno));
        return false;
    }
    return true;
}

// Nothing when the path does not fit in a socket address.
std::optional<sockaddr_un> addressOf(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An equal size is refused as well, to keep a byte for the terminating null that the zeroed
    // address provides: with Linux's 108-byte sun_path, 107 bytes fit and 108 do not.
    if (encoded.size() >= qsizetype(sizeof(address.sun_path)))
        return std::nullopt;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return address;
}

// The user of the process at the other end, as the kernel recorded it when it connected.
std::optional<uid_t> peerUid(qintptr descriptor) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return std::nullopt;
    return peer.uid;
}

QString uidText(std::optional<uid_t> uid) {
    return uid ? QString::number(*uid) : QStringLiteral("unknown");
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name)) {
    m_descriptorRetry.setSingleShot(true);
    m_descriptorRetry.setInterval(kDescriptorRetry);
    connect(&m_descriptorRetry, &QTimer::timeout, this, &SingleInstance::updateAccepting);
}

SingleInstance::~SingleInstance() {
    // Without a listener the path was never ours to remove; another instance may be serving it.
    if (m_listener < 0)
        return;
    // The notifier must go before the descriptor it watches is closed.
    m_accepting.reset();
    ::close(m_listener);
    ::unlink(QFile::encodeName(m_path).constData());
}

bool SingleInstance::claim(const QStringList& files) {
    const std::optional<QString> folder = privateFolder(m_name);
    if (!folder) {
        AppLog::warning(logSource, QStringLiteral("No private folder for the instance socket: "
                                                  "this start runs alone"));
        return true;
    }
    const QString path = *folder + QLatin1Char('/') + m_name;
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address) {
        AppLog::warning(
            logSource,
            QStringLiteral("Socket path %1 is too long; this start runs alone").arg(path));
        return true;
    }
    switch (handOver(*address, path, files)) {
    case HandOver::Done:
        return false;
    // Runs without listening: whatever holds the path is left in place.
    case HandOver::Failed:
        return true;
    case HandOver::StaleSocket:
        // bind() fails on a path that already exists, even when nobody listens there, so the old
        // socket has to go before listen().
        if (!removeStaleSocket(path))
            return true;
        break;
    case HandOver::NoSocket:
        break;
    }
    listen(*address, path);
    return true;
}

SingleInstance::HandOver SingleInstance::handOver(const sockaddr_un& address, const QString& path,
                                                  const QStringList& files) {
    // Not blocking: a queue that is full fails at once instead of holding this start.
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0 ||
        ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // Kept before close(), which may overwrite errno.
        const int error = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        // Only a missing file and a refused connection lead on to listen(). Any other error, such
        // as EAGAIN from a full queue, may mean a live instance, so its socket is not touched.
        if (error == ENOENT)
            return HandOver::NoSocket;
        if (error == ECONNREFUSED)
            return HandOver::StaleSocket;
        AppLog::error(
            logSource,
            QStringLiteral("The running instance at %1 was not reached; this start runs alone")
                .arg(path),
            systemError(error));
        return HandOver::Failed;
    }
    QLocalSocket probe;
    // From here on the probe owns the descriptor and closes it when it goes out of scope, so only
    // this failing branch closes it by hand.
    if (!probe.setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        AppLog::error(logSource, QStringLiteral("No request sent; this start runs alone"),
                      probe.errorString());
        return HandOver::Failed;
    }
    const std::optional<uid_t> owner = peerUid(descriptor);
    // An empty optional equals no uid, so a peer whose credentials cannot be read is refused too.
    if (owner != ::geteuid()) {
        AppLog::warning(logSource, QStringLiteral("%1 is answered by uid %2; this start runs alone")
                                       .arg(path, uidText(owner)));
        return HandOver::Failed;
    }
    QByteArray request = raiseLine + '\n';
    for (const QString& file : files)
        request += QUrl::fromLocalFile(file).toEncoded() + '\n';
    request += '\n';
    probe.write(request);
    // One deadline covers the whole loop, so an answer arriving in pieces does not extend the
    // wait.
    const QDeadlineTimer deadline(replyTimeout);
    while (!probe.canReadLine()) {
        if (!probe.waitForReadyRead(int(deadline.remainingTime()))) {
            AppLog::error(logSource,
                          QStringLiteral("The running instance did not take the request; this "
                                         "start runs alone"),
                          deadline.hasExpired()
                              ? QStringLiteral("no answer within %1 ms").arg(replyTimeout.count())
                              : probe.errorString());
            return HandOver::Failed;
        }
    }
    // readLine() keeps the line break, which is why the expected reply carries one.
    if (probe.readLine() != takenReply) {
        AppLog::warning(logSource, QStringLiteral("The running instance refused the request; "
                                                  "this start runs alone"));
        return HandOver::Failed;
    }
    return HandOver::Done;
}

void SingleInstance::listen(const sockaddr_un& address, const QString& path) {
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Kept apart from the listen() result because only a successful bind() creates the file. If
    // bind() itself failed, the path may belong to another instance and must not be unlinked
    // below.
    const bool bound =
        listener >= 0 &&
        ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (!bound || ::listen(listener, SOMAXCONN) != 0) {
        const int error = errno;
        if (bound)
            ::unlink(address.sun_path);
        if (listener >= 0)
            ::close(listener);
        AppLog::error(logSource,
                      QStringLiteral("Not listening at %1; this start runs alone").arg(path),
                      systemError(error));
        return;
    }
    // Set only once listening has succeeded; the destructor takes a valid m_listener as leave to
    // unlink m_path.
    m_listener = listener;
    m_path = path;
    m_accepting = std::make_unique<QSocketNotifier>(listener, QSocketNotifier::Read);
    connect(m_accepting.get(), &QSocketNotifier::activated, this, &SingleInstance::acceptPending);
}

void SingleInstance::acceptPending() {
    // Empties the queue in one go, up to the connection limit, instead of taking one connection
    // per notification.
    while (m_open < maxConnections) {
        const int descriptor =
            ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            m_acceptFailing = false;
            serve(descriptor);
            continue;
        }
        // These concern a single attempt or a client that has already gone; the next one in the
        // queue can still be accepted.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        // EAGAIN or EWOULDBLOCK only means that the queue is empty.
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // Out of descriptors or memory: the connection waits in the queue, and the socket,
            // still ours, is tried again shortly (Qt's own server would close and remove it).
            if (!m_acceptFailing)
                AppLog::error(logSource, QStringLiteral("Connections wait: none can be accepted"),
                              systemError(errno));
            m_acceptFailing = true;
            m_descriptorRetry.start();
        }
        break;
    }
    updateAccepting();
}

void SingleInstance::updateAccepting() {
    // The notifier keeps firing while connections are queued, so leaving it on at the limit or
    // during the retry pause would spin the event loop. The timer is single-shot and no longer
    // active when its timeout calls this, which turns accepting back on if a place is free.
    m_accepting->setEnabled(m_open < maxConnections && !m_descriptorRetry.isActive());
}

void SingleInstance::serve(int descriptor) {
    const std::optional<uid_t> peer = peerUid(descriptor);
    if (peer != ::geteuid()) {
        AppLog::warning(logSource,
                        QStringLiteral("Refused a connection from uid %1").arg(uidText(peer)));
        ::close(descriptor);
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        AppLog::error(logSource, QStringLiteral("Connection not served"), socket->errorString());
        ::close(descriptor);
        delete socket;
        return;
    }
    // Counted only after the checks above, so a refused connection takes no place. The place is
    // given back on destroyed, which every way of ending the connection leads to, and that may let
    // a queued one in.
    ++m_open;
    connect(socket, &QObject::destroyed, this, [this] {
        --m_open;
        updateAccepting();
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Runs inside the socket's own signal handlers, so the socket is deleted later and not at
    // once. abort() may also emit disconnected, whose second deleteLater() changes nothing.
    const auto cutOff = [socket](const QString& why) {
        AppLog::warning(logSource, QStringLiteral("Cut off a connection: %1").arg(why));
        socket->abort();
        socket->deleteLater();
    };
    // From acceptance, not from the last byte: a sender that trickles is cut off too.
    QTimer::singleShot(requestTimeout, socket, [cutOff] {
        // The socket is the timer's context, so nothing happens if it was deleted earlier.
        cutOff(QStringLiteral("no whole request within %1 ms").arg(requestTimeout.count()));
    });
    // Shared with the handler below so that a request arriving in pieces adds up across its calls.
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, request, cutOff] {
        // An answered or cut off socket is no longer in this state, so bytes that follow cannot
        // have a request handled twice.
        if (socket->state() != QLocalSocket::ConnectedState)
            return;
        *request += socket->read(maxRequestBytes + 1 - request->size());
        // The read above stops one byte past the limit: 1048577 buffered bytes are enough to know
        // that the request is too long.
        const qsizetype end = request->indexOf(requestEnd);
        // The end marker counts towards the limit. A bare raise request has end at 5 and uses 7
        // bytes.
        const bool whole = end >= 0 && end + requestEnd.size() <= maxRequestBytes;
        if (!whole && request->size() <= maxRequestBytes)
            return;
        if (!whole)
            cutOff(QStringLiteral("request over %1 bytes").arg(maxRequestBytes));
        else if (!handleRequest(request->first(end)))
            cutOff(QStringLiteral("not a request"));
        else {
            // Written after handleRequest() has returned, so directly connected receivers have
            // already run. disconnectFromServer() lets the pending reply go out before it closes.
            socket->write(takenReply);
            socket->disconnectFromServer();
        }
    });
}

bool SingleInstance::handleRequest(const QByteArray& request) {
    const QList<QByteArray> lines = request.split('\n');
    // split() gives at least one element even for empty input, so first() is valid; an empty
    // request is simply refused.
    if (lines.first() != raiseLine)
        return false;
    emit raiseRequested();
    QStringList files;
    for (const QByteArray& line : lines.mid(1)) {
        const QUrl url = QUrl::fromEncoded(line);
        // A line that is not a local file URL is skipped and does not fail the request, so the
        // window is still raised and the other files open.
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    if (!files.isEmpty())
        emit filesOpened(files);
    return true;
}
