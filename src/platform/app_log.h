#pragma once

#include <QString>

#include <functional>
#include <optional>

// One entry of the application's log: the class that wrote it, the message and, for failures,
// the error text (and the stack trace where one is known).
struct LogEntry {
    QString source;
    QString message;
    std::optional<QString> error;
    QString stackTrace;
};

// The logging facility: one QLoggingCategory per source name, plus an optional observer that
// tests install to capture entries structurally.
class AppLog {
public:
    using Sink = std::function<void(const LogEntry&)>;

    static void info(const QString& source, const QString& message);
    static void error(const QString& source, const QString& message, const QString& error,
                      const QString& stackTrace = {});
    // Failure line without an error object attached.
    static void warning(const QString& source, const QString& message);

    // Installs an observer; returns the previous one so that it can be restored.
    static Sink setSink(Sink sink);

private:
    static void write(const LogEntry& entry, bool failure);
};
