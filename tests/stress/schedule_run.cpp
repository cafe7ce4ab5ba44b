/*
 * Plays a schedule's moves against a player and its handler, and records every action, player
 * report and published state with its time. Each move goes round one loop: arm waits for the
 * anchor, fire takes it as met, runSteps carries out the steps through act, then arm takes the
 * next move. Anchors are met by the player's reports, by a timer, or by polling the frames heard.
 * A separate timer, watch, ends the run once the last session is over and its sound has settled,
 * or gives up on it. All of it runs in one event loop, so m_armed and m_nextMove need no locks,
 * but a callback may arrive after the state it was meant for has changed.
 */
#include "schedule_run.h"

#include "mark_sink.h"
#include "platform/gst_audio_player.h"
#include "schedule_checks.h"
#include "services/blessing_audio_handler.h"

#include <algorithm>
#include <climits>

using namespace std::chrono;
using Kind = StressAnchor::Kind;
using Effect = ScheduleRecord::Effect;

namespace {

// Once the session is over, audio already on its way still plays out before the run ends.
constexpr qint64 kSettleNs = 400'000'000;
// How long past the session's own allowance the run waits before it gives up on it.
constexpr qint64 kGraceNs = 3'000'000'000;
// While paused, sound events cannot come; a move waiting for one happens anyway after this.
constexpr qint64 kPausedAnchorNs = 1'000'000'000;
// A frame older than this means the output is not playing now.
constexpr qint64 kPlayingNs = 50'000'000;

// Rounds up, so a timer does not fire before its time: 1,200,000 ns becomes 2 ms. A time already
// past gives 0, which fires on the next pass of the event loop.
int toMs(qint64 nanoseconds) {
    return int(std::max<qint64>(0, (nanoseconds + 999'999) / 1'000'000));
}

} // namespace

ScheduleRun::ScheduleRun(StressSchedule schedule, const MarkedSounds& sounds, Output output,
                         QObject* parent)
    : QObject(parent)
    , m_schedule(std::move(schedule))
    , m_sounds(sounds)
    , m_output(std::move(output)) {
    // Qt's default coarse timers may be off by about 5%, too much for anchors given in
    // milliseconds.
    for (QTimer* timer : {&m_anchorTimer, &m_pollTimer, &m_watchTimer})
        timer->setTimerType(Qt::PreciseTimer);
    m_anchorTimer.setSingleShot(true);
    m_pollTimer.setInterval(2);
    m_watchTimer.setInterval(20);
    connect(&m_pollTimer, &QTimer::timeout, this, &ScheduleRun::pollBeforeEnd);
    connect(&m_watchTimer, &QTimer::timeout, this, &ScheduleRun::watch);
}

// Readers are registered by name, and a later run on the same output uses the same names. The old
// run must therefore be destroyed before the next one starts, or it would forget the new one's
// reader.
ScheduleRun::~ScheduleRun() {
    MarkSink::forget(m_output.markName);
    if (!m_output.heardName.isEmpty())
        MarkSink::forget(m_output.heardName);
}

void ScheduleRun::start() {
    m_reader = MarkSink::readerFor(m_output.markName);
    // Without a sound server both pointers hold the same reader; finish tells the two cases apart
    // by comparing them.
    m_heard = m_output.heardName.isEmpty() ? m_reader : MarkSink::readerFor(m_output.heardName);
    m_player = m_output.player.get();
    m_handler = m_output.handler.get();
    m_record.seed = m_schedule.seed;
    m_record.originNs = MarkReader::nowNs();
    m_lastStepNs = m_record.originNs;

    // Loading reports number the sounds by the size of m_runAtLoad, completions by m_completions,
    // both from 0 within the session. If run 4 was the last one heard when a sound loads, 5 is
    // noted as the first run that can be its own.
    connect(m_player, &AudioPlayer::playerStateChanged, this, [this](PlayerState state) {
        const qint64 now = MarkReader::nowNs();
        m_record.playerReports.append({now, state});
        Kind reported;
        int count = 0;
        if (state.processingState == ProcessingState::Loading) {
            const auto last = m_heard->lastFrame();
            reported = Kind::Loading;
            count = int(m_runAtLoad.size());
            m_runAtLoad << (last ? last->run + 1 : 0);
        } else if (state.processingState == ProcessingState::Completed) {
            reported = Kind::Completion;
            // Counted up even when no move is armed, because arm and pollBeforeEnd later compare
            // the totals with their anchor's sound.
            count = m_completions++;
        } else {
            return;
        }
        if (!m_armed)
            return;
        // The index is valid here, as arm sets m_armed only after checking that a move is left.
        const StressAnchor& anchor = m_schedule.moves[m_nextMove].anchor;
        if (anchor.kind == reported && anchor.sound == count) {
            // Disarmed before the timer starts, so a further report cannot connect a second call
            // to the same timer.
            m_armed = false;
            const QString note = QStringLiteral("armed by the player's report");
            m_anchorTimer.callOnTimeout(this, [this, note] { fire(note); });
            m_anchorTimer.start(anchor.ms);
        }
    });
    connect(m_handler, &BlessingAudioHandler::playbackStateChanged, this,
            [this](const PlaybackState& state) {
                const qint64 now = MarkReader::nowNs();
                m_record.publications.append({now, state});
                auto& session = m_record.sessions.last();
                // A session is appended before the handler is asked to start it, so last() exists
                // even if the handler publishes during that call. Only the first Complete counts
                // as the completion time.
                if (state.phase() == PlaybackPhase::Complete && !session.completeNs)
                    session.completeNs = now;
            });

    // Armed before the session starts, so that a load reported during the start itself can already
    // meet the first move's anchor. A first move timed from the previous one counts from the run's
    // origin.
    arm();
    startSession(m_schedule.first);
    m_watchTimer.start();
}

// The record and the per-session counters are set up before the handler is called, since reports
// that come during the call must count from 0 for the new session. An asset with no marked sound
// is expected as mark 0 with 0 frames.
void ScheduleRun::startSession(const SessionPlan& plan) {
    ScheduleRecord::Session session;
    session.plan = plan;
    for (const QString& asset : plan.sounds()) {
        const MarkedSounds::Sound* sound = m_sounds.byAsset(asset);
        session.sounds.append(
            {asset, sound ? sound->mark : 0, sound ? sound->frames : 0, MarkedSounds::kRate});
    }
    session.startNs = MarkReader::nowNs();
    m_record.sessions.append(session);
    m_completions = 0;
    m_runAtLoad.clear();
    m_paused = false;
    m_pausedSince.reset();
    m_overSince.reset();
    // Runs on by itself: QCoro tasks start at once and own their frame.
    m_handler->startSession(plan.config(), std::nullopt);
}

// Waits for the next move's anchor; one that has passed already fires at once.
void ScheduleRun::arm() {
    // Each wait connects its own lambda to the shared timer; without the disconnect, old ones
    // would fire along with the new one.
    m_anchorTimer.stop();
    m_anchorTimer.disconnect();
    m_pollTimer.stop();
    m_armed = false;
    if (m_nextMove >= m_schedule.moves.size()) {
        afterMoves();
        return;
    }
    const StressAnchor& anchor = m_schedule.moves[m_nextMove].anchor;
    // Fires from the event loop rather than directly, as arm is itself called by runSteps and a
    // row of late moves would otherwise nest ever deeper.
    const auto late = [&](const QString& what) {
        QTimer::singleShot(0, this, [this, what] { fire(QStringLiteral("late: ") + what); });
    };
    switch (anchor.kind) {
    case Kind::AfterPrevious: {
        // Counted from the end of the previous move: with an anchor of 50 ms and 20 ms gone since,
        // the timer gets 30 ms.
        const qint64 wait = m_lastStepNs + qint64(anchor.ms) * 1'000'000 - MarkReader::nowNs();
        m_anchorTimer.callOnTimeout(this, [this] { fire(QStringLiteral("on time")); });
        m_anchorTimer.start(toMs(wait));
        return;
    }
    case Kind::Loading:
        // Sounds count from 0, so two loads mean that sounds 0 and 1 have loaded, and an anchor on
        // sound 1 is late.
        if (m_runAtLoad.size() > anchor.sound)
            return late(QStringLiteral("the sound had loaded already"));
        break;
    case Kind::Completion:
        if (m_completions > anchor.sound)
            return late(QStringLiteral("the sound had completed already"));
        break;
    case Kind::BeforeEnd:
        m_pollTimer.start();
        break;
    }
    // Not reached by AfterPrevious, whose timer runs on through a pause; watch therefore forces
    // only moves that wait for a sound.
    m_armed = true;
}

// Foretells the end of sound k from the latest frame heard, and fires anchor.ms before it. The
// estimate is made anew at each poll, so a pause or a delay along the way moves it.
void ScheduleRun::pollBeforeEnd() {
    const StressAnchor& anchor = m_schedule.moves[m_nextMove].anchor;
    const auto frame = m_heard->lastFrame();
    const qint64 now = MarkReader::nowNs();
    const int k = anchor.sound;
    const auto& expected = m_record.sessions.last().sounds;
    const auto passed = [&] {
        m_pollTimer.stop();
        m_armed = false;
        fire(QStringLiteral("late: the sound had ended already"));
    };
    // One completion past k is still allowed, because the player may report the end of a sound
    // before its last frames are heard.
    if (m_completions > k + 1 || k >= expected.size())
        return passed();
    // Heard now, while playing: a run of the sound's own that started after its load (not the
    // tail of an earlier sound with the same content).
    if (m_completions < k || m_runAtLoad.size() <= k || !frame || now - frame->atNs > kPlayingNs)
        return;
    // With loads noted at runs 0, 1 and 2, sound 1 owns run 1 only: from its own load up to the
    // next one. The mark alone would not do, as a session may play the same content twice.
    const bool own = frame->mark == expected[k].mark && frame->run >= m_runAtLoad[k] &&
                     (m_runAtLoad.size() <= k + 1 || frame->run < m_runAtLoad[k + 1]);
    if (!own) {
        // The sound has passed once a run of the next sound is heard. If that one has not loaded,
        // INT_MAX keeps the test false and polling goes on.
        if (m_completions == k + 1 && frame->run >= m_runAtLoad.value(k + 1, INT_MAX))
            passed();
        return;
    }
    const MarkedSounds::Sound* sound = m_sounds.byMark(frame->mark);
    // The frames still to come, turned into time and added to when this one was heard. At a rate
    // of 48,000, for example, 4,800 frames left mean an end 100 ms after it.
    const qint64 end =
        frame->atNs + qint64((double(sound->frames) - frame->index) * 1e9 / MarkedSounds::kRate);
    const qint64 wait = end - qint64(anchor.ms) * 1'000'000 - now;
    // Further off than 20 ms, the next poll estimates again; nearer than that, the timer takes
    // over for a finer hit than the polling interval gives.
    if (wait > 20'000'000)
        return;
    m_pollTimer.stop();
    m_armed = false;
    const QString note = QStringLiteral("frame %1 of %2 rendered, the sound ending in %3 ms")
                             .arg(frame->index)
                             .arg(sound->frames)
                             .arg(double(end - now) / 1e6, 0, 'f', 1);
    if (wait <= 1'000'000) {
        fire(note);
        return;
    }
    m_anchorTimer.callOnTimeout(this, [this, note] { fire(note); });
    m_anchorTimer.start(toMs(wait));
}

// A queued late call or a timer may still arrive after finish, hence the check. Timer and polling
// are cleared so that nothing else fires while the steps run.
void ScheduleRun::fire(const QString& note) {
    if (m_done)
        return;
    m_anchorTimer.disconnect();
    m_pollTimer.stop();
    m_armed = false;
    m_note = note;
    runSteps(0);
}

// The first step's own gap is not waited for, since the anchor has set its time. After a gap the
// method is entered again at step i, which is then the first and so does not wait twice.
void ScheduleRun::runSteps(qsizetype from) {
    const QList<StressStep>& steps = m_schedule.moves[m_nextMove].steps;
    for (qsizetype i = from; i < steps.size(); ++i) {
        if (i > from && steps[i].gapMs > 0) {
            QTimer::singleShot(milliseconds(steps[i].gapMs), Qt::PreciseTimer, this, [this, i] {
                if (!m_done)
                    runSteps(i);
            });
            return;
        }
        act(steps[i]);
    }
    // Moved on only after the last step, so act and progress name the right move during the gaps
    // between steps.
    ++m_nextMove;
    m_lastStepNs = MarkReader::nowNs();
    arm();
}

// Each action is recorded before the handler is called, so that whatever the handler publishes
// during the call comes after it in time.
void ScheduleRun::act(const StressStep& step) {
    const qint64 now = MarkReader::nowNs();
    ScheduleRecord::Action action;
    action.atNs = now;
    action.act = step.act;
    action.move = int(m_nextMove);
    action.session = int(m_record.sessions.size()) - 1;
    // The first step says how its anchor was met, the others how soon they followed.
    action.note = m_note.isEmpty() ? QStringLiteral("+%1 ms").arg(step.gapMs) : m_note;
    m_note.clear();
    const auto pause = [&] {
        action.effect = Effect::Pause;
        // A second pause in a row keeps the first one's time, from which watch measures how long
        // the session has been paused.
        if (!m_paused)
            m_pausedSince = now;
        m_paused = true;
    };
    const auto resume = [&] {
        action.effect = Effect::Resume;
        m_paused = false;
        m_pausedSince.reset();
    };
    switch (step.act) {
    case StressAct::Pause:
        pause();
        m_record.actions.append(action);
        m_handler->pausePlayback();
        return;
    case StressAct::MediaPause:
        pause();
        m_record.actions.append(action);
        m_handler->pause();
        return;
    case StressAct::Resume:
        resume();
        m_record.actions.append(action);
        m_handler->resumePlayback();
        return;
    case StressAct::MediaPlay:
        resume();
        m_record.actions.append(action);
        m_handler->play();
        return;
    case StressAct::MediaClick:
        // The button pauses what the media session shows as playing.
        if (m_handler->mediaPlaybackState().playing)
            pause();
        else
            resume();
        action.note +=
            action.effect == Effect::Pause ? QStringLiteral(", pauses") : QStringLiteral(", plays");
        m_record.actions.append(action);
        m_handler->click();
        return;
    case StressAct::Stop:
        action.effect = Effect::Stop;
        m_paused = false;
        m_pausedSince.reset();
        m_record.actions.append(action);
        // Set before the call, so the session already counts as over while the handler stops.
        m_record.sessions.last().stopNs = now;
        m_handler->stopPlayback();
        return;
    case StressAct::NewSession:
        action.effect = Effect::Start;
        m_record.actions.append(action);
        startSession(step.plan.value_or(m_schedule.first));
        // The action belongs to the session it started.
        m_record.actions.last().session = int(m_record.sessions.size()) - 1;
        return;
    }
}

// A session left paused would not complete by itself, and because paused time extends the
// allowance in watch, the run would not give up on it either. One closing resume lets it play to
// its end.
void ScheduleRun::afterMoves() {
    if (m_closing)
        return;
    m_closing = true;
    if (!m_paused)
        return;
    QTimer::singleShot(milliseconds(m_schedule.closingResumeMs), Qt::PreciseTimer, this, [this] {
        // Checked again, as the session may have ended during the wait.
        if (m_done || sessionOver())
            return;
        m_record.actions.append({0, StressAct::Resume, Effect::Resume,
                                 int(m_record.sessions.size()) - 1, -1,
                                 QStringLiteral("left paused by the last move")});
        m_record.actions.last().atNs = MarkReader::nowNs();
        m_paused = false;
        m_pausedSince.reset();
        m_handler->resumePlayback();
    });
}

bool ScheduleRun::sessionOver() const {
    const auto& session = m_record.sessions.last();
    return session.completeNs || session.stopNs;
}

qint64 ScheduleRun::pausedSoFar(qint64 now) const {
    return ScheduleChecks::pausedNs(m_record, int(m_record.sessions.size()) - 1, now);
}

// Has three outcomes: a session that is over ends the run after the settling time, a move stuck
// behind a pause is forced, and a session past its allowance is given up.
void ScheduleRun::watch() {
    if (m_done)
        return;
    const qint64 now = MarkReader::nowNs();
    const bool movesLeft = m_nextMove < m_schedule.moves.size();
    if (sessionOver()) {
        // A move waiting for a sound of a session that is over waits in vain.
        if (movesLeft && m_armed) {
            // Skips all the moves that are left. A move between two of its steps is not armed, so
            // it is carried out first and may still start a new session.
            m_nextMove = m_schedule.moves.size();
            arm();
        }
        if (m_nextMove >= m_schedule.moves.size()) {
            if (!m_overSince)
                m_overSince = now;
            if (now - *m_overSince >= kSettleNs)
                finish(std::nullopt);
        }
        return;
    }
    if (m_armed && m_pausedSince && now - *m_pausedSince > kPausedAnchorNs) {
        m_armed = false;
        fire(QStringLiteral("forced: the session stayed paused"));
        return;
    }
    const auto& session = m_record.sessions.last();
    qint64 soundsNs = 0;
    for (const auto& sound : session.sounds)
        soundsNs += sound.frames * 1'000'000'000 / sound.rate;
    // For 10 s of sounds and 2 s of pauses, the run waits 10 + 2 + 0.25 + 3 = 15.25 s from the
    // session's start.
    const qint64 allowed = soundsNs + pausedSoFar(now) +
                           nanoseconds(ScheduleChecks::kCompletionSlack).count() + kGraceNs;
    if (now - session.startNs > allowed)
        finish(QStringLiteral("gave up %1 ms after the start")
                   .arg((now - session.startNs) / 1'000'000));
}

// Takes what the readers hold at this moment. The signal comes last, when the record is complete
// and no report can change it any more.
void ScheduleRun::finish(std::optional<QString> gaveUp) {
    m_done = true;
    m_watchTimer.stop();
    m_pollTimer.stop();
    m_anchorTimer.stop();
    m_record.gaveUp = std::move(gaveUp);
    m_record.endNs = MarkReader::nowNs();
    m_record.runs = m_reader->runs();
    if (m_heard != m_reader)
        m_record.heardRuns = m_heard->runs();
    m_record.unrecognisedFrames = m_reader->unrecognisedFrames();
    if (const auto error = m_reader->formatError())
        m_record.formatError = error;
    // Audio after this is no longer looked at.
    m_player->disconnect(this);
    m_handler->disconnect(this);
    emit finished();
}

QString ScheduleRun::progress() const {
    QString where = m_nextMove < m_schedule.moves.size()
                        ? QStringLiteral("waiting for move %1 (%2)")
                              .arg(m_nextMove + 1)
                              .arg(m_schedule.moves[m_nextMove].anchor.describe())
                        : QStringLiteral("after its moves");
    if (!m_record.publications.isEmpty()) {
        const PlaybackState& state = m_record.publications.last().state;
        where += QStringLiteral(", last published phase %1 %2")
                     .arg(QVariant::fromValue(state.phase()).toString(),
                          state.isPlaying() ? QStringLiteral("playing") : QStringLiteral("paused"));
    }
    return QStringLiteral("seed %1: %2").arg(m_schedule.seed).arg(where);
}
