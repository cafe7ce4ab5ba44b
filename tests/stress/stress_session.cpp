// Seeded stress of the real player and sequencer: random sessions with pauses, resumes, stops,
// new sessions and media-control presses at the edges between sounds, checked against what the
// output rendered. Prints every failing schedule with its seed; `--seed N` plays one again.
#include "cpu_load.h"
#include "event_loop_watchdog.h"
#include "mark_sink.h"
#include "marked_sounds.h"
#include "stress_runner.h"
#include "stress_schedule.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <memory>
#include <random>

using namespace std::chrono_literals;

namespace {

// Nullopt with the text to print: the help (exit code 0) or what was wrong (exit code 2).
std::optional<StressOptions> parse(const QStringList& arguments, QString& text, int& exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Seeded stress of the player and sequencer."));
    parser.addHelpOption();
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Play only this schedule (again with "
                                                 "--schedules N)."),
                                  QStringLiteral("N"));
    const QCommandLineOption firstSeed(QStringLiteral("first-seed"),
                                       QStringLiteral("Seed of the first schedule; the next ones "
                                                      "count up (default: random)."),
                                       QStringLiteral("N"));
    const QCommandLineOption schedules(QStringLiteral("schedules"),
                                       QStringLiteral("How many schedules to play."),
                                       QStringLiteral("N"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Start no schedule after this time "
                                                    "(default 30, or none with --schedules)."),
                                     QStringLiteral("S"));
    const QCommandLineOption parallel(QStringLiteral("parallel"),
                                      QStringLiteral("Sessions played at once (default 3)."),
                                      QStringLiteral("N"));
    const QCommandLineOption cpuLoad(QStringLiteral("cpu-load"),
                                     QStringLiteral("Keep one core busy meanwhile."));
    const QCommandLineOption sink(QStringLiteral("sink"),
                                  QStringLiteral("headless (a synchronised fake sink, default) or "
                                                 "pulse (a private PulseAudio null sink)."),
                                  QStringLiteral("kind"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Print every schedule and the app's log."));
    const QCommandLineOption describe(QStringLiteral("describe"),
                                      QStringLiteral("Print the schedule of --seed and exit."));
    parser.addOptions(
        {seed, firstSeed, schedules, seconds, parallel, cpuLoad, sink, verbose, describe});
    // Stands for every early return below except the help, which sets 0. The caller reads it only
    // when no options come back.
    exitCode = 2;
    // parse() reports errors to the caller, whereas process() would print them and exit by itself.
    if (!parser.parse(arguments)) {
        text = parser.errorText();
        return std::nullopt;
    }
    // Checked before the values are read, so asking for help wins over a bad number elsewhere on
    // the command line.
    if (parser.isSet(QStringLiteral("help"))) {
        text = parser.helpText();
        exitCode = 0;
        return std::nullopt;
    }
    StressOptions options;
    bool ok = true;
    const auto number = [&](const QCommandLineOption& option) {
        bool valid = false;
        const qulonglong value = parser.value(option).toULongLong(&valid);
        ok &= valid;
        return value;
    };
    if (parser.isSet(seed))
        options.seed = number(seed);
    // Drawn even when --seed is given. Without --seed, main prints this value, so a random run can
    // be started again from the same first seed.
    options.firstSeed = parser.isSet(firstSeed) ? number(firstSeed) : std::random_device()();
    // A lone --seed plays once; --seed 5 --schedules 20 keeps the count of 20.
    if (parser.isSet(schedules))
        options.schedules = qint64(number(schedules));
    else if (options.seed)
        options.schedules = 1;
    // With a seed or a count but no --seconds, the limit becomes 1e9 seconds, over 31 years, so in
    // practice only the count ends the run.
    if (parser.isSet(seconds))
        options.seconds = parser.value(seconds).toDouble(&ok);
    else if (options.schedules || options.seed)
        options.seconds = 1e9;
    if (parser.isSet(parallel))
        options.parallel = int(number(parallel));
    options.cpuLoad = parser.isSet(cpuLoad);
    // Empty when the option is absent, which the check below accepts and which means headless.
    const QString kind = parser.value(sink);
    options.pulse = kind == QStringLiteral("pulse");
    options.verbose = parser.isSet(verbose);
    options.describeOnly = parser.isSet(describe);
    // Insisting on a seed for --describe is what lets main dereference options->seed there without
    // a check of its own.
    if (!ok || options.parallel < 1 || (!kind.isEmpty() && kind != "pulse" && kind != "headless") ||
        (options.describeOnly && !options.seed)) {
        text = QStringLiteral("invalid options\n") + parser.helpText();
        return std::nullopt;
    }
    return options;
}

} // namespace

// The order matters: options are parsed first because they decide whether to fork the load, the
// fork comes before the application object, and playback objects come last. Exit codes are 0 for
// success or help, 1 for a failed setup or schedule, and 2 for bad options.
int main(int argc, char** argv) {
    // Collected by hand because QCoreApplication::arguments() needs an application object, which
    // does not exist yet.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString text;
    int exitCode = 0;
    const std::optional<StressOptions> options = parse(arguments, text, exitCode);
    if (!options) {
        StressRunner::print(text);
        return exitCode;
    }
    // Forked before any thread exists.
    std::unique_ptr<CpuLoad> load;
    // The time budget plus 60 seconds, with the budget capped at an hour: the default 30 gives 90,
    // and the 1e9 of a counted run gives 3660. The cap also keeps the conversion to int in range.
    if (options->cpuLoad)
        load = std::make_unique<CpuLoad>(int(std::min(options->seconds, 3600.0)) + 60);

    QCoreApplication app(argc, argv);
    // Needs no sounds, sink or runner, so it leaves before any of them is set up.
    if (options->describeOnly) {
        StressRunner::print(StressSchedule::generate(*options->seed).describe());
        return 0;
    }
    // Turns off the app's own log categories, leaving the runner's reports readable; --verbose
    // keeps them.
    if (!options->verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("velamor.*=false"));
    MarkSink::registerElements();
    const MarkedSounds sounds;
    if (!sounds.isValid()) {
        StressRunner::print(QStringLiteral("FAIL: cannot write the test sounds"));
        return 1;
    }
    EventLoopWatchdog watchdog(10s);
    // The runner keeps references to the options, the sounds and the watchdog. They are declared
    // before it, so they are destroyed after it.
    StressRunner runner(*options, sounds, watchdog);
    // A constructor cannot return an error, so the runner stores it; it has to be checked before
    // run().
    if (const auto setup = runner.setupError()) {
        StressRunner::print(QStringLiteral("FAIL: ") + *setup);
        return 1;
    }
    StressRunner::print(options->seed ? QStringLiteral("replaying seed %1").arg(*options->seed)
                                      : QStringLiteral("first seed %1").arg(options->firstSeed));
    return runner.run();
}
