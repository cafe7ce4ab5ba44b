/*
 * Judges the record of one finished stress schedule and returns the failures found, none if it
 * passed. Rendered runs are first split among the sessions and compared sound by sound with what
 * each should play; then come the last session's completion time, the effect of the control
 * actions, and what the monitor heard. The checks share only the record and the list they append
 * to, so one fault can show up under several kinds. A second entry point turns the same record
 * into a text in time order. Times are nanoseconds, shown relative to the record's origin.
 */
#include "schedule_checks.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <set>

using namespace std::chrono;
using Effect = ScheduleRecord::Effect;
using Kind = StressFailure::Kind;

namespace {

constexpr auto kResumeWithin = ScheduleChecks::kResumeWithin;
constexpr auto kCompletionSlack = ScheduleChecks::kCompletionSlack;
constexpr auto kSettle = ScheduleChecks::kSettle;
constexpr auto kEdge = ScheduleChecks::kEdge;

qint64 ns(nanoseconds d) {
    return d.count();
}

// Shows a time as milliseconds since the record's origin, in failures and timeline alike: 1 234
// 500 000 ns after it reads "+1234.5 ms".
QString at(const ScheduleRecord& record, qint64 t) {
    return QStringLiteral("+%1 ms").arg(double(t - record.originNs) / 1e6, 0, 'f', 1);
}

QString label(const ScheduleRecord& record, int mark) {
    for (const ScheduleRecord::Session& session : record.sessions)
        for (const ScheduleRecord::Expected& sound : session.sounds)
            if (sound.mark == mark)
                return QFileInfo(sound.asset).completeBaseName();
    return QStringLiteral("mark %1").arg(mark);
}

// Multiplies before dividing, so that whole-number division doesn't drop part of a second: 72000
// frames at 48000 a second give 1 500 000 000 ns, where dividing first would give one second.
qint64 lengthNs(const ScheduleRecord::Expected& sound) {
    return sound.frames * 1'000'000'000 / sound.rate;
}

// What tells when audio was heard: the sound server's monitor where there was one.
const QList<MarkReader::Run>& heard(const ScheduleRecord& record) {
    return record.heardRuns ? *record.heardRuns : record.runs;
}

// Whether any audio was heard (a buffer arrived) between from and to.
bool renderedBetween(const ScheduleRecord& record, qint64 from, qint64 to) {
    for (const MarkReader::Run& run : heard(record))
        for (const MarkReader::Span& span : run.spans)
            if (span.lastNs > from && span.firstNs < to)
                return true;
    return false;
}

// Looks at every span and keeps the smallest time, so neither runs nor spans need to be in order.
// Empty when no span reaches past from.
std::optional<qint64> firstRenderAfter(const ScheduleRecord& record, qint64 from) {
    std::optional<qint64> first;
    for (const MarkReader::Run& run : heard(record))
        for (const MarkReader::Span& span : run.spans)
            if (span.lastNs > from) {
                // A span already under way counts from the asked moment: with from at 100 and a
                // span of 80 to 150 the answer is 100, not 80.
                const qint64 t = std::max(span.firstNs, from);
                if (!first || t < *first)
                    first = t;
            }
    return first;
}

// Which session each rendered run belongs to: a run starts a later session once it carries a
// sound only that session plays (its formula or its music).
QList<QList<MarkReader::Run>> runsBySession(const ScheduleRecord& record) {
    const qsizetype count = record.sessions.size();
    QList<std::set<int>> own(count);
    for (qsizetype s = 0; s < count; ++s)
        for (const auto& sound : record.sessions[s].sounds)
            own[s].insert(sound.mark);
    // Leaves each session only the marks no other session has. It erases by the sessions' full
    // sound lists, not by these shrinking sets, so a mark shared by three sessions disappears from
    // all three.
    for (qsizetype s = 0; s < count; ++s)
        for (qsizetype o = 0; o < count; ++o)
            if (o != s)
                for (const auto& sound : record.sessions[o].sounds)
                    own[s].erase(sound.mark);
    QList<QList<MarkReader::Run>> out(count);
    qsizetype current = 0;
    for (const MarkReader::Run& run : record.runs) {
        // Looks from the last session down, so one that rendered nothing of its own is passed
        // over. The start time keeps a run from moving to a session that had not begun, and
        // current never goes back, so runs with shared sounds stay with the session reached so
        // far. Sessions playing 1, 2 and 3, 2 split the runs 1, 2, 3, 2 in the middle.
        for (qsizetype s = count - 1; s > current; --s) {
            if (own[s].count(run.mark) && run.spans.first().firstNs >= record.sessions[s].startNs) {
                current = s;
                break;
            }
        }
        if (count)
            out[current] << run;
    }
    return out;
}

QString describeState(const PlaybackState& state) {
    QString text =
        QStringLiteral("%1 cycle %2/%3 %4 at %5 ms")
            .arg(QVariant::fromValue(state.phase()).toString())
            .arg(state.currentCycle())
            .arg(state.totalCycles())
            .arg(state.isPlaying() ? QStringLiteral("playing") : QStringLiteral("paused"))
            .arg(state.positionMs());
    if (state.errorMessage())
        text += QStringLiteral(" error \"%1\"").arg(*state.errorMessage());
    return text;
}

QString describePlayer(const PlayerState& state) {
    // Indexed by the state's number, so the order must match the declaration of the processing
    // states, and a state numbered above four would read past the end.
    static const char* names[] = {"idle", "loading", "buffering", "ready", "completed"};
    return QStringLiteral("%1 %2")
        .arg(QLatin1String(names[int(state.processingState)]))
        .arg(state.playing ? QStringLiteral("playing") : QStringLiteral("not playing"));
}

QString describeRun(const ScheduleRecord& record, const MarkReader::Run& run) {
    QStringList spans;
    for (const MarkReader::Span& span : run.spans)
        spans << QStringLiteral("%1..%2").arg(at(record, span.firstNs), at(record, span.endNs));
    return QStringLiteral("%1 frames %2..%3 (%4 rendered) at %5")
        .arg(label(record, run.mark))
        .arg(run.firstIndex)
        .arg(run.lastIndex)
        .arg(run.frames)
        .arg(spans.join(QStringLiteral(", ")));
}

// Compares runs and expected sounds index by index. A wrong or surplus sound ends the check, since
// later pairs could be shifted and repeat the same fault; a cut sound does not, as the order still
// holds.
void checkSounds(const ScheduleRecord& record, int s, const QList<MarkReader::Run>& runs,
                 QList<StressFailure>& out) {
    const ScheduleRecord::Session& session = record.sessions[s];
    // The last session must play everything; one that was stopped or replaced, a prefix whose
    // last sound may be cut where the stop or the new session came.
    const bool whole = s == record.sessions.size() - 1 && !session.stopNs;
    const QString who = QStringLiteral("session %1: ").arg(s + 1);
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const MarkReader::Run& run = runs[i];
        if (i >= session.sounds.size()) {
            out.append({Kind::Sequence, who +
                                            QStringLiteral("extra sound rendered after the "
                                                           "last one: ") +
                                            describeRun(record, run)});
            return;
        }
        const ScheduleRecord::Expected& expected = session.sounds[i];
        if (run.mark != expected.mark) {
            out.append({Kind::Sequence,
                        who + QStringLiteral("sound %1 should be %2, rendered %3")
                                  .arg(i)
                                  .arg(label(record, expected.mark), describeRun(record, run))});
            return;
        }
        const double edge = double(expected.rate) * duration<double>(kEdge).count();
        const bool lastRendered = i == runs.size() - 1;
        // Uses the run's own rate, so the length can be compared with the expected one in time
        // even if the two rates differ. A run whose first and last index are right still fails
        // below if this length is more than kEdge off.
        const double renderedNs = double(run.frames) * 1e9 / run.rate;
        // A late start is a cut even in the last run of a stopped session; only a missing end is
        // excused there.
        if (run.firstIndex > edge) {
            out.append({Kind::Cut, who + QStringLiteral("sound %1 rendered from frame %2, not "
                                                        "from its start: %3")
                                             .arg(i)
                                             .arg(run.firstIndex)
                                             .arg(describeRun(record, run))});
        } else if (!(lastRendered && !whole) &&
                   (run.lastIndex < double(expected.frames - 1) - edge ||
                    std::abs(renderedNs - double(lengthNs(expected))) > double(ns(kEdge)))) {
            out.append({Kind::Cut, who + QStringLiteral("sound %1 rendered %2 ms of its %3 ms: %4")
                                             .arg(i)
                                             .arg(renderedNs / 1e6, 0, 'f', 1)
                                             .arg(double(lengthNs(expected)) / 1e6, 0, 'f', 1)
                                             .arg(describeRun(record, run))});
        }
    }
    // Missing sounds are judged only after completion; without it checkTiming reports the stall.
    // The runs so far matched in order, so their count is also the index of the first missing
    // sound.
    if (whole && session.completeNs && runs.size() < session.sounds.size()) {
        out.append(
            {Kind::Sequence, who + QStringLiteral("completed after %1 of %2 sounds; "
                                                  "sound %1 (%3) never rendered")
                                       .arg(runs.size())
                                       .arg(session.sounds.size())
                                       .arg(label(record, session.sounds[runs.size()].mark))});
    }
}

