/*
 * Runs an MprisMediaSessionService on the real session bus and observes it as desktop clients do:
 * through a second D-Bus connection and through the playerctl and gdbus programs. SessionHandler
 * stands in for the session logic: it publishes items and playback states, which the service turns
 * into MPRIS properties, and it records the commands that come back. Service and test share one
 * thread, so the helpers that wait for a reply keep the event loop running. Tests that occupy bus
 * names must release them again, because the tests after them expect the standard name.
 */
#include "await_task.h"
#include "platform/mpris_media_session_service.h"
#include "platform/platform_error.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QProcess>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kPath = "/org/mpris/MediaPlayer2";
const QString kName = "org.mpris.MediaPlayer2.velamor";
const QString kPlayer = "org.mpris.MediaPlayer2.Player";
// The letters outside ASCII check that text survives D-Bus and the output of the command-line
// clients.
const QString kAlbum = "Înregistrare: Rugăciunea mea";

// Publishes what the session sequencer would, and records the commands it receives.
class SessionHandler : public MediaSessionHandler {
public:
    // Commands in order of arrival; tests compare the whole list, so an extra or repeated command
    // is noticed.
    QStringList calls;

    // Recording comes before publishing, and both happen without suspending. The new state is
    // therefore published by the time the command's task completes, and a client that asks
    // afterwards can see it.
    QCoro::Task<> play() override {
        calls << "play";
        step(true);
        co_return;
    }
    QCoro::Task<> pause() override {
        calls << "pause";
        step(false);
        co_return;
    }
    QCoro::Task<> stop() override {
        calls << "stop";
        end(MediaProcessingState::Idle);
        co_return;
    }

    // The item is published before the playing state, so the metadata is already there when
    // playback is reported.
    void start(const QString& album, std::chrono::microseconds length) {
        publishMediaItem(MediaItem{"velamor_session", "Velamor", album, length, true});
        step(true);
    }
    void step(bool playing, std::chrono::microseconds position = 0us) {
        // The control offered is the opposite of the current state: Pause while playing, Play
        // while paused.
        const auto toggle = playing ? MediaControl::Pause : MediaControl::Play;
        publishMediaPlaybackState(
            {{toggle, MediaControl::Stop}, playing, position, MediaProcessingState::Ready});
    }
    // The state goes first and the item is withdrawn last, so the announcement that empties the
    // metadata closes the sequence. canControlNeverChanges waits for exactly that one.
    void end(MediaProcessingState processing) {
        publishMediaPlaybackState({{}, false, 0us, processing});
        publishMediaItem(std::nullopt);
    }
};

// PropertiesChanged as another process on the bus sees it.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> changes;
public slots:
    // The bus connection finds this slot by its signature text in listenForChanges, so the
    // parameter types must stay in step with it.
    void changed(const QString& interface, const QVariantMap& properties, const QStringList&) {
        // The signal is shared by all interfaces of an object path, so changes of others than the
        // player are dropped here.
        if (interface != kPlayer)
            return;
        // The nested metadata map arrives as an undecoded QDBusArgument. Converting it on arrival
        // lets tests compare changes as ordinary maps and check for emptiness with toMap().
        QVariantMap plain = properties;
        if (plain.contains("Metadata"))
            plain["Metadata"] = qdbus_cast<QVariantMap>(plain["Metadata"]);
        changes << plain;
    }
};

// Accepts both the undecoded form that comes off the bus and a map that was already converted, so
// callers need not know which they hold.
QVariantMap plainMap(const QVariant& value) {
    return value.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(value) : value.toMap();
}

} // namespace

class TstMprisMediaSessionService : public QObject {
    Q_OBJECT

