#include "mpris_root_adaptor.h"

MprisRootAdaptor::MprisRootAdaptor(QObject* parent)
    : QDBusAbstractAdaptor(parent) {}

QString MprisRootAdaptor::identity() const {
    return QStringLiteral("Velamor");
}

QString MprisRootAdaptor::desktopEntry() const {
    return QStringLiteral("velamor");
}
