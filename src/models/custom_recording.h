#pragma once

#include "local_date_time.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <stdexcept>

// A stored recording element that cannot be read back.
class RecordingFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One formula the user recorded. Immutable; renaming makes a new record.
class CustomRecording {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString filePath READ filePath CONSTANT)
    Q_PROPERTY(qint64 durationMs READ durationMs CONSTANT)
    Q_PROPERTY(double volumeGain READ volumeGain CONSTANT)
public:
    CustomRecording() = default;
    CustomRecording(QString id, QString name, QString filePath, std::chrono::microseconds duration,
                    LocalDateTime createdAt, double volumeGain = 1.0);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString filePath() const { return m_filePath; }
    std::chrono::microseconds duration() const { return m_duration; }
    qint64 durationMs() const;
    LocalDateTime createdAt() const { return m_createdAt; }
    double volumeGain() const { return m_volumeGain; }

    CustomRecording copyWithName(const QString& name) const;

    QJsonObject toJson() const;
    // Throws RecordingFormatError for a missing or wrong-typed field or an unparsable date.
    static CustomRecording fromJson(const QJsonObject& json);

    bool operator==(const CustomRecording&) const = default;

private:
    QString m_id;
    QString m_name;
    QString m_filePath;
    std::chrono::microseconds m_duration{0};
    LocalDateTime m_createdAt;
    double m_volumeGain = 1.0;
};
