#pragma once

#include "schedule_record.h"

#include <QList>
#include <QString>

#include <chrono>

struct StressFailure {
    enum class Kind {
        Error,        // an error state was published
        NoAdvance,    // nothing rendered within the limit after a resume
        Late,         // the session completed later than its sounds and pauses allow
        Stalled,      // the session never completed
        Sequence,     // a sound skipped, repeated or out of order
        Cut,          // a sound not rendered whole
        PauseIgnored, // audio went on after a pause
        StopIgnored,  // audio went on, or the idle state was not published, after a stop
        Unreadable,   // the output rendered what no sound holds, or a format the reader cannot read
        HeardGlitch,  // the sound server played a sound with a jump the player did not send
    };
    Kind kind;
    QString text;
};

// The verdict on one run of a schedule, from what the sink rendered and the handler published.
class ScheduleChecks {
public:
    static constexpr std::chrono::milliseconds kResumeWithin{200};
    static constexpr std::chrono::milliseconds kCompletionSlack{250};
    // Audio already on its way to the output may still play this long after a pause or stop.
    static constexpr std::chrono::milliseconds kSettle{250};
    // A sound's rendered start, end and length may differ from its file by this much.
    static constexpr std::chrono::milliseconds kEdge{3};

    static QList<StressFailure> check(const ScheduleRecord& record);
    // Time the schedule meant session s to be paused, up to `until`.
    static qint64 pausedNs(const ScheduleRecord& record, int s, qint64 until);
    static QString kindName(StressFailure::Kind kind);
    // Everything the run did and saw, in time order, for a failure's report.
    static QString timeline(const ScheduleRecord& record);
};
