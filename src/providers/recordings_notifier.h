#pragma once

#include "models/custom_recording.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;
class StateScope;

// The user's saved recordings, in order of addition, persisted as a JSON array. An entry that
// cannot be read is skipped and logged; the stored text is kept aside before it is rewritten.
class RecordingsNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The recordings as CustomRecording values.
    Q_PROPERTY(QVariantList state READ stateForQml NOTIFY stateChanged)
public:
    explicit RecordingsNotifier(StateScope& scope, QObject* parent = nullptr);

    static RecordingsNotifier* create(QQmlEngine*, QJSEngine* engine);

    const QList<CustomRecording>& state() const { return m_state; }

    void add(const CustomRecording& recording);
    Q_INVOKABLE bool canAddMore() const;
    Q_INVOKABLE void rename(const QString& id, const QString& name);
    QCoro::Task<> deleteRecording(QString id);
    std::optional<CustomRecording> findById(const QString& id) const;
    Q_INVOKABLE QString nextDefaultName() const;

signals:
    void stateChanged();

private:
    void setState(QList<CustomRecording> recordings);
    QVariantList stateForQml() const;
    void _persist();

    StateScope& m_scope;
    QList<CustomRecording> m_state;
    // The stored text holds entries that could not be read and is not yet kept aside.
    bool m_storedTextUnreadable = false;
};

RecordingsNotifier& recordingsProvider(StateScope& scope);
