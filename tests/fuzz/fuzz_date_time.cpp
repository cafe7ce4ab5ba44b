// Feeds arbitrary text to the ISO-8601 date-time parser.
#include "models/local_date_time.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto parsed = LocalDateTime::parse(text)) {
        const int micros = parsed->extraMicroseconds();
        if (micros < 0 || micros > 999)
            __builtin_trap();
        // Our own text form must parse back to the same moment.
        const auto again = LocalDateTime::parse(parsed->toIsoString());
        if (!again || again->microsecondsSinceEpoch() != parsed->microsecondsSinceEpoch())
            __builtin_trap();
    }
    return 0;
}
