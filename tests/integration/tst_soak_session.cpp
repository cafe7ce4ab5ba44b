// A full-length session (49 cycles, gong and thanksgiving on) on the real GStreamer player with
// short generated sounds: every phase in order, and no file descriptors or threads left behind
// from one cycle to the next.
#include "await_task.h"
#include "platform/gst_audio_player.h"
#include "services/blessing_audio_handler.h"
#include "test_asset_root.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

qsizetype entriesIn(const char* dir) {
    return QDir(QString::fromLatin1(dir)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
}

struct Resources {
    qsizetype files;
    qsizetype threads;
};

Resources resources() {
    return {entriesIn("/proc/self/fd"), entriesIn("/proc/self/task")};
}

} // namespace

class TstSoakSession : public QObject {
    Q_OBJECT

private slots:
    void fortyNineCyclesWithGongAndThanksgiving() {
        TestAssetRoot assets;
        QVERIFY(assets.isValid());
        auto player =
            std::make_shared<GstAudioPlayer>(assets.path(), QStringLiteral("fakesink sync=true"));
        BlessingAudioHandler handler(player);

        QList<PlaybackState> published;
        QList<Resources> perCycle;
        connect(&handler, &BlessingAudioHandler::playbackStateChanged, this,
                [&](const PlaybackState& state) {
                    // Measured at the start of every music step: the same point of the same
                    // kind of step, after the output was opened.
                    if (state.phase() == PlaybackPhase::Music &&
                        (published.isEmpty() || published.last().phase() != PlaybackPhase::Music)) {
                        perCycle << resources();
                    }
                    published << state;
                });

        const SessionConfig config(45s, 49, QStringLiteral("formula1"), true, true, false, true,
                                   false);
        awaitTask(handler.startSession(config, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(!published.isEmpty() &&
                                     (published.last().phase() == PlaybackPhase::Complete ||
                                      published.last().errorMessage()),
                                 300000);
        QCOMPARE(published.last().errorMessage(), std::nullopt);
        QCOMPARE(published.last().phase(), PlaybackPhase::Complete);
        QCOMPARE(published.last().currentCycle(), 49);
        QCOMPARE(published.last().totalCycles(), 49);

        // Collapse the publications into the sequence of steps and check their order.
        QList<std::pair<PlaybackPhase, int>> steps;
        for (const PlaybackState& state : published) {
            if (state.errorMessage())
                QFAIL(qPrintable(*state.errorMessage()));
            const std::pair step{state.phase(), state.currentCycle()};
            if (steps.isEmpty() || steps.last().first != step.first)
                steps << step;
        }
        QList<std::pair<PlaybackPhase, int>> expected;
        for (int cycle = 1; cycle <= 49; ++cycle)
            expected << std::pair{PlaybackPhase::Formula, cycle}
                     << std::pair{PlaybackPhase::Music, cycle}
                     << std::pair{PlaybackPhase::Bell, cycle};
        expected << std::pair{PlaybackPhase::ThanksgivingFormula, 49}
                 << std::pair{PlaybackPhase::Complete, 49};
        QCOMPARE(steps, expected);

        // A streaming thread of the sound that just ended may still be winding down at a
        // sample, so each end takes the least of three cycles; a leak persists and shows.
        QCOMPARE(perCycle.size(), 49);
        const auto least = [&](qsizetype from, auto member) {
            qsizetype n = perCycle[from].*member;
            for (qsizetype i = from; i < from + 3; ++i)
                n = std::min(n, perCycle[i].*member);
            return n;
        };
        QCOMPARE(least(46, &Resources::files), least(0, &Resources::files));
        // GLib keeps up to two idle workers of GStreamer's thread pool around, so the thread
        // count may rise by that much once; a leak would add one or more every cycle.
        QVERIFY2(least(46, &Resources::threads) <= least(0, &Resources::threads) + 2,
                 qPrintable(QStringLiteral("threads %1 -> %2")
                                .arg(least(0, &Resources::threads))
                                .arg(least(46, &Resources::threads))));
    }
};

QTEST_GUILESS_MAIN(TstSoakSession)
#include "tst_soak_session.moc"
