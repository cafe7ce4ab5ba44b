/*
 * Turns the audio handler's signals into journal entries, saves them, and feeds the session list,
 * the chart and the statistics from the same list in memory. A started session opens an entry,
 * later playback states update it under the same id, and an error, completion or stop closes it. A
 * session's changes pass through _record, which updates the list first and then saves. Loading,
 * saving and clearing are coroutines that may end after the notifier is gone, so they reach it
 * only through a weak guard on m_self.
 */
#include "journal_notifier.h"

#include "constants/recording_constants.h"
#include "models/duration_text.h"
#include "models/formulas.h"
#include "models/journal_text.h"
#include "platform/app_log.h"
#include "platform/journal_store.h"
#include "platform/platform_registry.h"
#include "platform/save_whole_file.h"
#include "providers/audio_handler_provider.h"
#include "providers/state_scope.h"
#include "services/blessing_audio_handler.h"

#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

using namespace std::chrono;

namespace {

const QString kSource = QStringLiteral("JournalNotifier");

QDateTime systemNow() {
    return QDateTime::currentDateTimeUtc();
}

// Fills in only the clocks the caller left empty. Wall time dates the entries; the monotonic clock
// measures elapsed and paused time, so setting the system clock during a session does not distort
// them.
JournalNotifier::Clocks withSystemClocks(JournalNotifier::Clocks clocks) {
    if (!clocks.wall)
        clocks.wall = systemNow;
    if (!clocks.monotonic)
        clocks.monotonic = [] { return std::chrono::steady_clock::now(); };
    return clocks;
}

bool canBeRead(const JournalStoreStatus& status) {
    using Access = JournalStoreStatus::Access;
    return status.access == Access::ReadWrite || status.access == Access::ReadOnly;
}

} // namespace

JournalNotifier::JournalNotifier(BlessingAudioHandler& handler, std::shared_ptr<JournalStore> store,
                                 Clocks clocks, QTimeZone zone, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_self(std::make_shared<JournalNotifier*>(this))
    , m_storeStatus(m_store->status())
    , m_clocks(withSystemClocks(std::move(clocks)))
    , m_zone(std::move(zone))
    , m_sessions(m_zone) {
    connect(&handler, &BlessingAudioHandler::sessionStarted, this,
            &JournalNotifier::_onSessionStarted);
    connect(&handler, &BlessingAudioHandler::playbackStateChanged, this,
            &JournalNotifier::_onPlaybackState);
    // The store is shared and may outlive the notifier. The observer therefore holds a weak guard
    // instead of this, and does nothing once the guard has expired.
    m_store->setStatusObserver([guard = std::weak_ptr(m_self)](const JournalStoreStatus& status) {
        if (const auto self = guard.lock())
            (*self)->_onStoreStatus(status);
    });
    // Gives the models and the statistics a valid empty state to show until the load ends.
    _setEntries({});
    _load();
}

JournalNotifier::~JournalNotifier() {
    // Expires the guards before the members are destroyed, so a coroutine or store callback that
    // comes later finds nothing to call.
    m_self.reset();
}

JournalNotifier* JournalNotifier::create(QQmlEngine*, QJSEngine*) {
    auto* notifier = &journalProvider(*StateScope::root());
    // Without this the QML engine would take ownership of the singleton and delete an object that
    // the scope still holds.
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}

void JournalNotifier::_load() {
    // Set before the coroutine starts, since it runs at once and may reach _onLoaded or
    // _onLoadFailed before this call returns.
    m_loading = true;
    // The guard and the task are parameters, not captures: parameters live in the coroutine's
    // frame, while captures would die with the temporary lambda at the first suspension.
    [](std::weak_ptr<JournalNotifier*> guard,
       QCoro::Task<QList<JournalEntry>> loading) -> QCoro::Task<> {
        QList<JournalEntry> loaded;
        try {
            loaded = co_await std::move(loading);
        } catch (const std::exception& e) {
            AppLog::error(kSource, QStringLiteral("Failed to load the journal"),
                          QString::fromUtf8(e.what()));
            if (const auto self = guard.lock())
                (*self)->_onLoadFailed();
            co_return;
        }
        if (const auto self = guard.lock())
            (*self)->_onLoaded(std::move(loaded));
    }(m_self, m_store->entries());
}

// What this run recorded before the journal was read (it may have waited for a lock, or been
// read again once it could be opened) is newer than what was read. The entries of a process that
// was killed mid-session are still open: they end at the last moment they were known to run.
void JournalNotifier::_onLoaded(QList<JournalEntry> loaded) {
    // Reads and clears the flag in one step: the failure is over, but whether there was one
    // decides at the end if this run's entries must be saved again.
    const bool readAgain = std::exchange(m_loadFailed, false);
    m_loading = false;
    const QList<JournalEntry> thisRun = m_entries;
    QSet<QString> ids;
    for (const JournalEntry& entry : thisRun)
        ids.insert(entry.fields().id);
    QList<JournalEntry> merged = thisRun;
    QList<JournalEntry> abandoned;
    for (const JournalEntry& entry : std::as_const(loaded)) {
        // An entry of this run wins over its stored copy with the same id, which may be older.
        // This also keeps the running session, still open, from being closed as interrupted.
        if (ids.contains(entry.fields().id))
            continue;
        merged.append(entry.isOpen() ? entry.ended(JournalEndKind::Interrupted) : entry);
        if (entry.isOpen())
            abandoned.append(merged.last());
    }
    // Newest first. The sort is stable and this run's entries were put in first, so they stay
    // ahead of a loaded entry with the same start time.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const JournalEntry& a, const JournalEntry& b) {
                         return a.fields().startedAt > b.fields().startedAt;
                     });
    _setEntries(std::move(merged));
    emit availabilityChanged();
    // Writes the closed form back, so the next load does not find these entries open again.
    for (const JournalEntry& entry : std::as_const(abandoned))
        _persist(entry);
    // Saved while the journal could not be opened, this run's entries failed: they go in now.
    if (readAgain) {
        for (const JournalEntry& entry : thisRun) {
            // Compares whole entries, not ids, so one that was stored in an earlier state is saved
            // again too.
            if (!loaded.contains(entry))
                _persist(entry);
        }
    }
}

