/*
 * Resolves the application's own writable data directory through QStandardPaths and throws
 * PlatformError instead of returning an empty path.
 */
#include "standard_app_directories.h"

#include "platform_error.h"

#include <QStandardPaths>

QString StandardAppDirectories::documentsDirectory() const {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        throw PlatformError(QStringLiteral("No writable application data location"));
    return dir;
}
