/*
 * Checks how long a session lasts, how much of it is left in a given playback state, and the clock
 * text for its end. The first two are tables over SessionLength, with HomeViewModel turning the
 * same total into text. The end-time tests join a BlessingAudioHandler on a fake player, a
 * PlaybackStateProvider and a SessionEndTime; the clock is a local variable and the timer is fired
 * by hand, so no test waits for real time to pass.
 */
#include "fake_audio_player.h"
#include "fake_periodic_timer.h"

#include "models/session_length.h"
#include "providers/home_view_model.h"
#include "providers/playback_provider.h"
#include "providers/session_end_time.h"
#include "services/blessing_audio_handler.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono;

namespace {

// A named zone keeps the expected clock texts the same whatever zone the machine uses.
const QTimeZone zone("Europe/Bucharest");

// Each field has a default, so a row names just what differs from one 60 s cycle of music.
struct Config {
    qint64 seconds = 60;
    qint64 repetitions = 1;
    std::optional<QString> formulaId = {};
    bool bell = false;
    bool thanksgiving = false;
    bool male = true;

    SessionConfig make() const {
        // The arguments go by position and several are neighbouring bools, so a swapped pair would
        // still compile and quietly change the rows.
        return SessionConfig(std::chrono::seconds(seconds), repetitions, formulaId, bell,
                             thanksgiving, false, male, false);
    }
};

// Its length of 12 s is what the recording row adds to each cycle.
const CustomRecording recording(QStringLiteral("recording_1"), QStringLiteral("Seara"),
                                QStringLiteral("/nowhere.m4a"), 12s, LocalDateTime::now());

// The cast cuts off anything below a millisecond.
qint64 ms(microseconds value) {
    return duration_cast<milliseconds>(value).count();
}

} // namespace

