/*
 * Holds the chosen colour preset, restores it from the preferences and serves the themes built
 * from it. A selection goes through setState, which signals the views, and then through persist,
 * which stores the id. Views that read a theme after the signal cause it to be built from the new
 * preset.
 */
#include "theme_preset_notifier.h"

#include "constants/color_presets.h"
#include "platform/app_log.h"
#include "platform/platform_error.h"
#include "platform/preferences_store.h"
#include "providers/state_scope.h"
#include "providers/theme_provider.h"

#include <QJSEngine>

namespace {

const QString kPresetKey = QStringLiteral("theme_preset_id");
const QString kSource = QStringLiteral("ThemePresetNotifier");

ColorPreset restoredPreset(const PreferencesStore& prefs) {
    std::optional<QString> id;
    try {
        id = prefs.getString(kPresetKey);
    } catch (const PlatformError& e) {
        // A value of another type is no preset id; starting with the default beats failing.
        AppLog::error(kSource, QStringLiteral("Failed to read theme preset"), e.text());
    }
    // Nothing stored and a failed read both arrive here as an empty id.
    if (!id)
        return defaultColorPreset();
    // An unknown id stays in the store until the next selection replaces it.
    for (const ColorPreset& preset : colorPresets()) {
        if (preset.id() == *id)
            return preset;
    }
    return defaultColorPreset();
}

// Free of the notifier so that a write still finishing can never reach a destroyed holder.
QCoro::Task<> persist(PreferencesStore& prefs, QString id) {
    // The id is taken by value because the coroutine outlives the caller's argument; the store is
    // held by reference and must outlive the write.
    try {
        co_await prefs.setString(kPresetKey, id);
    } catch (const PlatformError& e) {
        AppLog::error(kSource, QStringLiteral("Failed to persist theme preset"), e.text());
    }
}

} // namespace

ThemePresetNotifier::ThemePresetNotifier(PreferencesStore& prefs)
    : m_prefs(prefs)
    , m_state(restoredPreset(prefs)) {}

ThemePresetNotifier* ThemePresetNotifier::create(QQmlEngine*, QJSEngine*) {
    StateScope* scope = StateScope::root();
    if (!scope)
        qFatal("ThemePresetNotifier needs a mounted root state scope");
    ThemePresetNotifier* notifier = &themePresetProvider(*scope);
    // The scope's shared pointer owns the notifier; without this the QML engine could delete it as
    // well.
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}

QVariantList ThemePresetNotifier::presets() const {
    QVariantList list;
    for (const ColorPreset& preset : colorPresets())
        list.append(QVariant::fromValue(preset));
    return list;
}

void ThemePresetNotifier::selectPreset(const ColorPreset& preset) {
    setState(preset);
    // The task is dropped, not awaited, so the views have already changed when the write ends, and
    // a failed write does not undo the selection.
    persist(m_prefs, preset.id());
}

AppTheme ThemePresetNotifier::lightTheme() const {
    if (!m_lightTheme)
        m_lightTheme = zenLightTheme(m_state);
    return *m_lightTheme;
}

AppTheme ThemePresetNotifier::darkTheme() const {
    if (!m_darkTheme)
        m_darkTheme = zenDarkTheme(m_state);
    return *m_darkTheme;
}

void ThemePresetNotifier::setState(const ColorPreset& preset) {
    m_state = preset;
    // Both themes are dropped before the signal, as bindings read them again while it is emitted
    // and would otherwise get the previous preset's colours.
    m_lightTheme.reset();
    m_darkTheme.reset();
    emit stateChanged();
}
