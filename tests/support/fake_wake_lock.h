/*
 * Keeps the last requested state and counts the requests separately: enable() twice gives a count
 * of two, yet a single disable() turns the state off.
 */
#pragma once

#include "platform/wake_lock.h"

// Records the wake-lock requests it receives.
class FakeWakeLock : public WakeLock {
public:
    void enable() override {
        ++m_enableRequests;
        m_enabled = true;
    }
    void disable() override {
        ++m_disableRequests;
        m_enabled = false;
    }
    bool enabled() const override { return m_enabled; }

    int enableRequests() const { return m_enableRequests; }
    int disableRequests() const { return m_disableRequests; }

private:
    bool m_enabled = false;
    int m_enableRequests = 0;
    int m_disableRequests = 0;
};
