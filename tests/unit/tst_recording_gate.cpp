/*
 * Runs RecordingGate through short scripts of pauses, resumes, cuts and captured buffers, and
 * checks what happens to each buffer. A script is one data row; its steps go to a single gate in
 * order, so the fate of a buffer depends on the steps before it. Times in the steps are capture
 * times, while the number after the equals sign is the time in the file, which lags by the length
 * of the pauses so far.
 */
#include "platform/recording_gate.h"

#include <QTest>

// A script reads as the gate lives it: "P100" pauses at 100, "R300" resumes at 300, "C500"
// cuts at 500, "X" opens the gate for a new recording; "B350=150" is a buffer captured at 350
// that must reach the file at 150, "B150=drop" one that must be dropped, "B500=first" the first
// one past the cut, which is dropped too and says so.
class TstRecordingGate : public QObject {
    Q_OBJECT
private slots:
    void buffersFollowTheScript_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("open") << "B0=0 B100=100";
        QTest::newRow("pause drops from its moment") << "P100 B99=99 B100=drop B5000=drop";
        // Buffers may arrive after the resume yet carry an earlier time: 50 lies before the pause
        // and passes unchanged, 150 lies inside it, and 350 loses the 200 of the gap.
        QTest::newRow("late audio from before the pause still passes")
            << "P100 R300 B50=50 B150=drop B350=150";
        QTest::newRow("resume closes the gap") << "P100 R300 B299=drop B300=100 B400=200";
        // The gaps are 100 and 200 long, so 700 lands at 400.
        QTest::newRow("gaps add up") << "P100 R200 B250=150 P400 R600 B700=400";
        // The gap runs from 150 to 300, so 120 passes unshifted and 350 becomes 200.
        QTest::newRow("a second pause before the resume counts from its own moment")
            << "P100 P150 R300 B120=120 B350=200";
        QTest::newRow("cut drops from its moment and says so once")
            << "C500 B499=499 B500=first B600=drop B700=drop";
        // The cut is measured in capture time: 500 is before 600 and passes, though it lands at
        // 300 in the file.
        QTest::newRow("cut after a pause") << "P100 R300 C600 B500=300 B600=first";
        QTest::newRow("reset opens everything") << "P100 R300 B400=200 C500 B500=first X B600=600";
        QTest::newRow("reset forgets the cut was reached") << "C10 B10=first X C20 B20=first";
    }
    void buffersFollowTheScript() {
        QFETCH(QString, script);
        RecordingGate gate;
        gate.reset();
        for (const QString& step : script.split(u' ')) {
            // "B350=150" gives "350"; "X" gives an empty text, which its case doesn't read.
            const QString time = step.mid(1).section(u'=', 0, 0);
            switch (step.at(0).toLatin1()) {
            case 'P':
                gate.pause(time.toULongLong());
                break;
            case 'R':
                gate.resume(time.toULongLong());
                break;
            case 'C':
                // Setting a cut is not reaching it: only a buffer at or past the cut does that.
                QVERIFY(!gate.cutReached());
                gate.cut(time.toULongLong());
                break;
            case 'X':
                gate.reset();
                QVERIFY(!gate.cutReached());
                break;
            case 'B': {
                const QString expected = step.section(u'=', 1);
                // Left as it is, this stands for a dropped buffer that is not the first past the
                // cut.
                RecordingGate::Passage wanted;
                if (expected == QLatin1String("first"))
                    wanted.firstPastCut = true;
                else if (expected != QLatin1String("drop"))
                    wanted.at = expected.toULongLong();
                const RecordingGate::Passage passage = gate.pass(time.toULongLong());
                QVERIFY2(passage == wanted,
                         qPrintable(QStringLiteral("%1: at %2, first past the cut %3")
                                        .arg(step, passage.at ? QString::number(*passage.at)
                                                              : QStringLiteral("dropped"))
                                        .arg(passage.firstPastCut)));
                if (wanted.firstPastCut)
                    QVERIFY(gate.cutReached());
                break;
            }
            default:
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
    }
};

// The class is declared in a source file, so its moc output has to be included below it.
QTEST_GUILESS_MAIN(TstRecordingGate)
#include "tst_recording_gate.moc"
