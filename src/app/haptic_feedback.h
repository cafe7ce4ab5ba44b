#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Light tap feedback before a round button acts. Desktops have no haptic engine, so the request
// has no effect here; the buttons still make it so their flow is the same everywhere.
class HapticFeedback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE void lightImpact() {}
};