void JournalNotifier::_onLoadFailed() {
    m_loading = false;
    m_loadFailed = true;
    emit availabilityChanged();
}

void JournalNotifier::_onStoreStatus(const JournalStoreStatus& status) {
    m_storeStatus = status;
    emit availabilityChanged();
    // Reads again only after a failed read, when none is under way and the new status allows
    // reading. A journal that was already loaded is not loaded twice.
    if (m_loadFailed && !m_loading && canBeRead(status))
        _load();
}

// Gives one text, the most pressing first: a limit on access hides a failed read, and a failed
// read hides the note about a damaged journal set aside. Empty when there is nothing to tell.
QString JournalNotifier::availabilityText() const {
    using Access = JournalStoreStatus::Access;
    switch (m_storeStatus.access) {
    case Access::Locked:
        return QStringLiteral("Jurnalul este folosit de alt program. Sesiunile vor fi salvate "
                              "după ce acesta îl eliberează.");
    case Access::DiskFull:
        return QStringLiteral("Jurnalul nu poate fi deschis: discul este plin. Sesiunile nu pot "
                              "fi salvate acum.");
    case Access::Unavailable:
        return QStringLiteral("Jurnalul nu poate fi deschis acum. Sesiunile nu pot fi salvate.");
    case Access::ReadOnly:
        return QStringLiteral("Jurnalul a fost scris de o versiune mai nouă a programului: "
                              "poate fi citit, dar sesiunile noi nu se salvează în el.");
    case Access::ReadWrite:
        break;
    }
    if (m_loadFailed)
        return QStringLiteral("Jurnalul nu a putut fi citit.");
    if (!m_storeStatus.setAsidePath.isEmpty())
        return QStringLiteral("Jurnalul era deteriorat: a fost păstrat deoparte ca „%1” și a fost "
                              "început unul nou.")
            .arg(QFileInfo(m_storeStatus.setAsidePath).fileName());
    return {};
}

void JournalNotifier::_onSessionStarted(const SessionConfig& config,
                                        const std::optional<CustomRecording>& recording) {
    // A new session can start before the old one reported its end. The old entry is closed as
    // stopped with the count it had, since m_running holds a single session.
    if (m_running)
        _finish(JournalEndKind::Stopped, m_running->entry.fields().repetitionsCompleted);
    const QDateTime now = m_clocks.wall();
    const JournalEntry entry({
        .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .startedAt = now,
        .endedAt = now,
        .title = titleFor(config, recording),
        .isMale = config.isMale(),
        .cycleDuration = seconds(config.cycleDurationSeconds()),
        .repetitionsAsked = static_cast<int>(config.repetitions()),
        .silent = config.silentModeEnabled(),
        .bell = config.bellEnabled(),
        .thanksgiving = config.thanksgivingFormulaEnabled(),
    });
    // Keeps the monotonic start beside the entry, because the entry itself holds only wall times.
    m_running = RunningSession{entry, m_clocks.monotonic(), std::nullopt};
    _record(entry);
}

