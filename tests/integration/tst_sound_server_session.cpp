// Sessions played by the real sequencer on the real player into a sound server of the test's own,
// measured from what that server played: the silence each transition adds to what the files
// hold, the session's length as heard, and the time until the session is reported complete.
// Every sound is a tone of its own frequency, so each is recognised where it is heard; formats
// are mixed as real sessions mix them (mono speech and stereo music, MP3 assets and AAC
// recordings, 22.05, 44.1 and 48 kHz).
#include "counting_wav.h"
#include "heard_session.h"
#include "private_sound_server.h"
#include "recorded_session.h"
#include "tone_file.h"

#include "await_task.h"
#include "platform/gst_audio_player.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// Zero crossings over 40 ms tell tones 110 Hz apart with room to spare.
constexpr double toneToleranceHz = 25;
constexpr double toneWindowSeconds = 0.04;
// Where a sound lies is known to within what its length may be off; the first ten or so
// milliseconds of a session are lost when the output's stream opens, which shifts them all.
constexpr double toneMarginSeconds = 0.025;

using Codec = ToneFile::Codec;

using Sound = SessionSound;

const QString& recordingId = toneRecordingId;

QString fileName(const QString& path) {
    return path.section(u'/', -1);
}

// The tone heard at both ends of each sound's audible part, against its own: the transitions
// were found between the right sounds.
QStringList misplacedSounds(const Pcm& heard, const HeardSession::Result& result,
                            const std::vector<HeardSession::Sound>& decoded,
                            const std::vector<int>& hertz) {
    QStringList wrong;
    const auto window = qint64(toneWindowSeconds * heard.rate);
    const auto margin = qint64(toneMarginSeconds * heard.rate);
    for (size_t i = 0; i < decoded.size(); ++i) {
        const HeardSession::Span span = result.audible[i];
        for (const auto& [where, frequency] :
             {std::pair{"start", HeardSession::toneFrequency(heard, span.from + margin,
                                                             span.from + margin + window)},
              std::pair{"end", HeardSession::toneFrequency(heard, span.to - margin - window,
                                                           span.to - margin)}}) {
            if (std::abs(frequency - hertz[i]) > toneToleranceHz)
                wrong << QStringLiteral("sound %1 (%2, %3 Hz) sounds at %4 Hz at its %5")
                             .arg(i + 1)
                             .arg(fileName(decoded[i].path))
                             .arg(hertz[i])
                             .arg(frequency, 0, 'f', 0)
                             .arg(QString::fromLatin1(where));
        }
    }
    return wrong;
}

} // namespace

class TstSoundServerSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(m_root.isValid(), qPrintable(m_root.errorString()));
        m_heard = std::make_unique<HeardSession>(m_server.rate(), m_server.channels());
        for (const auto& [key, sound] : toneSessionSounds()) {
            const QString path = m_root.filePath(sound.path);
            const QString error = sound.tone.write(path);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            try {
                m_decoded.emplace(key, m_heard->decode(path));
            } catch (const std::exception& e) {
                QFAIL(e.what());
            }
        }
    }

    void init() { QVERIFY2(m_server.isRunning(), qPrintable(m_server.error())); }

    // The tools first: a known 100 ms pause between two tones, played by GStreamer alone into
    // the server, is found where it is and as long as it is.
    void measuringFindsAKnownPause() {
        const ToneFile first{440, 0.4, 44100, 2, Codec::Wav};
        const ToneFile second{660, 0.4, 44100, 2, Codec::Wav};
        const QString a = m_root.filePath(QStringLiteral("known/a.wav"));
        const QString b = m_root.filePath(QStringLiteral("known/b.wav"));
        const QString padded = m_root.filePath(QStringLiteral("known/a_padded.wav"));
        const QString both = m_root.filePath(QStringLiteral("known/both.wav"));
        QCOMPARE(first.write(a), QString());
        QCOMPARE(second.write(b), QString());
        // A new stream loses its first milliseconds; a lead of silence keeps them off the tone.
        QCOMPARE(QProcess::execute(QStringLiteral("sox"),
                                   {a, padded, QStringLiteral("pad"), QStringLiteral("0.2"),
                                    QStringLiteral("0.1")}),
                 0);
        QCOMPARE(QProcess::execute(QStringLiteral("sox"), {padded, b, both}), 0);

        QVERIFY2(m_server.startRecording(), qPrintable(m_server.error()));
        QProcess play;
        play.setProcessChannelMode(QProcess::ForwardedChannels);
        play.start(QStringLiteral("gst-launch-1.0"),
                   QStringList{QStringLiteral("-q"), QStringLiteral("filesrc"),
                               QStringLiteral("location=") + both, QStringLiteral("!"),
                               QStringLiteral("wavparse"), QStringLiteral("!"),
                               QStringLiteral("audioconvert"), QStringLiteral("!"),
                               QStringLiteral("audioresample"), QStringLiteral("!")} +
                       QProcess::splitCommand(m_server.sinkDescription()));
        const bool played = play.waitForFinished(30000) && play.exitCode() == 0;
        // The sink posts its end once the last sample has been played; the rest is margin.
        QTest::qWait(300);
        const std::optional<Pcm> heard = m_server.stopRecording();
        QVERIFY2(played, "gst-launch-1.0 did not play the known pause");
        QVERIFY2(heard, qPrintable(m_server.error()));

        try {
            const std::vector<HeardSession::Sound> decoded{m_heard->decode(a), m_heard->decode(b)};
            const HeardSession::Result result = m_heard->analyse(*heard, decoded);
            QCOMPARE(result.transitions.size(), size_t(1));
            const double added = m_heard->milliseconds(result.transitions[0].added());
            const double heardMs = m_heard->milliseconds(result.heardFrames);
            const double soundsMs = m_heard->milliseconds(result.soundFrames);
            qInfo("known pause: added %.2f ms (100 expected), heard %.2f ms for sounds of %.2f ms",
                  added, heardMs, soundsMs);
            QVERIFY2(std::abs(added - 100) < 1, qPrintable(QString::number(added)));
            QVERIFY2(std::abs(heardMs - soundsMs - 100) < 1, qPrintable(QString::number(heardMs)));
            const QStringList wrong = misplacedSounds(*heard, result, decoded, {440, 660});
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    // A pause and a resume pressed at once (a media key and a tap together) keep every frame: the
    // server's stream, resumed within a couple of milliseconds of its pause, used to lose one to
    // three frames about one time in six.
    void pauseAndResumeAtOnceKeepEveryFrame() {
        // At the output's own rate, so the server converts nothing and every count stays whole.
        PrivateSoundServer server(44100, 2);
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        const QString path = m_root.filePath(QStringLiteral("counting/ramp.wav"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(CountingWav::write(path, server.rate(), qint64(server.rate()) * 20));
        GstAudioPlayer player(m_root.path(), server.sinkDescription());
        QVERIFY2(server.startRecording(), qPrintable(server.error()));
        try {
            awaitTask(player.setFilePath(path));
            awaitTask(player.play());
            for (int i = 0; i < 30; ++i) {
                QTest::qWait(QRandomGenerator::global()->bounded(150, 350));
                awaitTask(player.pause());
                awaitTask(player.play());
            }
            QTest::qWait(300);
            awaitTask(player.stop());
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        const std::optional<Pcm> heard = server.stopRecording();
        QVERIFY2(heard, qPrintable(server.error()));
        const QStringList jumps = CountingWav::jumps(*heard);
        QVERIFY2(jumps.isEmpty(), qPrintable(QStringLiteral("frames skipped or repeated at ") +
                                             jumps.join(QStringLiteral(", "))));
    }

    void sessionAsHeard_data() {
        QTest::addColumn<SessionConfig>("config");
        QTest::addColumn<QString>("played");
        // Every transition the sequencer makes: formula or recording to music, music to gong,
        // gong to the next formula, gong or music to thanksgiving.
        QTest::newRow("recording, gong and thanksgiving, 2 cycles")
            << SessionConfig(45s, 2, recordingId, true, true, false, true, false)
            << QStringLiteral("RMGRMGT");
        QTest::newRow("catalogue formula and thanksgiving, 1 cycle")
            << SessionConfig(45s, 1, QStringLiteral("formula1"), false, true, false, true, false)
            << QStringLiteral("FMT");
    }

    void sessionAsHeard() {
        QFETCH(SessionConfig, config);
        QFETCH(QString, played);
        const CustomRecording recording(recordingId, QStringLiteral("Tone"),
                                        m_root.filePath(toneSessionSounds().at(u'R').path), 1500ms,
                                        LocalDateTime::now());

        std::vector<HeardSession::Sound> decoded;
        std::vector<int> hertz;
        double soundsMs = 0;
        for (const QChar key : played) {
            decoded.push_back(m_decoded.at(key));
            hertz.push_back(toneSessionSounds().at(key).tone.hertz);
            soundsMs += toneSessionSounds().at(key).tone.seconds * 1000;
        }

        RecordedSession session;
        HeardSession::Result result;
        try {
            session = RecordedSession::record(
                m_server, m_root.path(), m_server.sinkDescription(), config,
                config.formulaId() == recordingId ? std::optional(recording) : std::nullopt,
                milliseconds(qint64(soundsMs)) + 60s);
            result = m_heard->analyse(session.recording, decoded);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }

        QStringList failures = misplacedSounds(session.recording, result, decoded, hertz);
        for (size_t i = 0; i < result.transitions.size(); ++i) {
            const HeardSession::Transition& transition = result.transitions[i];
            const Sound& from = toneSessionSounds().at(played[qsizetype(i)]);
            const Sound& to = toneSessionSounds().at(played[qsizetype(i) + 1]);
            const double added = m_heard->milliseconds(transition.added());
            const QString line =
                QStringLiteral("%1 (%2, decoded %3) -> %4 (%5, decoded %6): silence %7 ms, in "
                               "the files %8 ms, added %9 ms; it starts %10 ms from where the "
                               "earlier file falls silent")
                    .arg(fileName(from.path), from.tone.describe(), decoded[i].format,
                         fileName(to.path), to.tone.describe(), decoded[i + 1].format)
                    .arg(m_heard->milliseconds(transition.measuredSilence), 0, 'f', 2)
                    .arg(m_heard->milliseconds(transition.expectedSilence), 0, 'f', 2)
                    .arg(added, 0, 'f', 2)
                    .arg(m_heard->milliseconds(transition.offset), 0, 'f', 2);
            qInfo().noquote() << line;
            if (added >= addedSilenceGoalMs)
                failures << QStringLiteral("transition %1 adds %2 ms of silence (goal < %3 ms)")
                                .arg(i + 1)
                                .arg(added, 0, 'f', 2)
                                .arg(addedSilenceGoalMs);
        }

        const double heardMs = m_heard->milliseconds(result.heardFrames);
        const double decodedMs = m_heard->milliseconds(result.soundFrames);
        const double completeMs = double(session.startToComplete.count());
        qInfo("heard %.1f ms for sounds of %.1f ms: %+.1f ms (goal within %.0f ms)", heardMs,
              decodedMs, heardMs - decodedMs, heardLengthGoalMs);
        qInfo("start to complete %.0f ms for sounds of %.1f ms: %+.1f ms (goal within %.0f ms)",
              completeMs, decodedMs, completeMs - decodedMs, startToCompleteGoalMs);
        if (std::abs(heardMs - decodedMs) > heardLengthGoalMs)
            failures << QStringLiteral("the session is heard %1 ms off the sum of its sounds")
                            .arg(heardMs - decodedMs, 0, 'f', 1);
        if (std::abs(completeMs - decodedMs) > startToCompleteGoalMs)
            failures << QStringLiteral("the session completes %1 ms off the sum of its sounds")
                            .arg(completeMs - decodedMs, 0, 'f', 0);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }

private:
    QTemporaryDir m_root;
    PrivateSoundServer m_server;
    std::unique_ptr<HeardSession> m_heard;
    std::map<QChar, HeardSession::Sound> m_decoded;
};

QTEST_GUILESS_MAIN(TstSoundServerSession)
#include "tst_sound_server_session.moc"
