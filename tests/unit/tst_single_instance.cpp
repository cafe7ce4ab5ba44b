/*
 * Tests that one running instance listens on a Unix socket in a private folder and that a later
 * start hands its files to it and gives way. Each test points XDG_RUNTIME_DIR and TMPDIR into a
 * scratch folder, puts something in the way there, and then claims. A claim returning true means
 * that this start runs, as the listener or alone; false means that a running instance took the
 * request. The instance under test works in the event loop of the test's thread, so a later start
 * that needs its answer runs in a second thread.
 */
#include "log_capture.h"
#include "platform/single_instance.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Also the name of the socket file and the start of the fallback folder's name, as socketIn() and
// init() build them.
const QString kName = QStringLiteral("velamor");
const QString kSource = QStringLiteral("SingleInstance");
// Another local user: "nobody", whom the test can act as when it runs as root.
constexpr uid_t kOtherUid = 65534;

bool canActAsAnotherUser() {
    return ::geteuid() == 0;
}

sockaddr_un addressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Cuts a path that does not fit sun_path, still ending it with a NUL, so the scratch paths
    // have to stay short.
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path));
    return address;
}

// Bound at path and listening; a killed instance leaves one only bound.
int boundSocket(const QString& path, bool listening = true) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    // Binding makes the file at path, and closing the descriptor does not remove it. The caller
    // owns the descriptor returned; -1 means that none is left open.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        (listening && ::listen(fd, 16) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int connectedSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    // Succeeds as soon as the kernel has queued the connection; the listener need not have
    // accepted it yet.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isSocket(const QString& path) {
    struct stat info {};
    // With lstat, a link that leads to a socket does not count as one.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// What a check of the path would see: its kind, mode, owner and inode.
QString describe(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    // A private folder of uid 1000 gives "mode 40700 uid 1000 inode N", the mode in octal with its
    // type bits. Comparing the text before and after a claim shows a changed mode or owner, or a
    // replacement with another inode.
    return QStringLiteral("mode %1 uid %2 inode %3")
        .arg(info.st_mode, 0, 8)
        .arg(info.st_uid)
        .arg(info.st_ino);
}

// True when a connection waits at the listening socket.
bool connectionWaits(int listener) {
    pollfd poll{listener, POLLIN, 0};
    // Looks without waiting and without accepting: a listening socket is readable while a
    // connection is in its queue.
    return ::poll(&poll, 1, 0) == 1;
}

// Every path under folder, links not followed, each described.
QStringList tree(const QString& folder) {
    QStringList entries;
    // QDir::System is what lists sockets and dangling links, which would otherwise be left out.
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << path + QStringLiteral(": ") + describe(path);
    }
    // The iterator promises no order, and two listings are compared as a whole.
    entries.sort();
    return entries;
}

