/*
 * Carries the settings of a session as one value that C++ code and QML both read. A change is
 * described by a Changes object and applied by copyWith(), which returns a new configuration;
 * toJson() gives the form to store. The properties are constant, so a view sees a new setting only
 * when it is handed the new value.
 */
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

// The user's session settings. Immutable: changes go through copyWith.
class SessionConfig {
    Q_GADGET
    QML_VALUE_TYPE(sessionConfig)
    Q_PROPERTY(double cycleDurationMs READ cycleDurationMs CONSTANT)
    Q_PROPERTY(qint64 repetitions READ repetitions CONSTANT)
    Q_PROPERTY(QString formulaId READ formulaIdOrEmpty CONSTANT)
    Q_PROPERTY(bool hasFormulaId READ hasFormulaId CONSTANT)
    Q_PROPERTY(bool bellEnabled READ bellEnabled CONSTANT)
    Q_PROPERTY(bool thanksgivingFormulaEnabled READ thanksgivingFormulaEnabled CONSTANT)
    Q_PROPERTY(bool silentModeEnabled READ silentModeEnabled CONSTANT)
    Q_PROPERTY(bool isMale READ isMale CONSTANT)
    Q_PROPERTY(bool keepScreenOn READ keepScreenOn CONSTANT)
public:
    // Describes a partial update: an empty optional leaves that setting as it is, and false is a
    // real value that turns it off.
    struct Changes {
        std::optional<std::chrono::microseconds> cycleDuration;
        std::optional<qint64> repetitions;
        std::optional<QString> formulaId;
        std::optional<bool> bellEnabled;
        std::optional<bool> thanksgivingFormulaEnabled;
        std::optional<bool> silentModeEnabled;
        std::optional<bool> isMale;
        std::optional<bool> keepScreenOn;
        // Removes the formula, and takes precedence over formulaId above.
        bool clearFormulaId = false;
    };

    // The values used when nothing is stored.
    SessionConfig() = default;
    // The last five arguments are all bool, so two of them swapped still compile; keep their order
    // in step with the definition and with copyWith().
    SessionConfig(std::chrono::microseconds cycleDuration, qint64 repetitions,
                  std::optional<QString> formulaId, bool bellEnabled,
                  bool thanksgivingFormulaEnabled, bool silentModeEnabled, bool isMale,
                  bool keepScreenOn);

    std::chrono::microseconds cycleDuration() const { return m_cycleDuration; }
    qint64 cycleDurationSeconds() const;
    // Whole milliseconds, as the views and their formatting read the length.
    double cycleDurationMs() const;
    qint64 repetitions() const { return m_repetitions; }
    // No value means that no formula is chosen. The id may name a catalogue formula or one of the
    // user's recordings.
    std::optional<QString> formulaId() const { return m_formulaId; }
    bool bellEnabled() const { return m_bellEnabled; }
    bool thanksgivingFormulaEnabled() const { return m_thanksgivingFormulaEnabled; }
    bool silentModeEnabled() const { return m_silentModeEnabled; }
    bool isMale() const { return m_isMale; }
    bool keepScreenOn() const { return m_keepScreenOn; }

    SessionConfig copyWith() const { return *this; }
    SessionConfig copyWith(const Changes& changes) const;
    QJsonObject toJson() const;

    // Compares every field, so a new member takes part without further code.
    bool operator==(const SessionConfig&) const = default;

private:
    // QML cannot tell an unset id from an empty one by this text; hasFormulaId() gives the
    // difference.
    QString formulaIdOrEmpty() const { return m_formulaId.value_or(QString()); }
    bool hasFormulaId() const { return m_formulaId.has_value(); }

    // With these defaults a session is a single 60 s cycle with no formula, gong or thanksgiving
    // formula.
    std::chrono::microseconds m_cycleDuration{std::chrono::seconds(60)};
    qint64 m_repetitions = 1;
    std::optional<QString> m_formulaId;
    bool m_bellEnabled = false;
    bool m_thanksgivingFormulaEnabled = false;
    bool m_silentModeEnabled = false;
    bool m_isMale = true;
    bool m_keepScreenOn = false;
};
