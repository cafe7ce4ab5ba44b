/*
 * Turns a recording into a JSON object and back, and makes renamed copies. toJson and fromJson
 * share six key names, so a renamed key must change in both. Reading checks the fields one after
 * another and throws at the first bad one, so a caller gets either a complete recording or an
 * exception.
 */
#include "custom_recording.h"

#include <cmath>

CustomRecording::CustomRecording(QString id, QString name, QString filePath,
                                 std::chrono::microseconds duration, LocalDateTime createdAt,
                                 double volumeGain)
    : m_id(std::move(id))
    , m_name(std::move(name))
    , m_filePath(std::move(filePath))
    , m_duration(duration)
    , m_createdAt(std::move(createdAt))
    , m_volumeGain(volumeGain) {}

qint64 CustomRecording::durationMs() const {
    // The cast truncates: 1234.9 ms becomes 1234. A recording with a finer duration therefore
    // compares unequal to itself after a round trip through JSON.
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_duration).count();
}

CustomRecording CustomRecording::copyWithName(const QString& name) const {
    // Copying the whole object first carries over the id, file path and any field added later;
    // only the name is then replaced.
    CustomRecording copy = *this;
    copy.m_name = name;
    return copy;
}

QJsonObject CustomRecording::toJson() const {
    return QJsonObject{
        {QStringLiteral("id"), m_id},
        {QStringLiteral("name"), m_name},
        {QStringLiteral("filePath"), m_filePath},
        {QStringLiteral("durationMs"), durationMs()},
        {QStringLiteral("createdAt"), m_createdAt.toIsoString()},
        {QStringLiteral("volumeGain"), m_volumeGain},
    };
}

namespace {

QString requireText(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    // A missing key yields an undefined value, which is not a string either, so this one test
    // covers both cases. An empty string passes.
    if (!value.isString())
        throw RecordingFormatError(QStringLiteral("\"%1\" must be a text").arg(key).toStdString());
    return value.toString();
}

// JSON has one number type: an integer is a number without a fractional part that fits 64 bits.
qint64 requireInteger(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    const double number = value.toDouble();
    if (!value.isDouble() || !std::isfinite(number) || std::trunc(number) != number ||
        std::fabs(number) > 9007199254740992.0)
        throw RecordingFormatError(
            QStringLiteral("\"%1\" must be an integer").arg(key).toStdString());
    return qint64(number);
}

} // namespace

CustomRecording CustomRecording::fromJson(const QJsonObject& json) {
    const QString id = requireText(json, QStringLiteral("id"));
    const QString name = requireText(json, QStringLiteral("name"));
    const QString filePath = requireText(json, QStringLiteral("filePath"));
    const qint64 durationMs = requireInteger(json, QStringLiteral("durationMs"));
    const QString createdAtText = requireText(json, QStringLiteral("createdAt"));
    const std::optional<LocalDateTime> createdAt = LocalDateTime::parse(createdAtText);
    if (!createdAt)
        throw RecordingFormatError(
            QStringLiteral("Invalid date format: %1").arg(createdAtText).toStdString());

    double volumeGain = 1.0;
    const QJsonValue gain = json.value(QStringLiteral("volumeGain"));
    // The gain is the one optional field: absent or null keeps 1.0, while a value of another type
    // is an error.
    if (!gain.isUndefined() && !gain.isNull()) {
        if (!gain.isDouble())
            throw RecordingFormatError("\"volumeGain\" must be a number");
        volumeGain = gain.toDouble();
    }
    return CustomRecording(id, name, filePath, std::chrono::milliseconds(durationMs), *createdAt,
                           volumeGain);
}
