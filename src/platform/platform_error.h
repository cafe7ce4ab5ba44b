#pragma once

#include <QString>

#include <stdexcept>

// The error a platform service raises from an operation that failed; its text is readable.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};
