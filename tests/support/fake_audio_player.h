#pragma once

#include "platform/audio_player.h"

#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

// An audio player that a test drives step by step. In auto mode (the default) every operation
// resolves at once; otherwise each one stays pending until the test resolves or fails it,
// oldest first. Loading a source reports ready; the test reports
// positions, completion and errors. Every call is recorded.
//
// It keeps the completion lead as the real player does: a completion reported while playing
// starts a tail of AudioPlayer::completionLead, measured on its clock (the steady clock unless
// the test sets one). A sound loaded after it and played once the tail is over would start after
// a gap; the fake fails the running test then, and counts it in lateStarts().
class FakeAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    enum class Op { SetAsset, SetFilePath, SetVolume, Play, Pause, Stop };
    Q_ENUM(Op)

    struct Call {
        Op op;
        QString source;    // for SetAsset and SetFilePath
        double volume = 0; // for SetVolume
    };

    using Clock = std::function<std::chrono::milliseconds()>;

    explicit FakeAudioPlayer(QObject* parent = nullptr);

    QCoro::Task<std::optional<std::chrono::microseconds>>
    setAsset(const QString& assetPath) override;
    QCoro::Task<std::optional<std::chrono::microseconds>> setFilePath(const QString& path) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;

    std::optional<std::chrono::microseconds> duration() const override { return m_duration; }
    std::chrono::microseconds position() const override { return m_position; }
    bool playing() const override { return m_state.playing; }
    PlayerState playerState() const override { return m_state; }

    // Pending operations.
    void setAutoResolve(bool autoResolve) { m_autoResolve = autoResolve; }
    int pendingCount() const { return static_cast<int>(m_pending.size()); }
    // The oldest pending operation; the test must check pendingCount() first.
    Op nextPending() const { return m_pending.front().op; }
    void resolveNext();
    void failNext(const QString& message);
    // Resolves pending operations, also those that resolving starts, until none is left.
    void resolveAll();

    // Every later call of op throws PlatformError with the message (nullopt: succeed again).
    void setFailure(Op op, std::optional<QString> message);

    // Duration a loaded source reports; sources without an entry report the default.
    void setDuration(const QString& source, std::optional<std::chrono::microseconds> duration);
    void setDefaultDuration(std::optional<std::chrono::microseconds> duration);

    // Events as the real player reports them.
    void reportProcessingState(ProcessingState state);
    void complete() { reportProcessingState(ProcessingState::Completed); }
    void reportPosition(std::chrono::microseconds position);
    void reportError(const QString& message, const QString& stackTrace);
    // The output fails: the sound stays loaded where it was, not playing; the next play()
    // continues it (fail Op::Play meanwhile for an output that has not come back).
    void reportOutputFailure(const QString& message, const QString& detail);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Sounds played after the tail of a completion had been heard, each with a gap before it.
    int lateStarts() const { return m_lateStarts; }

    const QList<Call>& calls() const { return m_calls; }
    QList<Op> ops() const;
    // Sources loaded (assets and files), in order.
    QStringList sources() const;
    QList<double> volumes() const;
    void clearCalls() { m_calls.clear(); }

private:
    struct Pending {
        Op op;
        std::coroutine_handle<> handle;
        std::shared_ptr<std::optional<QString>> failure;
    };

    struct Gate {
        FakeAudioPlayer* player;
        Op op;
        std::shared_ptr<std::optional<QString>> failure =
            std::make_shared<std::optional<QString>>();
        bool await_ready() const noexcept { return player->m_autoResolve; }
        void await_suspend(std::coroutine_handle<> handle) {
            player->m_pending.push_back({op, handle, failure});
        }
        void await_resume() const;
    };

    Gate enter(Op op, const QString& source = {}, double volume = 0);
    QCoro::Task<std::optional<std::chrono::microseconds>> load(Op op, QString source);
    void setState(PlayerState state);
    void checkLead();

    bool m_autoResolve = true;
    std::deque<Pending> m_pending;
    QMap<Op, QString> m_failures;
    QMap<QString, std::optional<std::chrono::microseconds>> m_durations;
    std::optional<std::chrono::microseconds> m_defaultDuration{std::chrono::seconds(30)};

    std::optional<std::chrono::microseconds> m_duration;
    std::chrono::microseconds m_position{0};
    PlayerState m_state;
    QList<Call> m_calls;

    Clock m_clock;
    // Since when the tail of a completed sound is heard; whether the next sound has been loaded.
    std::optional<std::chrono::milliseconds> m_tailSince;
    bool m_loadedInTail = false;
    int m_lateStarts = 0;
};
