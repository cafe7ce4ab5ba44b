#pragma once

#include <QString>

#include <stdexcept>

// The error a platform service raises from an operation that failed; its text is readable.
class PlatformError : public std::runtime_error {
public:
    // What the user can be told, beyond that it failed.
    enum class Cause { Other, DiskFull };

    explicit PlatformError(const QString& message, Cause cause = Cause::Other)
        : std::runtime_error(message.toStdString())
        , m_cause(cause) {}
    QString text() const { return QString::fromStdString(what()); }
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};
