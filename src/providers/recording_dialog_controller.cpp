/*
 * Drives the recording dialog from the microphone check through recording to naming and saving.
 * The recording session lives in the scope and can outlast the dialog, so the dialog follows its
 * signals and adds only its own flags, from which the view is chosen. Recorder calls are
 * coroutines: each one that touches the dialog after a wait first checks that it still exists. A
 * stop fills in the file, duration and gain that saving needs, and a file that was never saved is
 * deleted when the dialog goes.
 */
#include "recording_dialog_controller.h"

#include "constants/recording_constants.h"
#include "models/custom_recording.h"
#include "models/duration_text.h"
#include "platform/audio_recorder.h"
#include "providers/recording_provider.h"
#include "providers/recording_session_notifier.h"
#include "providers/recordings_notifier.h"
#include "providers/state_scope.h"
#include "services/recording_service.h"

#include <QTimer>

using namespace std::chrono_literals;

namespace {

const QString kNoAnswer = QStringLiteral("Microfonul nu a răspuns. Încearcă din nou.");
const QString kMicrophoneGone =
    QStringLiteral("Microfonul nu mai este disponibil, așa că înregistrarea s-a oprit. Ce s-a "
                   "înregistrat până atunci poate fi salvat.");
const QString kRecordingLost =
    QStringLiteral("Înregistrarea s-a întrerupt și nu a putut fi păstrată.");

} // namespace

RecordingDialogController::RecordingDialogController(QObject* parent)
    : RecordingDialogController(*StateScope::root(), parent) {}

RecordingDialogController::RecordingDialogController(StateScope& scope, QObject* parent)
    : QObject(parent)
    , m_scope(scope) {
    RecordingSessionNotifier& session = recordingSessionProvider(scope);
    connect(&session, &RecordingSessionNotifier::stateChanged, this,
            &RecordingDialogController::onSessionChanged);
    // An interruption takes the same path as a user's stop; the flag changes only the message and
    // the clean-up after a failure.
    connect(&session, &RecordingSessionNotifier::interrupted, this,
            [this] { _stopRecording(true); });
    _checkPermission();
}

// A session still under way is cancelled. Otherwise a finished file waiting for a name is deleted,
// unless saving it was confirmed. A start or stop still pending cleans up after itself in its
// coroutine.
RecordingDialogController::~RecordingDialogController() {
    RecordingSessionNotifier& session = recordingSessionProvider(m_scope);
    if (!session.state().isIdle())
        session.cancelRecording();
    else if (m_showNameInput && !m_saved && m_filePath)
        recordingServiceProvider(m_scope).deleteFile(*m_filePath);
}

// The order matters: a refused microphone hides everything else, and naming comes before the
// session's state, so a finished recording keeps its name field whatever the session reports.
QString RecordingDialogController::view() const {
    if (m_permissionDenied)
        return QStringLiteral("permission");
    if (m_showNameInput)
        return QStringLiteral("naming");
    if (recordingSessionProvider(m_scope).state().isIdle())
        return QStringLiteral("ready");
    return QStringLiteral("recorder");
}

bool RecordingDialogController::noMicrophone() const {
    return m_access == MicrophoneAccess::noDevice;
}

bool RecordingDialogController::isPaused() const {
    return recordingSessionProvider(m_scope).state().isPaused();
}

bool RecordingDialogController::canStop() const {
    return recordingSessionProvider(m_scope).state().elapsed() > 1s;
}

QString RecordingDialogController::elapsedText() const {
    return formatDuration(recordingSessionProvider(m_scope).state().elapsed());
}

QString RecordingDialogController::remainingText() const {
    return formatDuration(maxRecordingDuration -
                          recordingSessionProvider(m_scope).state().elapsed());
}

QString RecordingDialogController::maximumText() const {
    return formatDuration(maxRecordingDuration);
}

void RecordingDialogController::onSessionChanged() {
    emit changed();
    const RecordingSessionState& state = recordingSessionProvider(m_scope).state();
    // The stop is queued rather than called here, so the session finishes its own change
    // notification first. Several updates past the limit may each queue one; the check at the top
    // of _stopRecording lets only the first through.
    if (state.isRecording() && state.elapsed() >= maxRecordingDuration && !m_stopping)
        QTimer::singleShot(0, this, &RecordingDialogController::stopRecording);
}

void RecordingDialogController::startRecording() {
    // Until the microphone check has answered, a press is only remembered, and _checkPermission
    // starts the recording when the answer arrives.
    if (m_access)
        _startRecording();
    else
        m_startRequested = true;
}

void RecordingDialogController::togglePause() {
    _togglePause();
}

void RecordingDialogController::stopRecording() {
    _stopRecording(false);
}

void RecordingDialogController::cancel() {
    _cancel();
}

// Asked once, while the user reads the dialog, so that "Începe" starts the microphone at once.
QCoro::Task<> RecordingDialogController::_checkPermission() {
    QPointer<RecordingDialogController> self(this);
    const MicrophoneAccess access = co_await recordingServiceProvider(m_scope).microphoneAccess();
    if (!self)
        co_return;
    m_access = access;
    // The request is cleared as it is read, so presses made during the wait lead to a single
    // start.
    if (std::exchange(m_startRequested, false))
        _startRecording();
}