// Only the last session is timed, and only if it was not stopped: an earlier one was replaced, so
// it need not have completed.
void checkTiming(const ScheduleRecord& record, QList<StressFailure>& out) {
    const int s = int(record.sessions.size()) - 1;
    const ScheduleRecord::Session& session = record.sessions[s];
    if (session.stopNs)
        return;
    qint64 soundsNs = 0;
    for (const auto& sound : session.sounds)
        soundsNs += lengthNs(sound);
    // Pauses after completion must not widen the budget, so they are counted only up to this
    // moment.
    const qint64 until = session.completeNs.value_or(record.endNs);
    const qint64 paused = ScheduleChecks::pausedNs(record, s, until);
    const qint64 allowed = soundsNs + paused + ns(kCompletionSlack);
    const QString budget = QStringLiteral("allowed %1 ms (sounds %2 + paused %3 + %4)")
                               .arg(allowed / 1'000'000)
                               .arg(soundsNs / 1'000'000)
                               .arg(paused / 1'000'000)
                               .arg(kCompletionSlack.count());
    if (session.completeNs) {
        const qint64 took = *session.completeNs - session.startNs;
        if (took > allowed)
            out.append({Kind::Late,
                        QStringLiteral("complete after %1 ms, ").arg(took / 1'000'000) + budget});
        return;
    }
    // No completion was recorded, which is a failure whatever the budget; the text collects the
    // last published state, player report and rendered run to show where things stood.
    QString text = QStringLiteral("never complete: %1 ms after the start, ")
                       .arg((record.endNs - session.startNs) / 1'000'000) +
                   budget;
    if (!record.publications.isEmpty())
        text += QStringLiteral("; last published %1: %2")
                    .arg(at(record, record.publications.last().atNs),
                         describeState(record.publications.last().state));
    if (!record.playerReports.isEmpty())
        text += QStringLiteral("; player last reported %1: %2")
                    .arg(at(record, record.playerReports.last().atNs),
                         describePlayer(record.playerReports.last().state));
    if (!record.runs.isEmpty())
        text += QStringLiteral("; last rendered %1").arg(describeRun(record, record.runs.last()));
    if (record.gaveUp)
        text += QStringLiteral("; ") + *record.gaveUp;
    out.append({Kind::Stalled, text});
}

