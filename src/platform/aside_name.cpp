/*
 * Builds a time-stamped name and checks it against the disk, without creating the file.
 */
#include "aside_name.h"

#include <QDateTime>
#include <QFileInfo>

QString freeNameBeside(const QString& filePath, const QString& suffix) {
    const QString base = filePath + suffix +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    // The first name taken leads to "-2", then "-3".
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}
