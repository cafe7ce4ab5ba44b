#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path with content whole, or leaves it as it was; returns the system's
// reason when it could not, or an empty text.
QString saveWholeFile(const QString& path, const QByteArray& content);
