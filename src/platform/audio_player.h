#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

enum class ProcessingState { Idle, Loading, Buffering, Ready, Completed };

struct PlayerState {
    bool playing = false;
    ProcessingState processingState = ProcessingState::Idle;
    bool operator==(const PlayerState&) const = default;
};

// One audio output that plays one source at a time. Operations that fail throw PlatformError
// from the awaited task. Sources are application assets ("assets/...") or local files.
//
// Gapless sequences: a playing sound reports Completed completionLead before its last sample is
// heard. The next sound follows it with no gap, exactly where it ends, when within that lead it
// has been loaded (setAsset/setFilePath, then setVolume if wanted) and play() has been asked
// for: between the completion and that play() a caller awaits nothing but those calls. Played
// later, it starts after silence, once the output has run dry. A pause() in the tail holds the
// tail, and the lead with it, until the next play().
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static constexpr std::chrono::milliseconds completionLead{150};

    // Readies, in the background, what the first sound will need, so that it starts at once.
    // Without it the first sound does that work itself.
    virtual void prepare() {}

    // Loads the source and resolves with its duration once known (nullopt when the player
    // cannot tell). The new source waits, not playing, until play().
    virtual QCoro::Task<std::optional<std::chrono::microseconds>>
    setAsset(const QString& assetPath) = 0;
    virtual QCoro::Task<std::optional<std::chrono::microseconds>>
    setFilePath(const QString& path) = 0;
    // Linear factor, 0 to at least 3.0.
    virtual QCoro::Task<> setVolume(double volume) = 0;
    // Resolves once the request to play has been taken. A completed sound is not played again.
    // After outputFailed it opens a new output for the sound left waiting; while none can be
    // opened it throws PlatformError and everything stays as it was, so it can be asked again.
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> stop() = 0;

    virtual std::optional<std::chrono::microseconds> duration() const = 0;
    virtual std::chrono::microseconds position() const = 0;
    virtual bool playing() const = 0;
    // Current state; a listener reads it at once, then follows playerStateChanged.
    virtual PlayerState playerState() const = 0;

signals:
    // Periodic reports while playing.
    void positionChanged(std::chrono::microseconds position);
    void playerStateChanged(PlayerState state);
    // A failure while playing (not while loading, which fails the load): the player has
    // stopped and no completion follows.
    void errorOccurred(const QString& message, const QString& stackTrace);
    // The audio output failed (its sound server went away or broke): the player has stopped, not
    // playing, and no completion follows until play(). Nothing is lost but what the output had
    // not yet played: the sound that was heard stays loaded (ready, not playing) at the position
    // it was heard to, which position() reports, and play() continues it from there, so a
    // session resumes where it stopped; a sound loading or loaded and not yet played stays as
    // it was. When that sound cannot be taken up again (its file went), errorOccurred follows
    // and the player is idle.
    void outputFailed(const QString& message, const QString& detail);
};
