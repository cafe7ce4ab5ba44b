/*
 * Makes one short stereo tone with sox, encodes it with lame and copies it to each path the
 * sequencer may load. If a tool or a copy fails, the constructor returns early and isValid() stays
 * false, so callers check that first.
 */
#include "test_asset_root.h"

#include "constants/duration_preset.h"
#include "models/formulas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

TestAssetRoot::TestAssetRoot(double toneSeconds) {
    const QString wav = m_dir.filePath(QStringLiteral("tone.wav"));
    const QString mp3 = m_dir.filePath(QStringLiteral("tone.mp3"));
    if (QProcess::execute(QStringLiteral("sox"),
                          {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth",
                           QString::number(toneSeconds), "sine", "440", "vol", "0.2"}) != 0 ||
        QProcess::execute(QStringLiteral("lame"), {"--quiet", wav, mp3}) != 0)
        return;
    // QFile::copy does not overwrite, so a path listed twice would leave the root invalid; this is
    // why assetPaths() checks for formulas that share a file.
    for (const QString& asset : assetPaths()) {
        const QString target = file(asset);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(mp3, target))
            return;
    }
    m_valid = true;
}

QString TestAssetRoot::file(const QString& assetPath) const {
    return m_dir.filePath(assetPath);
}

QStringList TestAssetRoot::assetPaths() {
    QStringList paths = {thanksgivingFormulaAsset, QStringLiteral("assets/audio/gong.mp3")};
    for (const Formula& formula : formulas())
        for (const bool male : {true, false})
            if (!paths.contains(formula.variant(male).audioAsset))
                paths << formula.variant(male).audioAsset;
    // Relies on each preset having a music file for its length.
    for (const DurationPreset& preset : durationPresets())
        paths << *musicAssetByCycleSeconds(preset.durationSeconds());
    return paths;
}