void JournalNotifier::_onPlaybackState(const PlaybackState& state) {
    // States that arrive after the session was closed are ignored, so an Idle that follows
    // Complete does not turn a completed session into a stopped one.
    if (!m_running)
        return;
    const JournalEntry::Fields& current = m_running->entry.fields();
    // The count never goes down. A stop arrives as Idle, which counts as 0, so a session with 2
    // repetitions done is still closed with 2.
    const int completed = std::max(current.repetitionsCompleted, repetitionsCompletedIn(state));
    // A lost sound server holds the session as a pause does: it goes on when resumed.
    if (state.errorMessage() &&
        !BlessingAudioHandler::leavesSessionResumable(*state.errorMessage())) {
        _finish(JournalEndKind::Error, completed);
        return;
    }
    if (state.phase() == PlaybackPhase::Complete) {
        _finish(JournalEndKind::Completed, completed);
        return;
    }
    if (state.phase() == PlaybackPhase::Idle) {
        _finish(JournalEndKind::Stopped, completed);
        return;
    }
    const Instant now = m_clocks.monotonic();
    milliseconds paused = current.paused;
    // Only the change between playing and not playing matters: the first paused state notes the
    // time and the first playing one adds the span. Paused at 60 s and resumed at 75 s adds 15 s;
    // further paused states in between leave the start as it is.
    if (!state.isPlaying() && !m_running->pausedSince) {
        m_running->pausedSince = now;
    } else if (state.isPlaying() && m_running->pausedSince) {
        paused += duration_cast<milliseconds>(now - *m_running->pausedSince);
        m_running->pausedSince.reset();
    }
    // Playback reports its position many times a second; without this each report would rebuild
    // the list and write to the store. The start of a pause is not saved by itself, only the
    // longer paused time once it ends.
    if (completed == current.repetitionsCompleted && paused == current.paused)
        return;
    m_running->entry = _progressed(completed, paused);
    _record(m_running->entry);
}

// Needs a running session; the callers check for one.
void JournalNotifier::_finish(JournalEndKind kind, int completed) {
    milliseconds paused = m_running->entry.fields().paused;
    // A session that ends while paused never sees the resume, so the pause still open is added
    // here.
    if (m_running->pausedSince)
        paused += duration_cast<milliseconds>(m_clocks.monotonic() - *m_running->pausedSince);
    const JournalEntry entry = _progressed(completed, paused).ended(kind);
    // _progressed reads m_running, so the entry is built before the reset; the reset comes before
    // _record, so whoever stateChanged reaches finds the session already over.
    m_running.reset();
    _record(entry);
}

// Returns an updated copy and leaves m_running as it was; the caller stores or closes the result.
// The end time comes from the wall clock, the elapsed time from the monotonic one.
JournalEntry JournalNotifier::_progressed(int completed, milliseconds paused) const {
    const milliseconds elapsed =
        duration_cast<milliseconds>(m_clocks.monotonic() - m_running->startedAt);
    return m_running->entry.progressed(completed, paused, m_clocks.wall(), elapsed);
}

// Closes a session still running as interrupted, keeping its count. Does nothing without one, so a
// second call is harmless.
void JournalNotifier::closeOpenEntry() {
    if (m_running)
        _finish(JournalEndKind::Interrupted, m_running->entry.fields().repetitionsCompleted);
}

// A repetition counts once its music is over: cycle 3 gives 2 during the formula or the music, and
// 3 from the bell on. The lower bound keeps a cycle of 0 from giving -1.
int JournalNotifier::repetitionsCompletedIn(const PlaybackState& state) {
    switch (state.phase()) {
    case PlaybackPhase::Formula:
    case PlaybackPhase::Music:
        return std::max(state.currentCycle() - 1, 0);
    case PlaybackPhase::Bell:
    case PlaybackPhase::ThanksgivingFormula:
        return state.currentCycle();
    case PlaybackPhase::Complete:
        return state.totalCycles();
    case PlaybackPhase::Idle:
        break;
    }
    return 0;
}

// A recording's name comes first, then the title of the built-in formula for the chosen voice, put
// on one line. A recording id that comes without its recording falls through to the lookup, and an
// id that finds nothing gets the text for no formula.
QString JournalNotifier::titleFor(const SessionConfig& config,
                                  const std::optional<CustomRecording>& recording) {
    const std::optional<QString> id = config.formulaId();
    if (isRecordingId(id) && recording)
        return recording->name();
    if (const Formula* formula = id ? findFormula(*id) : nullptr)
        return QString(formula->variant(config.isMale()).title).replace(u'\n', u' ');
    return QStringLiteral("Fără formulă");
}

// Replaces the entry with the same id where it stands, or puts a new one in front, which keeps the
// list newest first. The list changes before the save, so the session is shown even if saving
// fails.
void JournalNotifier::_record(const JournalEntry& entry) {
    QList<JournalEntry> next = m_entries;
    const QString& id = entry.fields().id;
    const auto same = std::find_if(next.begin(), next.end(),
                                   [&](const JournalEntry& e) { return e.fields().id == id; });
    if (same != next.end())
        *same = entry;
    else
        next.prepend(entry);
    _setEntries(std::move(next));
    _persist(entry);
}

