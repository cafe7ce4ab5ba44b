/*
 * Runs generated schedules in parallel slots within one event loop until the budget of time or
 * number is spent, then prints a summary. Each slot goes round startNext and done: a rig of player
 * and handler is made or reused, a run plays on it, and its record is checked and reported. On a
 * sound server a new rig first goes through warmUp, which leads back to startNext. m_running
 * counts the slots at work, warm-ups included, and the loop quits when it reaches 0, so each path
 * must lower it once and look for 0 only after trying to start more.
 */
#include "stress_runner.h"

#include "mark_sink.h"
#include "platform/gst_audio_player.h"
#include "schedule_checks.h"
#include "services/blessing_audio_handler.h"
#include "stress_schedule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gst/gst.h>

#include <cstdio>

void StressRunner::print(const QString& text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    // Flushed each time, so the text is out even if the process dies later or its output goes to a
    // pipe.
    std::fflush(stdout);
}

StressRunner::StressRunner(const StressOptions& options, const MarkedSounds& sounds,
                           EventLoopWatchdog& watchdog)
    : m_options(options)
    , m_sounds(sounds)
    , m_watchdog(watchdog) {
    // Started before the servers, so the time they take to come up counts against the budget.
    m_clock.start();
    if (!options.pulse)
        return;
    for (int i = 0; i < options.parallel; ++i) {
        // Each session hears its own server: two in one null sink would mix.
        auto server = std::make_unique<PrivateSoundServer>(MarkedSounds::kRate, 2);
        if (!server->isRunning()) {
            // Leaves fewer servers than slots, while makeRig picks a server by slot: run needs a
            // setup without an error.
            m_setupError = server->error();
            return;
        }
        m_servers.push_back(std::move(server));
    }
}

StressRunner::~StressRunner() = default;

// Returns the exit status: 1 if anything failed, else 0. The loop is entered only with work under
// way, because a quit called before exec has no effect and the loop would then not end.
int StressRunner::run() {
    for (int slot = 0; slot < m_options.parallel; ++slot)
        startNext(slot);
    if (m_running > 0)
        QCoreApplication::exec();
    summarise();
    return m_failed > 0 ? 1 : 0;
}

// Asked only before a start, so schedules already running are played to their end even when the
// time is up.
bool StressRunner::budgetLeft() const {
    if (m_options.schedules && m_started >= *m_options.schedules)
        return false;
    return m_clock.elapsed() < qint64(m_options.seconds * 1000);
}

StressRunner::Rig::~Rig() {
    if (monitor) {
        // GStreamer wants an element in the NULL state before its last reference goes.
        gst_element_set_state(monitor, GST_STATE_NULL);
        gst_object_unref(monitor);
    }
}

std::unique_ptr<StressRunner::Rig> StressRunner::makeRig(int slot) {
    auto rig = std::make_unique<Rig>();
    // A new number for each rig keeps its marks apart from those of the other slots and of earlier
    // rigs.
    const QByteArray name = QByteArray("stress") + QByteArray::number(++m_outputs);
    rig->output.markName = name;
    // With sync=true the sink takes frames at the pace of the clock, as a real output would. The
    // monitor below uses sync=false, since its audio already arrives in real time.
    QString sink = QStringLiteral("marksink name=%1 sync=true").arg(QString::fromLatin1(name));
    if (m_options.pulse) {
        // What the player hands to the server, and what the server plays.
        const PrivateSoundServer& server = *m_servers[slot];
        sink = QStringLiteral("marktap name=%1 ! %2")
                   .arg(QString::fromLatin1(name), server.sinkDescription());
        rig->output.heardName = name + "-heard";
        const QString monitor = QStringLiteral("pulsesrc server=\"%1\" device=%2.monitor ! "
                                               "audio/x-raw,format=S16LE,rate=%3,channels=2 ! "
                                               "marksink name=%4 sync=false")
                                    .arg(server.address(), server.sinkName())
                                    .arg(MarkedSounds::kRate)
                                    .arg(QString::fromLatin1(rig->output.heardName));
        rig->monitor = gst_parse_launch(monitor.toUtf8().constData(), nullptr);
        if (rig->monitor)
            gst_element_set_state(rig->monitor, GST_STATE_PLAYING);
    }
    auto player = std::make_shared<GstAudioPlayer>(m_sounds.path(), sink);
    rig->output.player = player;
    rig->output.handler = std::make_shared<BlessingAudioHandler>(player);
    return rig;
}

