#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

// A small tmpfs mounted over a directory for the life of the object, to make a disk full or
// read-only. Mounting needs the right to do it; callers skip when mounted() is false.
class SmallFilesystem {
public:
    SmallFilesystem(const QString& dir, const QString& size)
        : m_dir(dir) {
        QDir().mkpath(dir);
        m_mounted = QProcess::execute(QStringLiteral("mount"),
                                      {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", dir}) == 0;
    }
    ~SmallFilesystem() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {"-l", m_dir});
    }
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool mounted() const { return m_mounted; }
    bool makeReadOnly() {
        return QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", m_dir}) == 0;
    }
    // Takes every free block with a filler file; remove it to make room again.
    bool fill() {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        // Smaller and smaller blocks, down to single bytes, until not one more fits.
        for (qsizetype size = 64 * 1024; size > 0; size /= 2) {
            const QByteArray block(size, 'f');
            while (filler.write(block) == size) {
            }
        }
        return true;
    }
    bool makeRoom() { return QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return m_dir + QStringLiteral("/filler"); }

    QString m_dir;
    bool m_mounted = false;
};
