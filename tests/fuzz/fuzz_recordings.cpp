// Feeds arbitrary text to the reader of the stored recordings library.
#include "models/stored_recordings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const StoredRecordings stored = StoredRecordings::decode(
            QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
        // What was read must write back and read again to the same records.
        const StoredRecordings again =
            StoredRecordings::decode(StoredRecordings::encode(stored.recordings()));
        if (again.recordings() != stored.recordings() || !again.unreadable().isEmpty())
            __builtin_trap();
    } catch (const RecordingFormatError&) {
    }
    return 0;
}
