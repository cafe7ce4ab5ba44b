#pragma once

#include "platform/preferences_store.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// In-memory preferences store for tests. Values are seeded and inspected as a QVariantMap
// (strings, bools and integers). A read of a key holding another type throws PlatformError, as
// the real store does. While writes are set to fail, every write and removal throws
// PlatformError and leaves the values untouched; a failing key makes only the writes that change
// that key fail, and those change no key at all.
class FakePreferencesStore : public PreferencesStore {
public:
    explicit FakePreferencesStore(QVariantMap values = {});

    std::optional<bool> getBool(const QString& key) const override;
    std::optional<qint64> getInt(const QString& key) const override;
    std::optional<QString> getString(const QString& key) const override;

    QCoro::Task<> setBool(const QString& key, bool value) override;
    QCoro::Task<> setInt(const QString& key, qint64 value) override;
    QCoro::Task<> setString(const QString& key, const QString& value) override;
    QCoro::Task<> remove(const QString& key) override;
    QCoro::Task<> write(QList<Change> changes) override;
    // Fails as a write of that key would.
    QCoro::Task<> keepAside(const QString& key) override;
    bool loadedWhole() const override { return m_loadedWhole; }
    void setWriteListener(WriteListener listener) override { m_listener = std::move(listener); }

    // As if something stored had been unreadable at open.
    void setLoadedWhole(bool whole) { m_loadedWhole = whole; }
    const QVariantMap& values() const { return m_values; }
    QVariant value(const QString& key) const { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) { m_values.insert(key, value); }

    void setWritesFail(bool fail, PlatformError::Cause cause = PlatformError::Cause::Other) {
        m_writesFail = fail;
        m_failureCause = cause;
    }
    void setFailingKey(const QString& key) { m_failingKey = key; }
    // Writes asked for so far (one per call, however many keys it changes), failed ones included.
    int writeAttempts() const { return m_writeAttempts; }
    // Keys those writes changed, in the order they were asked for.
    const QStringList& writtenKeys() const { return m_writtenKeys; }
    // The values kept aside so far, oldest first.
    const QVariantList& keptAside() const { return m_keptAside; }

private:
    QVariantMap m_values;
    bool m_writesFail = false;
    int m_writeAttempts = 0;
    QString m_failingKey;
    QStringList m_writtenKeys;
    QVariantList m_keptAside;
    bool m_loadedWhole = true;
    PlatformError::Cause m_failureCause = PlatformError::Cause::Other;
    WriteListener m_listener;

    // Tells the listener, then throws.
    [[noreturn]] void fail(const QString& message);
};
