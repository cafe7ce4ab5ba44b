/*
 * Holds the list of recordings in memory and rewrites the stored text in full after a change. A
 * change goes through setState(), which tells the views, and then _persist(), which writes without
 * being awaited, so callers see the new list before it is stored and a failed write appears only
 * in the log. The constructor loads the list and notes whether all of it could be read. That note
 * decides whether leftover files may be removed and whether the old text is set aside before the
 * first write.
 */
#include "recordings_notifier.h"

#include "constants/recording_constants.h"
#include "models/stored_recordings.h"
#include "platform/app_log.h"
#include "platform/preferences_store.h"
#include "providers/recording_provider.h"
#include "providers/root_providers.h"
#include "providers/session_config_notifier.h"
#include "providers/session_provider.h"
#include "providers/state_scope.h"
#include "services/recording_service.h"

#include <QJSEngine>
#include <QPointer>

#include <algorithm>

namespace {

const QString kSource = QStringLiteral("RecordingsNotifier");
const QString kDefaultNameStem = QStringLiteral("Înregistrare");

// What could be read of the stored library: nullopt when none of it could.
std::optional<StoredRecordings> load(StateScope& scope) {
    // A result of nullopt differs from an empty library: the constructor then counts the stored
    // text as unreadable and removes no files.
    try {
        const StoredRecordings stored = StoredRecordings::read(
            sharedPreferencesProvider(scope).getString(StoredRecordings::preferencesKey));
        for (const QString& problem : stored.unreadable())
            AppLog::error(kSource, QStringLiteral("Skipped an unreadable recording"), problem);
        return stored;
    } catch (const std::exception& e) {
        AppLog::error(kSource, QStringLiteral("Failed to load recordings"),
                      QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// Decimal with an optional sign, or hexadecimal after "0x"; nullopt for anything else.
std::optional<qint64> parseInteger(QStringView text) {
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.startsWith(u'-');
        text = text.mid(1);
    }
    int base = 10;
    if (text.startsWith(u"0x")) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Checked by hand because toULongLong() accepts more than this format, such as white space
    // around the number.
    for (QChar c : text) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool hexLetter = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit && !(base == 16 && hexLetter))
            return std::nullopt;
    }
    // The magnitude of the smallest 64-bit value only fits unsigned.
    bool ok = false;
    const quint64 magnitude = text.toULongLong(&ok, base);
    // A minus sign allows a magnitude up to 9223372036854775808, its absence one less.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    if (!ok || magnitude > limit)
        return std::nullopt;
    // The unsigned subtraction wraps in a defined way: 5 becomes 2^64 - 5, which is -5 as a signed
    // value. Negating after the cast would overflow for the smallest value.
    return negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
}

} // namespace

RecordingsNotifier::RecordingsNotifier(StateScope& scope, QObject* parent)
    : QObject(parent)
    , m_scope(scope) {
    const std::optional<StoredRecordings> stored = load(scope);
    // True when nothing could be read and also when single entries were skipped; in the second
    // case the readable ones are still used.
    m_storedTextUnreadable = !stored || !stored->unreadable().isEmpty();
    if (stored)
        m_state = stored->recordings();
    // Files of a recording the process never finished; only a library read whole tells which
    // files are still wanted: one set aside may list others.
    if (!m_storedTextUnreadable && sharedPreferencesProvider(scope).loadedWhole()) {
        QStringList paths;
        for (const CustomRecording& recording : m_state)
            paths << recording.filePath();
        recordingServiceProvider(scope).removeUnfinishedFiles(paths);
    }
}

RecordingsNotifier* RecordingsNotifier::create(QQmlEngine*, QJSEngine*) {
    auto* notifier = &recordingsProvider(*StateScope::root());
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}

void RecordingsNotifier::setState(QList<CustomRecording> recordings) {
    m_state = std::move(recordings);
    emit stateChanged();
}

QVariantList RecordingsNotifier::stateForQml() const {
    QVariantList list;
    for (const CustomRecording& recording : m_state)
        list.append(QVariant::fromValue(recording));
    return list;
}

void RecordingsNotifier::add(const CustomRecording& recording) {
    // A full library drops the recording without telling the caller, so whoever must inform the
    // user asks canAddMore() first.
    if (!canAddMore())
        return;
    setState(m_state + QList<CustomRecording>{recording});
    _persist();
}

bool RecordingsNotifier::canAddMore() const {
    return m_state.size() < maxRecordings;
}