    // A second connection, as a desktop client would have; calls from it are answered by this
    // process's event loop, so they are waited for without blocking it.
    QDBusConnection m_client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "client");

    // Returns a default message, whose type is InvalidMessage, when no answer comes within 5
    // seconds; a test that expects ReplyMessage then fails instead of hanging.
    QDBusMessage ask(const QString& service, const QString& interface, const QString& method,
                     const QVariantList& args = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, kPath, interface, method);
        call.setArguments(args);
        // A blocking call would stop the event loop that has to answer it and would wait until it
        // timed out.
        QDBusPendingCall pending = m_client.asyncCall(call);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 5000))
            return {};
        return pending.reply();
    }

    // GetAll fetches the interface's properties in one call. Without an answer the map is empty,
    // so missing values read as empty strings, false or 0; tests that expect those defaults also
    // check something else.
    QVariantMap properties(const QString& interface, const QString& service = kName) {
        const QDBusMessage reply =
            ask(service, "org.freedesktop.DBus.Properties", "GetAll", {interface});
        return reply.arguments().isEmpty() ? QVariantMap{} : plainMap(reply.arguments().first());
    }

    // The process is polled through qWaitFor because playerctl asks this very process for its
    // data; waitForFinished would block the loop that answers. The time-out text matches no
    // expected output.
    static QString playerctl(const QStringList& args) {
        QProcess process;
        process.start("playerctl", QStringList{"-p", "velamor"} + args);
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000))
            return "(timed out)";
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // Calls of the application actions the service was given.
    QStringList m_applicationCalls;

    // Most tests use this overload, which supplies both application actions as recorders, so Raise
    // and Quit are offered without touching a real application.
    std::unique_ptr<MprisMediaSessionService> started(SessionHandler& handler) {
        return started(handler, {.raise = [this] { m_applicationCalls << "raise"; },
                                 .quit = [this] { m_applicationCalls << "quit"; }});
    }

    // A method call of gdbus to the player's object; its printed reply.
    static QString gdbus(const QStringList& call) {
        QProcess process;
        process.start("gdbus",
                      QStringList{"call", "--session", "--dest", kName, "--object-path", kPath} +
                          call);
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000))
            return "(timed out)";
        // Error output is appended, so a failed call shows its message in the comparison instead
        // of an empty string.
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())
            .trimmed();
    }

    static std::unique_ptr<MprisMediaSessionService> started(SessionHandler& handler,
                                                             MprisApplicationActions actions) {
        auto service = std::make_unique<MprisMediaSessionService>(std::move(actions));
        // init receives a function that supplies the handler and must hand back the same pointer.
        // Callers declare the handler before the service, so the service is destroyed first and
        // does not outlive the handler it sends commands to.
        MediaSessionHandler* built = awaitTask(service->init([&] { return &handler; }));
        // A null result makes the caller's QVERIFY(service) fail at the start of its test.
        return built == &handler ? std::move(service) : nullptr;
    }

    bool listenForChanges(ChangeRecorder& recorder) {
        return m_client.connect(kName, kPath, "org.freedesktop.DBus.Properties",
                                "PropertiesChanged", &recorder,
                                SLOT(changed(QString, QVariantMap, QStringList)));
    }