void checkControls(const ScheduleRecord& record, QList<StressFailure>& out) {
    const auto& actions = record.actions;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const ScheduleRecord::Action& action = actions[i];
        const ScheduleRecord::Session& session = record.sessions[action.session];
        const qint64 t = action.atNs;
        // An action is judged up to the first later one with a different effect; repeats do not
        // end its window. After pauses at 100 and 200 ms and a resume at 900 ms, both pauses must
        // hold until 900.
        std::optional<qint64> nextOther;
        for (qsizetype j = i + 1; j < actions.size() && !nextOther; ++j)
            if (actions[j].effect != action.effect)
                nextOther = actions[j].atNs;
        const qint64 until = nextOther.value_or(record.endNs);
        const auto over = [&](qint64 before) {
            return session.completeNs && *session.completeNs <= before;
        };
        switch (action.effect) {
        case Effect::Resume: {
            const qint64 limit = t + ns(kResumeWithin);
            // Not judged if another effect came before the limit, the session completed by then,
            // or it was stopped at any time: silence may then be right.
            if (until < limit || over(limit) || session.stopNs)
                break;
            if (!renderedBetween(record, t, limit)) {
                const auto next = firstRenderAfter(record, t);
                out.append({Kind::NoAdvance,
                            QStringLiteral("%1 at %2: nothing rendered for %3 ms; next audio %4")
                                .arg(actName(action.act), at(record, t))
                                .arg(kResumeWithin.count())
                                .arg(next ? at(record, *next) : QStringLiteral("never"))});
            }
            break;
        }
        case Effect::Pause: {
            const qint64 settled = t + ns(kSettle);
            // Audio within kSettle of the pause is tolerated, so a window no longer than that
            // leaves nothing to look at.
            if (until <= settled || over(t))
                break;
            if (renderedBetween(record, settled, until)) {
                out.append(
                    {Kind::PauseIgnored, QStringLiteral("%1 at %2 (%3): audio still rendered at %4")
                                             .arg(actName(action.act), at(record, t), action.note,
                                                  at(record, *firstRenderAfter(record, settled)))});
            }
            break;
        }
        case Effect::Stop: {
            const qint64 settled = t + ns(kSettle);
            std::optional<qint64> idle;
            for (const auto& publication : record.publications)
                if (publication.atNs >= t && publication.state.phase() == PlaybackPhase::Idle) {
                    idle = publication.atNs;
                    break;
                }
            // A stop can fail twice, by a late or absent idle state and by audio after the
            // settling time. Neither is judged if another effect came before that time had passed.
            if (until > settled && (!idle || *idle > settled))
                out.append({Kind::StopIgnored,
                            QStringLiteral("stop at %1: idle %2")
                                .arg(at(record, t),
                                     idle ? QStringLiteral("published at ") + at(record, *idle)
                                          : QStringLiteral("never published"))});
            if (until > settled && renderedBetween(record, settled, until))
                out.append(
                    {Kind::StopIgnored,
                     QStringLiteral("stop at %1: audio still rendered at %2")
                         .arg(at(record, t), at(record, *firstRenderAfter(record, settled)))});
            break;
        }
        case Effect::Start:
            break;
        }
    }
}

