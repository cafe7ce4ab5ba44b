/*
 * Runs a DbusWakeLock against fake screen saver and portal services on the session bus and checks
 * which grants it takes and gives back. Before each test a fresh bus connection is opened; the
 * test exports a fake on it and claims the service name, and calls from the lock reach the fake's
 * slots while the test's event loop runs. The fakes record what arrives in plain fields that the
 * tests poll with the QTRY macros. Where a test must show that nothing more happens, it first
 * waits a fixed time, as an immediate check would pass before a late call could arrive.
 */
#include "log_capture.h"

#include "platform/dbus_wake_lock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

namespace {

// A screen saver service whose Inhibit replies wait until the test releases them.
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit FakeScreenSaver(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

    bool holdReplies = false;
    QList<QDBusMessage> heldInhibits;
    // Cookies granted and not yet given back.
    QList<uint> active;
    // Every cookie passed to UnInhibit, in order and with repeats, so a double release shows up
    // here although active would hide it.
    QList<uint> released;
    // Counts calls on arrival, so a held call is counted before it has a cookie.
    int inhibitCalls = 0;

    // Cookies are handed out here, not when the calls arrived. The list is emptied before sending,
    // so a second call to this method answers nothing twice.
    void replyHeld() {
        for (const QDBusMessage& call : std::exchange(heldInhibits, {}))
            m_bus.send(call.createReply(grant()));
    }

public slots:
    uint Inhibit(const QString&, const QString&) {
        ++inhibitCalls;
        emit called();
        if (!holdReplies)
            return grant();
        // Tells Qt not to send the return value, so the 0 below never reaches the caller. The
        // message is kept because the later reply is built from it.
        setDelayedReply(true);
        heldInhibits.append(message());
        return 0;
    }
    void UnInhibit(uint cookie) {
        released.append(cookie);
        active.removeOne(cookie);
        emit called();
    }

signals:
    void called();

private:
    uint grant() {
        active.append(m_next);
        return m_next++;
    }
    QDBusConnection m_bus;
    // The first grant is 41 and the next 42; the tests compare against these numbers.
    uint m_next = 41;
};

// The desktop portal's inhibit: each grant is a request object that is closed to release it.
class FakePortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    bool closed = false;
public slots:
    void Close() {
        closed = true;
        emit called();
    }
signals:
    void called();
};

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    explicit FakePortal(QDBusConnection bus)
        : m_bus(std::move(bus)) {}
    // Held by pointer because the bus connection keeps each object's address, which must not move
    // when the vector grows.
    std::vector<std::unique_ptr<FakePortalRequest>> requests;
    uint lastFlags = 0;

public slots:
    QDBusObjectPath Inhibit(const QString&, uint flags, const QVariantMap&) {
        lastFlags = flags;
        // Numbered by the count before the new request is added, so the first path ends in t0 and
        // the number matches the index in requests.
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/1/t%1").arg(requests.size());
        requests.push_back(std::make_unique<FakePortalRequest>());
        // Exported before the path is returned, so a Close sent as soon as the reply arrives finds
        // its object.
        m_bus.registerObject(path, requests.back().get(), QDBusConnection::ExportAllSlots);
        emit called();
        return QDBusObjectPath(path);
    }
signals:
    void called();

private:
    QDBusConnection m_bus;
};

} // namespace

