#pragma once

// Keeps the display awake. Both requests are idempotent and start without being awaited.
class WakeLock {
public:
    virtual ~WakeLock() = default;
    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual bool enabled() const = 0;
};
