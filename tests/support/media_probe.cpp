/*
 * Runs ffprobe on a file, blocking the caller, and parses its JSON output.
 */
#include "media_probe.h"

#include <QJsonDocument>
#include <QProcess>

QJsonObject probeMedia(const QString& path) {
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-show_entries",
                              "stream=codec_name,profile,sample_rate,channels:format=duration",
                              "-of", "json", path});
    // A failed start also makes the wait return false, so it yields an empty object too.
    if (!ffprobe.waitForFinished(20000) || ffprobe.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}