class TstDbusWakeLock : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run inside dbus-run-session");
        // The fakes live on a connection of their own, so calls really cross the bus.
        m_service = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("fake-%1").arg(++m_round)));
        QVERIFY(m_service->isConnected());
    }

    void cleanup() {
        m_service->unregisterService("org.freedesktop.ScreenSaver");
        m_service->unregisterService("org.freedesktop.portal.Desktop");
        // The connection is closed by name, so this has to come before the reset that destroys the
        // object holding it.
        QDBusConnection::disconnectFromBus(m_service->name());
        m_service.reset();
    }

    void enableAndDisableAreIdempotent() {
        FakeScreenSaver saver(*m_service);
        registerScreenSaver(saver);
        DbusWakeLock lock;

        lock.enable();
        lock.enable();
        QVERIFY(lock.enabled());
        QTRY_COMPARE(saver.active.size(), 1);
        // Time for a second Inhibit to arrive, had the repeated enable sent one.
        QTest::qWait(100);
        QCOMPARE(saver.inhibitCalls, 1);

        lock.disable();
        lock.disable();
        QVERIFY(!lock.enabled());
        QTRY_COMPARE(saver.released, QList<uint>{41});
        QVERIFY(saver.active.isEmpty());

        lock.enable();
        QTRY_COMPARE(saver.active, QList<uint>{42});
        lock.disable();
        QTRY_VERIFY(saver.active.isEmpty());
        QTest::qWait(100);
        QCOMPARE(saver.released, (QList<uint>{41, 42}));
    }

    void disableWhileGrantIsPendingReleasesIt() {
        FakeScreenSaver saver(*m_service);
        saver.holdReplies = true;
        registerScreenSaver(saver);
        DbusWakeLock lock;

        lock.enable();
        // The call must have reached the service before disable, or the grant would not yet be
        // pending there.
        QTRY_COMPARE(saver.heldInhibits.size(), 1);
        lock.disable();
        QVERIFY(!lock.enabled());
        saver.replyHeld();
        QTRY_COMPARE(saver.released, QList<uint>{41});
        QVERIFY(saver.active.isEmpty());
    }

    void reEnableWhileGrantIsPendingKeepsOne() {
        FakeScreenSaver saver(*m_service);
        saver.holdReplies = true;
        registerScreenSaver(saver);
        DbusWakeLock lock;

        lock.enable();
        QTRY_COMPARE(saver.heldInhibits.size(), 1);
        // No events are processed between these two calls, so the lock is wanted again before the
        // held reply comes. The one pending call must then serve: cookie 41 stays active, with no
        // second Inhibit and no release.
        lock.disable();
        lock.enable();
        saver.replyHeld();
        QTRY_COMPARE(saver.active, QList<uint>{41});
        QTest::qWait(100);
        QCOMPARE(saver.inhibitCalls, 1);
        QVERIFY(saver.released.isEmpty());

        lock.disable();
        QTRY_VERIFY(saver.active.isEmpty());
    }

    void destroyingTheLockReleasesIt() {
        FakeScreenSaver saver(*m_service);
        registerScreenSaver(saver);
        {
            DbusWakeLock lock;
            lock.enable();
            QTRY_COMPARE(saver.active.size(), 1);
        }
        QTRY_VERIFY(saver.active.isEmpty());
    }

    // Gone while its grant is still on the way: the grant is released when it arrives.
    void destroyedWhileGrantIsPendingReleasesIt() {
        FakeScreenSaver saver(*m_service);
        registerScreenSaver(saver);
        saver.holdReplies = true;
        {
            DbusWakeLock lock;
            lock.enable();
            // The held call has arrived but has no cookie yet; the lock is destroyed at the
            // closing brace, before the reply is sent.
            QTRY_COMPARE(saver.inhibitCalls, 1);
        }
        saver.replyHeld();
        QTRY_COMPARE(saver.released.size(), qsizetype(1));
        QVERIFY(saver.active.isEmpty());
    }

    void fallsBackToThePortal() {
        FakePortal portal(*m_service);
        QVERIFY(m_service->registerObject("/org/freedesktop/portal/desktop", &portal,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(m_service->registerService("org.freedesktop.portal.Desktop"));
        LogCapture log;
        DbusWakeLock lock;

        lock.enable();
        QTRY_COMPARE(portal.requests.size(), size_t(1));
        QCOMPARE(portal.lastFlags, 8u);
        lock.disable();
        QTRY_VERIFY(portal.requests[0]->closed);
        // Using the portal in place of the screen saver must not be logged.
        QVERIFY(log.entries().isEmpty());
    }

    void withoutAnyServiceIsANoOpWithOneLogLine() {
        LogCapture log;
        DbusWakeLock lock;
        lock.enable();
        // Waits for the first attempt to fail before the lock is toggled again; the second enable
        // must then add no further line.
        QTRY_COMPARE(log.from("DbusWakeLock").size(), 1);
        lock.disable();
        lock.enable();
        lock.disable();
        QTest::qWait(200);
        QCOMPARE(log.entries().size(), 1);
        QVERIFY(!lock.enabled());
    }

    // Found unavailable once, the lock asks again at the next enable: the screen saver may have
    // come since, and then it holds the display.
    void aServiceThatComesLaterIsUsedAtTheNextEnable() {
        LogCapture log;
        DbusWakeLock lock;
        lock.enable();
        QTRY_COMPARE(log.from("DbusWakeLock").size(), 1);
        lock.disable();

        // Declared after the lock and so destroyed before it, which is why the test waits for the
        // release before it ends.
        FakeScreenSaver saver(*m_service);
        registerScreenSaver(saver);
        lock.enable();
        QTRY_COMPARE(saver.active.size(), qsizetype(1));
        lock.disable();
        QTRY_VERIFY(saver.active.isEmpty());
        QCOMPARE(saver.released.size(), qsizetype(1));
        QCOMPARE(log.entries().size(), 1);
    }

private:
    // The object is exported before the name is claimed, so whoever sees the name can already call
    // it. A failed QVERIFY here returns only from this helper; the calling test runs on, though it
    // is marked as failed.
    void registerScreenSaver(FakeScreenSaver& saver) {
        QVERIFY(m_service->registerObject("/org/freedesktop/ScreenSaver", &saver,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(m_service->registerService("org.freedesktop.ScreenSaver"));
    }

    std::unique_ptr<QDBusConnection> m_service;
    // Counts up across tests, since one fixture object runs them all.
    int m_round = 0;
};

// Supplies a QCoreApplication, whose event loop delivers the D-Bus calls without needing a
// display.
QTEST_GUILESS_MAIN(TstDbusWakeLock)
#include "tst_dbus_wake_lock.moc"
