#pragma once

#include "models/playback_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class BlessingAudioHandler;
class PlaybackControls;
class QJSEngine;
class QQmlEngine;
class StateScope;

// The sequencer's latest publication as an asynchronous value: loading until the first
// publication after it started listening, then data.
class PlaybackStateProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(PlaybackState state READ state NOTIFY stateChanged)
public:
    // Error exists for the contract of an asynchronous value; the sequencer never reports one.
    enum class Status { Loading, Data, Error };
    Q_ENUM(Status)

    explicit PlaybackStateProvider(BlessingAudioHandler& handler, QObject* parent = nullptr);

    static PlaybackStateProvider* create(QQmlEngine*, QJSEngine* engine);

    Status status() const { return m_status; }
    // The idle state while loading.
    const PlaybackState& state() const { return m_state; }

signals:
    void stateChanged();

private:
    Status m_status = Status::Loading;
    PlaybackState m_state;
};

// The command facade around the handler of audioHandlerProvider.
PlaybackControls& playbackControlsProvider(StateScope& scope);
// The published playback state of the handler of audioHandlerProvider.
PlaybackStateProvider& playbackStateProvider(StateScope& scope);
