/*
 * Looks for the content root on each call, starting from the executable's directory, not the
 * working directory.
 */
#include "asset_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString AssetPaths::root() {
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                              QStringLiteral("/../share/velamor"));
    if (QFileInfo(installed + QStringLiteral("/assets")).isDir())
        return installed;
    // This path is fixed at build time.
    return QStringLiteral(VELAMOR_SOURCE_ASSET_ROOT);
}
