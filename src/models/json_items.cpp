/*
 * One forward scan over the UTF-8 bytes, tracking nesting depth and whether the scan is inside a
 * string. Slices are copied out untrimmed and unparsed, so judging them is left to the caller.
 */
#include "json_items.h"

namespace {

bool isBlank(QByteArrayView text) {
    return text.trimmed().isEmpty();
}

} // namespace

std::optional<QList<QByteArray>> jsonTopLevelItems(const QByteArray& text, char open) {
    const char close = open == '[' ? ']' : '}';
    const QByteArray trimmed = text.trimmed();
    if (!trimmed.startsWith(open))
        return std::nullopt;
    QList<QByteArray> items;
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
            items << trimmed.mid(start, i - start);
            start = i + 1;
        } else if (c == ']' || c == '}') {
            const QByteArray last = trimmed.mid(start, i - start);
            // `[]` gives no items, but `[1,]` gives `1` and an empty one: after a comma even a
            // blank tail counts.
            if (!items.isEmpty() || !isBlank(last))
                items << last;
            // The slice starts at the bracket itself, so `[1] x` gives `1` and `] x`.
            if (c != close || !isBlank(QByteArrayView(trimmed).sliced(i + 1)))
                items << trimmed.mid(i);
            return items;
        }
    }
    // Reached only without a closing bracket: `[1,{"a"` gives `1` and `{"a"`.
    items << trimmed.mid(start);
    return items;
}
