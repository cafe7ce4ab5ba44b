#pragma once

#include <QObject>

// The desktop's appearance preferences the views follow.
class DesktopSettings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool prefersDark() const = 0;
    virtual bool animationsEnabled() const = 0;

signals:
    void changed();
};
