#include "save_whole_file.h"

#include <QSaveFile>

// QSaveFile's commit does not see a failure of the flush that precedes it: on a full disk a
// small content stays in the buffer, the flush fails, and the empty temporary file would still
// replace the file. Flushing first catches it.
QString saveWholeFile(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error.isEmpty() ? QStringLiteral("write failed") : error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}
