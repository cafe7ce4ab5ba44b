#pragma once

#include "constants/color_preset.h"
#include "theme/app_theme.h"

#include <QObject>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PreferencesStore;
class QJSEngine;
class QQmlEngine;

// The colour preset the user chose, restored from the preferences at first use and written
// back on every selection. It also carries the light and the dark theme built from it, each
// built when first asked for: solving one takes milliseconds, and a start shows only one.
class ThemePresetNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ColorPreset state READ state NOTIFY stateChanged)
    Q_PROPERTY(AppTheme lightTheme READ lightTheme NOTIFY stateChanged)
    Q_PROPERTY(AppTheme darkTheme READ darkTheme NOTIFY stateChanged)
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)
public:
    explicit ThemePresetNotifier(PreferencesStore& prefs);

    static ThemePresetNotifier* create(QQmlEngine*, QJSEngine*);

    ColorPreset state() const { return m_state; }
    AppTheme lightTheme() const;
    AppTheme darkTheme() const;
    QVariantList presets() const;

    // Takes effect at once; the write runs in the background and a failure is only logged.
    Q_INVOKABLE void selectPreset(const ColorPreset& preset);

    Q_INVOKABLE double fontScale(QSizeF windowSize) const {
        return ZenTheme::fontScale(windowSize);
    }

signals:
    void stateChanged();

private:
    void setState(const ColorPreset& preset);

    PreferencesStore& m_prefs;
    ColorPreset m_state;
    mutable std::optional<AppTheme> m_lightTheme;
    mutable std::optional<AppTheme> m_darkTheme;
};
