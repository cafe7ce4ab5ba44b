/*
 * Each public call builds a LogEntry and hands it to write, which looks up the source's category,
 * prints one escaped text through Qt's logging and then passes the entry to the sink, if one is
 * set. Categories are created on first use and kept until the program ends.
 */
#include "app_log.h"

#include <QLoggingCategory>

#include <map>
#include <memory>

namespace {

struct CategoryStore {
    // QLoggingCategory keeps the name's pointer, not a copy, so the bytes are stored beside it.
    // Moving the QByteArray into the map leaves its buffer where it was, and the pair destroys the
    // category before the name.
    std::map<QString, std::pair<QByteArray, std::unique_ptr<QLoggingCategory>>> categories;

    const QLoggingCategory& category(const QString& source) {
        auto it = categories.find(source);
        if (it == categories.end()) {
            QByteArray name = "velamor." + source.toUtf8();
            auto cat = std::make_unique<QLoggingCategory>(name.constData());
            it = categories.emplace(source, std::make_pair(std::move(name), std::move(cat))).first;
        }
        return *it->second.second;
    }
};

CategoryStore& store() {
    // Built on the first call, so logging works even while other static objects are being
    // constructed.
    static CategoryStore s;
    return s;
}

AppLog::Sink& sink() {
    static AppLog::Sink s;
    return s;
}

// Text from outside (a file's name, a device's) may hold line breaks and terminal escapes: in a
// log read on a terminal they would forge lines or change what is shown.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Works on UTF-16 units; both halves of a surrogate pair lie above 0xa0 and pass
        // unchanged. An escape character, 0x1b, comes out as the four characters `\x1b`.
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

void AppLog::info(const QString& source, const QString& message) {
    write({source, message, std::nullopt, {}}, false);
}

void AppLog::warning(const QString& source, const QString& message) {
    write({source, message, std::nullopt, {}}, true);
}

void AppLog::error(const QString& source, const QString& message, const QString& error,
                   const QString& stackTrace) {
    write({source, message, error, stackTrace}, true);
}

// An empty Sink removes the observer.
AppLog::Sink AppLog::setSink(Sink newSink) {
    Sink previous = std::move(sink());
    sink() = std::move(newSink);
    return previous;
}

void AppLog::write(const LogEntry& entry, bool failure) {
    const QLoggingCategory& cat = store().category(entry.source);
    QString text = escaped(entry.message);
    if (entry.error)
        text += QStringLiteral(": ") + escaped(*entry.error);
    if (!entry.stackTrace.isEmpty())
        text += QLatin1Char('\n') + entry.stackTrace;
    // Without noquote, QDebug would add quotes and escape the backslashes a second time.
    if (failure)
        qCWarning(cat).noquote() << text;
    else
        qCInfo(cat).noquote() << text;
    // The sink receives the entry unescaped, even when the category's filter suppresses the
    // printed line.
    if (sink())
        sink()(entry);
}
