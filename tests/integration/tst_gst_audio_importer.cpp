/*
 * Converts real audio files and unusable inputs with GstAudioImporter and checks both the file it
 * writes and the duration and levels it returns. Tones are written into one temporary directory
 * shared by the tests, and each table function feeds its rows to the test it is named after.
 * Successful conversions are inspected from outside with ffprobe, while the expected gain is
 * worked out from the tone's amplitude. Failures must arrive as an ImportError with the right
 * reason and leave no target behind. The format and failure tests also compare digests of the
 * source, which a conversion must not alter.
 */
#include "await_task.h"
#include "media_probe.h"
#include "tone_file.h"

#include "platform/gst_audio_importer.h"
#include "services/recording_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(ToneFile)
Q_DECLARE_METATYPE(ImportFailure)

namespace {

// The 60 s and 61 s rows of the limit test sit on either side of this value, so they have to
// change with it.
constexpr std::chrono::microseconds kLimit = 60s;

// A missing file or a folder cannot be opened and gives an empty digest, so those failure rows
// compare empty with empty; a source created by the importer would still be noticed.
QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A sine of peak amplitude a has an RMS level of 20 log10(a / sqrt 2) dBFS; the gain brings it to
// -16 dBFS.
double expectedGain(double amplitude) {
    // For amplitude 0.1 the level is about -23.01 dBFS, 7.01 dB short of the target, which gives a
    // gain of about 2.24.
    const double level = 20.0 * std::log10(amplitude / std::sqrt(2.0));
    return std::pow(10.0, (-16.0 - level) / 20.0);
}

} // namespace

class TstGstAudioImporter : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Writes the tone and returns its path. QVERIFY returns no value and so does not fit in a
    // function returning a string; qFatal ends the run instead, as no result would mean anything
    // without the input.
    QString fixture(const QString& name, const ToneFile& tone) {
        const QString path = dir.filePath(name);
        const QString error = tone.write(path);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        return path;
    }

