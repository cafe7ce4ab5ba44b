#include "platform/gst/frame_timeline.h"

#include <QTest>

using Span = FrameTimeline::Span;

namespace {

constexpr quint64 second = 1'000'000'000;
// A tenth of a second, the blocks sounds are decoded in.
constexpr quint64 block = 4410;

// In the type the test tables hold.
quint64 nsOf(quint64 frames) {
    return FrameTimeline::nsOf(frames);
}

} // namespace

class TstFrameTimeline : public QObject {
    Q_OBJECT
private slots:
    void convertsFramesAndTime_data() {
        QTest::addColumn<quint64>("frames");
        QTest::addColumn<quint64>("ns");
        QTest::addColumn<quint64>("framesAtNs");
        QTest::newRow("zero") << quint64(0) << quint64(0) << quint64(0);
        // 22675.73 ns: the frame starts at its floor, and that time belongs to it.
        QTest::newRow("one frame") << quint64(1) << quint64(22'675) << quint64(1);
        QTest::newRow("one second") << quint64(44'100) << second << quint64(44'100);
        QTest::newRow("thirty hours")
            << quint64(44'100ull * 3600 * 30) << quint64(3600ull * 30 * second)
            << quint64(44'100ull * 3600 * 30);
        // Past what frames times 10^9 holds in 64 bits.
        QTest::newRow("2^40 frames")
            << quint64(1ull << 40) << quint64(24'932'236'457'505'668ull) << quint64(1ull << 40);
    }
    void convertsFramesAndTime() {
        QFETCH(quint64, frames);
        QFETCH(quint64, ns);
        QFETCH(quint64, framesAtNs);
        QCOMPARE(FrameTimeline::nsOf(frames), ns);
        QCOMPARE(FrameTimeline::framesAt(ns), framesAtNs);
    }

    // framesAt gives the first frame at or after a time: one nanosecond past a frame's start is
    // the next frame, and every frame's start leads back to it.
    void framesAtRoundsUp() {
        QCOMPARE(FrameTimeline::framesAt(1), quint64(1));
        QCOMPARE(FrameTimeline::framesAt(22'676), quint64(2));
        QCOMPARE(FrameTimeline::framesAt(second + 1), quint64(44'101));
        for (std::uint64_t frame = 0; frame < 3 * 44'100; ++frame) {
            if (FrameTimeline::framesAt(FrameTimeline::nsOf(frame)) != frame)
                QFAIL(qPrintable(QStringLiteral("frame %1 does not come back").arg(frame)));
        }
    }

    // Sounds queued back to back: each starts on the frame after the one before, every block's
    // timestamp is where the previous one ends, and the durations add up to the whole timeline.
    void soundsFollowWithoutGapOrDrift() {
        FrameTimeline timeline;
        std::uint64_t next = 0;
        std::uint64_t total = 0;
        std::uint64_t previousEnd = 0;
        // Blocks of odd sizes, as a sound's last one is.
        for (const quint64 last : {quint64(1), quint64(2'937), block - 1}) {
            Span span;
            for (int i = 0; i < 50; ++i) {
                const FrameTimeline::Block stamped =
                    timeline.stamp(span, i == 49 ? last : block, std::nullopt);
                QCOMPARE(stamped.pts, next);
                QVERIFY(!stamped.discont);
                next = stamped.pts + stamped.duration;
                total += stamped.duration;
            }
            QCOMPARE(*span.start, timeline.end() - span.frames);
            QCOMPARE(FrameTimeline::nsOf(*span.start), previousEnd);
            previousEnd = *span.endNs();
            QCOMPARE(previousEnd, next);
        }
        QCOMPARE(timeline.end(), 3 * 49 * block + 1 + 2'937 + block - 1);
        QCOMPARE(total, FrameTimeline::nsOf(timeline.end()));
    }

    // The earliest audible time only moves a sound's first block, and only forward.
    void soundAfterTheOutputRanDryStartsWhereItCanBeHeard_data() {
        QTest::addColumn<quint64>("earliestNs");
        QTest::addColumn<quint64>("start");
        QTest::addColumn<bool>("discont");
        const quint64 queued = 2 * block;
        QTest::newRow("not known") << quint64(0) << queued << false;
        QTest::newRow("before what is queued") << nsOf(block) << queued << false;
        QTest::newRow("exactly at its end") << nsOf(queued) << queued << false;
        QTest::newRow("played past it") << nsOf(5 * block) + 1 << 5 * block + 1 << true;
    }
    void soundAfterTheOutputRanDryStartsWhereItCanBeHeard() {
        QFETCH(quint64, earliestNs);
        QFETCH(quint64, start);
        QFETCH(bool, discont);
        FrameTimeline timeline;
        Span first;
        timeline.stamp(first, 2 * block, std::nullopt);
        Span sound;
        const auto earliest = earliestNs ? std::optional<std::uint64_t>(earliestNs) : std::nullopt;
        const FrameTimeline::Block head = timeline.stamp(sound, block, earliest);
        QCOMPARE(*sound.start, start);
        QCOMPARE(head.pts, FrameTimeline::nsOf(start));
        QCOMPARE(head.discont, discont);
        // Its next block follows it, whatever is audible by then.
        const FrameTimeline::Block next =
            timeline.stamp(sound, block, FrameTimeline::nsOf(100 * block));
        QCOMPARE(next.pts, FrameTimeline::nsOf(start + block));
        QVERIFY(!next.discont);
        QCOMPARE(timeline.end(), start + 2 * block);
    }

    void heardPartOfASound_data() {
        QTest::addColumn<quint64>("outputHeardNs");
        QTest::addColumn<quint64>("heardNs");
        const quint64 start = nsOf(block);
        QTest::newRow("before it") << quint64(0) << quint64(0);
        QTest::newRow("at its start") << start << quint64(0);
        QTest::newRow("inside") << start + 12'345 << quint64(12'345);
        QTest::newRow("at its end") << nsOf(3 * block) << nsOf(2 * block);
        // The clock may run on past what was queued: never more than the sound holds.
        QTest::newRow("past its end") << 10 * second << nsOf(2 * block);
    }
    void heardPartOfASound() {
        QFETCH(quint64, outputHeardNs);
        QFETCH(quint64, heardNs);
        Span span;
        QCOMPARE(span.heardNs(outputHeardNs), std::nullopt);
        QCOMPARE(span.endNs(), std::nullopt);
        FrameTimeline timeline;
        Span before;
        timeline.stamp(before, block, std::nullopt);
        timeline.stamp(span, 2 * block, std::nullopt);
        QCOMPARE(span.heardNs(outputHeardNs), std::optional<std::uint64_t>(heardNs));
    }

    void completionIsDueALeadBeforeTheEnd() {
        const std::uint64_t lead = 150'000'000;
        QCOMPARE(FrameTimeline::completionDue(second, lead), second - lead);
        QCOMPARE(FrameTimeline::completionDue(lead, lead), quint64(0));
        // A sound shorter than the lead completes at once.
        QCOMPARE(FrameTimeline::completionDue(lead / 2, lead), quint64(0));
    }
};

QTEST_APPLESS_MAIN(TstFrameTimeline)
#include "tst_frame_timeline.moc"
