/*
 * Reports the inverse of the desktop's animation setting, asking the settings object afresh on
 * each read, and passes that object's change signal on as its own.
 */
#include "motion_settings.h"

#include "platform/portal_desktop_settings.h"

MotionSettings::MotionSettings(QObject* parent)
    : MotionSettings(std::make_unique<PortalDesktopSettings>(), parent) {}

MotionSettings::MotionSettings(std::unique_ptr<DesktopSettings> settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings)) {
    connect(m_settings.get(), &DesktopSettings::changed, this,
            &MotionSettings::reduceMotionChanged);
}

MotionSettings::~MotionSettings() = default;

bool MotionSettings::reduceMotion() const {
    return !m_settings->animationsEnabled();
}