void RecordingDialogController::setMessage(const QString& message) {
    m_message = message;
    emit changed();
}

// Recorder failures are logged by the service; the dialog keeps its view and says what happened.
QCoro::Task<> RecordingDialogController::_startRecording() {
    QPointer<RecordingDialogController> self(this);
    // Taken before the first wait because m_scope is a member and can't be read once the dialog is
    // gone; the scope itself must outlive the coroutine.
    StateScope& scope = m_scope;
    try {
        // Requires m_access to hold an answer, which both callers ensure. A missing device also
        // lands in the permission view; noMicrophone() tells the two apart.
        if (*m_access != MicrophoneAccess::granted) {
            m_permissionDenied = true;
            emit changed();
            co_return;
        }
        RecordingSessionNotifier& session = recordingSessionProvider(scope);
        co_await session.startRecording();
        if (!self) {
            // The sheet went away while the recorder was starting.
            co_await session.cancelRecording();
            co_return;
        }
        m_filePath = session.state().filePath();
        setMessage({});
    } catch (const std::exception&) {
        if (self)
            setMessage(kNoAnswer);
    }
}

QCoro::Task<> RecordingDialogController::_togglePause() {
    QPointer<RecordingDialogController> self(this);
    RecordingSessionNotifier& session = recordingSessionProvider(m_scope);
    try {
        if (session.state().isRecording())
            co_await session.pauseRecording();
        else if (session.state().isPaused())
            co_await session.resumeRecording();
    } catch (const std::exception&) {
        // Once a stop has begun, its own outcome is the message to show, so a late pause or resume
        // failure must not replace it.
        if (self && !m_stopping)
            setMessage(kNoAnswer);
    }
}

// After an interruption the file is finished with what was captured and offered for saving; when
// the recorder lost it, the dialog starts over.
QCoro::Task<> RecordingDialogController::_stopRecording(bool interrupted) {
    // Only the first stop counts; later requests end here until it has failed.
    if (m_stopping || m_showNameInput)
        co_return;
    // Stays set after a successful stop and is cleared only when one fails, which allows another
    // try.
    m_stopping = true;
    QPointer<RecordingDialogController> self(this);
    StateScope& scope = m_scope;
    RecordingSessionNotifier& session = recordingSessionProvider(scope);
    try {
        const RecordingResult result = co_await session.stopRecording();
        // With the dialog gone nobody can name the recording, and its destructor ran before the
        // result was known, so the file is deleted here.
        if (!self) {
            if (result.filePath)
                co_await recordingServiceProvider(scope).deleteFile(*result.filePath);
            co_return;
        }
        m_duration = result.duration;
        m_filePath = result.filePath;
        m_volumeGain = result.volumeGain;
        m_proposedName = recordingsProvider(scope).nextDefaultName();
        // Set after the result fields and the proposed name, and before setMessage signals, so the
        // naming view finds them all filled in.
        m_showNameInput = true;
        setMessage(interrupted ? kMicrophoneGone : QString());
    } catch (const std::exception&) {
        if (!self)
            co_return;
        m_stopping = false;
        setMessage(interrupted ? kRecordingLost : kNoAnswer);
    }
    // Reached without a name field only when the interrupted stop failed. The session is then
    // cancelled, so that it doesn't hold the dialog in the recorder view. After an ordinary failed
    // stop it is left alone for another attempt.
    if (interrupted && self && !m_showNameInput)
        co_await session.cancelRecording();
}

void RecordingDialogController::saveRecording(const QString& name) {
    const QString trimmed = name.trimmed();
    // A blank name, a missing file or a save already begun ends here without a message.
    if (trimmed.isEmpty() || !m_filePath || m_isSaving)
        return;
    m_isSaving = true;
    emit changed();
    // The id is the file name without its extension: a path ending in "/abc.m4a" gives "abc".
    const QString id = m_filePath->section(QLatin1Char('/'), -1).remove(QStringLiteral(".m4a"));
    // A duration of zero is stored as one second.
    const CustomRecording recording(id, trimmed, *m_filePath, m_duration > 0us ? m_duration : 1s,
                                    LocalDateTime::now(), m_volumeGain);
    RecordingsNotifier& recordings = recordingsProvider(m_scope);
    recordings.add(recording);
    // Looking the recording up again confirms that the list really took it. If it did not, m_saved
    // stays false and the destructor deletes the file.
    m_saved = recordings.findById(id).has_value();
    emit closeRequested(QVariant::fromValue(recording));
}

QCoro::Task<> RecordingDialogController::_cancel() {
    QPointer<RecordingDialogController> self(this);
    RecordingSessionNotifier& session = recordingSessionProvider(m_scope);
    if (!session.state().isIdle())
        co_await session.cancelRecording();
    // An empty value tells the receiver that nothing was saved, where saveRecording passes the
    // recording.
    if (self)
        emit closeRequested(QVariant());
}