// A new stream on the server starts seconds late (its null sink's latency), so before its
// first schedule a player on a sound server plays one plain session, as the app's first
// session would, and the slot waits until the server has played it. The wait polls instead of
// nesting an event loop: the other slots' schedules play meanwhile, and a nested loop would
// hold up their events.
void StressRunner::warmUp(int slot) {
    const Rig& rig = *m_rigs[slot];
    const QByteArray heardName = rig.output.heardName;
    // The lambda below holds this pointer, so the reader outlives the forget call.
    const auto heard = MarkSink::readerFor(heardName);
    rig.output.handler->startSession(SessionPlan{}.config(), std::nullopt);
    // Counted as running, so that run enters the event loop and no other slot quits it during the
    // wait.
    ++m_running;
    auto* poll = new QTimer;
    poll->setInterval(20);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(poll, &QTimer::timeout, poll, [this, slot, poll, heard, heardName, waited] {
        const auto frame = heard->lastFrame();
        // Quiet means that something was heard and the last frame is over 300 ms old. Before the
        // first frame it stays false, so a stream that is slow to start is not taken for one that
        // has ended.
        const bool quiet = frame && MarkReader::nowNs() - frame->atNs > 300'000'000;
        if (!quiet && waited.elapsed() < 10000)
            return;
        if (!quiet)
            print(QStringLiteral("warming up the output: nothing heard within 10 s"));
        poll->deleteLater();
        // The schedule that follows asks for a reader under this same name, so the warm-up's
        // reader is dropped before startNext.
        MarkSink::forget(heardName);
        --m_running;
        startNext(slot);
        if (m_running == 0)
            QCoreApplication::quit();
    });
    poll->start();
}

// Does nothing once the budget is spent; the slot then stays idle, and the caller checks whether
// it was the last.
void StressRunner::startNext(int slot) {
    if (!budgetLeft())
        return;
    // A fresh player for every schedule, so a replay starts as the run did; on a sound
    // server the player stays (it is warmed up once) unless a schedule left it stuck.
    if (!m_options.pulse || !m_rigs[slot]) {
        // When the warm-up calls startNext again, the rig is in place and this branch is passed
        // over.
        m_rigs[slot] = makeRig(slot);
        if (m_options.pulse) {
            warmUp(slot);
            return;
        }
    }
    // Read before m_started goes up: with a first seed of 100 and three schedules started, the
    // next gets 103. A fixed seed is used for every schedule.
    const quint64 seed = m_options.seed ? *m_options.seed : m_options.firstSeed + m_started;
    ++m_started;
    const ScheduleRun::Output output = m_rigs[slot]->output;
    auto* run = new ScheduleRun(StressSchedule::generate(seed), m_sounds, output);
    m_runs[slot] = run;
    ++m_running;
    // The signal is emitted from inside one of the run's own methods, and done deletes the run.
    // Queuing the call lets that method return first.
    QObject::connect(run, &ScheduleRun::finished, run, [this, run, slot] {
        QMetaObject::invokeMethod(
            run, [this, run, slot] { done(run, slot); }, Qt::QueuedConnection);
    });
    updateReport();
    run->start();
}