int openDescriptors() {
    // Most useful as a difference between two counts, since the descriptor that reads this folder
    // can be counted too. Descriptors of sockets and pipes show up as dangling links, hence
    // QDir::System.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// Reads until the other end hangs up or waitMs pass; what arrived.
QByteArray readToEnd(int fd, int waitMs) {
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    char block[256];
    while (clock.elapsed() < waitMs) {
        pollfd poll{fd, POLLIN, 0};
        if (::poll(&poll, 1, int(waitMs - clock.elapsed())) != 1)
            break;
        // Zero is the other end hanging up and a negative value an error; either ends the reading,
        // and what came before it is still returned.
        const ssize_t n = ::recv(fd, block, sizeof(block), 0);
        if (n <= 0)
            break;
        received.append(block, n);
    }
    return received;
}

// Runs body in a child acting as another user, which may only make system calls; its exit
// status (body's result), or 128 + the signal that ended it.
template <typename Body> pid_t startAsAnotherUser(Body body) {
    // The child has only the calling thread, and a lock held by another one at the fork would stay
    // locked in it, which is why body keeps to system calls. It leaves by _exit, so that exit
    // handlers and buffers copied from the test do not run or get written twice.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);
        // Groups and gid go first: once the uid is given up, the child may no longer change them.
        // Status 100 tells a failure here from the small numbers the bodies return.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUid, kOtherUid, kOtherUid) != 0 ||
            ::setresuid(kOtherUid, kOtherUid, kOtherUid) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    return child;
}

int exitStatusOf(pid_t child) {
    int status = 0;
    // Polls instead of blocking, because the child may be waiting for the instance that lives in
    // this thread's event loop, which qWait runs. A body returning 2 gives 2; a child ended by its
    // alarm (SIGALRM, 14) gives 128 + 14 = 142.
    while (::waitpid(child, &status, WNOHANG) == 0)
        QTest::qWait(10);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Fills the descriptor table (under a lowered limit) while it lives.
class FullDescriptorTable {
public:
    FullDescriptorTable() {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit low = m_saved;
        // Only the soft limit goes down, so it can be raised again without privileges. A limit
        // close to what is open now keeps the number of copies needed small.
        low.rlim_cur = rlim_t(openDescriptors() + 32);
        ::setrlimit(RLIMIT_NOFILE, &low);
        // Each dup takes the lowest free number, so when it fails under the limit, no gap is left
        // either.
        for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
            m_held.push_back(fd);
    }
    ~FullDescriptorTable() {
        for (int fd : m_held)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    // A copy would close the same descriptors a second time.
    FullDescriptorTable(const FullDescriptorTable&) = delete;
    FullDescriptorTable& operator=(const FullDescriptorTable&) = delete;

    // EMFILE sets a full table apart from a dup that fails because descriptor 0 is not open.
    bool full() const { return !m_held.empty() && ::dup(0) < 0 && errno == EMFILE; }

private:
    rlimit m_saved{};
    std::vector<int> m_held;
};

// What is found where the instance would keep its socket's folder.
enum class Occupant {
    Nothing,
    PrivateFolder,
    FolderMode0755,
    FolderMode1777,
    // The target would pass as private by itself; only the link makes the difference.
    LinkToPrivateFolder,
    FolderOfAnotherUser,
    File,
    // A listening socket in the place of the folder itself.
    Listener,
    // A folder of mode 0777 with a listener under the very name the instance would use.
    OpenFolderWithAListener,
};

// How a client that never finishes its request behaves.
enum class Sender { Silent, Trickle, WithoutEnd, Endless, NotARequest };

} // namespace

// Lets QFETCH carry the enums in test data. It stands outside the unnamed namespace because the
// macro specialises a Qt template, which has to happen at global scope.
Q_DECLARE_METATYPE(Occupant)
Q_DECLARE_METATYPE(Sender)

class TstSingleInstance : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_scratch;
    // Where XDG_RUNTIME_DIR points. init() does not make this folder, so each test decides what is
    // found there.
    QString m_runtime;
    QString m_temp;
    // The folder expected under TMPDIR when the runtime folder will not do, such as velamor-1000
    // for uid 1000.
    QString m_fallback;
    // The listener another process keeps where we would look, if any.
    int m_intruder = -1;
    // Empty when the variable was not set, so that cleanup() can unset it again rather than set it
    // to nothing.
    std::optional<QByteArray> m_savedRuntime;
    std::optional<QByteArray> m_savedTemp;

    QString socketIn(const QString& folder) const { return folder + QLatin1Char('/') + kName; }

    // A later start, made beside this thread's event loop, which the running instance needs.
    static bool claimElsewhere(const QStringList& files = {}) {
        // Gives the result of the later claim. That claim waits for an answer from this thread's
        // event loop, so a plain join here would keep the two waiting for each other; qWait runs
        // the loop until the claim is done. Only then is runs read, after the join.
        std::atomic<bool> done = false;
        bool runs = false;
        std::thread start([&] {
            SingleInstance later(kName);
            runs = later.claim(files);
            done = true;
        });
        while (!done)
            QTest::qWait(5);
        start.join();
        return runs;
    }

    // Puts one occupant at path. What should belong to another user is made as ours first and then
    // given away, the socket inside a folder before the folder.
    void occupy(const QString& path, Occupant occupant) {
        const QByteArray encoded = QFile::encodeName(path);
        const auto giveAway = [&](const QString& what) {
            // Without root this does nothing: the file and listener rows still run, with the
            // test's own uid as owner. Only the row for another user's folder makes no sense then,
            // and cannotMake() has it skipped.
            if (canActAsAnotherUser())
                QCOMPARE(::lchown(QFile::encodeName(what).constData(), kOtherUid, kOtherUid), 0);
        };
        switch (occupant) {
        case Occupant::Nothing:
            return;
        case Occupant::PrivateFolder:
            QCOMPARE(::mkdir(encoded.constData(), 0700), 0);
            return;
        case Occupant::FolderMode0755:
        case Occupant::FolderMode1777:
            // The umask trims the mode given to mkdir but not the one given to chmod. With a umask
            // of 077, mkdir with 0755 would make a folder of mode 0700, which is the private case
            // and not this one.
            QCOMPARE(::mkdir(encoded.constData(), 0700), 0);
            QCOMPARE(
                ::chmod(encoded.constData(), occupant == Occupant::FolderMode0755 ? 0755 : 01777),
                0);
            return;
        case Occupant::LinkToPrivateFolder: {
            const QString target = m_scratch->filePath(QStringLiteral("elsewhere"));
            QCOMPARE(::mkdir(QFile::encodeName(target).constData(), 0700), 0);
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), encoded.constData()), 0);
            return;
        }
        case Occupant::FolderOfAnotherUser:
            QCOMPARE(::mkdir(encoded.constData(), 0700), 0);
            giveAway(path);
            return;
        case Occupant::File: {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("occupied");
            file.close();
            giveAway(path);
            return;
        }
        case Occupant::Listener:
            // Kept open until cleanup(), so that a test can ask connectionWaits() whether the
            // instance tried to reach it.
            m_intruder = boundSocket(path);
            QVERIFY(m_intruder >= 0);
            giveAway(path);
            return;
        case Occupant::OpenFolderWithAListener:
            QCOMPARE(::mkdir(encoded.constData(), 0700), 0);
            QCOMPARE(::chmod(encoded.constData(), 0777), 0);
            // Bound under the instance's own name, so a start that used this folder would find
            // someone ready to answer.
            m_intruder = boundSocket(socketIn(path));
            QVERIFY(m_intruder >= 0);
            giveAway(socketIn(path));
            giveAway(path);
            return;
        }
    }

    // The rows shared by the runtime and the fallback folder. Each caller adds the row for a
    // missing folder itself, because there the two differ: a missing runtime folder is passed
    // over, a missing fallback is made.
    void addOccupantRows(bool privateFolderUsed) {
        QTest::addColumn<Occupant>("occupant");
        QTest::addColumn<bool>("used");
        QTest::newRow("a private folder") << Occupant::PrivateFolder << privateFolderUsed;
        QTest::newRow("a folder of mode 0755") << Occupant::FolderMode0755 << false;
        QTest::newRow("a folder of mode 1777") << Occupant::FolderMode1777 << false;
        QTest::newRow("a link to a private folder") << Occupant::LinkToPrivateFolder << false;
        QTest::newRow("another user's folder") << Occupant::FolderOfAnotherUser << false;
        QTest::newRow("a file") << Occupant::File << false;
        QTest::newRow("another process's listener") << Occupant::Listener << false;
        QTest::newRow("an open folder with a listener")
            << Occupant::OpenFolderWithAListener << false;
    }

    static bool cannotMake(Occupant occupant) {
        // Giving a folder away takes root; without it the row would test a private folder of our
        // own and expect it to be refused.
        return occupant == Occupant::FolderOfAnotherUser && !canActAsAnotherUser();
    }

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
            m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        if (qEnvironmentVariableIsSet("TMPDIR"))
            m_savedTemp = qgetenv("TMPDIR");
    }

    void init() {
        m_scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(m_scratch->isValid());
        // Another user may need to pass through it.
        QCOMPARE(::chmod(QFile::encodeName(m_scratch->path()).constData(), 0711), 0);
        m_runtime = m_scratch->filePath(QStringLiteral("run"));
        m_temp = m_scratch->filePath(QStringLiteral("tmp"));
        m_fallback = m_temp + QStringLiteral("/velamor-%1").arg(::geteuid());
        // The temporary folder is shared, as /tmp is.
        QCOMPARE(::mkdir(QFile::encodeName(m_temp).constData(), 0700), 0);
        QCOMPARE(::chmod(QFile::encodeName(m_temp).constData(), 01777), 0);
        // Set before a test makes its first SingleInstance, so that no claim looks into the real
        // folders of the session.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
        qputenv("TMPDIR", QFile::encodeName(m_temp));
        // cleanup() closes the descriptor but leaves its number here. Kept, it would be closed
        // again after the next test, when it may belong to something else.
        m_intruder = -1;
    }

    void cleanup() {
        if (m_intruder >= 0)
            ::close(m_intruder);
        // Removes the whole scratch tree, with the socket files that closed listeners left in it.
        m_scratch.reset();
        if (m_savedRuntime)
            qputenv("XDG_RUNTIME_DIR", *m_savedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        if (m_savedTemp)
            qputenv("TMPDIR", *m_savedTemp);
        else
            qunsetenv("TMPDIR");
    }

    void secondStartRaisesTheFirst() {
        occupy(m_runtime, Occupant::PrivateFolder);
        SingleInstance first(kName);
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QSignalSpy opened(&first, &SingleInstance::filesOpened);

        QVERIFY(!claimElsewhere());
        // Compared without waiting: the request has to be signalled by the time the later start
        // has its answer.
        QCOMPARE(raised.count(), 1);
        QCOMPARE(opened.count(), 0);
    }

    // Paths may hold anything but a NUL, line breaks included.
    void secondStartHandsItsFilesOver() {
        occupy(m_runtime, Occupant::PrivateFolder);
        SingleInstance first(kName);
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QSignalSpy opened(&first, &SingleInstance::filesOpened);

        // The request is made of lines holding file URLs, as the raw requests further down show.
        // Unescaped, the line break would split the second path in two, and in the third "%" would
        // begin an escape, "#" a fragment and "?" a query.
        const QStringList files{"/home/ana/Muzică/formula de la profesor.mp3",
                                "/tmp/două\nrânduri.ogg", "/tmp/100% #1?.wav"};
        QVERIFY(!claimElsewhere(files));
        QCOMPARE(raised.count(), 1);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toStringList(), files);
    }

    void leftoverAtTheSocketPath_data() {
        QTest::addColumn<bool>("socket");
        QTest::addColumn<bool>("takenOver");
        // A killed instance leaves its socket file behind, bound but not listening.
        QTest::newRow("a dead instance's socket") << true << true;
        // The claim succeeds here too, but without a socket, as the file is not ours to remove.
        QTest::newRow("a file, not a socket") << false << false;
    }

    void leftoverAtTheSocketPath() {
        QFETCH(bool, socket);
        QFETCH(bool, takenOver);
        occupy(m_runtime, Occupant::PrivateFolder);
        const QString path = socketIn(m_runtime);
        if (socket)
            ::close(boundSocket(path, false));
        else
            occupy(path, Occupant::File);
        const QString before = describe(path);

        SingleInstance next(kName);
        QVERIFY(next.claim());
        if (takenOver) {
            QVERIFY(isSocket(path));
            // Being answered proves that the new socket is listening, not just that a socket file
            // is there.
            QVERIFY(!claimElsewhere());
        } else {
            // Same inode, mode and owner: the file was neither removed nor replaced. With no
            // socket to find, the next start runs as well.
            QCOMPARE(describe(path), before);
            QVERIFY(claimElsewhere());
        }
    }

    void runtimeFolderOnlyWhenPrivate_data() {
        addOccupantRows(true);
        // Stays missing: the description taken before the claim has to hold after it, and the
        // socket goes to the fallback.
        QTest::newRow("missing") << Occupant::Nothing << false;
    }

    void runtimeFolderOnlyWhenPrivate() {
        QFETCH(Occupant, occupant);
        QFETCH(bool, used);
        if (cannotMake(occupant))
            QSKIP("only root can make a folder of another user");
        occupy(m_runtime, occupant);
        const QString before = describe(m_runtime);
        LogCapture log;

        SingleInstance first(kName);
        QVERIFY(first.claim());
        if (used) {
            QVERIFY(isSocket(socketIn(m_runtime)));
            QCOMPARE(describe(m_fallback), QStringLiteral("missing"));
        } else {
            // An unfit folder is left as found, not repaired: one of mode 0755 is still 0755
            // afterwards.
            QCOMPARE(describe(m_runtime), before);
            QVERIFY(isSocket(socketIn(m_fallback)));
            // One message for the whole claim, and it names the variable whose folder was passed
            // over.
            QCOMPARE(log.from(kSource).size(), 1);
            QVERIFY(log.from(kSource).first().message.startsWith("XDG_RUNTIME_DIR"));
        }
        if (m_intruder >= 0)
            QVERIFY(!connectionWaits(m_intruder));
        // The later start has to judge the folders the same way as the first, or the two would
        // never meet.
        QVERIFY(!claimElsewhere());
    }

    void runtimeFolderFromTheEnvironment_data() {
        QTest::addColumn<QByteArray>("value");
        // A null array stands for no variable at all, an empty one for a variable set to nothing;
        // isNull() below tells them apart.
        QTest::newRow("unset") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("relative") << QByteArray("run");
    }

    void runtimeFolderFromTheEnvironment() {
        QFETCH(QByteArray, value);
        if (value.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", value);

        SingleInstance first(kName);
        QVERIFY(first.claim());
        QVERIFY(isSocket(socketIn(m_fallback)));
        QVERIFY(!claimElsewhere());
    }

    void fallbackFolderOnlyWhenPrivate_data() {
        addOccupantRows(true);
        QTest::newRow("nothing: it is made") << Occupant::Nothing << true;
    }

    void fallbackFolderOnlyWhenPrivate() {
        QFETCH(Occupant, occupant);
        QFETCH(bool, used);
        if (cannotMake(occupant))
            QSKIP("only root can make a folder of another user");
        // Leaves the fallback as the only candidate, so that its occupant alone decides the
        // outcome.
        qunsetenv("XDG_RUNTIME_DIR");
        occupy(m_fallback, occupant);
        // Taken over the whole scratch folder, so that a socket or folder made in some other place
        // there would show as well.
        const QStringList contents = tree(m_scratch->path());
        LogCapture log;

        SingleInstance first(kName);
        QVERIFY(first.claim());
        if (used) {
            QVERIFY(isSocket(socketIn(m_fallback)));
            // 40700 is the folder type, 40000, with mode 0700. The space after the uid keeps 1000
            // from matching 10001.
            QVERIFY(describe(m_fallback)
                        .startsWith(QStringLiteral("mode 40700 uid %1 ").arg(::geteuid())));
            QVERIFY(!claimElsewhere());
            return;
        }
        // Nothing is made, moved or answered: this start and the next one run alone.
        QCOMPARE(tree(m_scratch->path()), contents);
        if (m_intruder >= 0)
            QVERIFY(!connectionWaits(m_intruder));
        QVERIFY(log.contains(kSource, QStringLiteral("No private folder for the instance socket: "
                                                     "this start runs alone")));
        QVERIFY(claimElsewhere());
    }

    // As root, were the folder ever open to others.
    void peerOfAnotherUserIsRefused() {
        if (!canActAsAnotherUser())
            QSKIP("only root can connect as another user");
        occupy(m_runtime, Occupant::PrivateFolder);
        SingleInstance first(kName);
        QVERIFY(first.claim());
        const QByteArray path = QFile::encodeName(socketIn(m_runtime));
        // Opened only after the claim, which needs the folder private. The other user must be able
        // to pass through the folder and write to the socket in order to connect.
        QCOMPARE(::chmod(QFile::encodeName(m_runtime).constData(), 0777), 0);
        QCOMPARE(::chmod(path.constData(), 0777), 0);
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        LogCapture log;

        // Built before the fork, since the child may not use the Qt calls in addressOf().
        const sockaddr_un address = addressOf(socketIn(m_runtime));
        const pid_t child = startAsAnotherUser([&address] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
                return 2;
            // A complete request, so the sender's uid is the only ground left for refusing it.
            const char request[] = "raise\nfile:///home/ana/formula.mp3\n\n";
            if (::send(fd, request, sizeof(request) - 1, MSG_NOSIGNAL) < 0)
                return 3;
            char reply[8];
            // Cut off at once: no answer.
            return ::recv(fd, reply, sizeof(reply), 0) > 0 ? 1 : 0;
        });
        QCOMPARE(exitStatusOf(child), 0);
        // Private again before the next start, which would otherwise pass the folder over and not
        // find the socket.
        QCOMPARE(::chmod(QFile::encodeName(m_runtime).constData(), 0700), 0);
        QCOMPARE(raised.count(), 0);
        QVERIFY(
            log.contains(kSource, "Refused a connection from uid " + QString::number(kOtherUid)));
        QVERIFY(!claimElsewhere());
        // The one raise comes from our own later start, so a refused peer does not stop the
        // instance from serving.
        QCOMPARE(raised.count(), 1);
    }

    // Someone else listening in our folder (as root could make it) is not handed the request.
    void listenerOfAnotherUserGetsNothing() {
        if (!canActAsAnotherUser())
            QSKIP("only root can listen as another user");
        occupy(m_runtime, Occupant::PrivateFolder);
        const QByteArray runtime = QFile::encodeName(m_runtime);
        // Open for a moment, so that the other user can make its socket in our folder.
        QCOMPARE(::chmod(runtime.constData(), 0777), 0);
        // Carries one byte from the child once it listens; without it the claim could come before
        // there is a socket to find.
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const sockaddr_un address = addressOf(socketIn(m_runtime));
        const pid_t child = startAsAnotherUser([&address, &ready] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
                ::listen(fd, 4) != 0)
                return 2;
            if (::write(ready[1], "x", 1) != 1)
                return 3;
            const int connection = ::accept(fd, nullptr, nullptr);
            char received[256];
            // Zero bytes mean that the start hung up without sending its request, and exit status
            // 0 reports that.
            return ::recv(connection, received, sizeof(received), 0) > 0 ? 1 : 0;
        });
        ::close(ready[1]);
        char byte = 0;
        // With our copy of the writing end closed, a child that fails early makes this read return
        // 0 and the check fail, instead of waiting for good.
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);
        // The folder is ours and private again, so what is left to object to is the owner of the
        // listener.
        QCOMPARE(::chmod(runtime.constData(), 0700), 0);
        const QString before = describe(socketIn(m_runtime));
        LogCapture log;

        SingleInstance next(kName);
        QVERIFY(next.claim());
        QCOMPARE(exitStatusOf(child), 0);
        QCOMPARE(describe(socketIn(m_runtime)), before);
        QVERIFY(log.contains(kSource, QStringLiteral("%1 is answered by uid %2; this start runs "
                                                     "alone")
                                          .arg(socketIn(m_runtime))
                                          .arg(kOtherUid)));
    }

    void connectionThatDoesNotFinishIsCutOff_data() {
        QTest::addColumn<Sender>("sender");
        // True where only time ends the connection. The other two rows are cut off for their size
        // or content, and their duration is not checked.
        QTest::addColumn<bool>("byDeadline");
        QTest::newRow("silent") << Sender::Silent << true;
        // Shows that the time runs from the connection and not from the last byte: with a fresh
        // wait after each one, a byte every 50 ms would keep it open.
        QTest::newRow("a byte every 50 ms") << Sender::Trickle << true;
        QTest::newRow("a request without its end") << Sender::WithoutEnd << true;
        QTest::newRow("sending without end") << Sender::Endless << false;
        QTest::newRow("not a request") << Sender::NotARequest << false;
    }

    void connectionThatDoesNotFinishIsCutOff() {
        QFETCH(Sender, sender);
        QFETCH(bool, byDeadline);
        occupy(m_runtime, Occupant::PrivateFolder);
        SingleInstance first(kName);
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);

        const int fd = connectedSocket(socketIn(m_runtime));
        QVERIFY(fd >= 0);
        int sendBuffer = 0;
        socklen_t size = sizeof(sendBuffer);
        // The kernel holds bytes that the instance has not read yet, so the bound on what can be
        // sent, further down, has to allow for this buffer.
        QCOMPARE(::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, &size), 0);
        std::atomic<bool> done = false;
        std::atomic<bool> stop = false;
        // Plain variables, as the client thread alone changes them while it runs and the test
        // reads them after the join.
        bool cut = false;
        qint64 sent = 0;
        QElapsedTimer clock;
        clock.start();
        std::thread client([&] {
            const auto put = [&](const QByteArray& bytes) {
                // Blocks while the buffers are full and fails once the other end is closed;
                // MSG_NOSIGNAL makes that an error instead of a SIGPIPE that would end the test.
                const ssize_t n = ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
                if (n < 0)
                    cut = true;
                else
                    sent += n;
            };
            const auto hungUp = [&](int waitMs) {
                pollfd poll{fd, POLLIN, 0};
                char byte;
                // Readable with nothing to read means a hang-up. The wait also sets the pace of
                // the trickling client.
                if (::poll(&poll, 1, waitMs) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0)
                    cut = true;
            };
            if (sender == Sender::WithoutEnd)
                put("raise\nfile:///home/ana/formula.mp3\n");
            if (sender == Sender::NotARequest)
                put("hello\n\n");
            if (sender == Sender::Trickle || sender == Sender::Endless)
                put("raise\nfile:///");
            const QByteArray block(64 * 1024, 'a');
            // Ends at 64 MiB or 10 s, whichever first, if nobody cuts it off.
            while (!cut && !stop && sent < 64 * 1024 * 1024 && clock.elapsed() < 10000) {
                if (sender == Sender::Endless) {
                    put(block);
                } else if (sender == Sender::Trickle) {
                    put("a");
                    hungUp(50);
                } else {
                    hungUp(50);
                }
            }
            done = true;
        });
        // Runs the event loop the instance needs for cutting the client off; a join at this point
        // would hold it up.
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
        stop = true;
        client.join();
        ::close(fd);

        QVERIFY2(cut, qPrintable(QStringLiteral("still connected after %1 bytes, %2 ms")
                                     .arg(sent)
                                     .arg(clock.elapsed())));
        // Holds even for the row that sent a whole "raise" line: without the empty line that ends
        // a request, nothing is acted on.
        QCOMPARE(raised.count(), 0);
        // What the running instance held at most: the limit and one read, beside the kernel's
        // buffer.
        QVERIFY2(sent <= SingleInstance::maxRequestBytes + 2 * qint64(sendBuffer),
                 qPrintable(QString::number(sent)));
        // The second on top is slack for a busy machine.
        if (byDeadline)
            QVERIFY2(clock.elapsed() < SingleInstance::requestTimeout.count() + 1000,
                     qPrintable(QString::number(clock.elapsed())));
        // Nothing stays behind: the next start still gets through.
        QVERIFY(!claimElsewhere());
    }

    void connectionsBeyondTheCapWait() {
        occupy(m_runtime, Occupant::PrivateFolder);
        SingleInstance first(kName);
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        // Counted after the claim, so the listening socket is part of it.
        const int idle = openDescriptors();

        std::vector<int> clients;
        // Three times the cap: a third should be accepted and two thirds stay in the kernel's
        // queue, where connect has already succeeded for them.
        for (int i = 0; i < 3 * SingleInstance::maxConnections; ++i) {
            clients.push_back(connectedSocket(socketIn(m_runtime)));
            QVERIFY(clients.back() >= 0);
        }
        // The event loop has not run since the clients connected. Client ends are counted here, so
        // each descriptor beyond this number is a connection the instance accepted.
        const int withClients = openDescriptors();
        QTRY_COMPARE(openDescriptors() - withClients, SingleInstance::maxConnections);
        // Reaching the cap is not enough; the count also has to stay there while more connections
        // are waiting.
        QTest::qWait(50);
        QCOMPARE(openDescriptors() - withClients, SingleInstance::maxConnections);

        for (int fd : clients)
            ::close(fd);
        // Back to the start only when the queued connections, too, have had their turn and been
        // closed.
        QTRY_COMPARE(openDescriptors(), idle);
        QVERIFY(!claimElsewhere());
        QCOMPARE(raised.count(), 1);
    }

    // A later start that cannot make a socket leaves the running one's alone and runs.
    void laterStartOutOfDescriptors() {
        occupy(m_runtime, Occupant::PrivateFolder);
        SingleInstance first(kName);
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        // If the later start took its own failure for a dead listener and replaced the socket, the
        // inode in this text would show it.
        const QString before = describe(socketIn(m_runtime));
        {
            FullDescriptorTable table;
            QVERIFY(table.full());
            SingleInstance later(kName);
            // Runs in this thread without an event loop for the first instance, since with no
            // descriptor free it cannot connect and wait for an answer.
            QVERIFY(later.claim());
        }
        QCOMPARE(describe(socketIn(m_runtime)), before);
        QVERIFY(!claimElsewhere());
        QCOMPARE(raised.count(), 1);
    }

    // The running instance out of descriptors keeps its socket; connections wait their turn.
    void runningInstanceOutOfDescriptors() {
        occupy(m_runtime, Occupant::PrivateFolder);
        SingleInstance first(kName);
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        const QString before = describe(socketIn(m_runtime));
        LogCapture log;
        const QString waiting = QStringLiteral("Connections wait: none can be accepted");

        // Made before the table is full; connecting and sending then need no further descriptor on
        // this side.
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(socketIn(m_runtime));
        {
            FullDescriptorTable table;
            QVERIFY(table.full());
            // The limit counts for the whole process, so the instance cannot accept, yet the
            // kernel queues the connection and keeps its request.
            QCOMPARE(
                ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
            const char request[] = "raise\n\n";
            QCOMPARE(::send(client, request, sizeof(request) - 1, MSG_NOSIGNAL),
                     ssize_t(sizeof(request) - 1));
            // Several tries to accept it: the socket stays, and the failure is told once.
            QTest::qWait(700);
            QCOMPARE(describe(socketIn(m_runtime)), before);
            QCOMPARE(log.messages().count(waiting), 1);
            QCOMPARE(raised.count(), 0);
        }
        // With the descriptors released, the waiting connection is served without the client doing
        // anything more.
        QTRY_COMPARE(raised.count(), 1);
        QCOMPARE(readToEnd(client, 2000), QByteArray("ok\n"));
        ::close(client);
    }

    void unusableAnswerStartsAlone_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("accepts");
        // The kernel completes the connection by itself, so to the later start this looks like an
        // instance that hangs.
        QTest::newRow("never accepted") << QByteArray() << false;
        QTest::newRow("hung up without an answer") << QByteArray() << true;
        QTest::newRow("another answer") << QByteArray("no\n") << true;
    }

    void unusableAnswerStartsAlone() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, accepts);
        occupy(m_runtime, Occupant::PrivateFolder);
        // A bare listener in the place of a running instance, owned by the same user, so only its
        // answer can be at fault.
        const int listener = boundSocket(socketIn(m_runtime));
        QVERIFY(listener >= 0);
        const QString before = describe(socketIn(m_runtime));
        // In a thread of its own because claim() below blocks this one until it has an answer or
        // gives up.
        std::thread answering([&] {
            if (!accepts)
                return;
            const int connection = ::accept(listener, nullptr, nullptr);
            // Takes the request in first, for 200 ms at most, so that the answer follows it as a
            // real one would.
            readToEnd(connection, 200);
            ::send(connection, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            ::close(connection);
        });
        QElapsedTimer clock;
        clock.start();

        SingleInstance later(kName);
        QVERIFY(later.claim());
        answering.join();
        // An instance that answers badly may still be alive, so its socket is neither removed nor
        // replaced.
        QCOMPARE(describe(socketIn(m_runtime)), before);
        // Nothing came back in this row, so the claim had to wait out the full time before running
        // alone.
        if (!accepts)
            QVERIFY(clock.elapsed() >= SingleInstance::replyTimeout.count());
        ::close(listener);
    }
};

QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_single_instance.moc"
