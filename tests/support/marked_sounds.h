#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <chrono>

// An asset root where every sound tells, sample by sample, which sound it is and where in it:
// the left channel holds the sound's mark (a constant, unique per asset), the right channel the
// frame's index within the sound. A sink that reads them (MarkReader) knows what it rendered
// without trusting timestamps. Sounds are 16-bit stereo WAV stored under the assets' own names,
// 0.2 to 0.6 s long, each of a different length.
class MarkedSounds {
public:
    static constexpr int kRate = 44100;
    // Marks are multiples of this, so a converted sample still rounds to its mark.
    static constexpr int kMarkStep = 1024;

    struct Sound {
        QString asset;
        int mark = 0;
        qint64 frames = 0;
        std::chrono::microseconds length() const {
            return std::chrono::microseconds(frames * 1'000'000 / kRate);
        }
    };

    MarkedSounds();

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    // The sound stored as the asset ("assets/audio/..."); nullptr for an unknown asset.
    const Sound* byAsset(const QString& asset) const;
    const Sound* byMark(int mark) const;
    const QList<Sound>& sounds() const { return m_sounds; }

private:
    QTemporaryDir m_dir;
    QList<Sound> m_sounds;
    QHash<QString, qsizetype> m_byAsset;
    bool m_valid = false;
};
