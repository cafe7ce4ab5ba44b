#pragma once

#include "media_session_handler.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

// org.mpris.MediaPlayer2.Player over a media-session handler: the handler's media item and
// playback state become the properties, and the transport methods reach the handler.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)
public:
    // path: where the adaptor's object is registered on connection.
    MprisPlayerAdaptor(QObject* parent, MediaSessionHandler* handler, QDBusConnection connection,
                       QString path);

    QString playbackStatus() const;
    double rate() const { return 1.0; }
    QVariantMap metadata() const;
    double volume() const { return 1.0; }
    qlonglong position() const;
    bool no() const { return false; }
    // Both follow whether a sound is in progress (its play or pause control is offered), not
    // which of the two is offered: clients send PlayPause only while CanPlay holds.
    bool canPlay() const;
    bool canPause() const { return canPlay(); }
    // The player can always be controlled; shells hide a player first seen without it, so it
    // never changes and CanPlay/CanPause say what is possible at the moment.
    bool yes() const { return true; }

public slots:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next() {}
    void Previous() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

private:
    // Every property whose change is announced, by name.
    QVariantMap announced() const;
    // Takes what the announced properties are made of; false when it is as last taken.
    bool takeInputs();
    void announceChanges();

    MediaSessionHandler* m_handler;
    QDBusConnection m_connection;
    QString m_path;
    QVariantMap m_lastAnnounced;
    // What m_lastAnnounced was made of, without the position.
    std::optional<MediaItem> m_announcedItem;
    MediaPlaybackState m_announcedPlayback;
};
