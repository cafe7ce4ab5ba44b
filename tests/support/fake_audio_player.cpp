/*
 * Simulates a sound player whose operations a test can hold, release or fail. Each operation
 * passes through enter(), which logs it and returns a Gate; awaiting the Gate either continues at
 * once or parks the coroutine in m_pending. The resolve and fail methods resume parked coroutines
 * from the front, and the report methods change state or emit signals without any call being made.
 * Completions, loads and play() share m_tailSince and m_loadedInTail to detect a sound that starts
 * too late.
 */
#include "fake_audio_player.h"

#include "platform/platform_error.h"

#include <QTest>

using namespace std::chrono;

FakeAudioPlayer::FakeAudioPlayer(QObject* parent)
    : AudioPlayer(parent)
    , m_clock([] { return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()); }) {}

// Runs on resumption, in auto mode too. The parked entry shares the failure pointer with this
// gate, so a message stored by failNext() is thrown here, inside the awaiting operation.
void FakeAudioPlayer::Gate::await_resume() const {
    if (*failure)
        throw PlatformError(**failure);
}

// Logs before throwing, so a refused call still shows in calls(). Operations call this first, so a
// failure set by setFailure() leaves the player's state untouched.
FakeAudioPlayer::Gate FakeAudioPlayer::enter(Op op, const QString& source, double volume) {
    m_calls.append({op, source, volume});
    if (m_failures.contains(op))
        throw PlatformError(m_failures.value(op));
    return Gate{this, op};
}

// Takes the source by value because it is read after the gate, when a caller's reference may no
// longer be valid.
QCoro::Task<std::optional<microseconds>> FakeAudioPlayer::load(Op op, QString source) {
    Gate gate = enter(op, source);
    // Noted when the load begins, not when it resolves; a pause during loading still ends the
    // tail.
    m_loadedInTail = m_tailSince.has_value();
    // Like the real player, a new source waits for play().
    setState({false, ProcessingState::Loading});
    co_await gate;
    // Duration and position change only once the gate lets the load through; a load failed at the
    // gate keeps the old ones and stays in Loading.
    m_duration = m_durations.contains(source) ? m_durations.value(source) : m_defaultDuration;
    m_position = 0us;
    // Reads the playing flag afresh, so a play() made while the load was pending is kept.
    setState({m_state.playing, ProcessingState::Ready});
    co_return m_duration;
}

QCoro::Task<std::optional<microseconds>> FakeAudioPlayer::setAsset(const QString& assetPath) {
    return load(Op::SetAsset, assetPath);
}

QCoro::Task<std::optional<microseconds>> FakeAudioPlayer::setFilePath(const QString& path) {
    return load(Op::SetFilePath, path);
}

QCoro::Task<> FakeAudioPlayer::setVolume(double volume) {
    co_await enter(Op::SetVolume, {}, volume);
}

QCoro::Task<> FakeAudioPlayer::play() {
    Gate gate = enter(Op::Play);
    // Judged when play is asked for, so time spent pending at the gate does not count as lateness.
    checkLead();
    // Like a real player, the playing flag is up as soon as play is asked for.
    setState({true, m_state.processingState});
    co_await gate;
}

QCoro::Task<> FakeAudioPlayer::pause() {
    Gate gate = enter(Op::Pause);
    // Holds the tail, and the lead with it.
    m_tailSince.reset();
    setState({false, m_state.processingState});
    co_await gate;
}

QCoro::Task<> FakeAudioPlayer::stop() {
    Gate gate = enter(Op::Stop);
    m_tailSince.reset();
    m_position = 0us;
    setState({false, ProcessingState::Idle});
    co_await gate;
}

void FakeAudioPlayer::resolveNext() {
    Pending next = m_pending.front();
    // Removed before resuming, because the resumed coroutine may queue further operations. The
    // queue must not be empty here.
    m_pending.pop_front();
    next.handle.resume();
}

void FakeAudioPlayer::failNext(const QString& message) {
    Pending next = m_pending.front();
    m_pending.pop_front();
    *next.failure = message;
    next.handle.resume();
}

void FakeAudioPlayer::resolveAll() {
    while (!m_pending.empty())
        resolveNext();
}

void FakeAudioPlayer::setFailure(Op op, std::optional<QString> message) {
    if (message)
        m_failures.insert(op, *message);
    else
        m_failures.remove(op);
}

void FakeAudioPlayer::setDuration(const QString& source, std::optional<microseconds> duration) {
    // An entry holding nullopt makes the source report no duration, which differs from having no
    // entry and getting the default.
    m_durations.insert(source, duration);
}

void FakeAudioPlayer::setDefaultDuration(std::optional<microseconds> duration) {
    m_defaultDuration = duration;
}

void FakeAudioPlayer::reportProcessingState(ProcessingState state) {
    // A completion while not playing starts no tail. Clearing m_loadedInTail makes only loads
    // begun after this completion count.
    if (state == ProcessingState::Completed && m_state.playing) {
        m_tailSince = m_clock();
        m_loadedInTail = false;
    }
    setState({m_state.playing, state});
}

void FakeAudioPlayer::checkLead() {
    // Taking the tail out means one completion is judged by the first play() after it and by no
    // later one.
    const auto since = std::exchange(m_tailSince, std::nullopt);
    if (!since || !m_loadedInTail)
        return;
    const milliseconds late = m_clock() - *since;
    // Exactly the lead is still in time: were it 100 ms, 100 would pass and 101 fail.
    if (late <= completionLead)
        return;
    ++m_lateStarts;
    QTest::qFail(QStringLiteral("the next sound was played %1 ms after the completion, later than "
                                "the completion lead (%2 ms): it starts after a gap")
                     .arg(late.count())
                     .arg(completionLead.count())
                     .toUtf8()
                     .constData(),
                 __FILE__, __LINE__);
}

void FakeAudioPlayer::reportPosition(microseconds position) {
    m_position = position;
    emit positionChanged(position);
}

void FakeAudioPlayer::reportError(const QString& message, const QString& stackTrace) {
    m_tailSince.reset();
    emit errorOccurred(message, stackTrace);
}

void FakeAudioPlayer::reportOutputFailure(const QString& message, const QString& detail) {
    // Without this, playing again after the output returns could be counted as a late start. The
    // processing state is kept, so the sound still counts as loaded.
    m_tailSince.reset();
    setState({false, m_state.processingState});
    emit outputFailed(message, detail);
}

QList<FakeAudioPlayer::Op> FakeAudioPlayer::ops() const {
    QList<Op> result;
    for (const Call& call : m_calls)
        result.append(call.op);
    return result;
}

QStringList FakeAudioPlayer::sources() const {
    QStringList result;
    for (const Call& call : m_calls) {
        if (call.op == Op::SetAsset || call.op == Op::SetFilePath)
            result.append(call.source);
    }
    return result;
}

QList<double> FakeAudioPlayer::volumes() const {
    QList<double> result;
    for (const Call& call : m_calls) {
        if (call.op == Op::SetVolume)
            result.append(call.volume);
    }
    return result;
}

void FakeAudioPlayer::setState(PlayerState state) {
    m_state = state;
    emit playerStateChanged(state);
}
