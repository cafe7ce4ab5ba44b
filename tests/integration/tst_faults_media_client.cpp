// A desktop media client that goes away in the middle of a session, on a bus of the test's own
// (so no other test's player answers to the same name): the session plays on to its end and the
// media session still answers the next client.
#include "await_task.h"
#include "test_asset_root.h"

#include "platform/gst_audio_player.h"
#include "platform/mpris_media_session_service.h"
#include "services/blessing_audio_handler.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// These address the media service that the test puts on its private bus. Property reads go to the
// same name and path, with kPlayer passed as an argument instead of as the interface.
const QString kName = QStringLiteral("org.mpris.MediaPlayer2.velamor");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

QDBusMessage playerCall(const QString& method) {
    return QDBusMessage::createMethodCall(kName, kPath, kPlayer, method);
}

QDBusMessage statusQuery() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kName, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call.setArguments({kPlayer, QStringLiteral("PlaybackStatus")});
    return call;
}

// Waits for the reply without blocking the event loop that has to produce it.
QDBusMessage ask(QDBusConnection& connection, const QDBusMessage& call) {
    // On a timeout the caller gets a default message, whose type is InvalidMessage. It therefore
    // fails a comparison with ReplyMessage, and statusOf turns it into readable text.
    QDBusPendingCall pending = connection.asyncCall(call);
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 10000))
        return {};
    return pending.reply();
}

// Get wraps the property value in a D-Bus variant, hence the two steps of unpacking. A failed call
// yields text instead of an empty string, so a failed comparison prints the reason.
QString statusOf(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QStringLiteral("(no answer: %1)").arg(reply.errorMessage());
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
}

enum class Vanishing { ConnectionClosedWithCallsInFlight, ProcessKilledWhileFollowing };

} // namespace

