#pragma once

#include "models/custom_recording.h"
#include "models/session_config.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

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

    // Started from the home view model, which has chosen the recording; no view starts one.
    void startSession(const SessionConfig& config, const std::optional<CustomRecording>& recording);
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void stop();

private:
    BlessingAudioHandler& m_handler;
};
