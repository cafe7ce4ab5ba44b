#include "preferences_service.h"

#include "platform/preferences_store.h"

#include <chrono>
#include <exception>

namespace {

const QString cycleDurationKey = QStringLiteral("cycle_duration_seconds");
const QString repetitionsKey = QStringLiteral("repetitions");
const QString formulaIdKey = QStringLiteral("formula_id");
const QString bellEnabledKey = QStringLiteral("bell_enabled");
const QString thanksgivingKey = QStringLiteral("thanksgiving_formula_enabled");
const QString silentModeKey = QStringLiteral("silent_mode_enabled");
const QString isMaleKey = QStringLiteral("is_male");
const QString keepScreenOnKey = QStringLiteral("keep_screen_on");

} // namespace

PreferencesService::PreferencesService(PreferencesStore& store)
    : m_store(store) {}

SessionConfig PreferencesService::loadConfig() const {
    // Seconds too large to be counted in microseconds cannot be a cycle length at all.
    constexpr qint64 maxSeconds = std::chrono::microseconds::max().count() / 1'000'000;
    qint64 cycleSeconds = getIntOrNothing(cycleDurationKey).value_or(60);
    if (cycleSeconds > maxSeconds || cycleSeconds < -maxSeconds)
        cycleSeconds = 60;
    return SessionConfig(
        std::chrono::seconds(cycleSeconds), getIntOrNothing(repetitionsKey).value_or(1),
        getStringOrNothing(formulaIdKey), getBoolOrNothing(bellEnabledKey).value_or(false),
        getBoolOrNothing(thanksgivingKey).value_or(false),
        getBoolOrNothing(silentModeKey).value_or(false), getBoolOrNothing(isMaleKey).value_or(true),
        getBoolOrNothing(keepScreenOnKey).value_or(false));
}

// One write for the whole record: a change of the configuration costs one rewrite of the file.
QCoro::Task<> PreferencesService::saveConfig(SessionConfig config) {
    QList<PreferencesStore::Change> changes;
    // Each value is made in place: GCC 12 with the sanitizers warns of uninitialised memory when
    // a variant holding a QString is moved out of an initialiser list.
    const auto change = [&changes](const QString& key) -> std::optional<PreferencesStore::Value>& {
        PreferencesStore::Change& made = changes.emplace_back();
        made.key = key;
        return made.value;
    };
    change(cycleDurationKey).emplace(qint64(config.cycleDurationSeconds()));
    change(repetitionsKey).emplace(qint64(config.repetitions()));
    if (const std::optional<QString> formulaId = config.formulaId())
        change(formulaIdKey).emplace(*formulaId);
    else
        change(formulaIdKey);
    change(bellEnabledKey).emplace(config.bellEnabled());
    change(thanksgivingKey).emplace(config.thanksgivingFormulaEnabled());
    change(silentModeKey).emplace(config.silentModeEnabled());
    change(isMaleKey).emplace(config.isMale());
    change(keepScreenOnKey).emplace(config.keepScreenOn());
    return m_store.write(changes);
}

// A failed read, a value of another type included, counts as missing.
std::optional<qint64> PreferencesService::getIntOrNothing(const QString& key) const {
    try {
        return m_store.getInt(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<bool> PreferencesService::getBoolOrNothing(const QString& key) const {
    try {
        return m_store.getBool(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QString> PreferencesService::getStringOrNothing(const QString& key) const {
    try {
        return m_store.getString(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
