#pragma once

#include "platform/desktop_settings.h"

// Desktop appearance preferences a test sets; set() reports the change as the desktop would.
class FakeDesktopSettings : public DesktopSettings {
public:
    bool prefersDark() const override { return dark; }
    bool animationsEnabled() const override { return animations; }
    void set(bool isDark, bool animate) {
        dark = isDark;
        animations = animate;
        emit changed();
    }
    bool dark = false;
    bool animations = true;
};
