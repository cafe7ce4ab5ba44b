/*
 * Pins down the texts and numbers that SessionFormatting derives from raw session values:
 * durations in several styles, Romanian summaries and labels, the progress fraction, a font size
 * and the choices of the pickers. Most tests come in pairs, where the _data function fills a table
 * and the function of the same name runs once per row. Durations go in as 64-bit milliseconds. The
 * tests share one formatter and just call it and compare, so their order does not matter.
 */
#include "providers/session_formatting.h"

#include <QTest>

class TestSessionFormatting : public QObject {
    Q_OBJECT

private slots:
    // Three forms are expected: seconds below a minute ("45s"), whole minutes ("3 min"), and m:ss
    // for the rest. 125'000 ms is 2 min and 5 s, so it reads "2:05".
    void completionDuration_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "0s";
        QTest::newRow("45 s") << qint64(45'000) << "45s";
        QTest::newRow("59 s") << qint64(59'000) << "59s";
        // Rounding up would give 60 s and switch the form to "1 min".
        QTest::newRow("59.999 s truncates") << qint64(59'999) << "59s";
        QTest::newRow("exactly a minute") << qint64(60'000) << "1 min";
        QTest::newRow("61 s") << qint64(61'000) << "1:01";
        QTest::newRow("90 s") << qint64(90'000) << "1:30";
        QTest::newRow("125 s pads seconds") << qint64(125'000) << "2:05";
        QTest::newRow("3 min") << qint64(180'000) << "3 min";
        // Minutes don't roll over into hours: 3'900'000 / 60'000 = 65.
        QTest::newRow("65 min") << qint64(3'900'000) << "65 min";
    }
    void completionDuration() {
        QFETCH(qint64, ms);
        QFETCH(QString, expected);
        QCOMPARE(m_format.completionDuration(ms), expected);
    }

    // This style has one form, m:ss, for whole minutes too: 180'000 ms is "3:00" here and "3 min"
    // in completionDuration. Part seconds are cut off, so 999 ms still shows "0:00".
    void clockDuration_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("sub-second truncates") << qint64(999) << "0:00";
        QTest::newRow("45 s") << qint64(45'000) << "0:45";
        QTest::newRow("90 s") << qint64(90'000) << "1:30";
        QTest::newRow("3 min") << qint64(180'000) << "3:00";
        QTest::newRow("minutes not capped") << qint64(3'900'000) << "65:00";
        QTest::newRow("61.5 s") << qint64(61'500) << "1:01";
    }
    void clockDuration() {
        QFETCH(qint64, ms);
        QFETCH(QString, expected);
        QCOMPARE(m_format.clockDuration(ms), expected);
    }

    // Romanian changes both the noun and the participle with the count: "repetare … finalizată"
    // for one, "repetări … finalizate" for more. The milliseconds are the length of one cycle and
    // are not multiplied: seven of 90 s show 1:30, not 10:30.
    void completionTexts_data() {
        QTest::addColumn<int>("cycles");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("label");
        QTest::newRow("one of 45 s") << 1 << qint64(45'000) << "1 repetare × 45s"
                                     << "Sesiune completă. 1 repetare de 45s finalizată.";
        QTest::newRow("two of 1 min") << 2 << qint64(60'000) << "2 repetări × 1 min"
                                      << "Sesiune completă. 2 repetări de 1 min finalizate.";
        QTest::newRow("seven of 90 s") << 7 << qint64(90'000) << "7 repetări × 1:30"
                                       << "Sesiune completă. 7 repetări de 1:30 finalizate.";
        QTest::newRow("three of 2 min") << 3 << qint64(120'000) << "3 repetări × 2 min"
                                        << "Sesiune completă. 3 repetări de 2 min finalizate.";
    }
    void completionTexts() {
        QFETCH(int, cycles);
        QFETCH(qint64, ms);
        QFETCH(QString, summary);
        QFETCH(QString, label);
        QCOMPARE(m_format.summaryText(cycles, ms), summary);
        QCOMPARE(m_format.completionLabel(cycles, ms), label);
    }

    void progressFraction_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("expected");
        // A total of zero or less gives an empty bar in place of a division by zero or a negative
        // fraction.
        QTest::newRow("zero total") << qint64(5'000) << qint64(0) << 0.0;
        QTest::newRow("negative total") << qint64(5'000) << qint64(-1) << 0.0;
        QTest::newRow("start") << qint64(0) << qint64(60'000) << 0.0;
        QTest::newRow("half") << qint64(30'000) << qint64(60'000) << 0.5;
        // The position counts in whole seconds: 30'999 ms is taken as 30 s of 60 s, exactly 0.5,
        // where the raw quotient would be about 0.517.
        QTest::newRow("moves with the elapsed seconds") << qint64(30'999) << qint64(60'000) << 0.5;
        // Cutting just the position to seconds would give 45 / 45.5, about 0.99, and the bar would
        // not fill at the end.
        QTest::newRow("a total of part seconds fills") << qint64(45'500) << qint64(45'500) << 1.0;
        QTest::newRow("end") << qint64(60'000) << qint64(60'000) << 1.0;
        // Positions outside the session are held to the range 0 to 1: 75 s of 60 s gives 1.0, not
        // 1.25.
        QTest::newRow("past the end stays full") << qint64(75'000) << qint64(60'000) << 1.0;
        QTest::newRow("negative position stays empty") << qint64(-10) << qint64(60'000) << 0.0;
    }
    void progressFraction() {
        QFETCH(qint64, position);
        QFETCH(qint64, total);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a small relative difference, which is nothing at zero, so the
        // empty rows need an exact 0.
        QCOMPARE(m_format.progressFraction(position, total), expected);
    }

    void progressTexts() {
        QCOMPARE(m_format.progressText(45'000, 90'000), "0:45 / 1:30");
        QCOMPARE(m_format.progressLabel(45'000, 90'000), "Timp scurs: 0:45. Timp total: 1:30.");
        // A session without a length still gives a readable text; zero needs no special case for
        // the caller.
        QCOMPARE(m_format.progressText(0, 0), "0:00 / 0:00");
    }

    void cycleCounter() {
        QCOMPARE(m_format.cycleCounterText(1, 1), "1 / 1");
        QCOMPARE(m_format.cycleCounterLabel(1, 1), "Repetarea curentă 1 din 1");
        QCOMPARE(m_format.cycleCounterText(2, 7), "2 / 7");
        QCOMPARE(m_format.cycleCounterLabel(2, 7), "Repetarea curentă 2 din 7");
    }

    void valueSelector() {
        // The result "7×" is the kind of value that the selector label below takes as its second
        // argument.
        QCOMPARE(m_format.repetitionsValue(7), "7×");
        QCOMPARE(m_format.valueSelectorLabel("REPETĂRI", "7×"),
                 "REPETĂRI: 7×. Apasă pentru a schimba.");
    }

    // Up to five characters get size 36; from six on the size drops to 24.
    void valueFontSize_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("plus") << "+" << 36;
        QTest::newRow("count") << "49×" << 36;
        // Five characters but six bytes in UTF-8, because ă takes two. A count of bytes would
        // wrongly choose 24.
        QTest::newRow("five characters") << "abcdă" << 36;
        QTest::newRow("six characters") << "abcdef" << 24;
        QTest::newRow("title") << "Binecuvântare" << 24;
    }
    void valueFontSize() {
        QFETCH(QString, value);
        QFETCH(int, expected);
        QCOMPARE(m_format.valueFontSize(value), expected);
    }

    // The five durations on offer have a text of their own, and anything else falls back to "1
    // min". The match is exact: 45'500 ms is not cut to 45 s.
    void timeDisplay_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("45 s") << qint64(45'000) << "45 sec";
        QTest::newRow("60 s") << qint64(60'000) << "1 min";
        QTest::newRow("90 s") << qint64(90'000) << "1 m 30 s";
        QTest::newRow("120 s") << qint64(120'000) << "2 min";
        QTest::newRow("180 s") << qint64(180'000) << "3 min";
        QTest::newRow("61 s falls back") << qint64(61'000) << "1 min";
        QTest::newRow("45.5 s falls back") << qint64(45'500) << "1 min";
        QTest::newRow("zero falls back") << qint64(0) << "1 min";
    }
    void timeDisplay() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(m_format.cycleDurationLabel(ms), text);
        // The longer label must contain the same text as the short one, fallback included.
        QCOMPARE(m_format.timeDisplayLabel(ms),
                 "Durata curentă: " + text + ". Apasă pentru a schimba.");
    }

    void switchLabels() {
        QCOMPARE(m_format.toggleLabel("Gong", false), "Gong: dezactivat. Apasă pentru a comuta.");
        QCOMPARE(m_format.toggleLabel("Muzică de fundal", true),
                 "Muzică de fundal: activat. Apasă pentru a comuta.");
        QCOMPARE(m_format.screenLockLabel(true), "Menține ecranul activ: activat");
        QCOMPARE(m_format.screenLockLabel(false), "Menține ecranul activ: dezactivat");
    }

    // The custom label names the number when it is not one of the quick values: 12 is added to the
    // text, while 21 is quick and leaves the label plain.
    void pickerLabels_data() {
        QTest::addColumn<qint64>("repetitions");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<QString>("customLabel");
        QTest::newRow("1") << qint64(1) << true << "Personalizat";
        QTest::newRow("21") << qint64(21) << true << "Personalizat";
        QTest::newRow("49") << qint64(49) << true << "Personalizat";
        QTest::newRow("12") << qint64(12) << false << "Personalizat, selectat: 12";
        QTest::newRow("4") << qint64(4) << false << "Personalizat, selectat: 4";
    }
    void pickerLabels() {
        QFETCH(qint64, repetitions);
        QFETCH(bool, quick);
        QFETCH(QString, customLabel);
        QCOMPARE(m_format.isQuickRepetition(repetitions), quick);
        QCOMPARE(m_format.customRepetitionsLabel(repetitions), customLabel);
    }

    void pickerTexts() {
        // List comparison covers the order as well, so the quick values must stay ascending.
        QCOMPARE(m_format.repetitionQuickValues(), (QList<int>{1, 2, 3, 5, 7, 9, 21, 49}));
        QCOMPARE(m_format.chipLabel("2 min", true), "2 min, selectat");
        QCOMPARE(m_format.chipLabel("2 min", false), "2 min");
        QCOMPARE(m_format.repetitionsWheelLabel(49), "Selector de repetări, valoare curentă: 49");
    }

    void durationChoicesFollowPresets() {
        const QVariantList choices = m_format.durationChoices();
        // This check has to come first: on another size QCOMPARE leaves the function, so the loop
        // can't index past the five expected entries.
        QCOMPARE(choices.size(), 5);
        const QStringList labels{"45 sec", "1 min", "1 m 30 s", "2 min", "3 min"};
        const QList<qint64> durations{45'000, 60'000, 90'000, 120'000, 180'000};
        for (qsizetype i = 0; i < choices.size(); ++i) {
            const QVariantMap choice = choices[i].toMap();
            // A missing or misspelt key gives an empty text or 0 and fails here, so the key names
            // are part of what is tested.
            QCOMPARE(choice.value("label").toString(), labels[i]);
            QCOMPARE(choice.value("durationMs").toLongLong(), durations[i]);
        }
    }

private:
    SessionFormatting m_format;
};

QTEST_GUILESS_MAIN(TestSessionFormatting)
#include "tst_session_formatting.moc"
