// Startup with the real D-Bus services in a process that has no session bus at all: the media
// session is given up with one warning line, the early wake lock fails soft, and sessions still
// play on the real player.
#include "await_task.h"
#include "fake_preferences_store.h"
#include "log_capture.h"
#include "test_asset_root.h"

#include "app/startup.h"
#include "platform/dbus_wake_lock.h"
#include "platform/gst_audio_player.h"
#include "platform/mpris_media_session_service.h"
#include "platform/platform_registry.h"
#include "providers/audio_handler_provider.h"
#include "providers/root_providers.h"
#include "providers/state_scope.h"
#include "services/blessing_audio_handler.h"

#include <QDBusConnection>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace std::chrono_literals;
using Kind = PlatformRegistry::Kind;

namespace {

const QString kWarning = QStringLiteral(
    "Warning: Background media service initialization failed, background playback disabled: ");

} // namespace

class TstFaultsNoSessionBus : public QObject {
    Q_OBJECT

    QTemporaryDir m_nowhere;

private slots:
    void initTestCase() {
        // Before anything in this process asks for the session bus: it must never be reachable.
        QVERIFY(m_nowhere.isValid());
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                QStringLiteral("unix:path=%1/no-bus").arg(m_nowhere.path()).toLocal8Bit());
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
    }

    void startupGoesOnAndSessionsPlay() {
        TestAssetRoot assets;
        QVERIFY(assets.isValid());
        BlessingAudioHandler handler(
            std::make_shared<GstAudioPlayer>(assets.path(), QStringLiteral("fakesink sync=true")));

        PlatformRegistry registry;
        // The stored setting makes startup take the wake lock before anything else.
        auto store = std::make_shared<FakePreferencesStore>(QVariantMap{{"keep_screen_on", true}});
        auto wakeLock = std::make_shared<DbusWakeLock>();
        registry.registerPlugin<PreferencesStore>(Kind::PreferencesStore, [&] { return store; });
        registry.registerPlugin<WakeLock>(Kind::WakeLock, [&] { return wakeLock; });
        registry.registerPlugin<MediaSessionService>(Kind::MediaSession, [] {
            return std::make_shared<MprisMediaSessionService>(MprisApplicationActions{});
        });

        LogCapture log;
        QString out;
        QTextStream outStream(&out);
        Startup startup(
            registry, [&]() -> BlessingAudioHandler& { return handler; }, outStream);
        const std::unique_ptr<StateScope> scope = awaitTask(startup.run());
        QVERIFY(scope);

        // Exactly one line on standard output, carrying the reason.
        QVERIFY2(out.startsWith(kWarning), qPrintable(out));
        QCOMPARE(out.count('\n'), 1);
        QVERIFY2(out.trimmed().size() > kWarning.trimmed().size(), qPrintable(out));
        QCOMPARE(&audioHandlerProvider(*scope), &handler);

        // The wake lock was asked for, could not be had, and said so once.
        QVERIFY(wakeLock->enabled());
        const QList<LogEntry> lockLog = log.from(QStringLiteral("DbusWakeLock"));
        QCOMPARE(lockLog.size(), 1);
        QVERIFY2(lockLog.first().message.startsWith(
                     QStringLiteral("Screen wake lock unavailable, the display may sleep: ")),
                 qPrintable(lockLog.first().message));
        wakeLock->disable();
        wakeLock->enable();
        QCOMPARE(log.from(QStringLiteral("DbusWakeLock")).size(), 1);

        // Playback does not need the media session.
        QList<PlaybackState> published;
        connect(&handler, &BlessingAudioHandler::playbackStateChanged, this,
                [&](const PlaybackState& state) { published << state; });
        const SessionConfig config(45s, 2, QStringLiteral("formula1"), true, true, false, true,
                                   true);
        awaitTask(audioHandlerProvider(*scope).startSession(config, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(!published.isEmpty() &&
                                     (published.last().phase() == PlaybackPhase::Complete ||
                                      published.last().errorMessage()),
                                 60000);
        QCOMPARE(published.last().errorMessage(), std::nullopt);
        QCOMPARE(published.last().phase(), PlaybackPhase::Complete);
        QCOMPARE(published.last().totalCycles(), 2);
    }
};

QTEST_GUILESS_MAIN(TstFaultsNoSessionBus)
#include "tst_faults_no_session_bus.moc"