void JournalNotifier::_persist(JournalEntry entry) {
    // A newer version's journal is read, never written.
    if (m_storeStatus.access == JournalStoreStatus::Access::ReadOnly)
        return;
    // The failure is caught inside the coroutine because nobody awaits it; the caller goes on
    // without knowing the outcome.
    [](std::weak_ptr<JournalNotifier*> guard, QCoro::Task<> saving) -> QCoro::Task<> {
        try {
            co_await std::move(saving);
        } catch (const std::exception& e) {
            AppLog::error(kSource, QStringLiteral("Failed to persist journal entry"),
                          QString::fromUtf8(e.what()));
            // Where the journal cannot be used, the availability text already says so.
            const auto self = guard.lock();
            if (self && (*self)->m_storeStatus.access == JournalStoreStatus::Access::ReadWrite)
                (*self)->_setMessage(QStringLiteral("Jurnalul nu a putut fi salvat."), true);
        }
    }(m_self, m_store->save(std::move(entry)));
}

// The one place that replaces m_entries, so the list, the chart and the statistics are always
// worked out from the same entries.
void JournalNotifier::_setEntries(QList<JournalEntry> entries) {
    m_entries = std::move(entries);
    m_sessions.setEntries(m_entries);
    refresh();
}

void JournalNotifier::refresh() {
    // The result depends on the current time as well as on the entries: after midnight the same
    // entries give a different today, so this can be called without any new entry.
    m_statistics = JournalStatistics::compute(m_entries, m_clocks.wall(), m_zone);
    m_days.setDays(m_statistics.days);
    emit stateChanged();
}

QString JournalNotifier::todayText() const {
    return formatLongDuration(m_statistics.today);
}

QString JournalNotifier::weekText() const {
    return formatLongDuration(m_statistics.thisWeek);
}

QString JournalNotifier::streakText() const {
    const int days = m_statistics.streakDays;
    // One day reads "1 zi"; other counts take the plural, as in "0 zile" and "5 zile".
    return QStringLiteral("%1 %2").arg(days).arg(days == 1 ? QStringLiteral("zi")
                                                           : QStringLiteral("zile"));
}

QString JournalNotifier::totalText() const {
    return formatLongDuration(m_statistics.total);
}

// Writes the entries held in memory, a running session's included, without reading the store. An
// empty error text means success; a URL that is not a local file has an empty path and is refused
// before anything is written.
void JournalNotifier::exportCsv(const QUrl& file) {
    const QString path = file.toLocalFile();
    const QByteArray csv = journalCsv(m_entries, m_zone);
    const QString error =
        path.isEmpty() ? QStringLiteral("not a local file") : saveWholeFile(path, csv);
    if (!error.isEmpty()) {
        AppLog::error(kSource, QStringLiteral("Failed to export the journal to ") + file.toString(),
                      error);
        _setMessage(QStringLiteral("Exportul nu a reușit: ") + error, true);
        return;
    }
    AppLog::info(kSource, QStringLiteral("Journal exported to ") + path);
    _setMessage(QStringLiteral("Jurnal exportat în ") + QFileInfo(path).fileName(), false);
}

QUrl JournalNotifier::suggestedExportFile() const {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("jurnal-velamor.csv")));
}

// The list is emptied only after the store has been cleared. If that fails, the entries stay on
// screen, as they may still be in the store.
void JournalNotifier::clear() {
    [](std::weak_ptr<JournalNotifier*> guard, QCoro::Task<> clearing) -> QCoro::Task<> {
        try {
            co_await std::move(clearing);
            const auto self = guard.lock();
            if (!self)
                co_return;
            (*self)->m_running.reset();
            (*self)->_setEntries({});
            (*self)->_setMessage(QStringLiteral("Jurnalul a fost șters."), false);
        } catch (const std::exception& e) {
            AppLog::error(kSource, QStringLiteral("Failed to clear the journal"),
                          QString::fromUtf8(e.what()));
            if (const auto self = guard.lock())
                (*self)->_setMessage(QStringLiteral("Jurnalul nu a putut fi șters."), true);
        }
    }(m_self, m_store->clear());
}

// Notifies even when the text is the same, so a second identical failure is announced again.
void JournalNotifier::_setMessage(const QString& message, bool isError) {
    m_message = message;
    m_messageIsError = isError;
    emit messageChanged();
}

JournalNotifier& journalProvider(StateScope& scope) {
    return scope.obtain<JournalNotifier>(
        QStringLiteral("journalProvider"),
        [](StateScope& s) {
            auto store = PlatformRegistry::instance().create<JournalStore>(
                PlatformRegistry::Kind::SqlDatabase);
            return std::make_shared<JournalNotifier>(audioHandlerProvider(s), std::move(store));
        },
        // The scope ends with the program.
        &JournalNotifier::closeOpenEntry);
}