// Judges a finished run, reports it, and frees the slot for the next one. The run is deleted here,
// so anything needed from it later is copied out first.
void StressRunner::done(ScheduleRun* run, int slot) {
    const QList<StressFailure> failures = ScheduleChecks::check(run->record());
    ++m_finished;
    if (!failures.isEmpty()) {
        ++m_failed;
        m_failedSeeds << run->schedule().seed;
        QStringList kinds;
        for (const StressFailure& failure : failures) {
            const QString kind = ScheduleChecks::kindName(failure.kind);
            // Counts every failure, while m_failed counts the schedule once: two sounds cut in one
            // run add 2 to the kind and 1 to the failed schedules.
            ++m_byKind[kind];
            if (!kinds.contains(kind))
                kinds << kind;
        }
        QStringList lines{QStringLiteral("FAIL seed %1 (%2)")
                              .arg(run->schedule().seed)
                              .arg(kinds.join(QStringLiteral(", ")))};
        for (const StressFailure& failure : failures)
            lines << QStringLiteral("  %1: %2")
                         .arg(ScheduleChecks::kindName(failure.kind), failure.text);
        const ScheduleRecord& record = run->record();
        // Looks up stalls of the machine within the run's own time, as they may account for late
        // or missing audio. They are printed relative to the run's origin, like +120.0 ms.
        const auto stalls = m_stallMonitor.stallsBetween(record.originNs, record.endNs);
        if (!stalls.isEmpty()) {
            ++m_failedDuringStalls;
            QStringList each;
            for (const MachineStallMonitor::Stall& stall : stalls)
                each << QStringLiteral("%1 ms from %2 ms")
                            .arg(double(stall.lengthNs) / 1e6, 0, 'f', 0)
                            .arg(QString::asprintf("%+.1f",
                                                   double(stall.fromNs - record.originNs) / 1e6));
            lines << QStringLiteral("  the machine stalled meanwhile: ") +
                         each.join(QStringLiteral(", "));
        }
        lines << run->schedule().describe() << QStringLiteral("  what happened:")
              << ScheduleChecks::timeline(record);
        print(lines.join(QLatin1Char('\n')));
    } else if (m_options.verbose) {
        print(QStringLiteral("pass ") + run->schedule().describe() + QLatin1Char('\n') +
              ScheduleChecks::timeline(run->record()));
    }
    if (m_finished % 25 == 0)
        print(QStringLiteral("%1 schedules, %2 failed, %3 s")
                  .arg(m_finished)
                  .arg(m_failed)
                  .arg(m_clock.elapsed() / 1000));
    // Taken out before the delete, since updateReport calls every run in this map.
    m_runs.remove(slot);
    const bool stuck = run->record().gaveUp.has_value();
    const quint64 seed = run->schedule().seed;
    delete run;
    // Headless, every schedule gets a new rig. On a server the rig is kept to spare the warm-up,
    // unless the run gave up and the player may be stuck.
    if (stuck || !m_options.pulse)
        m_rigs[slot].reset();
    // replaceServer is called only when the server is dead. If no new one comes up, this slot
    // retires and the others go on.
    if (m_options.pulse && !m_servers[slot]->isRunning() && !replaceServer(slot, seed)) {
        --m_running;
        if (m_running == 0)
            QCoreApplication::quit();
        return;
    }
    --m_running;
    startNext(slot);
    updateReport();
    if (m_running == 0)
        QCoreApplication::quit();
}

// A sound server that died is a failure of its own; the slot goes on with a new one, so one
// crash of the server does not fail every schedule after it.
bool StressRunner::replaceServer(int slot, quint64 seed) {
    // Comes on top of the schedule's own failure, if it had one, so the failed count can exceed
    // the number of finished schedules.
    ++m_failed;
    ++m_byKind[QStringLiteral("sound server died")];
    print(QStringLiteral("FAIL the sound server died during seed %1: %2")
              .arg(seed)
              .arg(m_servers[slot]->deathReport()));
    // The rig's player and monitor are bound to the dead server, so they go before it does.
    // startNext then builds a new rig and warms it up.
    m_rigs[slot].reset();
    m_servers[slot] = std::make_unique<PrivateSoundServer>(MarkedSounds::kRate, 2);
    if (m_servers[slot]->isRunning())
        return true;
    print(QStringLiteral("no new sound server: ") + m_servers[slot]->error());
    return false;
}

// The text is handed over ahead of time, because a blocked event loop could not put it together
// when the watchdog needs it. It shows the state at the last start or end of a schedule.
void StressRunner::updateReport() {
    QStringList lines{QStringLiteral("schedules in progress:")};
    for (ScheduleRun* run : std::as_const(m_runs))
        lines << QStringLiteral("  ") + run->progress() << run->schedule().describe();
    m_watchdog.setReport(lines.join(QLatin1Char('\n')));
}

void StressRunner::summarise() {
    QStringList lines{
        QStringLiteral("%1 schedules in %2 s (%3 sink%4), %5 failed")
            .arg(m_finished)
            .arg(m_clock.elapsed() / 1000)
            .arg(m_options.pulse ? QStringLiteral("PulseAudio null") : QStringLiteral("headless"))
            .arg(m_options.cpuLoad ? QStringLiteral(", one core kept busy") : QString())
            .arg(m_failed)};
    for (auto it = m_byKind.cbegin(); it != m_byKind.cend(); ++it)
        lines << QStringLiteral("  %1: %2").arg(it.key()).arg(it.value());
    if (m_failedDuringStalls > 0)
        lines << QStringLiteral("  of the failed schedules, %1 ran while the machine stalled")
                     .arg(m_failedDuringStalls);
    // Any of these can be given back as the fixed seed to generate the same schedule again. With a
    // fixed seed, it is listed once for each run that failed.
    if (!m_failedSeeds.isEmpty()) {
        QStringList seeds;
        for (quint64 seed : std::as_const(m_failedSeeds))
            seeds << QString::number(seed);
        lines << QStringLiteral("failing seeds: ") + seeds.join(QLatin1Char(' '));
    }
    print(lines.join(QLatin1Char('\n')));
}
