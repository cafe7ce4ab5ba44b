#pragma once

#include "theme/app_theme.h"

#include <QObject>
#include <QSizeF>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <memory>

class DesktopSettings;
class StateScope;
class ThemePresetNotifier;
class QJSEngine;
class QQmlEngine;

// The application shell behind the root view: which theme is in effect (the preset's dark flag,
// else the desktop's preference), the palette animation between themes, and the text scale for
// the current window.
class VelamorApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppTheme theme READ theme NOTIFY themeChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY themeChanged)
    Q_PROPERTY(double textScale READ textScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QSizeF windowSize READ windowSize WRITE setWindowSize NOTIFY windowSizeChanged)
    Q_PROPERTY(double keyboardHeight READ keyboardHeight NOTIFY keyboardHeightChanged)
public:
    static constexpr int themeAnimationMs = 200;
    // The root window's declared size (Main.qml), which the window keeps on most screens: its
    // texts are laid out once for it, not once more when the window reports its size.
    static constexpr QSizeF declaredWindowSize{450, 900};

    VelamorApp(ThemePresetNotifier& themes, std::unique_ptr<DesktopSettings> desktop,
               double systemTextScale);
    ~VelamorApp() override;

    static VelamorApp* create(QQmlEngine*, QJSEngine*);

    AppTheme theme() const { return m_theme; }
    bool isDark() const { return m_theme.isDark(); }
    double textScale() const;
    bool reduceMotion() const;
    QSizeF windowSize() const { return m_windowSize; }
    void setWindowSize(QSizeF size);
    // Height of the on-screen keyboard while it is shown, 0 otherwise: sheets grow by it.
    double keyboardHeight() const;

signals:
    void themeChanged();
    void textScaleChanged();
    void reduceMotionChanged();
    void windowSizeChanged();
    void keyboardHeightChanged();

private:
    AppTheme targetTheme() const;
    void retarget();

    ThemePresetNotifier& m_themes;
    std::unique_ptr<DesktopSettings> m_desktop;
    double m_systemTextScale;
    QSizeF m_windowSize = declaredWindowSize;
    AppTheme m_theme;
    AppTheme m_from;
    AppTheme m_to;
    QVariantAnimation m_animation;
};

// The one shell, kept for the scope's life.
VelamorApp& velamorAppProvider(StateScope& scope);
