#pragma once

#include "platform/preferences_store.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class StateScope;

// Tells the user, once, that his settings could not be saved, whichever setting was being
// saved: the holders that save only log. The notice stays until he closes it or a later save
// succeeds; a failure after he closed it is not told again in this run.
class SettingsSaveNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    explicit SettingsSaveNotice(PreferencesStore& store, QObject* parent = nullptr);
    ~SettingsSaveNotice() override;

    static SettingsSaveNotice* create(QQmlEngine*, QJSEngine*);

    // Empty while there is nothing to tell.
    QString text() const { return m_text; }
    Q_INVOKABLE void dismiss();

signals:
    void textChanged();

private:
    void _onWrite(const std::optional<PlatformError>& failure);
    void _setText(const QString& text);

    PreferencesStore& m_store;
    QString m_text;
    bool m_told = false;
};

SettingsSaveNotice& settingsSaveNoticeProvider(StateScope& scope);