class TestSessionLength : public QObject {
    Q_OBJECT

private slots:
    void total_data() {
        QTest::addColumn<Config>("config");
        QTest::addColumn<bool>("recordingSaved");
        QTest::addColumn<qint64>("expectedMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("first start")
            << Config{} << false << qint64(60'000) << "Durata totală: 1 min";
        // Thanksgiving is added once, after all cycles: 3 × 180'000 + 19'043 = 559'043 ms, and the
        // text drops the last 43 ms.
        QTest::newRow("music only with thanksgiving")
            << Config{.seconds = 180, .repetitions = 3, .thanksgiving = true} << false
            << qint64(3 * 180'000 + 19'043) << "Durata totală: 9 min 19 s";
        // The gong follows the last cycle too, so it counts twice here: 2 × 109'027 = 218'054 ms.
        // The same formula lasts 57 s with male false and 52 s with male true, as the longest
        // session shows.
        QTest::newRow("women's formula with a gong after each cycle")
            << Config{.seconds = 45,
                      .repetitions = 2,
                      .formulaId = "formula1",
                      .bell = true,
                      .male = false}
            << false << qint64(2 * (57'000 + 45'000 + 7'027)) << "Durata totală: 3 min 38 s";
        QTest::newRow("recording")
            << Config{.seconds = 90, .repetitions = 3, .formulaId = "recording_1"} << true
            << qint64(3 * (12'000 + 90'000)) << "Durata totală: 5 min 6 s";
        // Without the recording its id adds no time, and what remains is the music: 3 × 90 s = 4
        // min 30 s.
        QTest::newRow("recording no longer saved")
            << Config{.seconds = 90, .repetitions = 3, .formulaId = "recording_1"} << false
            << qint64(3 * 90'000) << "Durata totală: 4 min 30 s";
        // 49 × 239'027 + 19'043 = 11'731'366 ms, which is 3 h, 15 min and 31 s. This is the row
        // where the text needs hours.
        QTest::newRow("the longest session")
            << Config{.seconds = 180,
                      .repetitions = 49,
                      .formulaId = "formula1",
                      .bell = true,
                      .thanksgiving = true}
            << false << qint64(49 * (52'000 + 180'000 + 7'027) + 19'043)
            << "Durata totală: 3 h 15 min 31 s";
    }
    void total() {
        QFETCH(Config, config);
        QFETCH(bool, recordingSaved);
        QFETCH(qint64, expectedMs);
        QFETCH(QString, text);
        const QList<CustomRecording> saved =
            recordingSaved ? QList<CustomRecording>{recording} : QList<CustomRecording>{};
        // The same choice is passed in two forms: SessionLength gets the recording itself,
        // HomeViewModel the saved list in which to find it by id.
        const std::optional<CustomRecording> chosen =
            recordingSaved ? std::optional(recording) : std::nullopt;
        QCOMPARE(ms(SessionLength::total(config.make(), chosen)), expectedMs);
        QCOMPARE(HomeViewModel::totalDurationTextFor(config.make(), saved), text);
    }

    // Three cycles of formula (52 s), music (60 s) and gong (7.027 s), then thanksgiving
    // (19.043 s).
    void remaining_data() {
        QTest::addColumn<PlaybackState>("state");
        QTest::addColumn<qint64>("expectedMs");
        // One full cycle is 119'027 ms. Each expected value is the rest of the current phase, the
        // later phases of its cycle, the cycles still to come and the thanksgiving.
        const qint64 cycle = 52'000 + 60'000 + 7'027;
        QTest::newRow("at the very start: the whole session")
            << PlaybackState(PlaybackPhase::Formula, 0us, 52s, 1, 3, true)
            << qint64(3 * cycle + 19'043);
        QTest::newRow("formula of the first cycle, 10 s in")
            << PlaybackState(PlaybackPhase::Formula, 10s, 52s, 1, 3, true)
            << qint64(42'000 + 60'000 + 7'027 + 2 * cycle + 19'043);
        // 30 s of music and the gong finish cycle two, one full cycle follows, then thanksgiving:
        // 175'097 ms in all.
        QTest::newRow("music of the second cycle, 30 s in")
            << PlaybackState(PlaybackPhase::Music, 30s, 60s, 2, 3, false)
            << qint64(30'000 + 7'027 + cycle + 19'043);
        // The gong publishes the cycle's length, not its own.
        QTest::newRow("gong after the last cycle")
            << PlaybackState(PlaybackPhase::Bell, 60s, 60s, 3, 3, true) << qint64(7'027 + 19'043);
        QTest::newRow("thanksgiving")
            << PlaybackState(PlaybackPhase::ThanksgivingFormula, 0us, 19'043ms, 3, 3, true)
            << qint64(19'043);
        QTest::newRow("complete") << PlaybackState(PlaybackPhase::Complete, 0us, 60s, 3, 3, false)
                                  << qint64(0);
        QTest::newRow("idle") << PlaybackState() << qint64(0);
    }
    void remaining() {
        QFETCH(PlaybackState, state);
        QFETCH(qint64, expectedMs);
        const Config config{
            .repetitions = 3, .formulaId = "formula1", .bell = true, .thanksgiving = true};
        QCOMPARE(ms(SessionLength::remaining(config.make(), std::nullopt, state)), expectedMs);
    }

    // While the session plays the end holds; paused, it moves on with the clock; afterwards
    // there is none.
    void endTimeFollowsTheSession() {
        auto player = std::make_shared<FakeAudioPlayer>();
        BlessingAudioHandler handler(player);
        PlaybackStateProvider playback(handler);
        FakePeriodicTimers timers;
        // The lambda below captures this variable by reference, so assigning to it moves the clock
        // that SessionEndTime reads.
        QDateTime now(QDate(2026, 12, 15), QTime(10, 0), zone);
        SessionEndTime endTime(
            playback, handler, timers.factory(), [&] { return now; }, zone);
        QSignalSpy changes(&endTime, &SessionEndTime::textChanged);
        QCOMPARE(endTime.text(), QString());

        handler.startSession(Config{.repetitions = 2}.make(), std::nullopt);
        QCOMPARE(endTime.text(), QStringLiteral("Se încheie la 10:02"));
        // While playing, the end is a fixed moment, so there is nothing to refresh.
        QVERIFY(!timers.current()->active());

        now = now.addSecs(40);
        handler.pausePlayback();
        // It is 10:00:40 and the fake player has made no progress, so the full 120 s are still
        // ahead. The end moves to 10:02:40, yet the text keeps its minute.
        QCOMPARE(endTime.endsAt(), now.addSecs(120));
        QCOMPARE(endTime.text(), QStringLiteral("Se încheie la 10:02"));
        QVERIFY(timers.current()->active());

        now = now.addSecs(50);
        // At 10:01:30 the paused end is 10:03:30, and the tick brings that into the text.
        timers.current()->fire();
        QCOMPARE(endTime.text(), QStringLiteral("Se încheie la 10:03"));

        handler.resumePlayback();
        QVERIFY(!timers.current()->active());
        // Ten minutes on the clock change nothing once the session plays again, because the end
        // was settled on resuming.
        now = now.addSecs(600);
        QCOMPARE(endTime.text(), QStringLiteral("Se încheie la 10:03"));

        handler.stopPlayback();
        QCOMPARE(endTime.text(), QString());
        // The text appears, turns from 10:02 to 10:03 and is cleared. The pause moved the end
        // without changing the text, so it sends no signal.
        QCOMPARE(changes.count(), 3);
    }

    // Paused, the end moves on with the clock; the text turns at the end's whole minute.
    void endTimeTurnsAtTheMinute_data() {
        QTest::addColumn<int>("laterMs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("changes");
        // The end is 10:02:00 plus the delay. 59'999 ms reaches 10:02:59.999, still the same
        // minute; one millisecond more turns the text.
        QTest::newRow("same moment") << 0 << "Se încheie la 10:02" << 0;
        QTest::newRow("within the minute") << 59'999 << "Se încheie la 10:02" << 0;
        QTest::newRow("next minute") << 60'000 << "Se încheie la 10:03" << 1;
        QTest::newRow("an hour on") << 3'600'000 << "Se încheie la 11:02" << 1;
    }
    void endTimeTurnsAtTheMinute() {
        QFETCH(int, laterMs);
        QFETCH(QString, text);
        QFETCH(int, changes);
        auto player = std::make_shared<FakeAudioPlayer>();
        BlessingAudioHandler handler(player);
        PlaybackStateProvider playback(handler);
        FakePeriodicTimers timers;
        const QDateTime start(QDate(2026, 12, 15), QTime(10, 0), zone);
        QDateTime now = start;
        SessionEndTime endTime(
            playback, handler, timers.factory(), [&] { return now; }, zone);
        handler.startSession(Config{.repetitions = 2}.make(), std::nullopt);
        handler.pausePlayback();
        // Attached after the start and the pause, so the signal for the first text is left out of
        // the count.
        QSignalSpy spy(&endTime, &SessionEndTime::textChanged);

        now = start.addMSecs(laterMs);
        timers.current()->fire();
        // The moment itself keeps its milliseconds; just the text is cut to the minute.
        QCOMPARE(endTime.endsAt(), start.addSecs(120).addMSecs(laterMs));
        QCOMPARE(endTime.text(), text);
        QCOMPARE(spy.count(), changes);
    }
};

QTEST_GUILESS_MAIN(TestSessionLength)
#include "tst_session_length.moc"