private slots:
    void initTestCase() {
        // Skipping in initTestCase skips every test of the class.
        if (QStandardPaths::findExecutable("ffprobe").isEmpty() ||
            QStandardPaths::findExecutable("sox").isEmpty())
            QSKIP("sox makes the files and ffprobe inspects the converted ones");
    }

    void convertsEachFormatToTheLibraryFormat_data() {
        QTest::addColumn<ToneFile>("tone");
        QTest::addColumn<QString>("name");
        // A lossy file starts and ends with a little of its coder's silence, which lowers the
        // level of the first and last 200 ms.
        QTest::addColumn<double>("gainTolerance");
        // Quiet enough for a gain the clamp leaves alone: 0.1 peak is about -23 dBFS.
        const ToneFile base{.seconds = 3.0, .volume = 0.1};
        // WAV at 48000 Hz and Vorbis at 22050 Hz both need resampling to the 44100 Hz checked
        // below, while FLAC arrives as mono already.
        ToneFile wav = base;
        wav.codec = ToneFile::Codec::Wav;
        wav.rate = 48000;
        ToneFile flac = base;
        flac.codec = ToneFile::Codec::Flac;
        flac.channels = 1;
        ToneFile vorbis = base;
        vorbis.codec = ToneFile::Codec::OggVorbis;
        vorbis.rate = 22050;
        ToneFile mp3 = base;
        mp3.codec = ToneFile::Codec::Mp3;
        // On a gain of about 2.24, a tolerance of 0.03 is roughly 0.1 dB and 0.15 roughly 0.6 dB.
        QTest::newRow(qPrintable(wav.describe())) << wav << "tone.wav" << 0.03;
        QTest::newRow(qPrintable(flac.describe())) << flac << "tone.flac" << 0.03;
        QTest::newRow(qPrintable(vorbis.describe())) << vorbis << "tone.ogg" << 0.15;
        QTest::newRow(qPrintable(mp3.describe())) << mp3 << "tone.mp3" << 0.15;
    }

    void convertsEachFormatToTheLibraryFormat() {
        QFETCH(ToneFile, tone);
        QFETCH(QString, name);
        QFETCH(double, gainTolerance);
        const QString source = fixture(name, tone);
        const QByteArray before = digest(source);
        // The suffix is appended, not swapped, so the rows get separate targets such as
        // tone.wav.m4a and tone.mp3.m4a.
        const QString target = dir.filePath(name + ".m4a");

        GstAudioImporter importer;
        const ImportedAudio audio = awaitTask(importer.convert(source, target, kLimit));

        // ffprobe reports sample_rate and duration as JSON strings but channels as a number, hence
        // the different conversions.
        const QJsonObject info = probeMedia(target);
        const QJsonObject stream = info["streams"].toArray().first().toObject();
        QCOMPARE(stream["codec_name"].toString(), "aac");
        QCOMPARE(stream["profile"].toString(), "LC");
        QCOMPARE(stream["sample_rate"].toString(), "44100");
        QCOMPARE(stream["channels"].toInt(), 1);
        const double seconds = info["format"].toObject()["duration"].toString().toDouble();
        // Lossy decoders may add a frame of their own at either end.
        QVERIFY2(std::abs(seconds - tone.seconds) < 0.1, qPrintable(QString::number(seconds)));
        // Microseconds to seconds. The importer's own count is held to the written file more
        // tightly than the file is to the tone, since both describe the same output.
        const double counted = double(audio.duration.count()) / 1e6;
        QVERIFY2(
            std::abs(counted - seconds) < 0.05,
            qPrintable(QStringLiteral("%1 s counted, %2 s in the file").arg(counted).arg(seconds)));
        // One level every 200 ms, as the microphone gives them.
        QVERIFY2(std::abs(audio.levels.size() - 15) <= 1,
                 qPrintable(QString::number(audio.levels.size())));
        // The gain is computed from the importer's levels by the service's own function, so levels
        // on a wrong scale would show here even if the file itself were right.
        const double gain = RecordingService::computeGain(audio.levels);
        QVERIFY2(
            std::abs(gain - expectedGain(tone.volume)) < gainTolerance,
            qPrintable(
                QStringLiteral("gain %1, expected %2").arg(gain).arg(expectedGain(tone.volume))));
        QCOMPARE(digest(source), before);
    }

    // Up to the limit a file is taken whole; past it, not at all.
    void limitIsTheSoundsLength_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("taken");
        QTest::newRow("60 s") << 60.0 << true;
        QTest::newRow("61 s") << 61.0 << false;
    }

    void limitIsTheSoundsLength() {
        QFETCH(double, seconds);
        QFETCH(bool, taken);
        const QString source =
            fixture("long.wav", {.seconds = seconds, .channels = 1, .codec = ToneFile::Codec::Wav});
        const QString target = dir.filePath("long.m4a");
        GstAudioImporter importer;
        try {
            // The 60s here goes to awaitTask; the length limit is kLimit.
            const ImportedAudio audio = awaitTask(importer.convert(source, target, kLimit), 60s);
            QVERIFY(taken);
            // Compared exactly, as WAV adds no coder padding. A sound of precisely the limit is
            // still accepted.
            QCOMPARE(audio.duration, std::chrono::microseconds(60s));
            QVERIFY(QFile::exists(target));
        } catch (const ImportError& e) {
            // Reached by the 60 s row only if a valid file was refused; the message then carries
            // the importer's text.
            QVERIFY2(!taken, qPrintable(e.text()));
            QCOMPARE(e.failure(), ImportFailure::tooLong);
            QVERIFY(!QFile::exists(target));
        }
        // Both rows use the same target name, so a file left by the first would break the second's
        // check that none exists.
        QFile::remove(target);
    }

    void failsWithTheReasonAndLeavesNoFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ImportFailure>("failure");
        // Content in which no sound is found counts as noAudio, even when the file is empty. A
        // source that cannot be opened, or that is recognised as audio and then fails to decode,
        // is unreadable.
        QTest::newRow("text file") << "text" << ImportFailure::noAudio;
        QTest::newRow("empty file") << "empty" << ImportFailure::noAudio;
        QTest::newRow("video without sound") << "video" << ImportFailure::noAudio;
        QTest::newRow("FLAC header, then noise") << "corrupt" << ImportFailure::unreadable;
        QTest::newRow("missing file") << "missing" << ImportFailure::unreadable;
        QTest::newRow("folder") << "folder" << ImportFailure::unreadable;
        QTest::newRow("target folder missing") << "no target" << ImportFailure::notWritten;
    }

    void failsWithTheReasonAndLeavesNoFile() {
        QFETCH(QString, kind);
        QFETCH(ImportFailure, failure);
        // The kind doubles as the file name. "missing" matches no branch below, so its source is
        // never created.
        QString source = dir.filePath(kind);
        QString target = dir.filePath(kind + ".m4a");
        QFile file(source);
        if (kind == "text" || kind == "empty" || kind == "corrupt") {
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == "text")
                file.write("Binecuvântat să fii.\n");
            if (kind == "corrupt") {
                QByteArray noise(4000, '\0');
                // A fixed formula gives the same bytes on every run: 13, then 151, all within 0 to
                // 250. The largest product, about 31.7 million, fits in an int.
                for (int i = 0; i < noise.size(); ++i)
                    noise[i] = char((i * 7919 + 13) % 251);
                // The FLAC marker gets the file recognised as audio, so the failure comes from its
                // contents and not from an unknown type.
                file.write("fLaC" + noise);
            }
            // Closing flushes the bytes to disk before the digest and the importer open the file
            // by its path.
            file.close();
        } else if (kind == "video") {
            // Ten frames of Theora in an Ogg container make a valid media file with no audio
            // track. execute() waits for the pipeline to finish, so the file is complete
            // afterwards.
            QCOMPARE(QProcess::execute("gst-launch-1.0",
                                       {"-q", "videotestsrc", "num-buffers=10", "!", "theoraenc",
                                        "!", "oggmux", "!", "filesink", "location=" + source}),
                     0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(source));
        } else if (kind == "no target") {
            // The source is valid and the folder "nowhere" is never made, so only writing the
            // target can fail.
            source = fixture("short.wav", {.codec = ToneFile::Codec::Wav});
            target = dir.filePath("nowhere/short.m4a");
        }
        const QByteArray before = digest(source);

        GstAudioImporter importer;
        try {
            awaitTask(importer.convert(source, target, kLimit));
            QFAIL("the conversion succeeded");
        } catch (const ImportError& e) {
            // Only ImportError is caught; any other exception type fails the test.
            QCOMPARE(e.failure(), failure);
        }
        QVERIFY(!QFile::exists(target));
        QCOMPARE(digest(source), before);
    }
};

QTEST_GUILESS_MAIN(TstGstAudioImporter)
#include "tst_gst_audio_importer.moc"
