/*
 * Drives the fake player with a hand-moved clock and counts the sounds it reports as started late.
 * A completion heard while playing opens a short lead, in which the next sound must be both loaded
 * and started. The first test walks the edge of that lead and the cases it does not apply to; the
 * second checks completions that open no lead.
 */
#include "fake_audio_player.h"

#include <QTest>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

const QString first = QStringLiteral("assets/audio/gong.mp3");
const QString next = QStringLiteral("assets/audio/formulas/multumire.mp3");

} // namespace

// The completion lead as the fake keeps it: the rule that a sequencer test leans on.
class TstFakeAudioPlayer : public QObject {
    Q_OBJECT
private slots:
    void nextSoundWithinTheCompletionLead_data() {
        QTest::addColumn<int>("beforeLoadMs");
        QTest::addColumn<int>("beforePlayMs");
        QTest::addColumn<bool>("pauseInTail");
        QTest::addColumn<bool>("loadNext");
        QTest::addColumn<int>("lateStarts");
        QTest::newRow("at once") << 0 << 0 << false << true << 0;
        // Loading and starting share one lead: 100 + 50 = 150 ms is still in time, and the next
        // row's 151 ms is late.
        QTest::newRow("the whole lead") << 100 << 50 << false << true << 0;
        QTest::newRow("played just after the lead") << 100 << 51 << false << true << 1;
        QTest::newRow("loaded after the lead") << 200 << 0 << false << true << 1;
        QTest::newRow("paused in the tail") << 500 << 500 << true << true << 0;
        QTest::newRow("nothing follows it") << 500 << 0 << false << false << 0;
    }
    void nextSoundWithinTheCompletionLead() {
        QFETCH(int, beforeLoadMs);
        QFETCH(int, beforePlayMs);
        QFETCH(bool, pauseInTail);
        QFETCH(bool, loadNext);
        QFETCH(int, lateStarts);
        FakeAudioPlayer player;
        milliseconds now{1'000};
        // The lambda holds a reference, so each change to now moves the fake's time without any
        // real waiting.
        player.setClock([&now] { return now; });
        player.setAsset(first);
        player.play();
        now += 30s;
        player.complete();
        if (pauseInTail)
            player.pause();
        now += milliseconds(beforeLoadMs);
        if (loadNext)
            player.setAsset(next);
        now += milliseconds(beforePlayMs);
        // Must come right before play(), where the fake's own check fails: the mark covers the
        // next check to fail or pass. Continue lets the test go on to compare the count.
        if (lateStarts > 0)
            QEXPECT_FAIL("", "the fake fails a test that starts the next sound late", Continue);
        player.play();
        QCOMPARE(player.lateStarts(), lateStarts);
    }

    // Only a completion heard while playing starts a tail: one left from before, or one
    // reported while paused, does not.
    void completionWhilePausedHasNoLead() {
        FakeAudioPlayer player;
        milliseconds now{0};
        player.setClock([&now] { return now; });
        // Nothing is playing yet, so the second that passes before play() must not count as a late
        // start.
        player.complete();
        player.setAsset(first);
        now += 1s;
        player.play();
        player.pause();
        // Reported after the pause, so the second before the next play() does not count either,
        // though it is far beyond 150 ms.
        player.complete();
        player.setAsset(next);
        now += 1s;
        player.play();
        QCOMPARE(player.lateStarts(), 0);
    }
};

// Runs with a QCoreApplication but no window system, so no display is needed.
QTEST_GUILESS_MAIN(TstFakeAudioPlayer)
#include "tst_fake_audio_player.moc"
