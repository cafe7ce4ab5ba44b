/*
 * Turns a seed into a reproducible list of timed presses and prints that list as text. Generation
 * draws everything from one Dice in a fixed order, so adding, removing or reordering a draw
 * changes what existing seeds produce. It picks a first session, then builds moves one by one
 * while tracking what the session should be doing, and that tracked state decides which anchors
 * and presses the next move may use. Each new session joins the list of earlier plans, which later
 * plans are checked against.
 */
#include "stress_schedule.h"

#include "constants/duration_preset.h"
#include "models/formulas.h"

#include <QStringList>

#include <algorithm>
#include <random>

using namespace std::chrono_literals;

namespace {

const QString gongAsset = QStringLiteral("assets/audio/gong.mp3");

// The engine's output is fixed by the standard; the distributions' is not, so none are used.
class Dice {
public:
    explicit Dice(quint64 seed)
        : m_engine(seed) {}
    // Maps the raw engine value onto lo..hi with both ends included: pick(0, 5) takes the
    // remainder by 6. Needs hi >= lo, since hi == lo - 1 would divide by zero.
    int pick(int lo, int hi) { return lo + int(m_engine() % quint64(hi - lo + 1)); }
    bool chance(int percent) { return pick(0, 99) < percent; }
    // The list must not be empty, because pick(0, -1) has no valid range. An entry listed twice is
    // twice as likely to come up.
    template <class T> T of(const QList<T>& items) { return items[pick(0, int(items.size()) - 1)]; }

private:
    std::mt19937_64 m_engine;
};

// Empty both when the plan has no formula and when its id is not found; sounds() then leaves the
// formula out of the cycle.
QString formulaAsset(const SessionPlan& plan) {
    if (!plan.formulaId)
        return {};
    const Formula* formula = findFormula(*plan.formulaId);
    return formula ? formula->variant(plan.male).audioAsset : QString();
}

// A plan whose formula and music differ from those of the plans before it, so a sink can tell
// which session each sound belongs to.
SessionPlan randomPlan(Dice& dice, const QList<SessionPlan>& before) {
    // Music is looked up by cycle length, so leaving out lengths already used is what keeps the
    // music apart. At least one length must remain: a schedule can hold seven plans, the first and
    // one for each of six moves.
    QList<int> lengths;
    for (const DurationPreset& preset : durationPresets()) {
        const int seconds = int(preset.durationSeconds());
        if (std::none_of(before.begin(), before.end(),
                         [&](const SessionPlan& p) { return p.cycleSeconds == seconds; }))
            lengths << seconds;
    }
    SessionPlan plan;
    plan.cycleSeconds = dice.of(lengths);
    plan.repetitions = dice.pick(1, 3);
    plan.gong = dice.chance(50);
    plan.thanksgiving = dice.chance(50);
    if (dice.chance(70)) {
        // Compares the recordings rather than the ids, so the same formula in the other voice is
        // accepted if its asset differs. An accepted candidate sets formulaId, which ends the
        // loop; after 20 clashes the plan simply stays without a formula.
        for (int attempt = 0; attempt < 20 && !plan.formulaId; ++attempt) {
            SessionPlan candidate = plan;
            candidate.formulaId = formulas()[dice.pick(0, int(formulas().size()) - 1)].id();
            candidate.male = dice.chance(50);
            const QString asset = formulaAsset(candidate);
            if (std::none_of(before.begin(), before.end(),
                             [&](const SessionPlan& p) { return formulaAsset(p) == asset; }))
                plan = candidate;
        }
    }
    return plan;
}

// The first step fires right at the anchor and uses no draw; later ones follow 0 to 5 ms apart.
// The plan stays unset here, and generate() fills it in for a new session.
QList<StressStep> steps(Dice& dice, QList<StressAct> acts) {
    QList<StressStep> out;
    for (StressAct act : acts)
        out.append({act, out.isEmpty() ? 0 : dice.pick(0, 5), std::nullopt});
    return out;
}

} // namespace

SessionConfig SessionPlan::config() const {
    return SessionConfig(std::chrono::seconds(cycleSeconds), repetitions, formulaId, gong,
                         thanksgiving, false, male, false);
}

