/*
 * Checks that a new playback state makes the display emit only the signals whose drawn values
 * changed. Each row gives a state before and after; both are emitted on the handler directly,
 * without a running session, and reach the display through the state provider. The display's texts
 * are then compared with what SessionFormatting makes of the second state, so that a signal held
 * back cannot hide an outdated value.
 */
#include "fake_audio_player.h"

#include "providers/playback_display.h"
#include "providers/playback_provider.h"
#include "providers/session_formatting.h"
#include "services/blessing_audio_handler.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using std::chrono::microseconds;

namespace {

PlaybackState music(microseconds position, microseconds total = 45s, int cycle = 1,
                    bool playing = true) {
    return PlaybackState(PlaybackPhase::Music, position, total, cycle, 3, playing);
}

} // namespace

class TstPlaybackDisplay : public QObject {
    Q_OBJECT
private slots:
    // A publication notifies a widget only when what it draws changed; what it then draws is
    // what the formatting makes of the publication itself.
    void notifiesOnlyWhatChanged_data() {
        QTest::addColumn<PlaybackState>("before");
        QTest::addColumn<PlaybackState>("after");
        QTest::addColumn<int>("cycleChanges");
        QTest::addColumn<int>("progressChanges");
        // 10.1 s and 10.9 s both show as second 10, so nothing is redrawn; in the next row 10.9 s
        // to 11 s moves the display on.
        QTest::newRow("same second") << music(10'100ms) << music(10'900ms) << 0 << 0;
        QTest::newRow("next second") << music(10'900ms) << music(11s) << 0 << 1;
        QTest::newRow("paused") << music(10'500ms) << music(10'500ms, 45s, 1, false) << 0 << 0;
        QTest::newRow("gong, same numbers")
            << music(45s) << PlaybackState(PlaybackPhase::Bell, 45s, 45s, 1, 3, true) << 0 << 0;
        // Both positions are in second 45, but only the second has passed the total of 45.5 s.
        // Reaching the total is a change of its own, even within one second; moving on beyond it,
        // as in the next row, is not.
        QTest::newRow("total reached within its second")
            << music(45'400ms, 45'500ms) << music(45'600ms, 45'500ms) << 0 << 1;
        QTest::newRow("past the total")
            << music(45'600ms, 45'500ms) << music(45'700ms, 45'500ms) << 0 << 0;
        QTest::newRow("other total") << music(10s) << music(10s, 60s) << 0 << 1;
        // The cycle goes from 1 to 2 and the position falls back to zero, so both signals are due,
        // once each.
        QTest::newRow("next cycle") << music(44'900ms) << music(0us, 45s, 2) << 1 << 1;
        QTest::newRow("idle") << music(10s) << PlaybackState() << 1 << 1;
    }

    void notifiesOnlyWhatChanged() {
        QFETCH(PlaybackState, before);
        QFETCH(PlaybackState, after);
        QFETCH(int, cycleChanges);
        QFETCH(int, progressChanges);
        BlessingAudioHandler handler(std::make_shared<FakeAudioPlayer>());
        PlaybackStateProvider playback(handler);
        PlaybackDisplay display(playback);
        emit handler.playbackStateChanged(before);
        // The spies are attached after the first state, so the signals it caused are not counted.
        QSignalSpy cycle(&display, &PlaybackDisplay::cycleChanged);
        QSignalSpy progress(&display, &PlaybackDisplay::progressChanged);

        emit handler.playbackStateChanged(after);
        QCOMPARE(cycle.size(), cycleChanges);
        QCOMPARE(progress.size(), progressChanges);
        const SessionFormatting format;
        // The formatting is given whole milliseconds, so the state's values are converted first;
        // the display must arrive at the same results.
        const auto position = qint64(after.positionMs());
        const auto total = qint64(after.totalDurationMs());
        QCOMPARE(display.cycleText(),
                 format.cycleCounterText(after.currentCycle(), after.totalCycles()));
        QCOMPARE(display.cycleLabel(),
                 format.cycleCounterLabel(after.currentCycle(), after.totalCycles()));
        QCOMPARE(display.progressFraction(), format.progressFraction(position, total));
        QCOMPARE(display.progressText(), format.progressText(position, total));
        QCOMPARE(display.progressLabel(), format.progressLabel(position, total));
    }
};

QTEST_GUILESS_MAIN(TstPlaybackDisplay)
#include "tst_playback_display.moc"
