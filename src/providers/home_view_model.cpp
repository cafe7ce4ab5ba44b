/*
 * Condenses playback state, session configuration and recordings into two value snapshots,
 * Settings and Session, which the home screen reads. A source's change leads to refresh() or
 * refreshSession(), which compute new snapshots, compare them with the stored ones and signal only
 * a real difference. Session is derived partly from Settings, so Settings comes first. Most of the
 * rest are functions of their arguments alone that decide one detail from the state. The tap
 * handlers send commands through the same Sources callbacks and leave the snapshots to be updated
 * by the resulting changes.
 */
#include "home_view_model.h"

#include "constants/recording_constants.h"
#include "models/duration_text.h"
#include "models/formulas.h"
#include "models/session_length.h"
#include "providers/playback_controls.h"
#include "providers/playback_provider.h"
#include "providers/recordings_notifier.h"
#include "providers/session_config_notifier.h"
#include "providers/session_provider.h"
#include "providers/state_scope.h"
#include "services/blessing_audio_handler.h"

#include <QJSEngine>

#include <algorithm>

using std::chrono::microseconds;
using namespace std::chrono_literals;

namespace {

// The display value treated as having no formula text to show; sessionNow() compares against it.
const QString noFormula = QStringLiteral("+");

// False for a missing state. Callers that negate the result therefore test the state first, unless
// they want true in that case.
bool inPhase(const std::optional<PlaybackState>& state,
             std::initializer_list<PlaybackPhase> phases) {
    return state && std::find(phases.begin(), phases.end(), state->phase()) != phases.end();
}

} // namespace

