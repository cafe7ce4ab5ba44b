/*
 * Translates between a media-session handler and the MPRIS player interface. Property reads are
 * answered from the handler's current item and state, while transport calls are passed on only if
 * a play or pause control is offered or, for Stop, an item is shown. In the other direction, each
 * publication by the handler runs announceChanges(), which compares first the inputs and then the
 * finished properties with those last announced, and sends one signal with what differs.
 */
#include "mpris_player_adaptor.h"

#include "media_session_handler.h"

#include <QDBusMessage>

namespace {

// An object path element allows only [A-Za-z0-9_]; anything else becomes '_'.
QDBusObjectPath trackPath(const QString& id) {
    QString element = id;
    // Works in place on a copy, so the id "mix-7:b" gives the element "mix_7_b"; letters outside
    // ASCII are replaced too.
    for (QChar& c : element) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                             (c >= u'0' && c <= u'9') || c == u'_';
        if (!allowed)
            c = u'_';
    }
    return QDBusObjectPath(QStringLiteral("/org/velamor/track/") + element);
}

} // namespace

MprisPlayerAdaptor::MprisPlayerAdaptor(QObject* parent, MediaSessionHandler* handler,
                                       QDBusConnection connection, QString path)
    : QDBusAbstractAdaptor(parent)
    , m_handler(handler)
    , m_connection(std::move(connection))
    , m_path(std::move(path)) {
    // Adaptors do not relay property changes themselves.
    setAutoRelaySignals(false);
    // The starting values are taken before the signals are connected, so the first announcement
    // holds only what changed since construction.
    takeInputs();
    m_lastAnnounced = announced();
    connect(handler, &MediaSessionHandler::mediaItemChanged, this,
            &MprisPlayerAdaptor::announceChanges);
    connect(handler, &MediaSessionHandler::mediaPlaybackStateChanged, this,
            &MprisPlayerAdaptor::announceChanges);
}

QString MprisPlayerAdaptor::playbackStatus() const {
    const MediaPlaybackState state = m_handler->mediaPlaybackState();
    // Loading and Buffering are not listed here, so they show as Playing or Paused by the playing
    // flag.
    if (!m_handler->mediaItem() || state.processingState == MediaProcessingState::Idle ||
        state.processingState == MediaProcessingState::Completed)
        return QStringLiteral("Stopped");
    return state.playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QVariantMap MprisPlayerAdaptor::metadata() const {
    const std::optional<MediaItem> item = m_handler->mediaItem();
    if (!item)
        return {};
    // MPRIS counts the length in microseconds, as the handler does, so it goes out unscaled: three
    // seconds are 3000000.
    return {
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(trackPath(item->id))},
        {QStringLiteral("xesam:title"), item->title},
        {QStringLiteral("xesam:album"), item->album},
        {QStringLiteral("mpris:length"), qlonglong(item->duration.count())},
    };
}

qlonglong MprisPlayerAdaptor::position() const {
    return m_handler->mediaPlaybackState().position.count();
}

bool MprisPlayerAdaptor::canPlay() const {
    const auto controls = m_handler->mediaPlaybackState().controls;
    return controls.contains(MediaControl::Play) || controls.contains(MediaControl::Pause);
}

void MprisPlayerAdaptor::Play() {
    // The task is not awaited, so the D-Bus method does not wait for a handler that suspends.
    if (canPlay())
        m_handler->play();
}

void MprisPlayerAdaptor::Pause() {
    if (canPause())
        m_handler->pause();
}

void MprisPlayerAdaptor::PlayPause() {
    if (canPlay())
        m_handler->click();
}

void MprisPlayerAdaptor::Stop() {
    if (m_handler->mediaItem())
        m_handler->stop();
}

QVariantMap MprisPlayerAdaptor::announced() const {
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanPause"), canPause()},
    };
}

// Clients read the position, it is never announced: a publication that moved only the position,
// as ten a second do, leaves every announced property as it was.
bool MprisPlayerAdaptor::takeInputs() {
    std::optional<MediaItem> item = m_handler->mediaItem();
    MediaPlaybackState playback = m_handler->mediaPlaybackState();
    playback.position = {};
    if (item == m_announcedItem && playback == m_announcedPlayback)
        return false;
    m_announcedItem = std::move(item);
    m_announcedPlayback = std::move(playback);
    return true;
}

void MprisPlayerAdaptor::announceChanges() {
    if (!takeInputs())
        return;
    const QVariantMap current = announced();
    QVariantMap changed;
    // When a sound is paused and its Pause control gives way to Play, CanPlay and CanPause stay
    // true and only PlaybackStatus is put in.
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        if (m_lastAnnounced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    m_lastAnnounced = current;
    // Inputs can differ while the properties agree, as when Loading turns to Ready with the same
    // playing flag.
    if (changed.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(m_path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The last argument lists properties named without a value; it is empty because each changed
    // one is sent with its new value.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    m_connection.send(signal);
}
