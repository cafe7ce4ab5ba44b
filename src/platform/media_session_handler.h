#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// What the desktop's media controls show for the running session.
struct MediaItem {
    QString id;
    QString title;
    QString album;
    std::chrono::microseconds duration{0};
    bool playable = true;
    bool operator==(const MediaItem&) const = default;
};

// What the desktop's media controls may ask for.
enum class MediaControl { Play, Pause, Stop };
enum class MediaProcessingState { Idle, Loading, Buffering, Ready, Completed };

struct MediaPlaybackState {
    QList<MediaControl> controls;
    bool playing = false;
    std::chrono::microseconds position{0};
    MediaProcessingState processingState = MediaProcessingState::Idle;
    bool operator==(const MediaPlaybackState&) const = default;
};

// The handler contract of the background media-session service: it owns the two channels the
// service shows (media item, playback state) and answers the service's commands.
class MediaSessionHandler : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> stop() = 0;

    // The play/pause media button.
    QCoro::Task<> click() {
        if (m_playbackState.playing)
            co_await pause();
        else
            co_await play();
    }

    std::optional<MediaItem> mediaItem() const { return m_mediaItem; }
    MediaPlaybackState mediaPlaybackState() const { return m_playbackState; }

signals:
    void mediaItemChanged();
    void mediaPlaybackStateChanged();

protected:
    // Every playback publication hands the item again; it changes with the phase or cycle only.
    void publishMediaItem(std::optional<MediaItem> item) {
        if (item == m_mediaItem)
            return;
        m_mediaItem = std::move(item);
        emit mediaItemChanged();
    }
    void publishMediaPlaybackState(MediaPlaybackState state) {
        m_playbackState = std::move(state);
        emit mediaPlaybackStateChanged();
    }

private:
    std::optional<MediaItem> m_mediaItem;
    MediaPlaybackState m_playbackState;
};
