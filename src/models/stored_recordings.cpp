#include "stored_recordings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <optional>

namespace {

bool isBlank(QByteArrayView text) {
    return text.trimmed().isEmpty();
}

// The texts of a JSON array's elements, told apart by brackets and quotes alone: the JSON reader
// refuses a whole document for one bad value (a number beyond double range), while this costs
// only that element. A text cut short still yields the elements before the cut. nullopt when
// the text does not open an array.
std::optional<QList<QByteArray>> arrayElements(const QByteArray& text) {
    const QByteArray trimmed = text.trimmed();
    if (!trimmed.startsWith('['))
        return std::nullopt;
    QList<QByteArray> elements;
    qsizetype start = 1;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 1; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            elements << trimmed.mid(start, i - start);
            start = i + 1;
        } else if (c == ']' || c == '}') {
            const QByteArray last = trimmed.mid(start, i - start);
            if (!elements.isEmpty() || !isBlank(last))
                elements << last;
            // Anything after the array is one more entry that cannot be read.
            if (c == '}' || !isBlank(QByteArrayView(trimmed).sliced(i + 1)))
                elements << trimmed.mid(i);
            return elements;
        }
    }
    elements << trimmed.mid(start);
    return elements;
}

CustomRecording readElement(const QByteArray& element) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + element + ']', &error);
    if (error.error != QJsonParseError::NoError)
        throw RecordingFormatError(error.errorString().toStdString());
    const QJsonArray array = document.array();
    if (array.size() != 1 || !array.first().isObject())
        throw RecordingFormatError("not a JSON object");
    return CustomRecording::fromJson(array.first().toObject());
}

} // namespace

StoredRecordings StoredRecordings::decode(const QString& text) {
    const std::optional<QList<QByteArray>> elements = arrayElements(text.toUtf8());
    if (!elements)
        throw RecordingFormatError("The stored recordings are not a JSON array");
    StoredRecordings stored;
    QSet<QString> ids;
    for (qsizetype i = 0; i < elements->size(); ++i) {
        try {
            CustomRecording recording = readElement(elements->at(i));
            // Rename and delete find a recording by its id: a second one would go with it.
            if (ids.contains(recording.id()))
                throw RecordingFormatError("duplicate id " + recording.id().toStdString());
            ids.insert(recording.id());
            stored.m_recordings << std::move(recording);
        } catch (const RecordingFormatError& e) {
            stored.m_unreadable
                << QStringLiteral("entry %1: %2").arg(i + 1).arg(QString::fromUtf8(e.what()));
        }
    }
    return stored;
}

QString StoredRecordings::encode(const QList<CustomRecording>& recordings) {
    QJsonArray array;
    for (const CustomRecording& recording : recordings)
        array.append(recording.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}
