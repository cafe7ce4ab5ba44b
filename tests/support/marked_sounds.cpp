/*
 * Writes one generated WAV per test asset into a temporary directory and keeps tables to find a
 * sound by asset or mark. The constructor does all the work and sets m_valid last, so an early
 * return leaves the object invalid.
 */
#include "marked_sounds.h"

#include "test_asset_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void appendLe(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

QByteArray wav(int mark, qint64 frames) {
    QByteArray out;
    // Two channels of two bytes make 4 bytes per frame.
    const quint32 data = quint32(frames * 4);
    out.append("RIFF");
    // The RIFF size leaves out the first 8 bytes of the 44-byte header.
    appendLe(out, 36 + data, 4);
    out.append("WAVEfmt ");
    appendLe(out, 16, 4);
    appendLe(out, 1, 2); // PCM
    appendLe(out, 2, 2);
    appendLe(out, MarkedSounds::kRate, 4);
    appendLe(out, MarkedSounds::kRate * 4, 4);
    appendLe(out, 4, 2);
    appendLe(out, 16, 2);
    out.append("data");
    appendLe(out, data, 4);
    out.reserve(out.size() + data);
    for (qint64 i = 0; i < frames; ++i) {
        appendLe(out, quint16(mark), 2);
        appendLe(out, quint16(i), 2);
    }
    return out;
}

} // namespace

MarkedSounds::MarkedSounds() {
    if (!m_dir.isValid())
        return;
    const QStringList assets = TestAssetRoot::assetPaths();
    for (qsizetype i = 0; i < assets.size(); ++i) {
        // Lengths spread over 0.2-0.6 s and off any round number of buffers, so sound ends
        // fall at every place within the output's buffers.
        const qint64 ms = 200 + (i * 173) % 400;
        // For i = 1: 373 ms gives 16449 frames, plus 37 makes 16486.
        const qint64 frames = ms * kRate / 1000 + (i * 37) % 97;
        const int mark = int(i + 1) * kMarkStep;
        // Mark and index must fit a positive 16-bit sample, which limits the list to 31 assets (31
        // * 1024 = 31744).
        if (frames >= 32768 || mark >= 32768)
            return;
        const QString target = m_dir.filePath(assets[i]);
        QFile file(target);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
            file.write(wav(mark, frames)) < 0)
            return;
        // Stored before the append, so the size is the new sound's index.
        m_byAsset.insert(assets[i], m_sounds.size());
        m_sounds.append({assets[i], mark, frames});
    }
    m_valid = !m_sounds.isEmpty();
}

const MarkedSounds::Sound* MarkedSounds::byAsset(const QString& asset) const {
    const auto it = m_byAsset.constFind(asset);
    return it == m_byAsset.cend() ? nullptr : &m_sounds[*it];
}

const MarkedSounds::Sound* MarkedSounds::byMark(int mark) const {
    if (mark % kMarkStep != 0)
        return nullptr;
    // Inverts the constructor's numbering: mark 2048 gives index 1, while mark 0 gives -1 and is
    // rejected below.
    const qsizetype i = mark / kMarkStep - 1;
    return i >= 0 && i < m_sounds.size() ? &m_sounds[i] : nullptr;
}
