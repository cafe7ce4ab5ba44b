/*
 * Gives QML the current theme, text scale, window size, keyboard height and motion preference. A
 * change of preset or desktop setting leads to retarget(), which picks the new theme and either
 * fades to it or, with reduced motion, switches at once. The fade moves m_theme from m_from to
 * m_to and emits themeChanged at each step. One instance lives in the state scope, and create()
 * hands that same one to QML.
 */
#include "velamor_app.h"

#include "providers/state_scope.h"

#include "platform/desktop_settings.h"
#include "platform/portal_desktop_settings.h"
#include "providers/theme_preset_notifier.h"
#include "providers/theme_provider.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QJSEngine>
#include <QScreen>

// targetTheme() reads m_themes and m_desktop, so the class must declare both before m_theme:
// members are initialised in order of declaration.
VelamorApp::VelamorApp(ThemePresetNotifier& themes, std::unique_ptr<DesktopSettings> desktop,
                       double systemTextScale)
    : m_themes(themes)
    , m_desktop(std::move(desktop))
    , m_systemTextScale(systemTextScale)
    , m_theme(targetTheme())
    , m_from(m_theme)
    , m_to(m_theme) {
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(themeAnimationMs);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
        // Colours blend while the brightness is already the target's from the first step. At 1.0
        // the target itself is taken, not a blend.
        const ZenTheme palette = m_from.zen().lerp(m_to.zen(), t.toDouble());
        m_theme = t.toDouble() >= 1.0
                      ? m_to
                      : AppTheme(palette, m_to.isDark() ? ZenTheme::Brightness::Dark
                                                        : ZenTheme::Brightness::Light);
        emit themeChanged();
    });
    connect(&m_themes, &ThemePresetNotifier::stateChanged, this, &VelamorApp::retarget);
    connect(m_desktop.get(), &DesktopSettings::changed, this, [this] {
        emit reduceMotionChanged();
        retarget();
    });
    const QInputMethod* keyboard = QGuiApplication::inputMethod();
    connect(keyboard, &QInputMethod::visibleChanged, this, &VelamorApp::keyboardHeightChanged);
    connect(keyboard, &QInputMethod::keyboardRectangleChanged, this,
            &VelamorApp::keyboardHeightChanged);
}

VelamorApp::~VelamorApp() = default;

VelamorApp* VelamorApp::create(QQmlEngine*, QJSEngine*) {
    // The root scope must be in place before QML first uses this singleton.
    StateScope* scope = StateScope::root();
    Q_ASSERT(scope);
    VelamorApp& app = velamorAppProvider(*scope);
    // The scope's shared pointer owns the object; without this the QML engine would take it as its
    // own and delete it.
    QJSEngine::setObjectOwnership(&app, QJSEngine::CppOwnership);
    return &app;
}

double VelamorApp::textScale() const {
    return m_systemTextScale * ZenTheme::fontScale(m_windowSize);
}

bool VelamorApp::reduceMotion() const {
    return !m_desktop->animationsEnabled();
}

void VelamorApp::setWindowSize(QSizeF size) {
    if (size == m_windowSize)
        return;
    // Taken before the size changes, because two window sizes can give the same scale and
    // textScaleChanged is then not sent.
    const double before = textScale();
    m_windowSize = size;
    emit windowSizeChanged();
    if (textScale() != before)
        emit textScaleChanged();
}

double VelamorApp::keyboardHeight() const {
    const QInputMethod* keyboard = QGuiApplication::inputMethod();
    return keyboard->isVisible() ? keyboard->keyboardRectangle().height() : 0.0;
}

AppTheme VelamorApp::targetTheme() const {
    // Either source is enough: a light preset on a desktop that prefers dark still gives the dark
    // theme.
    const bool dark = m_themes.state().isDark() || m_desktop->prefersDark();
    return dark ? m_themes.darkTheme() : m_themes.lightTheme();
}

void VelamorApp::retarget() {
    // Stopped first, since start() does nothing on a running animation. The fade then sets out
    // from the colours now shown, so a change halfway through another fade makes no jump.
    m_animation.stop();
    m_from = m_theme;
    m_to = targetTheme();
    if (reduceMotion()) {
        m_theme = m_to;
        emit themeChanged();
        return;
    }
    m_animation.start();
}

VelamorApp& velamorAppProvider(StateScope& scope) {
    return scope.obtain<VelamorApp>(QStringLiteral("velamorApp"), [](StateScope& s) {
        // The desktop's text size reaches us as its logical DPI (96 is the unscaled value).
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Read once, when the object is made: 120 DPI gives 1.25, and 1.0 stands in when there is
        // no screen.
        const double systemScale = screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
        return std::make_shared<VelamorApp>(themePresetProvider(s),
                                            std::make_unique<PortalDesktopSettings>(), systemScale);
    });
}