// The positions in this list are the sound numbers the anchors use. Two repetitions with formula,
// gong and thanksgiving give 2 x 3 + 1 = 7 sounds, numbered 0 to 6. Music is added even when the
// lookup finds nothing, so each repetition counts for at least one sound.
QStringList SessionPlan::sounds() const {
    QStringList out;
    const QString formula = formulaAsset(*this);
    const QString music = musicAssetByCycleSeconds(cycleSeconds).value_or(QString());
    for (int cycle = 0; cycle < repetitions; ++cycle) {
        if (!formula.isEmpty())
            out << formula;
        out << music;
        if (gong)
            out << gongAsset;
    }
    if (thanksgiving)
        out << thanksgivingFormulaAsset;
    return out;
}

// For example, "2 x [45s music], gong" for two repetitions without a formula.
QString SessionPlan::describe() const {
    return QStringLiteral("%1 x [%2%3s music]%4%5")
        .arg(repetitions)
        .arg(formulaId ? *formulaId + (male ? QStringLiteral("/m ") : QStringLiteral("/f "))
                       : QString())
        .arg(cycleSeconds)
        .arg(gong ? QStringLiteral(", gong") : QString())
        .arg(thanksgiving ? QStringLiteral(", thanksgiving") : QString());
}

QString StressAnchor::describe() const {
    switch (kind) {
    case Kind::AfterPrevious:
        return QStringLiteral("%1 ms after the previous move").arg(ms);
    case Kind::Loading:
        return QStringLiteral("%1 ms after sound %2 starts loading").arg(ms).arg(sound);
    case Kind::Completion:
        return QStringLiteral("%1 ms after sound %2 reports completion").arg(ms).arg(sound);
    case Kind::BeforeEnd:
        return QStringLiteral("%1 ms before the end of sound %2").arg(ms).arg(sound);
    }
    // Reached only by a value outside the enum.
    return {};
}

QString actName(StressAct act) {
    switch (act) {
    case StressAct::Pause:
        return QStringLiteral("pause");
    case StressAct::Resume:
        return QStringLiteral("resume");
    case StressAct::Stop:
        return QStringLiteral("stop");
    case StressAct::NewSession:
        return QStringLiteral("new session");
    case StressAct::MediaPlay:
        return QStringLiteral("media Play");
    case StressAct::MediaPause:
        return QStringLiteral("media Pause");
    case StressAct::MediaClick:
        return QStringLiteral("media PlayPause");
    }
    return {};
}

