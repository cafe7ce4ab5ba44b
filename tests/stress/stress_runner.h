#pragma once

#include "event_loop_watchdog.h"
#include "machine_stall_monitor.h"
#include "marked_sounds.h"
#include "private_sound_server.h"
#include "schedule_run.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

typedef struct _GstElement GstElement;

struct StressOptions {
    std::optional<quint64> seed;
    quint64 firstSeed = 0;
    std::optional<qint64> schedules;
    double seconds = 30;
    int parallel = 3;
    bool cpuLoad = false;
    bool pulse = false;
    bool verbose = false;
    bool describeOnly = false;
};

// Plays schedules until the count or the time is used up, a few at a time, each on its own
// player; reports every failing one in full and sums up at the end.
class StressRunner {
public:
    StressRunner(const StressOptions& options, const MarkedSounds& sounds,
                 EventLoopWatchdog& watchdog);
    ~StressRunner();

    std::optional<QString> setupError() const { return m_setupError; }
    // Runs the event loop until the last schedule ends; 1 if any failed.
    int run();

    static void print(const QString& text);

private:
    // A player and handler, and on a sound server the monitor of what it played.
    struct Rig {
        ScheduleRun::Output output;
        GstElement* monitor = nullptr;
        ~Rig();
    };

    bool budgetLeft() const;
    std::unique_ptr<Rig> makeRig(int slot);
    void warmUp(int slot);
    void startNext(int slot);
    void done(ScheduleRun* run, int slot);
    bool replaceServer(int slot, quint64 seed);
    void updateReport();
    void summarise();

    const StressOptions& m_options;
    const MarkedSounds& m_sounds;
    EventLoopWatchdog& m_watchdog;
    MachineStallMonitor m_stallMonitor;
    int m_failedDuringStalls = 0;
    std::vector<std::unique_ptr<PrivateSoundServer>> m_servers;
    std::map<int, std::unique_ptr<Rig>> m_rigs;
    std::optional<QString> m_setupError;
    QElapsedTimer m_clock;
    QMap<int, ScheduleRun*> m_runs;
    qint64 m_started = 0;
    qint64 m_finished = 0;
    qint64 m_failed = 0;
    int m_running = 0;
    int m_outputs = 0;
    QList<quint64> m_failedSeeds;
    QMap<QString, int> m_byKind;
};
