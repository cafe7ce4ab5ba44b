/*
 * Sends log entries to Qt's logging and then to an observer if one is installed. The public calls
 * pack their arguments into an entry and pass it to write(), which finds or creates the category
 * for the source, joins the text and picks the level.
 */
#include "app_log.h"

#include <QLoggingCategory>

#include <map>
#include <memory>

namespace {

struct CategoryStore {
    // QLoggingCategory keeps the pointer to its name instead of copying the text, so the bytes are
    // stored beside it and must live as long. Moving the QByteArray hands over the same buffer,
    // which keeps the pointer valid.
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
    static CategoryStore s;
    return s;
}

AppLog::Sink& sink() {
    static AppLog::Sink s;
    return s;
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

// An empty function removes the observer.
AppLog::Sink AppLog::setSink(Sink newSink) {
    Sink previous = std::move(sink());
    sink() = std::move(newSink);
    return previous;
}

void AppLog::write(const LogEntry& entry, bool failure) {
    const QLoggingCategory& cat = store().category(entry.source);
    QString text = entry.message;
    if (entry.error)
        text += QStringLiteral(": ") + *entry.error;
    if (!entry.stackTrace.isEmpty())
        text += QLatin1Char('\n') + entry.stackTrace;
    if (failure)
        qCWarning(cat).noquote() << text;
    else
        qCInfo(cat).noquote() << text;
    // The observer gets the separate fields, not the joined text, even when Qt's filter rules
    // silence the category.
    if (sink())
        sink()(entry);
}