StressSchedule StressSchedule::generate(quint64 seed) {
    using A = StressAct;
    using K = StressAnchor::Kind;
    Dice dice(seed);
    StressSchedule schedule;
    schedule.seed = seed;
    schedule.first = randomPlan(dice, {});
    QList<SessionPlan> plans{schedule.first};

    // What the schedule expects at each move; the run itself may differ, and an anchor that
    // has passed already fires at once.
    int soundCount = int(schedule.first.sounds().size());
    // The sound expected to be playing, as an index into the current plan's sounds(). Together
    // with paused and live it steers the choices below.
    int current = 0;
    bool paused = false;
    bool live = true;
    const int moveCount = dice.pick(1, 6);
    for (int m = 0; m < moveCount; ++m) {
        StressMove move;
        if (!live) {
            // After a stop only a new session makes sense: half the time one follows within 300
            // ms, otherwise the schedule ends with fewer moves than drawn.
            if (!dice.chance(50))
                break;
            move.anchor = {K::AfterPrevious, 0, dice.pick(0, 300)};
            move.steps = steps(dice, {A::NewSession});
        } else {
            // A paused session reaches no sound event: only time moves it on.
            const int r = paused ? 0 : dice.pick(0, 99);
            const int last = soundCount - 1;
            // Looks up to two sounds ahead but never past the last: with four sounds and current
            // 2, a draw of 2 gives 3, not 4.
            const int k = std::min(last, current + dice.pick(0, 2));
            if (r < 20) {
                // Taken by a fifth of the moves while playing and by all of them while paused,
                // where at least 20 ms pass first.
                move.anchor = {K::AfterPrevious, 0, dice.pick(paused ? 20 : 0, 600)};
            } else if (r < 40) {
                // Sound 0 is a loading target only for the schedule's first move; later moves aim
                // at sound 1 or beyond, unless the session has a single sound and the clamp brings
                // it back to 0.
                const int loading = std::min(last, std::max(k, m == 0 ? 0 : 1));
                move.anchor = {K::Loading, loading, dice.pick(0, 15)};
                current = loading;
            } else if (r < 60) {
                move.anchor = {K::Completion, k, dice.pick(0, 8)};
                // Once sound k reports completion the next one is due, so later anchors count from
                // k + 1, or from the last sound if there is none after it.
                current = std::min(last, k + 1);
            } else {
                move.anchor = {K::BeforeEnd, k, dice.pick(0, 100)};
                current = k;
            }
            // Single pauses are listed twice to make them more frequent. The longer entries press
            // several times within a few ms, and some are redundant on purpose, such as resuming
            // what already plays.
            const QList<QList<A>> whenPlaying{{A::Pause},
                                              {A::Pause},
                                              {A::MediaPause},
                                              {A::MediaClick},
                                              {A::Pause, A::Pause},
                                              {A::Pause, A::Resume},
                                              {A::Pause, A::Resume, A::Pause},
                                              {A::MediaClick, A::MediaClick},
                                              {A::Resume, A::Resume},
                                              {A::MediaPlay},
                                              {A::MediaPause, A::MediaPlay}};
            const QList<QList<A>> whenPaused{{A::Resume},
                                             {A::Resume},
                                             {A::MediaPlay},
                                             {A::MediaClick},
                                             {A::Resume, A::Resume},
                                             {A::Resume, A::Pause},
                                             {A::MediaClick, A::MediaClick},
                                             {A::Pause, A::Resume},
                                             {A::MediaPlay, A::MediaClick}};
            // Of 100 values, 0 to 5 stop the session, 6 to 11 replace it and the other 88 use the
            // lists above, whether paused or not.
            const int rare = dice.pick(0, 99);
            if (rare < 6)
                move.steps = steps(dice, {A::Stop});
            else if (rare < 12)
                move.steps = steps(dice, {A::NewSession});
            else
                move.steps = steps(dice, dice.of(paused ? whenPaused : whenPlaying));
        }
        // Carries the expected state over to the next move. Pause, Resume, Pause ends paused,
        // while two clicks return to where they began.
        for (StressStep& step : move.steps) {
            switch (step.act) {
            case A::Pause:
            case A::MediaPause:
                paused = true;
                break;
            case A::Resume:
            case A::MediaPlay:
                paused = false;
                break;
            case A::MediaClick:
                paused = !paused;
                break;
            case A::Stop:
                live = false;
                paused = false;
                break;
            case A::NewSession:
                // Drawn here, after the move's gaps, and added to plans so that later sessions
                // differ from it too. The counters restart because anchors number the sounds of
                // the current session.
                step.plan = randomPlan(dice, plans);
                plans << *step.plan;
                soundCount = int(step.plan->sounds().size());
                current = 0;
                live = true;
                paused = false;
                break;
            }
        }
        schedule.moves << move;
    }
    // Drawn for every schedule, even one that does not end paused.
    schedule.closingResumeMs = dice.pick(20, 300);
    return schedule;
}

QString StressSchedule::describe() const {
    QStringList lines;
    lines << QStringLiteral("seed %1: session %2").arg(seed).arg(first.describe());
    for (qsizetype m = 0; m < moves.size(); ++m) {
        QStringList acts;
        for (const StressStep& step : moves[m].steps) {
            QString text = actName(step.act);
            if (step.plan)
                text += QStringLiteral(" (%1)").arg(step.plan->describe());
            // A first step with no gap prints without a time. Comparing addresses works because
            // the list is const here, so first() does not detach and returns the very element
            // being visited.
            acts << (step.gapMs || &step != &moves[m].steps.first()
                         ? QStringLiteral("+%1 ms %2").arg(step.gapMs).arg(text)
                         : text);
        }
        // The two texts go into one arg() call, so a percent sign in the first cannot be taken for
        // a placeholder of the second.
        lines << QStringLiteral("  move %1, %2: %3")
                     .arg(m + 1)
                     .arg(moves[m].anchor.describe(), acts.join(QStringLiteral(", ")));
    }
    lines << QStringLiteral("  then a resume %1 ms later if left paused").arg(closingResumeMs);
    return lines.join(QLatin1Char('\n'));
}