// What the server played against what it was sent: a sound heard with a skip or a repeat
// inside it, or without its start.
void checkHeard(const ScheduleRecord& record, QList<StressFailure>& out) {
    if (!record.heardRuns)
        return;
    const auto& runs = *record.heardRuns;
    QStringList glitches;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const MarkReader::Run& run = runs[i];
        const double edge = double(run.rate) * duration<double>(kEdge).count();
        // A run that begins within kEdge of the sound's start counts as a proper start, so only
        // runs beginning further in are looked at.
        if (run.firstIndex <= edge)
            continue;
        const bool continues = i > 0 && runs[i - 1].mark == run.mark;
        // Distance from the frame that should have come next: after frame 4799, a start at 5040
        // gives 240 skipped, and one at 4700 gives -100, so 100 repeated.
        const double jump = continues ? run.firstIndex - runs[i - 1].lastIndex - 1 : 0;
        glitches << (continues
                         ? QStringLiteral("%1 %2 %3 frames at frame %4 (%5)")
                               .arg(label(record, run.mark), jump > 0 ? QStringLiteral("skipped")
                                                                      : QStringLiteral("repeated"))
                               .arg(std::abs(jump))
                               .arg(runs[i - 1].lastIndex)
                               .arg(at(record, run.spans.first().firstNs))
                         : QStringLiteral("%1 heard from frame %2 (%3)")
                               .arg(label(record, run.mark))
                               .arg(run.firstIndex)
                               .arg(at(record, run.spans.first().firstNs)));
    }
    if (!glitches.isEmpty())
        out.append({Kind::HeardGlitch, QStringLiteral("%1 times: ").arg(glitches.size()) +
                                           glitches.mid(0, 4).join(QStringLiteral("; "))});
}

} // namespace

// Adds up the stretches from a pause to the session's next action with another effect, whichever
// it is; this relies on actions being in time order. Pauses at 100 and 150 ms and a resume at 300
// ms give 200 ms, as the second pause doesn't restart the count.
qint64 ScheduleChecks::pausedNs(const ScheduleRecord& record, int s, qint64 until) {
    qint64 total = 0;
    std::optional<qint64> since;
    for (const ScheduleRecord::Action& action : record.actions) {
        if (action.session != s || action.atNs > until)
            continue;
        if (action.effect == Effect::Pause) {
            if (!since)
                since = action.atNs;
        } else if (since) {
            total += action.atNs - *since;
            since.reset();
        }
    }
    // A pause still open counts up to until, also when its resume came later and was skipped
    // above.
    if (since)
        total += until - *since;
    return total;
}

