/*
 * Turns the playback state, session settings and recordings into what the home screen shows, and
 * its taps into calls on the session. The static ...For functions hold the rules and depend only
 * on their arguments; the members feed them with values fetched through m_sources. A source's
 * stateChanged leads to refresh(), which compares a new snapshot with the last one and emits
 * changed only when they differ. homeViewModelProvider wires the sources to the scope's providers,
 * and create() hands that same instance to QML.
 */
#include "home_view_model.h"

#include "app/state_scope.h"
#include "constants/recording_constants.h"
#include "models/duration_text.h"
#include "models/formulas.h"
#include "models/session_length.h"
#include "providers/playback_controls.h"
#include "providers/playback_provider.h"
#include "providers/recordings_notifier.h"
#include "providers/session_config_notifier.h"
#include "providers/session_provider.h"

#include <QJSEngine>

#include <algorithm>

namespace {

// Compared with what getFormulaDisplayValue returns; on a match formulaDetailsVisible() hides the
// details.
const QString noFormula = QStringLiteral("+");

// An absent state is in no phase, so a negated call is true for it. Callers that must stay hidden
// without a state test it separately.
bool inPhase(const std::optional<PlaybackState>& state,
             std::initializer_list<PlaybackPhase> phases) {
    return state && std::find(phases.begin(), phases.end(), state->phase()) != phases.end();
}

} // namespace

// values() already calls the sources, so m_sources has to stay declared before m_values, and the
// sources must be callable at construction.
HomeViewModel::HomeViewModel(Sources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_values(values()) {}

void HomeViewModel::refresh() {
    Values next = values();
    if (next == m_values)
        return;
    // Stored before the signal, so a refresh() triggered from a handler compares with the new
    // values and does not emit again for the same change.
    m_values = std::move(next);
    emit changed();
}

// The initializers have to follow the declaration order of Values. Some properties are covered
// indirectly: titleLabel follows layout, and formulaDetailsVisible follows formulaChosen and
// formulaDisplayValue.
HomeViewModel::Values HomeViewModel::values() const {
    return {
        .layout = layout(),
        .hasPlaybackState = hasPlaybackState(),
        .isPlaying = isPlaying(),
        .playButtonVisible = playButtonVisible(),
        .playButtonLabel = playButtonLabel(),
        .stopButtonVisible = stopButtonVisible(),
        .cycleCounterVisible = cycleCounterVisible(),
        .progressVisible = progressVisible(),
        .formulaStatusVisible = formulaStatusVisible(),
        .formulaStatusHeading = formulaStatusHeading(),
        .formulaChosen = formulaChosen(),
        .formulaDisplayValue = formulaDisplayValue(),
        .formulaTextVisible = formulaTextVisible(),
        .formulaPanel = formulaPanel(),
    };
}

// Pausing does not affect the layout: a session paused in the Music phase still gets
// PlaybackLayout.
HomeViewModel::Layout HomeViewModel::layoutFor(const std::optional<PlaybackState>& state) {
    if (!state || state->phase() == PlaybackPhase::Idle)
        return IdleLayout;
    if (state->phase() == PlaybackPhase::Complete)
        return CompleteLayout;
    return PlaybackLayout;
}

bool HomeViewModel::playButtonVisibleFor(const std::optional<PlaybackState>& state) {
    // Also true while no state is available.
    return !inPhase(state, {PlaybackPhase::Complete});
}

QString HomeViewModel::playButtonLabelFor(const std::optional<PlaybackState>& state) {
    // Playing is tested before the phase, so "Continuă" is left for a state that is neither
    // playing nor idle.
    if (state && state->isPlaying())
        return QStringLiteral("Pauză");
    if (!state || state->phase() == PlaybackPhase::Idle)
        return QStringLiteral("Pornește binecuvântarea");
    return QStringLiteral("Continuă");
}

bool HomeViewModel::stopButtonVisibleFor(const std::optional<PlaybackState>& state) {
    // ThanksgivingFormula is not listed, so the button is hidden during it.
    return inPhase(state, {PlaybackPhase::Formula, PlaybackPhase::Music, PlaybackPhase::Bell});
}

bool HomeViewModel::cycleCounterVisibleFor(const std::optional<PlaybackState>& state) {
    return state && !inPhase(state, {PlaybackPhase::Idle, PlaybackPhase::Complete});
}

bool HomeViewModel::progressVisibleFor(const std::optional<PlaybackState>& state) {
    // Of the two formula phases only Formula hides the progress; it stays visible during
    // ThanksgivingFormula.
    return state &&
           !inPhase(state, {PlaybackPhase::Idle, PlaybackPhase::Complete, PlaybackPhase::Formula});
}

QString HomeViewModel::formulaStatusHeadingFor(const std::optional<PlaybackState>& state) {
    if (inPhase(state, {PlaybackPhase::ThanksgivingFormula}))
        return QStringLiteral("Se redă formula de mulțumire...");
    return QStringLiteral("Se redă formula...");
}

HomeViewModel::FormulaPanel
HomeViewModel::formulaPanelFor(const SessionConfig& config,
                               const QList<CustomRecording>& recordings) {
    const std::optional<QString> id = config.formulaId();
    if (isRecordingId(id)) {
        // Kept as the name when the chosen recording is no longer in the list.
        QString name = QStringLiteral("Înregistrare");
        for (const CustomRecording& recording : recordings) {
            if (recording.id() == *id) {
                name = recording.name();
                break;
            }
        }
        return {RecordingFormulaPanel, {}, {}, QStringLiteral("Se redă înregistrarea: ") + name};
    }
    const Formula* formula = id ? findFormula(*id) : nullptr;
    // No id and an id that matches no formula both end here, giving the default NoFormulaPanel.
    if (!formula)
        return {};
    const Formula::Variant& variant = formula->variant(config.isMale());
    return {TextFormulaPanel, variant.text, variant.duration,
            QStringLiteral("Textul formulei: ") + variant.title};
}

HomeViewModel::PlayRequest HomeViewModel::playRequestFor(const SessionConfig& config,
                                                         const QList<CustomRecording>& recordings) {
    // No formula or a written one starts without a recording; a recording still in the list starts
    // with it; one that is gone yields start = false.
    if (!isRecordingId(config.formulaId()))
        return {};
    for (const CustomRecording& recording : recordings) {
        if (recording.id() == *config.formulaId())
            return {true, recording};
    }
    return {false, std::nullopt};
}

QString HomeViewModel::totalDurationTextFor(const SessionConfig& config,
                                            const QList<CustomRecording>& recordings) {
    // Only the recording of the request is used, so a recording that is gone counts the same as
    // none.
    return QStringLiteral("Durata totală: ") +
           formatLongDuration(
               SessionLength::total(config, playRequestFor(config, recordings).recording));
}

bool HomeViewModel::isPlaying() const {
    const std::optional<PlaybackState> state = m_sources.playbackState();
    return state && state->isPlaying();
}

QString HomeViewModel::titleLabel() const {
    return layout() == PlaybackLayout ? QStringLiteral("Velamor - sesiune în desfășurare")
                                      : QStringLiteral("Velamor - aplicație pentru velamor");
}

bool HomeViewModel::formulaStatusVisible() const {
    return inPhase(m_sources.playbackState(),
                   {PlaybackPhase::Formula, PlaybackPhase::ThanksgivingFormula});
}

QString HomeViewModel::formulaDisplayValue() const {
    const SessionConfig config = m_sources.config();
    return getFormulaDisplayValue(config.formulaId(), config.isMale(), m_sources.recordings());
}

bool HomeViewModel::formulaDetailsVisible() const {
    return formulaChosen() && formulaDisplayValue() != noFormula;
}

bool HomeViewModel::formulaTextVisible() const {
    // Narrower than formulaStatusVisible(): during ThanksgivingFormula the heading shows without
    // the text.
    return inPhase(m_sources.playbackState(), {PlaybackPhase::Formula}) && formulaDetailsVisible();
}

double HomeViewModel::formulaDurationMs() const {
    // Whole milliseconds, the rest cut off: 1500900 microseconds become 1500.
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(formulaPanel().duration).count());
}

