/*
 * Builds a CuePlan from session settings and an optional recording, then checks the list of cues
 * it lays out. Config holds the settings with plain defaults, so a row names just what it changes;
 * describe() turns a plan into a short string that shows the order at a glance. Other tests look
 * at single cues: their sound, volume, length and shown length. The refusal check is a separate
 * static call: a plan can still be built from settings that it refuses.
 */
#include "models/cue_plan.h"

#include <QTest>

#include <numeric>

using namespace std::chrono;
using namespace std::chrono_literals;
using Source = CuePlan::Source;

namespace {

// Must stay above the recording, which is built from it: globals in one file are initialised in
// the order they are declared.
const QString recordingId = QStringLiteral("recording_1700000000000");
// The 12 s length and the 2.5 gain come back in the rows that expect a recording's cue. The
// creation time is not compared, so the current time does no harm.
const CustomRecording recording(recordingId, QStringLiteral("Seara"),
                                QStringLiteral("/recordings/recording_1700000000000.m4a"), 12s,
                                LocalDateTime::now(), 2.5);

// Rows fill this with designated initializers, which must follow the order of the fields here;
// moving a field breaks the rows that name it. The defaults give the smallest session: one 45 s
// cycle of music.
struct Config {
    qint64 seconds = 45;
    qint64 repetitions = 1;
    std::optional<QString> formulaId = {};
    bool bell = false;
    bool thanksgiving = false;
    bool silent = false;
    bool male = true;
    bool withRecording = false;

    SessionConfig make() const {
        return SessionConfig(std::chrono::seconds(seconds), repetitions, formulaId, bell,
                             thanksgiving, silent, male, false);
    }
    // Independent of formulaId, so a row can pair a recording with a catalogue formula, or a
    // recording id with no recording.
    std::optional<CustomRecording> chosen() const {
        return withRecording ? std::optional(recording) : std::nullopt;
    }
    CuePlan plan() const { return CuePlan(make(), chosen()); }
};

// One letter per phase and the cycle number, R for the recording in the formula's place:
// "F1 M1 B1 T1".
QString describe(const CuePlan& plan) {
    // Indexed by the numeric value of the phase, so the letters must keep the order of the
    // PlaybackPhase enum: formula at 1, music at 2, gong at 3, thanksgiving at 4. A phase inserted
    // in the enum needs its letter at the same place.
    static const QString letters = QStringLiteral("IFMBTC");
    QStringList parts;
    for (const CuePlan::Cue& cue : plan.cues()) {
        // The source is checked before the phase, since a recording takes the formula's phase and
        // would otherwise read as F.
        const QChar letter =
            cue.source == Source::File ? QLatin1Char('R') : letters[static_cast<int>(cue.phase)];
        parts << letter + QString::number(cue.cycle);
    }
    return parts.join(QLatin1Char(' '));
}

qint64 ms(microseconds value) {
    // Drops any part below a millisecond, so 1'999 us counts as 1 ms.
    return duration_cast<milliseconds>(value).count();
}

} // namespace

