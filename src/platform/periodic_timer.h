#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// A repeating timer; tests replace it to fire ticks by hand.
class PeriodicTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    using Factory = std::function<std::unique_ptr<PeriodicTimer>()>;

    virtual void start(std::chrono::milliseconds period) = 0;
    virtual void stop() = 0;

    // Precise QTimer-backed timers.
    static Factory qtFactory();

signals:
    void tick();
};
