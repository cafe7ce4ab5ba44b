#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The keys that take the user one step back: they close the page, sheet, dialog or menu on top.
class NavigationKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Escape alone, Alt+Left, or a keyboard's own Back key.
    Q_INVOKABLE bool isBack(int key, int modifiers) const;
};
