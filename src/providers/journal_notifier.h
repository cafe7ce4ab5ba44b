#pragma once

#include "models/custom_recording.h"
#include "models/journal_entry.h"
#include "models/journal_statistics.h"
#include "models/playback_state.h"
#include "models/session_config.h"
#include "platform/journal_store.h"
#include "providers/journal_days_model.h"
#include "providers/journal_list_model.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class BlessingAudioHandler;
class QJSEngine;
class QQmlEngine;
class StateScope;

// The session journal: one entry per session the sequencer runs, written when it starts, as it
// moves on and when it ends; the statistics and lists the journal screen shows; export and
// clearing. An entry a killed process left open is closed as interrupted when the journal loads.
// A journal that cannot be used for now (locked by another program, on a full disk, from a newer
// version) is said so; once it can, what this run recorded meanwhile is kept in it.
class JournalNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(JournalListModel* sessions READ sessions CONSTANT)
    Q_PROPERTY(JournalDaysModel* days READ days CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY stateChanged)
    Q_PROPERTY(QString todayText READ todayText NOTIFY stateChanged)
    Q_PROPERTY(QString weekText READ weekText NOTIFY stateChanged)
    Q_PROPERTY(QString streakText READ streakText NOTIFY stateChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY stateChanged)
    // The outcome of the last export, clearing or failed save; empty when there is none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY messageChanged)
    // Why the journal cannot be read or written now, or that a damaged one was set aside; empty
    // while all is well.
    Q_PROPERTY(QString availabilityText READ availabilityText NOTIFY availabilityChanged)
public:
    // The wall clock says when a session ran, the monotonic one how long: a wall clock set back
    // or forward during a session changes neither its length nor its pauses. Either one left
    // empty is the system's.
    struct Clocks {
        std::function<QDateTime()> wall;
        std::function<std::chrono::steady_clock::time_point()> monotonic;
    };

    JournalNotifier(BlessingAudioHandler& handler, std::shared_ptr<JournalStore> store,
                    Clocks clocks = {}, QTimeZone zone = QTimeZone::systemTimeZone(),
                    QObject* parent = nullptr);
    ~JournalNotifier() override;

    static JournalNotifier* create(QQmlEngine*, QJSEngine*);

    // Every entry, newest start first.
    const QList<JournalEntry>& state() const { return m_entries; }
    const JournalStatistics& statistics() const { return m_statistics; }

    JournalListModel* sessions() { return &m_sessions; }
    JournalDaysModel* days() { return &m_days; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QString todayText() const;
    QString weekText() const;
    QString streakText() const;
    QString totalText() const;
    QString message() const { return m_message; }
    bool messageIsError() const { return m_messageIsError; }
    QString availabilityText() const;

    // Recomputes what depends on the time of day (today, this week, the chart's days).
    Q_INVOKABLE void refresh();
    // Writes the whole journal as CSV to the local file.
    Q_INVOKABLE void exportCsv(const QUrl& file);
    Q_INVOKABLE QUrl suggestedExportFile() const;
    // A failure of the export outside the journal (the file chooser's), in words for the user.
    void reportError(const QString& message) { _setMessage(message, true); }
    // Empties the journal; a running session's entry is dropped too. A journal that cannot be
    // emptied stays as it was.
    Q_INVOKABLE void clear();
    // The program is ending: a running session's entry ends as interrupted, with the time it ran.
    // The scope's journal does so when the scope ends.
    void closeOpenEntry();

    // How many repetitions the state shows as done: a cycle counts once its music has ended.
    static int repetitionsCompletedIn(const PlaybackState& state);
    // "Fără formulă", the recording's name, or the catalogue formula's title for the gender.
    static QString titleFor(const SessionConfig& config,
                            const std::optional<CustomRecording>& recording);

signals:
    void stateChanged();
    void messageChanged();
    void availabilityChanged();

private:
    using Instant = std::chrono::steady_clock::time_point;
    struct RunningSession {
        JournalEntry entry;
        Instant startedAt;
        std::optional<Instant> pausedSince;
    };

    void _load();
    void _onLoaded(QList<JournalEntry> loaded);
    void _onLoadFailed();
    void _onStoreStatus(const JournalStoreStatus& status);
    void _onSessionStarted(const SessionConfig& config,
                           const std::optional<CustomRecording>& recording);
    void _onPlaybackState(const PlaybackState& state);
    void _finish(JournalEndKind kind, int repetitionsCompleted);
    // The running session's entry as it stands now.
    JournalEntry _progressed(int repetitionsCompleted, std::chrono::milliseconds paused) const;
    // Replaces the entry with its id (or adds it), publishes and saves it.
    void _record(const JournalEntry& entry);
    void _persist(JournalEntry entry);
    void _setEntries(QList<JournalEntry> entries);
    void _setMessage(const QString& message, bool isError);

    std::shared_ptr<JournalStore> m_store;
    // What the store completes as it goes, with this object, must find this object gone: the
    // store's awaiters hold this weakly, and it is reset before the store goes.
    std::shared_ptr<JournalNotifier*> m_self;
    JournalStoreStatus m_storeStatus;
    bool m_loading = false;
    bool m_loadFailed = false;
    Clocks m_clocks;
    QTimeZone m_zone;
    QList<JournalEntry> m_entries;
    JournalStatistics m_statistics;
    JournalListModel m_sessions;
    JournalDaysModel m_days;
    std::optional<RunningSession> m_running;
    QString m_message;
    bool m_messageIsError = false;
};

// The scope's journal, fed by the sequencer of audioHandlerProvider and kept by the registered
// journal store.
JournalNotifier& journalProvider(StateScope& scope);
