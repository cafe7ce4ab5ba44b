/*
 * Builds the settings, derives changed copies and writes them as JSON. The cycle length is kept in
 * microseconds and cut to whole seconds for storage or whole milliseconds for the views.
 */
#include "session_config.h"

SessionConfig::SessionConfig(std::chrono::microseconds cycleDuration, qint64 repetitions,
                             std::optional<QString> formulaId, bool bellEnabled,
                             bool thanksgivingFormulaEnabled, bool silentModeEnabled, bool isMale,
                             bool keepScreenOn)
    : m_cycleDuration(cycleDuration)
    , m_repetitions(repetitions)
    , m_formulaId(std::move(formulaId))
    , m_bellEnabled(bellEnabled)
    , m_thanksgivingFormulaEnabled(thanksgivingFormulaEnabled)
    , m_silentModeEnabled(silentModeEnabled)
    , m_isMale(isMale)
    , m_keepScreenOn(keepScreenOn) {}

// Truncates, and toJson() stores this figure: a cycle of 90.5 s is written as 90.
qint64 SessionConfig::cycleDurationSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(m_cycleDuration).count();
}

double SessionConfig::cycleDurationMs() const {
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(m_cycleDuration).count());
}

// Fields without a value in the changes keep their current setting, so a caller fills in only what
// it wants to alter.
SessionConfig SessionConfig::copyWith(const Changes& c) const {
    // Clearing is tested first and wins over a new id given in the same changes. It needs its own
    // flag because an empty formulaId already means "keep the current one".
    std::optional<QString> formulaId = c.clearFormulaId ? std::nullopt
                                       : c.formulaId    ? c.formulaId
                                                        : m_formulaId;
    return SessionConfig(c.cycleDuration.value_or(m_cycleDuration),
                         c.repetitions.value_or(m_repetitions), std::move(formulaId),
                         c.bellEnabled.value_or(m_bellEnabled),
                         c.thanksgivingFormulaEnabled.value_or(m_thanksgivingFormulaEnabled),
                         c.silentModeEnabled.value_or(m_silentModeEnabled),
                         c.isMale.value_or(m_isMale), c.keepScreenOn.value_or(m_keepScreenOn));
}

// The keys are the storage format, so renaming one makes values stored under the old name
// unreachable by the new. An unset formula is written as JSON null, which keeps its key present.
QJsonObject SessionConfig::toJson() const {
    return QJsonObject{
        {QStringLiteral("cycleDurationSeconds"), cycleDurationSeconds()},
        {QStringLiteral("repetitions"), m_repetitions},
        {QStringLiteral("formulaId"), m_formulaId ? QJsonValue(*m_formulaId) : QJsonValue()},
        {QStringLiteral("bellEnabled"), m_bellEnabled},
        {QStringLiteral("thanksgivingFormulaEnabled"), m_thanksgivingFormulaEnabled},
        {QStringLiteral("silentModeEnabled"), m_silentModeEnabled},
        {QStringLiteral("isMale"), m_isMale},
        {QStringLiteral("keepScreenOn"), m_keepScreenOn},
    };
}
