// Feeds arbitrary text to the reader of the stored recordings library.
#include "models/custom_recording.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const QJsonValue& element : doc.array()) {
        try {
            const CustomRecording r = CustomRecording::fromJson(element.toObject());
            // What was read must write back and read again to the same record.
            if (!(CustomRecording::fromJson(r.toJson()) == r))
                __builtin_trap();
        } catch (const RecordingFormatError&) {
        }
    }
    return 0;
}
