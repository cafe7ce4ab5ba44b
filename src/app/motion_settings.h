#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The desktop's wish for reduced motion, read when a view first asks.
class MotionSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduceMotion READ reduceMotion CONSTANT)
public:
    explicit MotionSettings(QObject* parent = nullptr);

    bool reduceMotion() const { return m_reduceMotion; }

private:
    bool m_reduceMotion;
};
