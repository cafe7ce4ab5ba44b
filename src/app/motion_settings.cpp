#include "motion_settings.h"

#include "platform/desktop_animation_setting.h"

MotionSettings::MotionSettings(QObject* parent)
    : QObject(parent)
    , m_reduceMotion(!desktopAnimationsEnabled()) {}