void HomeViewModel::handlePlayTap() {
    const SessionConfig config = m_sources.config();
    const PlayRequest request = playRequestFor(config, m_sources.recordings());
    // The tap only drops the choice; starting takes another tap, which then finds no formula set.
    if (!request.start) {
        m_sources.updateFormula(std::nullopt);
        return;
    }
    m_sources.startSession(config, request.recording);
}

void HomeViewModel::handlePlayPauseTap() {
    if (isPlaying())
        m_sources.pause();
    else
        m_sources.resume();
}

void HomeViewModel::handleStopTap() {
    m_sources.stop();
}

HomeViewModel* HomeViewModel::create(QQmlEngine*, QJSEngine*) {
    HomeViewModel* model = &homeViewModelProvider(*StateScope::root());
    // The scope holds the model through a shared_ptr; without this the QML engine would take
    // ownership of the singleton and delete it as well.
    QJSEngine::setObjectOwnership(model, QJSEngine::CppOwnership);
    return model;
}

HomeViewModel& homeViewModelProvider(StateScope& scope) {
    return scope.obtain<HomeViewModel>(QStringLiteral("homeViewModelProvider"), [](StateScope& s) {
        PlaybackStateProvider& playback = playbackStateProvider(s);
        SessionConfigNotifier& session = sessionConfigProvider(s);
        RecordingsNotifier& recordings = recordingsProvider(s);
        PlaybackControls& controls = playbackControlsProvider(s);
        // Filled by position, in the order Sources declares its members. pause, resume and stop
        // share one type, so swapping them would still compile.
        HomeViewModel::Sources sources{
            [&playback]() -> std::optional<PlaybackState> {
                // While loading or after a failure state() is not read, and the screen falls back
                // to its idle layout.
                if (playback.status() != PlaybackStateProvider::Status::Data)
                    return std::nullopt;
                return playback.state();
            },
            [&session] { return session.state(); },
            [&recordings] { return recordings.state(); },
            [&session](const std::optional<QString>& id) {
                session.updateFormula(id.value_or(QString()));
            },
            [&controls](const SessionConfig& config,
                        const std::optional<CustomRecording>& recording) {
                // An invalid QVariant stands for no recording.
                controls.startSession(config,
                                      recording ? QVariant::fromValue(*recording) : QVariant());
            },
            [&controls] { controls.pause(); },
            [&controls] { controls.resume(); },
            [&controls] { controls.stop(); },
        };
        auto model = std::make_shared<HomeViewModel>(std::move(sources));
        // With the model as receiver Qt drops these connections when it is destroyed. The lambdas
        // above hold plain references, so the providers have to outlive the model.
        QObject::connect(&playback, &PlaybackStateProvider::stateChanged, model.get(),
                         &HomeViewModel::refresh);
        QObject::connect(&session, &SessionConfigNotifier::stateChanged, model.get(),
                         &HomeViewModel::refresh);
        QObject::connect(&recordings, &RecordingsNotifier::stateChanged, model.get(),
                         &HomeViewModel::refresh);
        return model;
    });
}
