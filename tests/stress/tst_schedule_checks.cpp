// The stress test's checks on made-up recordings: each fault the stress test hunts must be
// reported as its kind, and a clean run must pass.
#include "schedule_checks.h"

#include <QTest>

#include <functional>
#include <set>

using Kind = StressFailure::Kind;
using Effect = ScheduleRecord::Effect;

namespace {

constexpr int kRate = 44100;
// Nanoseconds in a millisecond; the times in a record are in nanoseconds.
constexpr qint64 kMs = 1'000'000;

// A distinct value for each sound, starting at 1024 for sound 0. The rows use mark(5) for a sound
// that the clean run does not contain.
int mark(int sound) {
    return (sound + 1) * 1024;
}

// One session of three sounds (100, 200 and 100 ms) played whole without a pause from t = 0:
// a clean run, which each row of the table then spoils in its own way.
ScheduleRecord cleanRun() {
    ScheduleRecord record;
    record.seed = 7;
    ScheduleRecord::Session session;
    // At 44100 frames a second, 4410 frames last 100 ms and 8820 last 200 ms.
    const QList<qint64> frames{4410, 8820, 4410};
    qint64 at = 0;
    for (int i = 0; i < frames.size(); ++i) {
        session.sounds.append({QStringLiteral("sound%1.wav").arg(i), mark(i), frames[i], kRate});
        // Divides before scaling to nanoseconds, which is exact here because each count is a whole
        // number of milliseconds: 8820 * 1000 / 44100 = 200.
        const qint64 length = frames[i] * 1000 / kRate * kMs;
        // Each sound is one unbroken span that starts where the one before it ended: 0 to 100, 100
        // to 300 and 300 to 400 ms. The last buffer time lies 10 ms before the end.
        record.runs.append({mark(i),
                            0,
                            double(frames[i] - 1),
                            frames[i],
                            kRate,
                            {{at, at + length - 10 * kMs, at + length}}});
        at += length;
    }
    // Completion comes at 420 ms and the record ends at 900 ms. Rows that move or remove the
    // completion start from these numbers.
    session.completeNs = at + 20 * kMs;
    record.sessions << session;
    record.publications.append(
        {*session.completeNs, PlaybackState(PlaybackPhase::Complete, {}, {}, 1, 1, false)});
    record.endNs = at + 500 * kMs;
    return record;
}

// Splits run i at `ms` into a part before and a part resumed `pauseMs` later.
void pauseInside(ScheduleRecord& r, int i, qint64 ms, qint64 pauseMs) {
    MarkReader::Run& run = r.runs[i];
    // Both times are read before the spans are replaced. The run must still have its single
    // original span, and session 0 must have a completion time, which is moved as well.
    const qint64 start = run.spans.first().firstNs;
    const qint64 end = run.spans.first().endNs;
    // With i = 1, ms = 50 and pauseMs = 300, the span from 100 to 300 ms becomes 100 to 150 and
    // 450 to 600 ms.
    run.spans = {{start, start + ms * kMs, start + ms * kMs},
                 {start + (ms + pauseMs) * kMs, end + (pauseMs - 10) * kMs, end + pauseMs * kMs}};
    // Everything after the pause moves by its length, so in the same example sound 2 plays from
    // 600 to 700 ms and completion moves from 420 to 720 ms.
    for (int j = i + 1; j < r.runs.size(); ++j)
        for (MarkReader::Span& span : r.runs[j].spans) {
            span.firstNs += pauseMs * kMs;
            span.lastNs += pauseMs * kMs;
            span.endNs += pauseMs * kMs;
        }
    *r.sessions[0].completeNs += pauseMs * kMs;
}

// The function edits a fresh clean record in place. The expected kinds are the exact set, so an
// additional kind fails the row just as a missing one does.
struct Row {
    const char* name;
    std::function<void(ScheduleRecord&)> spoil;
    std::set<Kind> expected;
};

// Built once on first use; the data function and the test index the same list, so a row number
// means the same in both.
const QList<Row>& rows() {
    static const QList<Row> table{
        {"clean", [](ScheduleRecord&) {}, {}},
        {"paused and resumed in time",
         [](ScheduleRecord& r) {
             pauseInside(r, 1, 50, 300);
             // Sound 1 starts at 100 ms, so the presses at 150 and 450 ms match exactly where the
             // split recording stops and goes on.
             r.actions = {{100 * kMs + 50 * kMs, StressAct::Pause, Effect::Pause, 0, 0, {}},
                          {100 * kMs + 350 * kMs, StressAct::Resume, Effect::Resume, 0, 1, {}}};
         },
         {}},
        {"sound skipped", [](ScheduleRecord& r) { r.runs.removeAt(1); }, {Kind::Sequence}},
        {"sound repeated",
         [](ScheduleRecord& r) { r.runs.insert(1, r.runs[0]); },
         {Kind::Sequence}},
        {"sound ends early",
         [](ScheduleRecord& r) {
             // Sound 1 should reach index 8819; indices 0 to 4000 make 4001 frames. Its times stay
             // as they were, so only the content is short.
             r.runs[1].lastIndex = 4000;
             r.runs[1].frames = 4001;
         },
         {Kind::Cut}},
        {"sound starts late",
         [](ScheduleRecord& r) {
             // Without its first 1000 frames, 3410 of sound 2's 4410 remain.
             r.runs[2].firstIndex = 1000;
             r.runs[2].frames = 3410;
         },
         {Kind::Cut}},
        {"resume without sound",
         [](ScheduleRecord& r) {
             // Paused in sound 1 for 300 ms, but it went on only 450 ms after the resume.
             pauseInside(r, 1, 50, 750);
             // The recording goes on at 150 + 750 = 900 ms although the resume came at 450. That
             // gap has to be reported both as no progress and as lateness.
             r.actions = {{150 * kMs, StressAct::MediaClick, Effect::Pause, 0, 0, {}},
                          {450 * kMs, StressAct::MediaClick, Effect::Resume, 0, 1, {}}};
         },
         {Kind::NoAdvance, Kind::Late}},
        {"completion late",
         [](ScheduleRecord& r) { *r.sessions[0].completeNs += 300 * kMs; },
         {Kind::Late}},
        {"never completed",
         [](ScheduleRecord& r) {
             // Sound 2 is missing too, yet only the stall may be reported: a run that was given up
             // must not also count as a wrong sequence.
             r.sessions[0].completeNs.reset();
             r.publications.clear();
             r.runs.removeLast();
             r.gaveUp = QStringLiteral("gave up");
         },
         {Kind::Stalled}},
        {"pause ignored",
         [](ScheduleRecord& r) {
             // The recording still plays without a break to 400 ms and completes at 420, before
             // the resume at 600 ms.
             r.actions = {{50 * kMs, StressAct::Pause, Effect::Pause, 0, 0, {}},
                          {600 * kMs, StressAct::Resume, Effect::Resume, 0, 1, {}}};
             // The session did not wait: the pause did not take.
         },
         {Kind::PauseIgnored}},
        {"stopped: a cut prefix is fine",
         [](ScheduleRecord& r) {
             // The stop at 145 ms falls 45 ms into sound 1, and 2001 frames last about that long.
             // Losing the rest of sound 1 and all of sound 2 is therefore expected.
             r.runs.removeLast();
             r.runs[1].lastIndex = 2000;
             r.runs[1].frames = 2001;
             r.runs[1].spans = {{100 * kMs, 140 * kMs, 145 * kMs}};
             r.sessions[0].completeNs.reset();
             r.sessions[0].stopNs = 145 * kMs;
             r.actions = {{145 * kMs, StressAct::Stop, Effect::Stop, 0, 0, {}}};
             r.publications = {{146 * kMs, PlaybackState::idle()}};
         },
         {}},
        {"stopped but went on",
         [](ScheduleRecord& r) {
             // Idle is published promptly at 51 ms, but the recording runs on to 400 ms, so the
             // audio alone has to give the fault away.
             r.sessions[0].completeNs.reset();
             r.sessions[0].stopNs = 50 * kMs;
             r.actions = {{50 * kMs, StressAct::Stop, Effect::Stop, 0, 0, {}}};
             r.publications = {{51 * kMs, PlaybackState::idle()}};
         },
         {Kind::StopIgnored}},
        {"stopped without idle",
         [](ScheduleRecord& r) {
             // The reverse of the row above: the audio ends exactly at the stop, but no idle state
             // is ever published.
             r.runs = {r.runs[0]};
             r.sessions[0].completeNs.reset();
             r.sessions[0].stopNs = 100 * kMs;
             r.actions = {{100 * kMs, StressAct::Stop, Effect::Stop, 0, 0, {}}};
             r.publications.clear();
         },
         {Kind::StopIgnored}},
        {"new session on top",
         [](ScheduleRecord& r) {
             // The first session is replaced after its first sound; the second plays sounds 1
             // and 2 of its own marks.
             ScheduleRecord::Session second = r.sessions[0];
             // The second session was copied before the first one's completion is cleared below,
             // so it keeps the completion at 420 ms. Its first sound gets a new mark and, further
             // down, 8820 frames to match the run it takes over.
             second.sounds[0].mark = mark(5);
             r.runs[1].mark = mark(5);
             // Puts the first sound of the new session at 101 ms, just after that session's start
             // at 100 ms.
             r.runs[1].spans.first().firstNs += kMs;
             second.startNs = 100 * kMs;
             second.sounds = {second.sounds[0], second.sounds[2]};
             second.sounds[0].frames = 8820;
             r.runs.removeAt(2);
             r.runs.append({mark(2), 0, 4409, 4410, kRate, {{300 * kMs, 390 * kMs, 400 * kMs}}});
             r.sessions[0].completeNs.reset();
             r.sessions << second;
             r.actions = {{100 * kMs, StressAct::NewSession, Effect::Start, 1, 0, {}}};
         },
         {}},
        {"new session not started",
         [](ScheduleRecord& r) {
             // The second session expects mark(5), but the recording still holds only the first
             // session's three marks.
             ScheduleRecord::Session second = r.sessions[0];
             second.sounds[0].mark = mark(5);
             second.startNs = 100 * kMs;
             r.sessions[0].completeNs.reset();
             r.sessions << second;
         },
         {Kind::Sequence}},
        {"error published",
         [](ScheduleRecord& r) {
             // Placed in front to keep the publications in time order, since it comes at 10 ms and
             // completion at 420. The audio stays clean, so only the error may be reported.
             r.publications.prepend({10 * kMs, PlaybackState(PlaybackPhase::Music, {}, {}, 1, 1,
                                                             false, QStringLiteral("boom"))});
         },
         {Kind::Error}},
        {"heard as sent", [](ScheduleRecord& r) { r.heardRuns = r.runs; }, {}},
        {"heard with a repeat",
         [](ScheduleRecord& r) {
             // The copy is taken before the cut, so it still runs to the sound's end. Cutting at
             // 4000 and starting again at 3900 makes 101 frames heard twice, while the sent runs
             // stay clean.
             QList<MarkReader::Run> heard = r.runs;
             MarkReader::Run again = heard[1];
             heard[1].lastIndex = 4000;
             again.firstIndex = 3900;
             heard.insert(2, again);
             r.heardRuns = heard;
         },
         {Kind::HeardGlitch}},
        {"unrecognised audio",
         [](ScheduleRecord& r) { r.unrecognisedFrames = 5000; },
         {Kind::Unreadable}},
    };
    return table;
}

} // namespace

// Because the class is declared in a .cpp file, its moc output has to be included at the end.
class TstScheduleChecks : public QObject {
    Q_OBJECT

private slots:
    // Passes only the row's index, so neither the function nor the set has to be a type that Qt
    // Test can store.
    void reportsEachFault_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < rows().size(); ++i)
            QTest::newRow(rows()[i].name) << i;
    }
    void reportsEachFault() {
        QFETCH(int, row);
        // A new record for each row, so one row's damage cannot reach the next.
        ScheduleRecord record = cleanRun();
        rows()[row].spoil(record);
        // Repeated failures of one kind count once here, but each text is kept and printed if the
        // sets differ.
        std::set<Kind> found;
        QStringList texts;
        for (const StressFailure& failure : ScheduleChecks::check(record)) {
            found.insert(failure.kind);
            texts << ScheduleChecks::kindName(failure.kind) + QStringLiteral(": ") + failure.text;
        }
        QVERIFY2(found == rows()[row].expected, qPrintable(texts.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TstScheduleChecks)
#include "tst_schedule_checks.moc"
