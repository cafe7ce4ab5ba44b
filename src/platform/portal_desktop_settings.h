#pragma once

#include "desktop_settings.h"

#include <QDBusVariant>
#include <QVariant>

// Reads the colour scheme and the animation switch from the desktop portal's settings and
// follows their changes. Without a portal it falls back to the palette's lightness.
class PortalDesktopSettings : public DesktopSettings {
    Q_OBJECT
public:
    explicit PortalDesktopSettings(QObject* parent = nullptr);

    bool prefersDark() const override { return m_prefersDark; }
    bool animationsEnabled() const override { return m_animationsEnabled; }

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void apply(const QString& group, const QString& key, const QVariant& value);

    bool m_prefersDark = false;
    bool m_animationsEnabled = true;
};