class TstCuePlan : public QObject {
    Q_OBJECT
private slots:
    void ordersTheCues_data() {
        QTest::addColumn<Config>("config");
        QTest::addColumn<QString>("expected");
        const QString f1 = QStringLiteral("formula1");
        QTest::newRow("music only, one cycle") << Config{} << "M1";
        QTest::newRow("formula, one cycle") << Config{.formulaId = f1} << "F1 M1";
        QTest::newRow("music only, two cycles") << Config{.repetitions = 2} << "M1 M2";
        QTest::newRow("formula every cycle, gong after each")
            << Config{.repetitions = 3, .formulaId = f1, .bell = true}
            << "F1 M1 B1 F2 M2 B2 F3 M3 B3";
        // Thanksgiving is played once, after the last cycle, and carries that cycle's number: T2
        // here, with no T1.
        QTest::newRow("thanksgiving without gong")
            << Config{.repetitions = 2, .formulaId = f1, .thanksgiving = true} << "F1 M1 F2 M2 T2";
        QTest::newRow("gong then thanksgiving, no formula")
            << Config{.repetitions = 2, .bell = true, .thanksgiving = true} << "M1 B1 M2 B2 T2";
        QTest::newRow("one cycle, everything on")
            << Config{.formulaId = f1, .bell = true, .thanksgiving = true} << "F1 M1 B1 T1";
        QTest::newRow("recording id with a recording")
            << Config{.repetitions = 2, .formulaId = recordingId, .withRecording = true}
            << "R1 M1 R2 M2";
        QTest::newRow("a recording wins over a catalogue id")
            << Config{.formulaId = f1, .withRecording = true} << "R1 M1";
        // The formula id decides whether a cycle has a formula cue at all; the recording only
        // decides what that cue plays.
        QTest::newRow("a recording without a formula is not played")
            << Config{.bell = true, .withRecording = true} << "M1 B1";
        // Settings the sequencer refuses; the screens still add up the rest.
        QTest::newRow("recording id whose recording is gone")
            << Config{.repetitions = 2, .formulaId = recordingId} << "M1 M2";
        QTest::newRow("unknown formula") << Config{.formulaId = QStringLiteral("formula9")} << "M1";
    }
    void ordersTheCues() {
        QFETCH(Config, config);
        QFETCH(QString, expected);
        const CuePlan plan = config.plan();
        QCOMPARE(describe(plan), expected);
        QCOMPARE(plan.cycles(), int(config.repetitions));
        // Holds for the refused settings too: the cycle keeps its length when its formula cannot
        // be found.
        QCOMPARE(plan.cycleLength(), seconds(config.seconds));
    }

    // What the sequencer refuses to play, and why, in the order it checks.
    void refusesWhatCannotBePlayed_data() {
        QTest::addColumn<Config>("config");
        QTest::addColumn<QString>("refusal"); // empty: played
        QTest::newRow("75 s cycle") << Config{.seconds = 75} << "Invalid cycle duration: 75s";
        QTest::newRow("unknown formula")
            << Config{.formulaId = QStringLiteral("formula9")} << "Invalid formula ID: formula9";
        QTest::newRow("recording id without its recording")
            << Config{.formulaId = recordingId}
            << "Custom recording not provided for: recording_1700000000000";
        QTest::newRow("0 repetitions") << Config{.repetitions = 0} << "Invalid repetitions: 0";
        QTest::newRow("50 repetitions") << Config{.repetitions = 50} << "Invalid repetitions: 50";
        // All three settings are wrong, and the length is what gets reported. Checking the
        // repetitions or the formula first would change the message.
        QTest::newRow("the cycle length first")
            << Config{.seconds = 61, .repetitions = 0, .formulaId = QStringLiteral("formula9")}
            << "Invalid cycle duration: 61s";
        // With the rows for 0 and 50 above, this and the next row pin the accepted range to 1 to
        // 49, both ends included.
        QTest::newRow("1 repetition") << Config{.repetitions = 1} << "";
        QTest::newRow("49 repetitions, 3 min") << Config{.seconds = 180, .repetitions = 49} << "";
        QTest::newRow("recording id with its recording")
            << Config{.formulaId = recordingId, .withRecording = true} << "";
        QTest::newRow("catalogue formula") << Config{.formulaId = QStringLiteral("formula8")} << "";
    }
    void refusesWhatCannotBePlayed() {
        QFETCH(Config, config);
        QFETCH(QString, refusal);
        // No refusal becomes an empty string, the way the rows write "played".
        QCOMPARE(CuePlan::refusal(config.make(), config.chosen()).value_or(QString()), refusal);
    }

    void theLongestSessionEndsWithItsLastCycle() {
        const CuePlan plan = Config{.seconds = 180,
                                    .repetitions = 49,
                                    .formulaId = QStringLiteral("formula1"),
                                    .bell = true,
                                    .thanksgiving = true}
                                 .plan();
        // Each cycle has a formula, music and a gong, and one thanksgiving closes the session: 49
        // * 3 + 1 = 148 cues.
        QCOMPARE(plan.cues().size(), 49 * 3 + 1);
        QVERIFY(describe(plan).startsWith(QStringLiteral("F1 M1 B1 F2 M2 B2 F3 ")));
        QVERIFY(describe(plan).endsWith(QStringLiteral(" B48 F49 M49 B49 T49")));
    }

