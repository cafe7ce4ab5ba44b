/*
 * Generates test tones by running command line tools: sox synthesises the sine, and lame or a
 * GStreamer pipeline encodes it where sox is not used for the format. Errors travel as text, an
 * empty string meaning success, and a later tool runs only if the one before it succeeded.
 */
#include "tone_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Returns an empty string if the program exits normally with code 0. Otherwise the reason includes
// its output, with stderr merged in because tools write their complaints there.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false when the program could not be started at all; errorString() then says so.
    if (!process.waitForFinished(60000))
        return QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2")
            .arg(program, QString::fromLocal8Bit(process.readAll()).trimmed());
    return {};
}

} // namespace

QString ToneFile::write(const QString& path) const {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("Cannot make the folder of ") + path;
    // sox writes the formats it has itself; the others are made from a WAV of the tone.
    const QString type = codec == Codec::Flac        ? QStringLiteral("flac")
                         : codec == Codec::OggVorbis ? QStringLiteral("vorbis")
                                                     : QStringLiteral("wav");
    const bool bySox = codec == Codec::Wav || codec == Codec::Flac || codec == Codec::OggVorbis;
    // The intermediate WAV sits beside the target: tone.mp3 is made from tone.mp3.wav. For the
    // formats sox writes, wav is the target itself.
    const QString wav = bySox ? path : path + QStringLiteral(".wav");
    QString error = run(QStringLiteral("sox"),
                        {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate),
                         QStringLiteral("-c"), QString::number(channels), QStringLiteral("-b"),
                         QStringLiteral("16"), QStringLiteral("-t"), type, wav,
                         QStringLiteral("synth"), QString::number(seconds), QStringLiteral("sine"),
                         QString::number(hertz), QStringLiteral("vol"), QString::number(volume)});
    if (error.isEmpty() && codec == Codec::Mp3)
        error = run(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, path});
    if (error.isEmpty() && codec == Codec::AacInMp4)
        error = run(
            QStringLiteral("gst-launch-1.0"),
            {QStringLiteral("-q"), QStringLiteral("filesrc"), QStringLiteral("location=") + wav,
             QStringLiteral("!"), QStringLiteral("wavparse"), QStringLiteral("!"),
             QStringLiteral("audioconvert"), QStringLiteral("!"), QStringLiteral("voaacenc"),
             QStringLiteral("bitrate=128000"), QStringLiteral("!"), QStringLiteral("mp4mux"),
             QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + path});
    // Done even if the encoder failed, so no WAV stays behind. Without the check this would delete
    // the finished file of the formats sox writes.
    if (!bySox)
        QFile::remove(wav);
    return error;
}

// Gives a readable label for a tone; a channel count other than 1 reads as stereo.
QString ToneFile::describe() const {
    const QString name = codec == Codec::Mp3         ? QStringLiteral("MP3")
                         : codec == Codec::AacInMp4  ? QStringLiteral("AAC/MP4")
                         : codec == Codec::Flac      ? QStringLiteral("FLAC")
                         : codec == Codec::OggVorbis ? QStringLiteral("Ogg Vorbis")
                                                     : QStringLiteral("WAV");
    const QString layout = channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo");
    return QStringLiteral("%1 %2 %3 Hz").arg(name, layout).arg(rate);
}
