/*
 * Turns the stored text into recordings and back. Decoding first splits the array into raw element
 * texts, then parses each one alone, so a failure is caught per element and becomes a line in the
 * unreadable list. Only a text that does not open as an array fails as a whole.
 */
#include "stored_recordings.h"

#include "json_items.h"

#include "constants/recording_constants.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <optional>

namespace {

CustomRecording readElement(const QByteArray& element) {
    QJsonParseError error;
    // The brackets make any JSON value a valid document, so a bare number parses and is then
    // refused as not an object. An empty element, as after a trailing comma, becomes `[]` and
    // fails the size check.
    const QJsonDocument document = QJsonDocument::fromJson('[' + element + ']', &error);
    if (error.error != QJsonParseError::NoError)
        throw RecordingFormatError(error.errorString().toStdString());
    const QJsonArray array = document.array();
    if (array.size() != 1 || !array.first().isObject())
        throw RecordingFormatError("not a JSON object");
    return CustomRecording::fromJson(array.first().toObject());
}

} // namespace

StoredRecordings StoredRecordings::read(const std::optional<QString>& stored) {
    return decode(stored.value_or(QStringLiteral("[]")));
}

StoredRecordings StoredRecordings::decode(const QString& text) {
    const std::optional<QList<QByteArray>> elements = jsonTopLevelItems(text.toUtf8(), '[');
    if (!elements)
        throw RecordingFormatError("The stored recordings are not a JSON array");
    StoredRecordings stored;
    QSet<QString> ids;
    for (qsizetype i = 0; i < elements->size(); ++i) {
        // A library holds so many; a stored value of any size must not decide what is kept in
        // memory and shown.
        if (stored.m_recordings.size() == maxRecordings) {
            stored.m_unreadable << QStringLiteral("entries %1 to %2: beyond the %3 a library holds")
                                       .arg(i + 1)
                                       .arg(elements->size())
                                       .arg(maxRecordings);
            break;
        }
        try {
            CustomRecording recording = readElement(elements->at(i));
            // Rename and delete find a recording by its id: a second one would go with it.
            if (ids.contains(recording.id()))
                throw RecordingFormatError("duplicate id " + recording.id().toStdString());
            // Must come before the move below, which may empty the recording. An entry that failed
            // to read never claims its id.
            ids.insert(recording.id());
            stored.m_recordings << std::move(recording);
        } catch (const RecordingFormatError& e) {
            stored.m_unreadable
                << QStringLiteral("entry %1: %2").arg(i + 1).arg(QString::fromUtf8(e.what()));
        }
    }
    return stored;
}

// Writes just the list it is given: encoding recordings() after a read leaves out whatever
// unreadable() names.
QString StoredRecordings::encode(const QList<CustomRecording>& recordings) {
    QJsonArray array;
    for (const CustomRecording& recording : recordings)
        array.append(recording.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}
