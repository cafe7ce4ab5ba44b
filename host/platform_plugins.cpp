/*
 * Ties each Kind the registry knows here to a factory lambda, typed by the interface its callers
 * ask for. The constructor and open() calls sit inside the lambdas, so when a service is built is
 * up to the registry. Startup::run later asks for preferences, wake lock and media session by the
 * same interface and Kind pairs, so the two must change together.
 */
#include "platform_plugins.h"

#include "platform/asset_paths.h"
#include "platform/dbus_wake_lock.h"
#include "platform/gst_audio_importer.h"
#include "platform/gst_audio_player.h"
#include "platform/gst_audio_recorder.h"
#include "platform/json_preferences_store.h"
#include "platform/mpris_media_session_service.h"
#include "platform/platform_registry.h"
#include "platform/portal_file_chooser.h"
#include "platform/sqlite_journal_store.h"
#include "platform/standard_app_directories.h"
#include "platform/systemd_reminder_timer.h"

using Kind = PlatformRegistry::Kind;

void registerPlatformPlugins(PlatformRegistry& registry,
                             MprisApplicationActions applicationActions) {
    // Captured by value: the factory may run after this function has returned and its parameter is
    // gone.
    registry.registerPlugin<MediaSessionService>(Kind::MediaSession, [applicationActions] {
        return std::make_shared<MprisMediaSessionService>(applicationActions);
    });
    registry.registerPlugin<AudioPlayer>(
        Kind::AudioPlayer, [] { return std::make_shared<GstAudioPlayer>(AssetPaths::root()); });
    registry.registerPlugin<AppDirectories>(
        Kind::Directories, [] { return std::make_shared<StandardAppDirectories>(); });
    registry.registerPlugin<AudioRecorder>(Kind::MicrophoneRecorder,
                                           [] { return std::make_shared<GstAudioRecorder>(); });
    // The reminder run does not come through here; it opens this store and the journal itself with
    // openToRead().
    registry.registerPlugin<PreferencesStore>(Kind::PreferencesStore,
                                              [] { return JsonPreferencesStore::open(); });
    // The session journal.
    registry.registerPlugin<JournalStore>(Kind::SqlDatabase,
                                          [] { return SqliteJournalStore::open(); });
    registry.registerPlugin<WakeLock>(Kind::WakeLock,
                                      [] { return std::make_shared<DbusWakeLock>(); });
    registry.registerPlugin<AudioImporter>(Kind::AudioImporter,
                                           [] { return std::make_shared<GstAudioImporter>(); });
    registry.registerPlugin<FileChooser>(Kind::FileChooser,
                                         [] { return std::make_shared<PortalFileChooser>(); });
    // The unit folder is looked up when the factory runs, not at registration.
    registry.registerPlugin<ReminderTimer>(Kind::ReminderTimer, [] {
        return std::make_shared<SystemdReminderTimer>(SystemdReminderTimer::userUnitFolder());
    });
}
