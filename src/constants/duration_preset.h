#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// One selectable cycle length and the label the pickers show for it.
class DurationPreset {
    Q_GADGET
    Q_PROPERTY(qint64 durationSeconds READ durationSeconds CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
public:
    DurationPreset() = default;
    DurationPreset(std::chrono::microseconds duration, QString label)
        : m_duration(duration)
        , m_label(std::move(label)) {}

    std::chrono::microseconds duration() const { return m_duration; }
    qint64 durationSeconds() const {
        return std::chrono::duration_cast<std::chrono::seconds>(m_duration).count();
    }
    QString label() const { return m_label; }
    bool operator==(const DurationPreset&) const = default;

private:
    std::chrono::microseconds m_duration{0};
    QString m_label;
};

// The five cycle lengths, in picker order.
const QList<DurationPreset>& durationPresets();
// The preset whose duration equals the given one to the microsecond.
std::optional<DurationPreset> findDurationPreset(std::chrono::microseconds duration);
// Background-music asset of a cycle length in whole seconds (45, 60, 90, 120, 180).
std::optional<QString> musicAssetByCycleSeconds(qint64 seconds);
