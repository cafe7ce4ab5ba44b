/*
 * Turns the outcome of the preferences store's writes into one text for the views. The constructor
 * registers a listener with the store, which passes each reported outcome to _onWrite, and
 * _setText signals only a real change. The scope's provider builds the single instance, and QML
 * gets that same one through create.
 */
#include "settings_save_notice.h"

#include "providers/root_providers.h"
#include "providers/state_scope.h"

#include <QJSEngine>

SettingsSaveNotice::SettingsSaveNotice(PreferencesStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store) {
    m_store.setWriteListener(
        [this](const std::optional<PlatformError>& failure) { _onWrite(failure); });
}

SettingsSaveNotice::~SettingsSaveNotice() {
    // The listener captures this, so it must go before the object does; the store must therefore
    // outlive the notice.
    m_store.setWriteListener({});
}

SettingsSaveNotice* SettingsSaveNotice::create(QQmlEngine*, QJSEngine*) {
    SettingsSaveNotice* notice = &settingsSaveNoticeProvider(*StateScope::root());
    QJSEngine::setObjectOwnership(notice, QJSEngine::CppOwnership);
    return notice;
}

void SettingsSaveNotice::dismiss() {
    _setText({});
}

void SettingsSaveNotice::_onWrite(const std::optional<PlatformError>& failure) {
    if (!failure) {
        _setText({});
        return;
    }
    if (m_told)
        return;
    // Not reset by a success: after failure, success, failure, the text is shown, cleared and then
    // stays empty.
    m_told = true;
    _setText(failure->cause() == PlatformError::Cause::DiskFull
                 ? QStringLiteral("Setările nu au putut fi salvate: discul este plin.")
                 : QStringLiteral("Setările nu au putut fi salvate."));
}

void SettingsSaveNotice::_setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

SettingsSaveNotice& settingsSaveNoticeProvider(StateScope& scope) {
    return scope.obtain<SettingsSaveNotice>(
        QStringLiteral("settingsSaveNoticeProvider"), [](StateScope& s) {
            return std::make_shared<SettingsSaveNotice>(sharedPreferencesProvider(s));
        });
}
