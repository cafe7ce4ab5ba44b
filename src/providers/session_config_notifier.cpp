/*
 * Holds one SessionConfig and sends each change through apply(), which swaps in a changed copy,
 * announces it and starts a background save. Stored values pass withinBounds() before they become
 * the state, and the update methods clamp or reject their input by the same limits, so the state
 * stays inside them after loading too.
 */
#include "session_config_notifier.h"

#include "session_provider.h"

#include "constants/duration_preset.h"
#include "constants/recording_constants.h"
#include "models/formulas.h"
#include "platform/app_log.h"
#include "platform/wake_lock.h"
#include "providers/state_scope.h"
#include "services/preferences_service.h"

#include <QJSEngine>

#include <algorithm>
#include <exception>

using namespace std::chrono_literals;

namespace {

// The config is taken by value so that the coroutine owns its record while m_state moves on; the
// service is a reference and must outlive the save. Nobody awaits this task, so a failure has to
// be caught and logged here, and the state in memory stays as it is.
QCoro::Task<> saveInBackground(PreferencesService& prefsService, SessionConfig config) {
    try {
        co_await prefsService.saveConfig(std::move(config));
    } catch (const std::exception& error) {
        AppLog::error(QStringLiteral("SessionConfigNotifier"),
                      QStringLiteral("Failed to persist session config"),
                      QString::fromStdString(error.what()));
    }
}

SessionConfig loadWithinBounds(const PreferencesService& prefsService) {
    const SessionConfig stored = prefsService.loadConfig();
    // The correction is made in memory only; nothing is written back until the next change is
    // saved.
    const SessionConfig bounded = SessionConfigNotifier::withinBounds(stored);
    if (bounded != stored)
        AppLog::warning(QStringLiteral("SessionConfigNotifier"),
                        QStringLiteral("Stored session config out of range, using %1 x %2 s, "
                                       "formula %3")
                            .arg(bounded.repetitions())
                            .arg(bounded.cycleDurationSeconds())
                            .arg(bounded.formulaId().value_or(QStringLiteral("none"))));
    return bounded;
}

} // namespace

SessionConfigNotifier::SessionConfigNotifier(PreferencesService& prefsService,
                                             std::shared_ptr<WakeLock> wakeLock, QObject* parent)
    : QObject(parent)
    , m_prefsService(prefsService)
    , m_wakeLock(std::move(wakeLock))
    , m_state(loadWithinBounds(prefsService)) {
    if (m_state.keepScreenOn())
        m_wakeLock->enable();
}

SessionConfig SessionConfigNotifier::withinBounds(const SessionConfig& stored) {
    // Clamped first, so that the differences cannot overflow for any stored length.
    const std::chrono::microseconds length =
        std::clamp<std::chrono::microseconds>(stored.cycleDuration(), 0s, 1h);
    // Absolute distance from the clamped length: a stored -5 s is measured as 0 s, and two hours
    // as one hour.
    const auto distance = [length](const DurationPreset& preset) {
        const auto difference = preset.duration() - length;
        return difference < difference.zero() ? -difference : difference;
    };
    const QList<DurationPreset>& presets = durationPresets();
    // On a tie min_element keeps the earlier preset in the list. The result is dereferenced at
    // once, so the preset list must not be empty.
    const DurationPreset nearest =
        *std::min_element(presets.begin(), presets.end(),
                          [&distance](const DurationPreset& a, const DurationPreset& b) {
                              return distance(a) < distance(b);
                          });
    const std::optional<QString> id = stored.formulaId();
    const bool knownFormula = !id || isRecordingId(id) || findFormula(*id);
    return stored.copyWith({.cycleDuration = nearest.duration(),
                            .repetitions = std::clamp<qint64>(stored.repetitions(), 1, 49),
                            .clearFormulaId = !knownFormula});
}

SessionConfigNotifier* SessionConfigNotifier::create(QQmlEngine*, QJSEngine*) {
    auto* notifier = &sessionConfigProvider(*StateScope::root());
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}

// A length that is no preset is dropped without a signal or a save.
void SessionConfigNotifier::updateDuration(std::chrono::microseconds duration) {
    if (findDurationPreset(duration))
        apply({.cycleDuration = duration});
}

void SessionConfigNotifier::updateDuration(int seconds) {
    updateDuration(std::chrono::seconds(seconds));
}

// 0 becomes 1 and 60 becomes 49; the call still notifies and saves.
void SessionConfigNotifier::updateRepetitions(qint64 repetitions) {
    apply({.repetitions = std::clamp<qint64>(repetitions, 1, 49)});
}

// An unknown id leaves the current formula in place, whereas withinBounds() clears an unknown
// stored one.
void SessionConfigNotifier::updateFormula(const std::optional<QString>& formulaId) {
    if (!formulaId)
        apply({.clearFormulaId = true});
    else if (isRecordingId(formulaId) || findFormula(*formulaId))
        apply({.formulaId = formulaId});
}

void SessionConfigNotifier::updateFormula(const QString& formulaId) {
    // The explicit optional type selects the other overload; a plain string would call this one
    // again.
    updateFormula(formulaId.isEmpty() ? std::nullopt : std::optional<QString>(formulaId));
}

void SessionConfigNotifier::toggleGender() {
    apply({.isMale = !m_state.isMale()});
}

void SessionConfigNotifier::toggleBell() {
    apply({.bellEnabled = !m_state.bellEnabled()});
}

void SessionConfigNotifier::toggleThanksgivingFormula() {
    apply({.thanksgivingFormulaEnabled = !m_state.thanksgivingFormulaEnabled()});
}

void SessionConfigNotifier::toggleSilentMode() {
    apply({.silentModeEnabled = !m_state.silentModeEnabled()});
}

// The lock is switched before apply() emits, so listeners find it already matching the new state.
void SessionConfigNotifier::toggleKeepScreenOn() {
    const bool keepScreenOn = !m_state.keepScreenOn();
    if (keepScreenOn)
        m_wakeLock->enable();
    else
        m_wakeLock->disable();
    apply({.keepScreenOn = keepScreenOn});
}

void SessionConfigNotifier::apply(const SessionConfig::Changes& changes) {
    // The state is replaced before the signal, so listeners read the new values. The save comes
    // last and takes m_state as it is then, including a change made by a directly connected
    // listener.
    m_state = m_state.copyWith(changes);
    emit stateChanged();
    persistState();
}

// Saves are not serialised: each one writes the whole record it was given.
void SessionConfigNotifier::persistState() {
    // The dropped task runs up to its first suspension here and finishes on its own later.
    saveInBackground(m_prefsService, m_state);
}