// The initialisers build on each other: settingsNow() calls m_sources, and sessionNow() needs both
// m_sources and the finished m_settings. Members are initialised in the order of their
// declaration, so the class has to declare them in this order.
HomeViewModel::HomeViewModel(Sources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_settings(settingsNow())
    , m_session(sessionNow(m_settings)) {}

void HomeViewModel::refresh() {
    Settings settings = settingsNow();
    // Computed from the new settings, not from m_settings, which still holds the old ones here and
    // would give a session that does not match.
    Session session = sessionNow(settings);
    const bool settingsMoved = settings != m_settings;
    const bool sessionMoved = session != m_session;
    // Both are replaced before either signal, so a binding woken by one reads both as new.
    if (settingsMoved)
        m_settings = std::move(settings);
    if (sessionMoved)
        m_session = std::move(session);
    if (settingsMoved)
        emit settingsChanged();
    if (sessionMoved)
        emit sessionChanged();
}

// For changes of playback alone: the stored settings are reused, which spares working out the
// total duration again.
void HomeViewModel::refreshSession() {
    Session session = sessionNow(m_settings);
    if (session == m_session)
        return;
    m_session = std::move(session);
    emit sessionChanged();
}

HomeViewModel::Settings HomeViewModel::settingsNow() const {
    const SessionConfig config = m_sources.config();
    const QList<CustomRecording> recordings = m_sources.recordings();
    return {
        .formulaChosen = config.formulaId().has_value(),
        .formulaDisplayValue =
            getFormulaDisplayValue(config.formulaId(), config.isMale(), recordings),
        .totalDurationText = totalDurationTextFor(config, recordings),
    };
}

HomeViewModel::Session HomeViewModel::sessionNow(const Settings& settings) const {
    const std::optional<PlaybackState> state = m_sources.playbackState();
    // Both are needed: an id can be set while its display value is still the placeholder, and then
    // no formula text is shown.
    const bool formulaShown = settings.formulaChosen && settings.formulaDisplayValue != noFormula;
    const Layout layout = layoutFor(state);
    // Shown only while a session runs: the idle settings change it for nothing before then.
    const FormulaPanel panel = layout == PlaybackLayout
                                   ? formulaPanelFor(m_sources.config(), m_sources.recordings())
                                   : FormulaPanel{};
    return {
        .layout = layout,
        .isPlaying = state && state->isPlaying(),
        .playButtonVisible = playButtonVisibleFor(state),
        .playButtonLabel = playButtonLabelFor(state),
        .stopButtonVisible = stopButtonVisibleFor(state),
        .cycleCounterVisible = cycleCounterVisibleFor(state),
        .progressVisible = progressVisibleFor(state),
        .formulaStatusVisible =
            inPhase(state, {PlaybackPhase::Formula, PlaybackPhase::ThanksgivingFormula}),
        .formulaStatusHeading = formulaStatusHeadingFor(state),
        .formulaTextVisible = inPhase(state, {PlaybackPhase::Formula}) && formulaShown,
        .formulaPanel = panel,
        .formulaScroll = formulaScrollFor(state, panel),
        .errorText = errorTextFor(state),
    };
}

// A missing state counts as idle. Each phase other than Idle and Complete gets the playback
// layout, so a newly added phase would too.
HomeViewModel::Layout HomeViewModel::layoutFor(const std::optional<PlaybackState>& state) {
    if (!state || state->phase() == PlaybackPhase::Idle)
        return IdleLayout;
    if (state->phase() == PlaybackPhase::Complete)
        return CompleteLayout;
    return PlaybackLayout;
}

bool HomeViewModel::playButtonVisibleFor(const std::optional<PlaybackState>& state) {
    // Without a state inPhase() is false and the button shows, so a session can be started before
    // any playback state has arrived.
    return !inPhase(state, {PlaybackPhase::Complete});
}

QString HomeViewModel::playButtonLabelFor(const std::optional<PlaybackState>& state) {
    // Playing is tested first and wins over the phase. What remains is either idle, where the
    // button starts a session, or paused within one, where it continues.
    if (state && state->isPlaying())
        return QStringLiteral("Pauză");
    if (!state || state->phase() == PlaybackPhase::Idle)
        return QStringLiteral("Pornește binecuvântarea");
    return QStringLiteral("Continuă");
}

bool HomeViewModel::stopButtonVisibleFor(const std::optional<PlaybackState>& state) {
    return inPhase(state, {PlaybackPhase::Formula, PlaybackPhase::Music, PlaybackPhase::Bell});
}

bool HomeViewModel::cycleCounterVisibleFor(const std::optional<PlaybackState>& state) {
    // The state is tested separately because the negated inPhase() would be true for a missing
    // one.
    return state && !inPhase(state, {PlaybackPhase::Idle, PlaybackPhase::Complete});
}

bool HomeViewModel::progressVisibleFor(const std::optional<PlaybackState>& state) {
    return state &&
           !inPhase(state, {PlaybackPhase::Idle, PlaybackPhase::Complete, PlaybackPhase::Formula});
}

QString HomeViewModel::formulaStatusHeadingFor(const std::optional<PlaybackState>& state) {
    if (inPhase(state, {PlaybackPhase::ThanksgivingFormula}))
        return QStringLiteral("Se redă formula de mulțumire...");
    // Also the result outside the formula phases, where formulaStatusVisible is false and the
    // heading does not show.
    return QStringLiteral("Se redă formula...");
}

HomeViewModel::FormulaPanel
HomeViewModel::formulaPanelFor(const SessionConfig& config,
                               const QList<CustomRecording>& recordings) {
    const std::optional<QString> id = config.formulaId();
    // The id is dereferenced below, so this relies on isRecordingId() refusing an empty optional.
    if (isRecordingId(id)) {
        // The general word remains when the chosen recording is no longer in the library, so the
        // panel still has something to say.
        QString name = QStringLiteral("Înregistrare");
        for (const CustomRecording& recording : recordings) {
            if (recording.id() == *id) {
                name = recording.name();
                break;
            }
        }
        return {RecordingFormulaPanel, {}, {}, QStringLiteral("Se redă înregistrarea: ") + name};
    }
    // No id and an id missing from the catalogue end alike, in the default panel.
    const Formula* formula = id ? findFormula(*id) : nullptr;
    if (!formula)
        return {};
    const Formula::Variant& variant = formula->variant(config.isMale());
    return {TextFormulaPanel, variant.text, variant.duration,
            QStringLiteral("Textul formulei: ") + variant.title};
}

// Tells the view how far the text should have scrolled and how long the rest takes. At 30 s of a
// 120 s formula the fraction is 0.25 and 90 s remain.
HomeViewModel::FormulaScroll
HomeViewModel::formulaScrollFor(const std::optional<PlaybackState>& state,
                                const FormulaPanel& panel) {
    // Past this line the state is known to exist, since inPhase() is false without one; the
    // dereferences below depend on that.
    if (panel.kind != TextFormulaPanel || !inPhase(state, {PlaybackPhase::Formula}))
        return {};
    // The sound's own length once the player knows it, which is what the voice takes; the
    // catalogue's until then.
    const microseconds length =
        state->totalDuration() > 0us ? state->totalDuration() : panel.duration;
    // A length of zero would divide by zero further down, and a negative one would give clamp()
    // reversed bounds.
    if (length <= 0us)
        return {};
    // A position reported past the end is held there: 125 s of 120 s counts as 120 s, for a
    // fraction of 1 and nothing remaining.
    const microseconds position = std::clamp(state->position(), 0us, length);
    return {state->isPlaying(),
            static_cast<double>(position.count()) / static_cast<double>(length.count()),
            length - position};
}

double HomeViewModel::formulaScrollRemainingMs() const {
    // Counts microseconds and divides as a double, so fractions survive: 1500 microseconds are 1.5
    // ms.
    return static_cast<double>(m_session.formulaScroll.remaining.count()) / 1000.0;
}

QString HomeViewModel::errorTextFor(const std::optional<PlaybackState>& state) {
    if (!state || !state->errorMessage())
        return {};
    const QString error = *state->errorMessage();
    // Has to come before the table, because a message meant for the user would match none of its
    // beginnings and be replaced by the general text.
    if (BlessingAudioHandler::isToldAsIs(error))
        return error;
    // The sequencer's messages, by what they begin with, most particular first.
    static const QList<std::pair<QString, QString>> texts{
        {QStringLiteral("Recording file not found"),
         QStringLiteral("Înregistrarea aleasă nu mai există.")},
        {QStringLiteral("Custom recording not provided"),
         QStringLiteral("Înregistrarea aleasă nu mai există.")},
        {QStringLiteral("Failed to play custom recording"),
         QStringLiteral("Înregistrarea aleasă nu poate fi redată.")},
        {QStringLiteral("Invalid"), QStringLiteral("Setările sesiunii nu sunt valide.")},
        {QStringLiteral("Failed to pause"), QStringLiteral("Pauza nu a reușit.")},
        {QStringLiteral("Failed to resume"), QStringLiteral("Reluarea nu a reușit.")},
        {QStringLiteral("Failed to stop"), QStringLiteral("Oprirea nu a reușit.")},
    };
    // Only the beginning counts, so details appended to a message do not matter: "Failed to pause:
    // timeout" gives "Pauza nu a reușit." The first match wins, and an unknown message falls
    // through to the general text.
    for (const auto& [start, text] : texts) {
        if (error.startsWith(start))
            return text;
    }
    return QStringLiteral("Sunetul nu a putut fi redat.");
}

// Finds the recording a session needs. Only a recording id that is no longer in the library gives
// start as false; handlePlayTap() then starts nothing. An id that is not a recording's yields the
// default request.
HomeViewModel::PlayRequest HomeViewModel::playRequestFor(const SessionConfig& config,
                                                         const QList<CustomRecording>& recordings) {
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
    // Uses the same lookup as starting a session, so the length shown and the session started are
    // based on the same recording.
    return QStringLiteral("Durata totală: ") +
           formatLongDuration(
               SessionLength::total(config, playRequestFor(config, recordings).recording));
}

void HomeViewModel::handlePlayTap() {
    // Read from the sources at the moment of the tap, since the snapshots hold only texts and
    // flags, not the configuration itself.
    const SessionConfig config = m_sources.config();
    const PlayRequest request = playRequestFor(config, m_sources.recordings());
    if (!request.start) {
        m_sources.updateFormula(std::nullopt);
        return;
    }
    m_sources.startSession(config, request.recording);
}

void HomeViewModel::handlePlayPauseTap() {
    // Decides by the snapshot that also supplies the button's label, so the tap does what the
    // label says.
    if (m_session.isPlaying)
        m_sources.pause();
    else
        m_sources.resume();
}

void HomeViewModel::handleStopTap() {
    m_sources.stop();
}

HomeViewModel* HomeViewModel::create(QQmlEngine*, QJSEngine*) {
    HomeViewModel* model = &homeViewModelProvider(*StateScope::root());
    // The scope holds the model through a shared_ptr; without this the QML engine would delete the
    // singleton as its own.
    QJSEngine::setObjectOwnership(model, QJSEngine::CppOwnership);
    return model;
}

HomeViewModel& homeViewModelProvider(StateScope& scope) {
    return scope.obtain<HomeViewModel>(QStringLiteral("homeViewModelProvider"), [](StateScope& s) {
        // The callbacks below capture these four by reference, so the providers have to outlive
        // the model.
        PlaybackStateProvider& playback = playbackStateProvider(s);
        SessionConfigNotifier& session = sessionConfigProvider(s);
        RecordingsNotifier& recordings = recordingsProvider(s);
        PlaybackControls& controls = playbackControlsProvider(s);
        HomeViewModel::Sources sources{
            [&playback]() -> std::optional<PlaybackState> {
                // Any status other than Data becomes nullopt, which the functions above treat
                // mostly as idle, without an error text.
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
                controls.startSession(config, recording);
            },
            [&controls] { controls.pause(); },
            [&controls] { controls.resume(); },
            [&controls] { controls.stop(); },
        };
        auto model = std::make_shared<HomeViewModel>(std::move(sources));
        // Playback affects only Session, so it takes the shorter path; the configuration and the
        // recordings feed both snapshots and need refresh(). The model is the receiver of all
        // three connections, which end with it.
        QObject::connect(&playback, &PlaybackStateProvider::stateChanged, model.get(),
                         &HomeViewModel::refreshSession);
        QObject::connect(&session, &SessionConfigNotifier::stateChanged, model.get(),
                         &HomeViewModel::refresh);
        QObject::connect(&recordings, &RecordingsNotifier::stateChanged, model.get(),
                         &HomeViewModel::refresh);
        return model;
    });
}
