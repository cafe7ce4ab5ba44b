#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace PlaybackPhaseEnum {
Q_NAMESPACE
QML_NAMED_ELEMENT(PlaybackPhase)

// What the sequencer is playing. The order matters: the media session maps it by index, and a
// cycle plays its phases in this order.
enum class Value { Idle, Formula, Music, Bell, ThanksgivingFormula, Complete };
Q_ENUM_NS(Value)
} // namespace PlaybackPhaseEnum

using PlaybackPhase = PlaybackPhaseEnum::Value;

// What the sequencer publishes: the phase and the progress within the current phase's sound.
// Immutable; a change publishes a new value.
class PlaybackState {
    Q_GADGET
    QML_VALUE_TYPE(playbackState)
    Q_PROPERTY(PlaybackPhaseEnum::Value phase READ phase CONSTANT)
    Q_PROPERTY(double positionMs READ positionMs CONSTANT)
    Q_PROPERTY(double totalDurationMs READ totalDurationMs CONSTANT)
    Q_PROPERTY(int currentCycle READ currentCycle CONSTANT)
    Q_PROPERTY(int totalCycles READ totalCycles CONSTANT)
    Q_PROPERTY(bool isPlaying READ isPlaying CONSTANT)
    Q_PROPERTY(QString errorMessage READ errorMessageOrEmpty CONSTANT)
    Q_PROPERTY(bool hasError READ hasError CONSTANT)
public:
    // The idle state.
    PlaybackState() = default;
    PlaybackState(PlaybackPhase phase, std::chrono::microseconds position,
                  std::chrono::microseconds totalDuration, int currentCycle, int totalCycles,
                  bool isPlaying, std::optional<QString> errorMessage = std::nullopt);

    static const PlaybackState& idle();

    PlaybackPhase phase() const { return m_phase; }
    std::chrono::microseconds position() const { return m_position; }
    std::chrono::microseconds totalDuration() const { return m_totalDuration; }
    // Whole milliseconds, as the views read them.
    double positionMs() const;
    double totalDurationMs() const;
    int currentCycle() const { return m_currentCycle; }
    int totalCycles() const { return m_totalCycles; }
    bool isPlaying() const { return m_isPlaying; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }

    bool operator==(const PlaybackState&) const = default;

private:
    QString errorMessageOrEmpty() const { return m_errorMessage.value_or(QString()); }
    bool hasError() const { return m_errorMessage.has_value(); }

    PlaybackPhase m_phase = PlaybackPhase::Idle;
    std::chrono::microseconds m_position{0};
    std::chrono::microseconds m_totalDuration{0};
    int m_currentCycle = 0;
    int m_totalCycles = 0;
    bool m_isPlaying = false;
    std::optional<QString> m_errorMessage;
};

QDebug operator<<(QDebug debug, const PlaybackState& state);
