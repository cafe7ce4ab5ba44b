/*
 * Pins down the session settings as a value type and the lookups that go with them: duration
 * presets, music files and recording ids. The settings are changed by copyWith, which returns a
 * new value and leaves out-of-date copies untouched, so the tests compare whole values before and
 * after. No store or notifier takes part.
 */
#include "constants/duration_preset.h"
#include "constants/recording_constants.h"
#include "models/session_config.h"

#include <QJsonValue>
#include <QTest>

using namespace std::chrono_literals;

class TstSessionConfig : public QObject {
    Q_OBJECT
private slots:
    void defaultsAreTheUnstoredValues() {
        const SessionConfig c;
        QCOMPARE(c.cycleDuration(), std::chrono::microseconds(60s));
        QCOMPARE(c.repetitions(), 1);
        QVERIFY(!c.formulaId());
        QVERIFY(!c.bellEnabled());
        QVERIFY(!c.thanksgivingFormulaEnabled());
        QVERIFY(!c.silentModeEnabled());
        QVERIFY(c.isMale());
        QVERIFY(!c.keepScreenOn());
    }

    void copyWithKeepsWhatIsNotGiven() {
        // Each value here differs from the default, so a field that copyWith forgot to carry over
        // would show up as a difference.
        const SessionConfig c(90s, 7, QStringLiteral("recording_1"), true, true, true, false, true);
        QCOMPARE(c.copyWith(), c);
        const SessionConfig d = c.copyWith({.repetitions = 3});
        QCOMPARE(d.repetitions(), 3);
        // Changing one field and changing it back must give the starting value again, which shows
        // that nothing else moved along the way.
        QCOMPARE(d.copyWith({.repetitions = 7}), c);
    }

    // An empty optional means "not given" and keeps the current id, so it cannot also mean
    // "remove". Removal has its own flag, and the first row shows that the flag wins when an id is
    // given too.
    void copyWithFormulaId_data() {
        QTest::addColumn<std::optional<QString>>("current");
        QTest::addColumn<std::optional<QString>>("given");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        const std::optional<QString> f1 = QStringLiteral("formula1");
        const std::optional<QString> rec = QStringLiteral("recording_1700000000000");
        QTest::newRow("clear wins over a given id") << f1 << f1 << true << none;
        QTest::newRow("catalogue id replaces a recording") << rec << f1 << false << f1;
        QTest::newRow("missing id keeps the current") << rec << none << false << rec;
        QTest::newRow("clear an absent id") << none << none << true << none;
    }
    void copyWithFormulaId() {
        QFETCH(std::optional<QString>, current);
        QFETCH(std::optional<QString>, given);
        QFETCH(bool, clear);
        QFETCH(std::optional<QString>, expected);
        // isMale is set away from its default so that the second copyWith, which does not mention
        // it, can be seen to keep it.
        const SessionConfig c = SessionConfig().copyWith({.formulaId = current, .isMale = false});
        const SessionConfig d = c.copyWith({.formulaId = given, .clearFormulaId = clear});
        QCOMPARE(d.formulaId(), expected);
        QCOMPARE(d.isMale(), false);
    }

    void toJsonHasTheEightEntries() {
        // One microsecond short of 91 s. The JSON holds whole seconds and the fraction is cut off,
        // not rounded, so 90 is expected.
        const SessionConfig c = SessionConfig().copyWith({.cycleDuration = 90s + 999999us});
        const QJsonObject json = c.toJson();
        // The count includes formulaId, which is written as null when no formula is selected
        // instead of being left out.
        QCOMPARE(json.size(), 8);
        QCOMPARE(json.value("cycleDurationSeconds").toInteger(), 90);
        QVERIFY(json.value("formulaId").isNull());
        QCOMPARE(json.value("isMale").toBool(), true);
        QCOMPARE(c.copyWith({.formulaId = QStringLiteral("formula2")})
                     .toJson()
                     .value("formulaId")
                     .toString(),
                 QStringLiteral("formula2"));
    }

    void presetsAndMusic_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("music");
        QTest::newRow("45") << qint64(45) << "45 sec"
                            << "assets/audio/binecuvantare_45_sec.mp3";
        QTest::newRow("60") << qint64(60) << "1 min"
                            << "assets/audio/binecuvantare_1_min.mp3";
        QTest::newRow("90") << qint64(90) << "1 m 30 s"
                            << "assets/audio/binecuvantare_1_30_min.mp3";
        QTest::newRow("120") << qint64(120) << "2 min"
                             << "assets/audio/binecuvantare_2_min.mp3";
        QTest::newRow("180") << qint64(180) << "3 min"
                             << "assets/audio/binecuvantare_3_min.mp3";
        // One second off a preset finds nothing: there is no search for the nearest one. Empty
        // texts in a row stand for "no result".
        QTest::newRow("61 is no preset") << qint64(61) << ""
                                         << "";
        QTest::newRow("0 is no preset") << qint64(0) << ""
                                        << "";
    }
    void presetsAndMusic() {
        QFETCH(qint64, seconds);
        QFETCH(QString, label);
        QFETCH(QString, music);
        // The preset and the music file come from two separate lookups. Checking both for the same
        // number of seconds keeps them in step when a preset is added or changed.
        const auto preset = findDurationPreset(std::chrono::seconds(seconds));
        QCOMPARE(preset ? preset->label() : QString(), label);
        QCOMPARE(musicAssetByCycleSeconds(seconds).value_or(QString()), music);
    }

    void presetMatchIsExactToTheMicrosecond() {
        // If the duration were cut to whole seconds before comparing, 60 s and 1 µs would wrongly
        // match the one-minute preset.
        QVERIFY(!findDurationPreset(60s + 1us));
        QCOMPARE(durationPresets().size(), 5);
        QCOMPARE(durationPresets().first().label(), QStringLiteral("45 sec"));
    }

    void isRecordingId_data() {
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<bool>("expected");
        QTest::newRow("absent") << std::optional<QString>() << false;
        // Just the prefix is checked, with case taken into account; what follows it may be empty.
        QTest::newRow("bare prefix") << std::optional<QString>("recording_") << true;
        QTest::newRow("capital R") << std::optional<QString>("Recording_1") << false;
        QTest::newRow("catalogue") << std::optional<QString>("formula1") << false;
        QTest::newRow("real id") << std::optional<QString>("recording_1700000000000") << true;
    }
    void isRecordingId() {
        QFETCH(std::optional<QString>, id);
        QFETCH(bool, expected);
        // The "::" is needed because the test method has the same name as the function under test
        // and would hide it.
        QCOMPARE(::isRecordingId(id), expected);
    }
};

QTEST_GUILESS_MAIN(TstSessionConfig)
#include "tst_session_config.moc"