// One private dbus-daemon serves both data rows. Each row publishes a handler on it, waits for
// music, lets a client vanish in its own way, then checks that the session completes and a fresh
// client gets an answer.
class TstFaultsMediaClient : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_bus;
    QString m_address;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QString socket = m_dir.filePath(QStringLiteral("bus"));
        m_address = QStringLiteral("unix:path=") + socket;
        // With --nofork the daemon stays the direct child of m_bus, so terminate() in
        // cleanupTestCase reaches it.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--nopidfile"), QStringLiteral("--address=") + m_address});
        QVERIFY2(m_bus.waitForStarted(), qPrintable(m_bus.errorString()));
        // A started process may not be listening yet. The socket file appears once the daemon has
        // bound its address, and connecting earlier could fail.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(socket).exists(), 10000);
    }

    void cleanupTestCase() {
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }

    void sessionOutlivesTheClient_data() {
        QTest::addColumn<Vanishing>("vanishing");
        QTest::newRow("connection closed with calls in flight")
            << Vanishing::ConnectionClosedWithCallsInFlight;
        QTest::newRow("process killed while following") << Vanishing::ProcessKilledWhileFollowing;
    }
    void sessionOutlivesTheClient() {
        QFETCH(Vanishing, vanishing);
        TestAssetRoot assets(1.0);
        QVERIFY(assets.isValid());
        // A synchronised fakesink needs no sound device but consumes audio in real time, which
        // leaves a stretch of session for the client to vanish in.
        BlessingAudioHandler handler(
            std::make_shared<GstAudioPlayer>(assets.path(), QStringLiteral("fakesink sync=true")));
        QList<PlaybackState> published;
        connect(&handler, &BlessingAudioHandler::playbackStateChanged, this,
                [&](const PlaybackState& state) { published << state; });

        // Qt keeps connections by name and returns the existing one for a name in use, so each row
        // and each role gets its own.
        const QString serviceName = QStringLiteral("service-") + QTest::currentDataTag();
        auto service = std::make_unique<MprisMediaSessionService>(
            MprisApplicationActions{}, QDBusConnection::connectToBus(m_address, serviceName));
        QCOMPARE(awaitTask(service->init([&] { return &handler; })), &handler);

        const SessionConfig config(45s, 3, std::nullopt, true, false, false, true, false);
        awaitTask(handler.startSession(config, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(
            !published.isEmpty() && published.last().phase() == PlaybackPhase::Music, 10000);

        if (vanishing == Vanishing::ConnectionClosedWithCallsInFlight) {
            const QString name = QStringLiteral("client-") + QTest::currentDataTag();
            {
                // The block ends this handle's life before disconnectFromBus: Qt closes a named
                // connection only when no QDBusConnection object refers to it any more.
                QDBusConnection client = QDBusConnection::connectToBus(m_address, name);
                QVERIFY(client.isConnected());
                // It follows changes and steers the session, like a panel applet would.
                QVERIFY(client.connect(
                    kName, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this, SLOT(ignoreChange())));
                QCOMPARE(ask(client, playerCall(QStringLiteral("Pause"))).type(),
                         QDBusMessage::ReplyMessage);
                // The reply shows only that the call was answered; the handler's published state
                // shows that it took effect, possibly a little later.
                QTRY_VERIFY(!published.last().isPlaying());
                QCOMPARE(ask(client, playerCall(QStringLiteral("Play"))).type(),
                         QDBusMessage::ReplyMessage);
                QTRY_VERIFY(published.last().isPlaying());
                // Gone before the answers can reach it.
                client.asyncCall(statusQuery());
                client.asyncCall(playerCall(QStringLiteral("Play")));
            }
            QDBusConnection::disconnectFromBus(name);
        } else {
            QProcess follower;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // playerctl finds its bus through this variable, so the child process looks on the
            // private bus and not on the desktop's.
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
            follower.setProcessEnvironment(env);
            // Line-buffered, so that its first report arrives while it still runs.
            follower.start(QStringLiteral("stdbuf"),
                           {QStringLiteral("-oL"), QStringLiteral("playerctl"),
                            QStringLiteral("--player=velamor"), QStringLiteral("--follow"),
                            QStringLiteral("status")});
            QVERIFY2(follower.waitForStarted(), qPrintable(follower.errorString()));
            // Each read returns only new bytes, so they are gathered: "Play" followed by "ing" in
            // the next read still matches.
            QByteArray seen;
            QTRY_VERIFY_WITH_TIMEOUT((seen += follower.readAllStandardOutput()).contains("Playing"),
                                     10000);
            // stdbuf replaces itself with playerctl, so the kill hits the client itself, which
            // gets no chance to disconnect in an orderly way.
            follower.kill();
            QVERIFY(follower.waitForFinished(5000));
        }

        // Otherwise the client did not go away mid-session.
        QVERIFY(published.last().phase() != PlaybackPhase::Complete);
        // An error also ends the wait, so the next check prints its message at once instead of the
        // test running into the 60 s timeout.
        QTRY_VERIFY_WITH_TIMEOUT(published.last().phase() == PlaybackPhase::Complete ||
                                     published.last().errorMessage(),
                                 60000);
        QCOMPARE(published.last().errorMessage(), std::nullopt);
        QCOMPARE(published.last().phase(), PlaybackPhase::Complete);
        QCOMPARE(published.last().currentCycle(), 3);

        // The next client is served as usual.
        const QString next = QStringLiteral("next-") + QTest::currentDataTag();
        {
            QDBusConnection client = QDBusConnection::connectToBus(m_address, next);
            QCOMPARE(statusOf(ask(client, statusQuery())), QStringLiteral("Stopped"));
        }
        QDBusConnection::disconnectFromBus(next);
        // The service was given this connection, so it is destroyed before the name is dropped.
        service.reset();
        QDBusConnection::disconnectFromBus(serviceName);
    }

public slots:
    // The string-based D-Bus connect needs a real slot, and one without parameters accepts the
    // signal whatever it carries. As a public slot it is not run by QTest as a test.
    void ignoreChange() {}
};

QTEST_GUILESS_MAIN(TstFaultsMediaClient)
#include "tst_faults_media_client.moc"
