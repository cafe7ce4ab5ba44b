/*
 * Answers the MPRIS root interface with the application's identity and passes raise and quit
 * requests to the callbacks it was given.
 */
#include "mpris_root_adaptor.h"

MprisRootAdaptor::MprisRootAdaptor(QObject* parent, MprisApplicationActions actions)
    : QDBusAbstractAdaptor(parent)
    , m_actions(std::move(actions)) {}

QString MprisRootAdaptor::identity() const {
    return QStringLiteral("Velamor");
}

QString MprisRootAdaptor::desktopEntry() const {
    // The installed org.velamor.app.desktop, which shells take the name and icon from.
    return QStringLiteral("org.velamor.app");
}

void MprisRootAdaptor::Raise() {
    // A client may call this whatever CanRaise says, and calling an empty std::function throws.
    if (m_actions.raise)
        m_actions.raise();
}

void MprisRootAdaptor::Quit() {
    if (m_actions.quit)
        m_actions.quit();
}