QList<StressFailure> ScheduleChecks::check(const ScheduleRecord& record) {
    QList<StressFailure> out;
    // Must come before the checks: checkTiming takes the last session by index and would ask for
    // session -1.
    if (record.sessions.isEmpty())
        return {{Kind::Stalled, QStringLiteral("no session was started")}};
    for (const auto& publication : record.publications)
        if (publication.state.errorMessage())
            out.append({Kind::Error,
                        QStringLiteral("published at %1: %2")
                            .arg(at(record, publication.atNs), describeState(publication.state))});
    const auto bySession = runsBySession(record);
    for (int s = 0; s < record.sessions.size(); ++s)
        checkSounds(record, s, bySession[s], out);
    checkTiming(record, out);
    checkControls(record, out);
    checkHeard(record, out);
    if (record.formatError)
        out.append({Kind::Unreadable, *record.formatError});
    // Converted audio may blur a few frames where one sound meets the next.
    const qint64 rate = record.runs.isEmpty() ? 48000 : record.runs.first().rate;
    // Each boundary of a run may blur by kEdge, the two outer ends included, so three runs give
    // four allowances. At 48000 frames a second, each is 48 frames per millisecond of kEdge.
    const qint64 allowance = rate * kEdge.count() / 1000 * (record.runs.size() + 1);
    if (record.unrecognisedFrames > allowance)
        out.append({Kind::Unreadable, QStringLiteral("%1 rendered frames belong to no sound")
                                          .arg(record.unrecognisedFrames)});
    return out;
}

QString ScheduleChecks::kindName(StressFailure::Kind kind) {
    switch (kind) {
    case Kind::Error:
        return QStringLiteral("error published");
    case Kind::NoAdvance:
        return QStringLiteral("no advance after resume");
    case Kind::Late:
        return QStringLiteral("completed late");
    case Kind::Stalled:
        return QStringLiteral("never completed");
    case Kind::Sequence:
        return QStringLiteral("wrong sounds");
    case Kind::Cut:
        return QStringLiteral("sound cut");
    case Kind::PauseIgnored:
        return QStringLiteral("pause ignored");
    case Kind::StopIgnored:
        return QStringLiteral("stop ignored");
    case Kind::Unreadable:
        return QStringLiteral("unreadable output");
    case Kind::HeardGlitch:
        return QStringLiteral("glitch heard");
    }
    // Reached only by a value outside the cases above; with no default there, a compiler can warn
    // about a kind left without a name.
    return {};
}

QString ScheduleChecks::timeline(const ScheduleRecord& record) {
    QList<std::pair<qint64, QString>> lines;
    for (qsizetype s = 0; s < record.sessions.size(); ++s) {
        QStringList sounds;
        for (const auto& sound : record.sessions[s].sounds)
            sounds << QStringLiteral("%1 (%2 ms)")
                          .arg(label(record, sound.mark))
                          .arg(lengthNs(sound) / 1'000'000);
        lines.append({record.sessions[s].startNs,
                      QStringLiteral("session %1 starts: %2").arg(s + 1).arg(sounds.join(", "))});
    }
    for (const auto& action : record.actions)
        lines.append({action.atNs,
                      QStringLiteral("%1%2 (%3)")
                          .arg(action.move < 0 ? QStringLiteral("closing ")
                                               : QStringLiteral("move %1: ").arg(action.move + 1))
                          .arg(actName(action.act), action.note)});
    // Holds the last publication printed, so successive states with the same phase, playing flag
    // and cycle leave one line. A state with an error is printed even if nothing else changed.
    std::optional<PlaybackState> before;
    for (const auto& publication : record.publications) {
        const PlaybackState& state = publication.state;
        // Position ticks say nothing new here.
        if (before && before->phase() == state.phase() &&
            before->isPlaying() == state.isPlaying() &&
            before->currentCycle() == state.currentCycle() && !state.errorMessage())
            continue;
        before = state;
        lines.append({publication.atNs, QStringLiteral("published ") + describeState(state)});
    }
    for (const auto& report : record.playerReports)
        lines.append({report.atNs, QStringLiteral("player ") + describePlayer(report.state)});
    for (const auto& run : record.runs)
        lines.append(
            {run.spans.first().firstNs, QStringLiteral("rendered ") + describeRun(record, run)});
    if (record.heardRuns)
        for (const auto& run : *record.heardRuns)
            lines.append(
                {run.spans.first().firstNs, QStringLiteral("heard ") + describeRun(record, run)});
    // Stable, so entries with the same time keep the order in which they were collected: session
    // start, action, publication, player report, rendered run, heard run.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& [t, text] : lines)
        out << QStringLiteral("    %1 %2").arg(at(record, t), -11).arg(text);
    // Added after the sort, so it closes the text even if an entry carries a later time.
    out << QStringLiteral("    %1 run ends").arg(at(record, record.endNs), -11);
    return out.join(QLatin1Char('\n'));
}