private slots:
    // A missing session bus is reported once here and not as a confusing failure in each test.
    void initTestCase() {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(m_client.isConnected());
    }

    // One test object serves the whole run, so calls recorded by an earlier test have to be
    // cleared.
    void init() { m_applicationCalls.clear(); }

    void clientSeesIdentityAndSession() {
        SessionHandler handler;
        auto service = started(handler);
        QVERIFY(service);
        QCOMPARE(service->busName(), kName);

        const QVariantMap root = properties("org.mpris.MediaPlayer2");
        QCOMPARE(root.value("Identity").toString(), "Velamor");
        QCOMPARE(root.value("DesktopEntry").toString(), "org.velamor.app");
        QCOMPARE(root.value("CanQuit").toBool(), true);
        QCOMPARE(root.value("CanRaise").toBool(), true);
        QCOMPARE(root.value("HasTrackList").toBool(), false);

        handler.start(kAlbum, 90s);
        // MPRIS gives lengths in microseconds, so 90 s is printed as 90000000. The item's id
        // velamor_session becomes the last part of an object path, which playerctl prints in
        // quotes.
        QCOMPARE(playerctl({"metadata", "--format",
                            "{{xesam:title}}|{{xesam:album}}|{{mpris:length}}|{{mpris:trackid}}"}),
                 "Velamor|" + kAlbum + "|90000000|'/org/velamor/track/velamor_session'");
        QCOMPARE(playerctl({"status"}), "Playing");
        const QVariantMap metadata = plainMap(properties(kPlayer).value("Metadata"));
        // Reading the value directly also checks its type: an id sent as a plain string would not
        // convert to QDBusObjectPath and would give an empty path.
        QCOMPARE(metadata.value("mpris:trackid").value<QDBusObjectPath>().path(),
                 "/org/velamor/track/velamor_session");
        QCOMPARE(metadata.value("mpris:length").toLongLong(), 90'000'000);
    }

    void clientCommandsReachTheHandler() {
        SessionHandler handler;
        auto service = started(handler);
        QVERIFY(service);
        handler.start(kAlbum, 60s);

        // The session is playing, so PlayPause has to arrive as pause. The handler then publishes
        // the paused state, which turns the next PlayPause into play.
        playerctl({"play-pause"});
        QCOMPARE(handler.calls, QStringList{"pause"});
        QCOMPARE(playerctl({"status"}), "Paused");
        // Pausing must not withdraw the item, so the album is still shown.
        QCOMPARE(playerctl({"metadata", "--format", "{{xesam:album}}"}), kAlbum);

        playerctl({"play-pause"});
        QCOMPARE(handler.calls, QStringList({"pause", "play"}));
        QCOMPARE(playerctl({"status"}), "Playing");

        playerctl({"pause"});
        playerctl({"play"});
        QCOMPARE(handler.calls, QStringList({"pause", "play", "pause", "play"}));

        playerctl({"stop"});
        QCOMPARE(handler.calls.last(), "stop");
        QCOMPARE(playerctl({"status"}), "Stopped");
        // The handler answers stop by ending the session, which takes the metadata away as well.
        QVERIFY(plainMap(properties(kPlayer).value("Metadata")).isEmpty());
    }

    void capabilitiesFollowTheSession_data() {
        QTest::addColumn<int>("situation");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("inSession");
        QTest::newRow("nothing published") << 0 << "Stopped" << false;
        QTest::newRow("step playing") << 1 << "Playing" << true;
        QTest::newRow("step paused") << 2 << "Paused" << true;
        QTest::newRow("session complete") << 3 << "Stopped" << false;
        QTest::newRow("stopped") << 4 << "Stopped" << false;
    }
    void capabilitiesFollowTheSession() {
        QFETCH(int, situation);
        QFETCH(QString, status);
        QFETCH(bool, inSession);
        SessionHandler handler;
        auto service = started(handler);
        QVERIFY(service);
        // Situations 2 to 4 build on a started session and then change it; situation 0 leaves the
        // service as it is right after init.
        if (situation >= 1)
            handler.start(kAlbum, 45s);
        if (situation == 2)
            handler.step(false, 12s);
        if (situation == 3)
            handler.end(MediaProcessingState::Completed);
        if (situation == 4)
            handler.end(MediaProcessingState::Idle);

        const QVariantMap player = properties(kPlayer);
        QCOMPARE(player.value("PlaybackStatus").toString(), status);
        // CanControl describes the player, not the moment: true in every situation.
        QCOMPARE(player.value("CanControl").toBool(), true);
        // CanPlay and CanPause are both true during a session, playing or paused, although the
        // handler publishes just one of the two controls at a time.
        QCOMPARE(player.value("CanPlay").toBool(), inSession);
        QCOMPARE(player.value("CanPause").toBool(), inSession);
        QCOMPARE(plainMap(player.value("Metadata")).isEmpty(), !inSession);
        for (const char* never : {"CanGoNext", "CanGoPrevious", "CanSeek"})
            QCOMPARE(player.value(never).toBool(), false);
        // Position is expected as last published: 12 s reads as 12,000,000 microseconds, while the
        // playing case stays at the published 0 and does not advance with the clock.
        QCOMPARE(player.value("Position").toLongLong(), situation == 2 ? 12'000'000 : 0);
    }

    void commandsOutsideASessionAreIgnored() {
        SessionHandler handler;
        auto service = started(handler);
        QVERIFY(service);
        // Outside a session a client must still get a normal reply and not a D-Bus error. Next and
        // Previous are included although CanGoNext and CanGoPrevious are false.
        for (const char* method : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"})
            QCOMPARE(ask(kName, kPlayer, method).type(), QDBusMessage::ReplyMessage);
        QVERIFY(handler.calls.isEmpty());
    }

    void changesAreAnnounced() {
        SessionHandler handler;
        auto service = started(handler);
        QVERIFY(service);
        ChangeRecorder recorder;
        // Listening has to begin before the session starts, or its first announcements would be
        // missed.
        QVERIFY(listenForChanges(recorder));

        handler.start(kAlbum, 60s);
        QTRY_VERIFY(!recorder.changes.isEmpty());
        QTRY_COMPARE(recorder.changes.last().value("PlaybackStatus").toString(), "Playing");
        // The start may be announced in several signals. Merging them in order, with later values
        // replacing earlier ones, makes the check independent of how the changes are grouped.
        QVariantMap seen;
        for (const QVariantMap& change : recorder.changes)
            seen.insert(change);
        QCOMPARE(plainMap(seen.value("Metadata")).value("xesam:album").toString(), kAlbum);
        QCOMPARE(seen.value("CanPlay").toBool(), true);

        recorder.changes.clear();
        handler.step(false, 5s);
        QTRY_COMPARE(recorder.changes.size(), 1);
        // Pausing must announce the status alone. The position also moved from 0 to 5 s here, but
        // it must not appear, and neither must properties that kept their value.
        QCOMPARE(recorder.changes.first(), (QVariantMap{{"PlaybackStatus", "Paused"}}));

        // Position moves are read by clients, not announced.
        recorder.changes.clear();
        handler.step(false, 6s);
        // The wait keeps the event loop running, so an unwanted signal would have time to arrive
        // before the check.
        QTest::qWait(200);
        QVERIFY(recorder.changes.isEmpty());

        handler.end(MediaProcessingState::Completed);
        QTRY_VERIFY(!recorder.changes.isEmpty());
        // Waiting for the emptied metadata, the last thing that end publishes, makes sure the
        // merge below sees the complete sequence.
        QTRY_VERIFY(std::any_of(recorder.changes.begin(), recorder.changes.end(), [](auto& c) {
            return c.contains("Metadata") && c.value("Metadata").toMap().isEmpty();
        }));
        seen.clear();
        for (const QVariantMap& change : recorder.changes)
            seen.insert(change);
        QCOMPARE(seen.value("PlaybackStatus").toString(), "Stopped");
        QCOMPARE(seen.value("CanPlay").toBool(), false);
    }

    // Shells may hide a player whose CanControl they once saw false, so it is never announced
    // as changing, whatever the session does.
    void canControlNeverChanges() {
        SessionHandler handler;
        auto service = started(handler);
        QVERIFY(service);
        ChangeRecorder recorder;
        QVERIFY(listenForChanges(recorder));
        handler.start(kAlbum, 60s);
        handler.step(false, 5s);
        handler.end(MediaProcessingState::Completed);
        // The session's last announcement empties the metadata.
        QTRY_VERIFY(!recorder.changes.isEmpty() && recorder.changes.last().contains("Metadata") &&
                    recorder.changes.last().value("Metadata").toMap().isEmpty());
        // Start, pause and end should bring at least one change each; without this the loop below
        // could pass with hardly anything to look at.
        QVERIFY(recorder.changes.size() >= 3);
        for (const QVariantMap& change : recorder.changes)
            QVERIFY2(!change.contains("CanControl"), qPrintable(change.keys().join(", ")));
    }

    // Raise and Quit as a desktop shell sends them, from another process.
    void clientRaisesAndQuits_data() {
        QTest::addColumn<QStringList>("methods");
        QTest::newRow("raise") << QStringList{"Raise"};
        QTest::newRow("quit") << QStringList{"Quit"};
        QTest::newRow("raise twice, then quit") << QStringList{"Raise", "Raise", "Quit"};
    }
    void clientRaisesAndQuits() {
        QFETCH(QStringList, methods);
        SessionHandler handler;
        auto service = started(handler);
        QVERIFY(service);
        QStringList expected;
        for (const QString& method : methods) {
            // gdbus prints () for a reply without values. It exits after the reply, so the action
            // has been recorded when the lists are compared.
            QCOMPARE(gdbus({"--method", "org.mpris.MediaPlayer2." + method}), "()");
            // Raise becomes raise, the text that the recorder in started() appends.
            expected << method.toLower();
        }
        QCOMPARE(m_applicationCalls, expected);
        // Raise and Quit belong to the application, so the media handler must not hear of them.
        QVERIFY(handler.calls.isEmpty());
    }

    // Without a window to raise or a way to quit, neither is offered and the calls do nothing.
    void actionsNotGivenAreNotOffered() {
        SessionHandler handler;
        // The empty braces give the service neither a raise nor a quit action.
        auto service = started(handler, {});
        QVERIFY(service);
        QCOMPARE(gdbus({"--method", "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2",
                        "CanRaise"}),
                 "(<false>,)");
        QCOMPARE(gdbus({"--method", "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2",
                        "CanQuit"}),
                 "(<false>,)");
        // The calls must still be answered normally, as a client may send them without reading
        // CanRaise or CanQuit.
        QCOMPARE(gdbus({"--method", "org.mpris.MediaPlayer2.Raise"}), "()");
        QCOMPARE(gdbus({"--method", "org.mpris.MediaPlayer2.Quit"}), "()");
        QVERIFY(m_applicationCalls.isEmpty());
    }

    void takenNameFallsBackToInstanceName() {
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "other");
        // Another connection owns the usual name first, so the service cannot get it and has to
        // choose a second one.
        QVERIFY(other.registerService(kName));
        SessionHandler handler;
        auto service = started(handler);
        QVERIFY(service);
        // The fallback adds the process id: process 4242 would own
        // org.mpris.MediaPlayer2.velamor.instance4242.
        const QString instance =
            kName + ".instance" + QString::number(QCoreApplication::applicationPid());
        QCOMPARE(service->busName(), instance);
        handler.start(kAlbum, 60s);
        QCOMPARE(properties(kPlayer, instance).value("PlaybackStatus").toString(), "Playing");
        // The name has to be free again for the tests that follow, whose started() services expect
        // to own it.
        other.unregisterService(kName);
        QDBusConnection::disconnectFromBus("other");
    }

    void unownableNameFailsCleanly() {
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "other");
        const QString instance =
            kName + ".instance" + QString::number(QCoreApplication::applicationPid());
        QVERIFY(other.registerService(kName));
        // With the fallback name taken too, init has no name left to use and must throw.
        QVERIFY(other.registerService(instance));
        SessionHandler handler;
        {
            MprisMediaSessionService service({});
            QVERIFY_THROWS_EXCEPTION(PlatformError,
                                     awaitTask(service.init([&] { return &handler; })));
            // This is checked while the service still exists, so it is the failed init, and not
            // the destructor, that must have removed the object from the bus.
            QCOMPARE(QDBusConnection::sessionBus().objectRegisteredAt(kPath), nullptr);
        }
        other.unregisterService(kName);
        other.unregisterService(instance);
        QDBusConnection::disconnectFromBus("other");
        // Nothing was left behind: a later start succeeds.
        QVERIFY(started(handler));
    }

    void unreachableBusFails() {
        // The address leads to no socket, which gives a connection that is not connected without
        // disturbing the real session bus.
        const QDBusConnection none =
            QDBusConnection::connectToBus("unix:path=/nonexistent/velamor-bus", "unreachable");
        QVERIFY(!none.isConnected());
        SessionHandler handler;
        // The second argument replaces the connection the service would otherwise use.
        MprisMediaSessionService service({}, none);
        try {
            awaitTask(service.init([&] { return &handler; }));
            QFAIL("init succeeded without a bus");
        } catch (const PlatformError& e) {
            // The failure must carry some text, but its wording is left open.
            QVERIFY(!e.text().isEmpty());
        }
        QDBusConnection::disconnectFromBus("unreachable");
    }
};

// The guiless main creates a QCoreApplication, which supplies the event loop that D-Bus needs
// without requiring a display.
QTEST_GUILESS_MAIN(TstMprisMediaSessionService)
#include "tst_mpris_media_session_service.moc"
