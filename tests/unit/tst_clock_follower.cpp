#include "platform/gst/clock_follower.h"

#include <QTest>

namespace {

constexpr std::uint64_t ms = 1'000'000;
// The reading a PulseAudio sink's clock was seen to jump to.
constexpr std::uint64_t nearTop = ~std::uint64_t(0) - 5'000 * ms;

struct Reading {
    std::optional<std::uint64_t> clockNs;
    std::int64_t wallMs;
    bool playing;
    std::optional<std::uint64_t> expectedNs;
    bool broken;
};

} // namespace

Q_DECLARE_METATYPE(QList<Reading>)

class TstClockFollower : public QObject {
    Q_OBJECT
private slots:
    // Each row: readings in order, with what the timeline is then and whether the clock is
    // taken as broken.
    void followsTheClockUntilItLeaps_data() {
        QTest::addColumn<QList<Reading>>("readings");
        QTest::newRow("keeps to the wall clock")
            << QList<Reading>{{0, 0, true, 0, false},
                              {500 * ms, 500, true, 500 * ms, false},
                              {1'700 * ms, 1'000, true, 1'700 * ms, false}};
        QTest::newRow("a first reading is taken as it is")
            << QList<Reading>{{nearTop, 0, true, nearTop, false}};
        QTest::newRow("leaps while playing, then the wall clock carries on")
            << QList<Reading>{{2'000 * ms, 0, true, 2'000 * ms, false},
                              {nearTop, 100, true, 2'100 * ms, true},
                              {nearTop, 400, true, 2'400 * ms, true},
                              // Broken for good, even if it reads sensibly again.
                              {2'450 * ms, 450, true, 2'450 * ms, true}};
        QTest::newRow("paused time does not count as time it may move on")
            << QList<Reading>{{3'000 * ms, 0, true, 3'000 * ms, false},
                              {3'000 * ms, 10, false, 3'000 * ms, false},
                              {4'100 * ms, 5'000, false, 3'000 * ms, true},
                              // Resumed: carried on by the wall clock from the resume on.
                              {nearTop, 6'000, true, 3'000 * ms, true},
                              {nearTop, 6'250, true, 3'250 * ms, true}};
        QTest::newRow("no reading is no position, until it is broken")
            << QList<Reading>{{std::nullopt, 0, true, std::nullopt, false},
                              {1'000 * ms, 100, true, 1'000 * ms, false},
                              {std::nullopt, 200, true, std::nullopt, false},
                              {nearTop, 300, true, 1'200 * ms, true},
                              {std::nullopt, 400, true, 1'300 * ms, true}};
    }
    void followsTheClockUntilItLeaps() {
        QFETCH(QList<Reading>, readings);
        ClockFollower follower;
        for (qsizetype i = 0; i < readings.size(); ++i) {
            const Reading& reading = readings[i];
            const auto at = follower.read(reading.clockNs, reading.wallMs * 1000, reading.playing);
            QVERIFY2(at == reading.expectedNs, qPrintable(QStringLiteral("reading %1").arg(i)));
            QVERIFY2(follower.broken() == reading.broken,
                     qPrintable(QStringLiteral("reading %1").arg(i)));
        }
    }

    // Up to the leap ahead of the wall clock is still trusted (a clock that catches up after a
    // stall); a nanosecond more is not.
    void leapBound() {
        ClockFollower trusted;
        trusted.read(0, 0, true);
        QCOMPARE(trusted.read(100 * ms + ClockFollower::leapNs, 100'000, true),
                 std::optional<std::uint64_t>(100 * ms + ClockFollower::leapNs));
        QVERIFY(!trusted.broken());
        ClockFollower leaping;
        leaping.read(0, 0, true);
        QCOMPARE(leaping.read(100 * ms + ClockFollower::leapNs + 1, 100'000, true),
                 std::optional<std::uint64_t>(100 * ms));
        QVERIFY(leaping.broken());
    }
};

QTEST_APPLESS_MAIN(TstClockFollower)
#include "tst_clock_follower.moc"
