#pragma once

#include "models/session_config.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class BlessingAudioHandler;
class QJSEngine;
class QQmlEngine;

// The screens' commands to the session sequencer. Each one is handed over at once and not
// waited for; the sequencer reports its own failures.
class PlaybackControls : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit PlaybackControls(BlessingAudioHandler& handler, QObject* parent = nullptr);

    static PlaybackControls* create(QQmlEngine*, QJSEngine* engine);

    // recording: a CustomRecording, or nothing (undefined) for a catalogue formula or none.
    Q_INVOKABLE void startSession(const SessionConfig& config, const QVariant& recording = {});
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void stop();

private:
    BlessingAudioHandler& _handler;
};