// An unknown id leaves the entries as they were, but the list is still signalled and written.
void RecordingsNotifier::rename(const QString& id, const QString& name) {
    QList<CustomRecording> renamed;
    for (const CustomRecording& recording : m_state)
        renamed.append(recording.id() == id ? recording.copyWithName(name) : recording);
    setState(std::move(renamed));
    _persist();
}

QCoro::Task<> RecordingsNotifier::deleteRecording(QString id) {
    const std::optional<CustomRecording> recording = findById(id);
    if (!recording)
        co_return;
    SessionConfigNotifier& sessionConfig = sessionConfigProvider(m_scope);
    // The formula is cleared before the file goes, so the session configuration does not name a
    // recording that is being deleted.
    if (sessionConfig.state().formulaId() == id)
        sessionConfig.updateFormula(std::nullopt);
    // The entries but this one, read again after the file is gone: the list may change meanwhile.
    const auto others = [this, &id] {
        QList<CustomRecording> out;
        for (const CustomRecording& r : m_state) {
            if (r.id() != id)
                out.append(r);
        }
        return out;
    };
    const QList<CustomRecording> before = others();
    // Another entry may point to the same file: it keeps its sound.
    const bool fileStillListed =
        std::any_of(before.begin(), before.end(), [&recording](const CustomRecording& r) {
            return r.filePath() == recording->filePath();
        });
    if (!fileStillListed) {
        QPointer<RecordingsNotifier> self(this);
        co_await recordingServiceProvider(m_scope).deleteFile(recording->filePath());
        if (!self)
            co_return;
    }
    // A recording added while the file was being deleted is in m_state but not in the earlier
    // copy; writing that copy back would lose it.
    setState(others());
    _persist();
}

// Returns a copy, so the caller can go on using the entry when the list is replaced during a wait.
std::optional<CustomRecording> RecordingsNotifier::findById(const QString& id) const {
    for (const CustomRecording& recording : m_state) {
        if (recording.id() == id)
            return recording;
    }
    return std::nullopt;
}

// With numbers 2 and 7 in use the next is 8: gaps are not filled. A missing space still counts,
// while "3b" is no number and is passed over, as are names with another beginning. With no
// numbered name the result ends in 1.
QString RecordingsNotifier::nextDefaultName() const {
    qint64 highest = 0;
    for (const CustomRecording& recording : m_state) {
        const QString& name = recording.name();
        if (!name.startsWith(kDefaultNameStem))
            continue;
        const std::optional<qint64> number =
            parseInteger(QStringView(name).mid(kDefaultNameStem.size()).trimmed());
        if (number && *number > highest)
            highest = *number;
    }
    // The addition is unsigned because the highest number may be the largest qint64, where a
    // signed one would overflow.
    return kDefaultNameStem + QLatin1Char(' ') + QString::number(static_cast<quint64>(highest) + 1);
}

// What could not be read is kept aside before the first write replaces it; until that
// succeeds, nothing is written.
void RecordingsNotifier::_persist() {
    // The lambda captures nothing: it is destroyed at the end of this statement, while the
    // parameters live on in the coroutine. The text is encoded before the first wait, so each
    // write carries the list as it stood at that change.
    [](QPointer<RecordingsNotifier> self, PreferencesStore& store, QString value) -> QCoro::Task<> {
        try {
            if (self && self->m_storedTextUnreadable) {
                // If this throws, the write below is skipped and the flag stays set, so the next
                // change tries again.
                co_await store.keepAside(StoredRecordings::preferencesKey);
                if (self)
                    self->m_storedTextUnreadable = false;
            }
            // Still runs when the notifier vanished during the wait above: the text belongs to the
            // coroutine, and only the flag needs the notifier.
            co_await store.setString(StoredRecordings::preferencesKey, value);
        } catch (const std::exception& e) {
            AppLog::error(kSource, QStringLiteral("Failed to persist recordings"),
                          QString::fromUtf8(e.what()));
        }
    }(this, sharedPreferencesProvider(m_scope), StoredRecordings::encode(m_state));
}

RecordingsNotifier& recordingsProvider(StateScope& scope) {
    // No release step is passed, as the notifier holds no timer or subscription to stop.
    return scope.obtain<RecordingsNotifier>(
        QStringLiteral("recordingsProvider"),
        [](StateScope& s) { return std::make_shared<RecordingsNotifier>(s); });
}
