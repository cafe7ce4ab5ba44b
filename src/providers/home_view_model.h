#pragma once

#include "models/custom_recording.h"
#include "models/playback_state.h"
#include "models/session_config.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;
class StateScope;

// What the home screen shows for the published playback state, the session settings and the
// recordings, and what its session buttons do. The state it reads is never cached: every
// property and every tap reads the sources at that moment.
class HomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Layout layout READ layout NOTIFY changed)
    Q_PROPERTY(bool hasPlaybackState READ hasPlaybackState NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(QString titleLabel READ titleLabel NOTIFY changed)
    Q_PROPERTY(bool playButtonVisible READ playButtonVisible NOTIFY changed)
    Q_PROPERTY(QString playButtonLabel READ playButtonLabel NOTIFY changed)
    Q_PROPERTY(bool stopButtonVisible READ stopButtonVisible NOTIFY changed)
    Q_PROPERTY(bool cycleCounterVisible READ cycleCounterVisible NOTIFY changed)
    Q_PROPERTY(bool progressVisible READ progressVisible NOTIFY changed)
    Q_PROPERTY(bool formulaStatusVisible READ formulaStatusVisible NOTIFY changed)
    Q_PROPERTY(QString formulaStatusHeading READ formulaStatusHeading NOTIFY changed)
    Q_PROPERTY(bool formulaChosen READ formulaChosen NOTIFY changed)
    Q_PROPERTY(QString formulaDisplayValue READ formulaDisplayValue NOTIFY changed)
    Q_PROPERTY(bool formulaDetailsVisible READ formulaDetailsVisible NOTIFY changed)
    Q_PROPERTY(bool formulaTextVisible READ formulaTextVisible NOTIFY changed)
    Q_PROPERTY(FormulaPanelKind formulaPanelKind READ formulaPanelKind NOTIFY changed)
    Q_PROPERTY(QString formulaText READ formulaText NOTIFY changed)
    Q_PROPERTY(double formulaDurationMs READ formulaDurationMs NOTIFY changed)
    Q_PROPERTY(QString formulaPanelLabel READ formulaPanelLabel NOTIFY changed)
    Q_PROPERTY(QString totalDurationText READ totalDurationText NOTIFY changed)
public:
    enum Layout { IdleLayout, PlaybackLayout, CompleteLayout };
    Q_ENUM(Layout)
    enum FormulaPanelKind { NoFormulaPanel, RecordingFormulaPanel, TextFormulaPanel };
    Q_ENUM(FormulaPanelKind)

    // Where the view model reads from and what its taps call.
    struct Sources {
        // Absent while the playback state is loading or failed.
        std::function<std::optional<PlaybackState>()> playbackState;
        std::function<SessionConfig()> config;
        std::function<QList<CustomRecording>()> recordings;
        std::function<void(const std::optional<QString>&)> updateFormula;
        std::function<void(const SessionConfig&, const std::optional<CustomRecording>&)>
            startSession;
        std::function<void()> pause;
        std::function<void()> resume;
        std::function<void()> stop;
    };

    struct FormulaPanel {
        FormulaPanelKind kind = NoFormulaPanel;
        QString text;
        std::chrono::microseconds duration{0};
        QString label;

        bool operator==(const FormulaPanel&) const = default;
    };

    // What a tap on the idle play button asks for: start (with the recording when the formula
    // is one) or, when the chosen recording no longer exists, only forget it.
    struct PlayRequest {
        bool start = true;
        std::optional<CustomRecording> recording;
    };

    explicit HomeViewModel(Sources sources, QObject* parent = nullptr);

    static HomeViewModel* create(QQmlEngine*, QJSEngine*);

    static Layout layoutFor(const std::optional<PlaybackState>& state);
    static bool playButtonVisibleFor(const std::optional<PlaybackState>& state);
    static QString playButtonLabelFor(const std::optional<PlaybackState>& state);
    static bool stopButtonVisibleFor(const std::optional<PlaybackState>& state);
    static bool cycleCounterVisibleFor(const std::optional<PlaybackState>& state);
    static bool progressVisibleFor(const std::optional<PlaybackState>& state);
    static QString formulaStatusHeadingFor(const std::optional<PlaybackState>& state);
    static FormulaPanel formulaPanelFor(const SessionConfig& config,
                                        const QList<CustomRecording>& recordings);
    static PlayRequest playRequestFor(const SessionConfig& config,
                                      const QList<CustomRecording>& recordings);
    // "Durata totală: 9 min 30 s": the configured session from start to end.
    static QString totalDurationTextFor(const SessionConfig& config,
                                        const QList<CustomRecording>& recordings);

    Layout layout() const { return layoutFor(m_sources.playbackState()); }
    bool hasPlaybackState() const { return m_sources.playbackState().has_value(); }
    bool isPlaying() const;
    QString titleLabel() const;
    bool playButtonVisible() const { return playButtonVisibleFor(m_sources.playbackState()); }
    QString playButtonLabel() const { return playButtonLabelFor(m_sources.playbackState()); }
    bool stopButtonVisible() const { return stopButtonVisibleFor(m_sources.playbackState()); }
    bool cycleCounterVisible() const { return cycleCounterVisibleFor(m_sources.playbackState()); }
    bool progressVisible() const { return progressVisibleFor(m_sources.playbackState()); }
    bool formulaStatusVisible() const;
    QString formulaStatusHeading() const {
        return formulaStatusHeadingFor(m_sources.playbackState());
    }
    bool formulaChosen() const { return m_sources.config().formulaId().has_value(); }
    QString formulaDisplayValue() const;
    // The chosen formula's title and scrolling text, shown under the heading while it plays.
    bool formulaDetailsVisible() const;
    bool formulaTextVisible() const;
    FormulaPanelKind formulaPanelKind() const { return formulaPanel().kind; }
    QString formulaText() const { return formulaPanel().text; }
    double formulaDurationMs() const;
    QString formulaPanelLabel() const { return formulaPanel().label; }
    QString totalDurationText() const {
        return totalDurationTextFor(m_sources.config(), m_sources.recordings());
    }

    // The idle play button: starts a session, or forgets a recording that has gone.
    Q_INVOKABLE void handlePlayTap();
    // The play button during a session: pauses while playing, resumes otherwise.
    Q_INVOKABLE void handlePlayPauseTap();
    Q_INVOKABLE void handleStopTap();

public slots:
    // Called whenever one of the sources has a new value; notifies only when a value above
    // changed. Playback publishes its position ten times a second, and each notification
    // re-evaluates every binding on this model.
    void refresh();

signals:
    void changed();

private:
    // Every value the properties read, to tell whether a refresh changed any.
    struct Values {
        Layout layout;
        bool hasPlaybackState;
        bool isPlaying;
        bool playButtonVisible;
        QString playButtonLabel;
        bool stopButtonVisible;
        bool cycleCounterVisible;
        bool progressVisible;
        bool formulaStatusVisible;
        QString formulaStatusHeading;
        bool formulaChosen;
        QString formulaDisplayValue;
        bool formulaTextVisible;
        FormulaPanel formulaPanel;

        bool operator==(const Values&) const = default;
    };

    Values values() const;
    FormulaPanel formulaPanel() const {
        return formulaPanelFor(m_sources.config(), m_sources.recordings());
    }

    Sources m_sources;
    Values m_values;
};

// The scope's home view model, reading the session, playback and recordings state.
HomeViewModel& homeViewModelProvider(StateScope& scope);
