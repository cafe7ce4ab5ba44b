#pragma once

#include <QJsonObject>
#include <QString>

// Stream and container facts as a media prober (ffprobe) reads them from the file: "streams"
// (codec_name, profile, sample_rate, channels) and "format" (duration); empty when it cannot.
QJsonObject probeMedia(const QString& path);
