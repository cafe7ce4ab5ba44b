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
// recordings, and what its session buttons do. Every property reads the snapshot that refresh()
// compares, so a shown value cannot go stale: one missing from the snapshot has nothing to read.
// One signal per concern: the settings the idle layout shows, and the running session.
class HomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool formulaChosen READ formulaChosen NOTIFY settingsChanged)
    Q_PROPERTY(QString formulaDisplayValue READ formulaDisplayValue NOTIFY settingsChanged)
    Q_PROPERTY(QString totalDurationText READ totalDurationText NOTIFY settingsChanged)

    Q_PROPERTY(Layout layout READ layout NOTIFY sessionChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY sessionChanged)
    Q_PROPERTY(bool playButtonVisible READ playButtonVisible NOTIFY sessionChanged)
    Q_PROPERTY(QString playButtonLabel READ playButtonLabel NOTIFY sessionChanged)
    Q_PROPERTY(bool stopButtonVisible READ stopButtonVisible NOTIFY sessionChanged)
    Q_PROPERTY(bool cycleCounterVisible READ cycleCounterVisible NOTIFY sessionChanged)
    Q_PROPERTY(bool progressVisible READ progressVisible NOTIFY sessionChanged)
    Q_PROPERTY(bool formulaStatusVisible READ formulaStatusVisible NOTIFY sessionChanged)
    Q_PROPERTY(QString formulaStatusHeading READ formulaStatusHeading NOTIFY sessionChanged)
    Q_PROPERTY(bool formulaTextVisible READ formulaTextVisible NOTIFY sessionChanged)
    Q_PROPERTY(FormulaPanelKind formulaPanelKind READ formulaPanelKind NOTIFY sessionChanged)
    Q_PROPERTY(QString formulaText READ formulaText NOTIFY sessionChanged)
    Q_PROPERTY(QString formulaPanelLabel READ formulaPanelLabel NOTIFY sessionChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY sessionChanged)
    Q_PROPERTY(bool formulaScrollRunning READ formulaScrollRunning NOTIFY sessionChanged)
    Q_PROPERTY(double formulaScrollFrom READ formulaScrollFrom NOTIFY sessionChanged)
    Q_PROPERTY(double formulaScrollRemainingMs READ formulaScrollRemainingMs NOTIFY sessionChanged)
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

    // How the formula's text moves: from a fraction of its scroll range to its end in the
    // voice's remaining time, at constant speed, while the voice plays. Anchored at the voice's
    // position when it last started, paused or resumed; the position reports in between (ten a
    // second) move nothing, since the text scrolls by itself at the voice's pace.
    struct FormulaScroll {
        bool running = false;
        double fromFraction = 0;
        std::chrono::microseconds remaining{0};

        bool operator==(const FormulaScroll& other) const { return running == other.running; }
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
    // The scroll of a text panel for the voice's state: still outside the formula phase and
    // while paused.
    static FormulaScroll formulaScrollFor(const std::optional<PlaybackState>& state,
                                          const FormulaPanel& panel);
    // What the user is told of a failure the published state carries, in his words: the
    // technical text stays in the log. Empty while nothing failed.
    static QString errorTextFor(const std::optional<PlaybackState>& state);
    static PlayRequest playRequestFor(const SessionConfig& config,
                                      const QList<CustomRecording>& recordings);
    // "Durata totală: 9 min 30 s": the configured session from start to end.
    static QString totalDurationTextFor(const SessionConfig& config,
                                        const QList<CustomRecording>& recordings);

    bool formulaChosen() const { return m_settings.formulaChosen; }
    QString formulaDisplayValue() const { return m_settings.formulaDisplayValue; }
    QString totalDurationText() const { return m_settings.totalDurationText; }

    Layout layout() const { return m_session.layout; }
    bool isPlaying() const { return m_session.isPlaying; }
    bool playButtonVisible() const { return m_session.playButtonVisible; }
    QString playButtonLabel() const { return m_session.playButtonLabel; }
    bool stopButtonVisible() const { return m_session.stopButtonVisible; }
    bool cycleCounterVisible() const { return m_session.cycleCounterVisible; }
    bool progressVisible() const { return m_session.progressVisible; }
    bool formulaStatusVisible() const { return m_session.formulaStatusVisible; }
    QString formulaStatusHeading() const { return m_session.formulaStatusHeading; }
    bool formulaTextVisible() const { return m_session.formulaTextVisible; }
    FormulaPanelKind formulaPanelKind() const { return m_session.formulaPanel.kind; }
    QString formulaText() const { return m_session.formulaPanel.text; }
    QString formulaPanelLabel() const { return m_session.formulaPanel.label; }
    QString errorText() const { return m_session.errorText; }
    bool formulaScrollRunning() const { return m_session.formulaScroll.running; }
    double formulaScrollFrom() const { return m_session.formulaScroll.fromFraction; }
    double formulaScrollRemainingMs() const;

    // The idle play button: starts a session, or forgets a recording that has gone.
    Q_INVOKABLE void handlePlayTap();
    // The play button during a session: pauses while playing, resumes otherwise.
    Q_INVOKABLE void handlePlayPauseTap();
    Q_INVOKABLE void handleStopTap();

public slots:
    // Called whenever one of the sources has a new value; notifies a concern only when a value
    // it shows changed. Playback publishes its position ten times a second, and each
    // notification re-evaluates every binding on that concern.
    void refresh();
    // The same for a new playback state alone: the settings cannot have moved, and the total
    // they show need not be worked out again ten times a second.
    void refreshSession();

signals:
    void settingsChanged();
    void sessionChanged();

private:
    struct Settings {
        bool formulaChosen = false;
        QString formulaDisplayValue;
        QString totalDurationText;

        bool operator==(const Settings&) const = default;
    };
    struct Session {
        Layout layout = IdleLayout;
        bool isPlaying = false;
        bool playButtonVisible = true;
        QString playButtonLabel;
        bool stopButtonVisible = false;
        bool cycleCounterVisible = false;
        bool progressVisible = false;
        bool formulaStatusVisible = false;
        QString formulaStatusHeading;
        bool formulaTextVisible = false;
        FormulaPanel formulaPanel;
        FormulaScroll formulaScroll;
        QString errorText;

        bool operator==(const Session&) const = default;
    };

    Settings settingsNow() const;
    Session sessionNow(const Settings& settings) const;

    Sources m_sources;
    Settings m_settings;
    Session m_session;
};

// The scope's home view model, reading the session, playback and recordings state.
HomeViewModel& homeViewModelProvider(StateScope& scope);