    // What each cue plays, how loud, how long it lasts and what length it shows. The music and
    // the gong show as long as the cycle; the others as long as the player says, else as
    // `shown` says.
    void eachCuePlaysItsSound_data() {
        QTest::addColumn<Config>("config");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("lengthMs");
        QTest::addColumn<bool>("shownAsLoaded");
        QTest::addColumn<qint64>("shownMs");
        // Its plan reads F1 M1 B1 F2 M2 B2 T2, so the indexes in the rows below run from 0 for F1
        // to 6 for T2. Changing the repetitions or the gong moves them.
        const Config women{.seconds = 90,
                           .repetitions = 2,
                           .formulaId = QStringLiteral("formula5"),
                           .bell = true,
                           .thanksgiving = true,
                           .silent = true,
                           .male = false};
        const Config men{.seconds = 180, .formulaId = QStringLiteral("formula5")};
        const Config recorded{.formulaId = recordingId, .withRecording = true};
        const auto asset = int(Source::Asset);
        // The qint64 casts are needed: a value must have exactly the type of its column, and a
        // bare 40'000 would be an int.
        QTest::newRow("women's formula")
            << women << 0 << asset << "assets/audio/formulas/Autobinecv_Maha_Shakti_femei.mp3"
            << 1.0 << "Comuniune cu\nMaha Shakti" << qint64(40'000) << true << qint64(0);
        // Silent mode sets the volume to 0 but keeps the cue and its 90 s, so the session's timing
        // does not change.
        QTest::newRow("silent music")
            << women << 1 << asset << "assets/audio/binecuvantare_1_30_min.mp3" << 0.0 << ""
            << qint64(90'000) << false << qint64(90'000);
        // Two lengths differ here: the gong lasts 7'027 ms, which counts towards the session, but
        // the screen goes on showing the cycle's 90 s.
        QTest::newRow("gong, audible in silent mode")
            << women << 2 << asset << "assets/audio/gong.mp3" << 1.0 << "" << qint64(7'027) << false
            << qint64(90'000);
        QTest::newRow("second cycle's formula")
            << women << 3 << asset << "assets/audio/formulas/Autobinecv_Maha_Shakti_femei.mp3"
            << 1.0 << "Comuniune cu\nMaha Shakti" << qint64(40'000) << true << qint64(0);
        QTest::newRow("thanksgiving")
            << women << 6 << asset << "assets/audio/formulas/multumire.mp3" << 1.0 << ""
            << qint64(19'043) << true << qint64(0);
        // The same formula id as in the women's rows: the male setting alone picks another file,
        // title and length.
        QTest::newRow("men's formula")
            << men << 0 << asset << "assets/audio/formulas/Autobinecv_Brahman_barbati.mp3" << 1.0
            << "Comuniune cu\nBrahman" << qint64(36'000) << true << qint64(0);
        QTest::newRow("audible music")
            << men << 1 << asset << "assets/audio/binecuvantare_3_min.mp3" << 1.0 << ""
            << qint64(180'000) << false << qint64(180'000);
        // Unlike a catalogue formula, whose shown length is 0 until the player reports one, a
        // recording falls back on its stored 12 s.
        QTest::newRow("recording at its gain, its stored length when none is reported")
            << recorded << 0 << int(Source::File) << recording.filePath() << 2.5 << "Seara"
            << qint64(12'000) << true << qint64(12'000);
    }
    void eachCuePlaysItsSound() {
        QFETCH(Config, config);
        QFETCH(int, index);
        QFETCH(int, source);
        QFETCH(QString, path);
        QFETCH(double, volume);
        QFETCH(QString, title);
        QFETCH(qint64, lengthMs);
        QFETCH(bool, shownAsLoaded);
        QFETCH(qint64, shownMs);
        // Has to be a copy: the plan is a temporary that is gone at the end of this statement.
        const CuePlan::Cue cue = config.plan().cues().at(index);
        QCOMPARE(int(cue.source), source);
        QCOMPARE(cue.path, path);
        // Doubles are compared with a relative tolerance, which shrinks to nothing at 0.0, so
        // silent music must be at exactly zero.
        QCOMPARE(cue.volume, volume);
        QCOMPARE(cue.title, title);
        QCOMPARE(ms(cue.length), lengthMs);
        QCOMPARE(cue.shownAsLoaded, shownAsLoaded);
        QCOMPARE(ms(cue.shownLength), shownMs);
    }

    void shownLengthFollowsThePlayerWhereItShould() {
        const CuePlan plan =
            Config{.formulaId = QStringLiteral("formula1"), .bell = true, .thanksgiving = true}
                .plan();
        const CuePlan::Cue& formula = plan.cues().at(0);
        const CuePlan::Cue& music = plan.cues().at(1);
        // The formula takes the length the player reports, 52.1 s, over any length the plan has
        // for it; with none reported it shows 0.
        QCOMPARE(formula.shown(52'100ms), microseconds(52'100ms));
        QCOMPARE(formula.shown(std::nullopt), 0us);
        // The player's 47 s is ignored: the music shows the 45 s of its cycle whether a length is
        // reported or not.
        QCOMPARE(music.shown(47s), microseconds(45s));
        QCOMPARE(music.shown(std::nullopt), microseconds(45s));
        const CuePlan::Cue recorded =
            Config{.formulaId = recordingId, .withRecording = true}.plan().cues().at(0);
        // A reported 11 s wins over the stored 12 s, which is used just when nothing is reported.
        QCOMPARE(recorded.shown(11s), microseconds(11s));
        QCOMPARE(recorded.shown(std::nullopt), microseconds(12s));
    }

    // The length after each cue is what the cues after it in the list add up to, whatever the
    // settings: the phases' order within a cycle is the plan's.
    void lengthAfterACueIsTheRestOfTheList_data() {
        QTest::addColumn<Config>("config");
        QTest::newRow("everything, two cycles") << Config{.repetitions = 2,
                                                          .formulaId = QStringLiteral("formula1"),
                                                          .bell = true,
                                                          .thanksgiving = true};
        QTest::newRow("music and thanksgiving")
            << Config{.seconds = 60, .repetitions = 3, .thanksgiving = true};
        QTest::newRow("recording and gong") << Config{
            .repetitions = 2, .formulaId = recordingId, .bell = true, .withRecording = true};
    }
    void lengthAfterACueIsTheRestOfTheList() {
        QFETCH(Config, config);
        const CuePlan plan = config.plan();
        const QList<CuePlan::Cue>& cues = plan.cues();
        // Starting from 0us keeps the total in microseconds and makes an empty range add up to
        // zero.
        const auto sum = [](auto begin, auto end) {
            return std::accumulate(begin, end, 0us, [](microseconds total, const auto& cue) {
                return total + cue.length;
            });
        };
        QCOMPARE(plan.length(), sum(cues.begin(), cues.end()));
        // Without this, a plan whose cues all had zero length would pass the comparison above.
        QVERIFY(plan.length() > 0us);
        for (qsizetype i = 0; i < cues.size(); ++i) {
            // The plan is asked by cycle and phase, the list by position, so the two must agree on
            // the order. In the music and thanksgiving row, M1 M2 M3 T3, what is left after M3 is
            // T3 alone; after T3 the range is empty and the answer must be zero.
            QCOMPARE(plan.lengthAfter(cues[i].cycle, cues[i].phase),
                     sum(cues.begin() + i + 1, cues.end()));
        }
        // Cycle 0 in the idle phase stands for the time before the first cue, so the whole session
        // is still ahead.
        QCOMPARE(plan.lengthAfter(0, PlaybackPhase::Idle), plan.length());
    }
};

QTEST_GUILESS_MAIN(TstCuePlan)
#include "tst_cue_plan.moc"
