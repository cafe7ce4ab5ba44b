#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// An asset root in a temporary directory: every sound the sequencer can ask for, each a short
// generated tone, so a whole session runs in seconds on a real player.
class TestAssetRoot {
public:
    explicit TestAssetRoot(double toneSeconds = 0.05);

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    // Absolute path of an asset ("assets/audio/...").
    QString file(const QString& assetPath) const;
    // Every asset path the sequencer uses: formulas, thanksgiving, gong, music.
    static QStringList assetPaths();

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
