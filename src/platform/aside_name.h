#pragma once

#include <QString>

// A name beside the file that no file has yet: the path, the suffix and the local time, with a
// counter added when that is taken.
QString freeNameBeside(const QString& filePath, const QString& suffix);
