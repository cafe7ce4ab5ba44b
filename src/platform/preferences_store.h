#pragma once

#include "platform_error.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <QList>

#include <functional>
#include <optional>
#include <variant>

// The key-value preferences store. Reads are synchronous after open; a read of a key holding
// another type throws PlatformError. Writes are asynchronous and throw PlatformError on failure.
class PreferencesStore {
public:
    using Value = std::variant<bool, qint64, QString>;
    // One key's new value; no value removes the key.
    struct Change {
        QString key;
        std::optional<Value> value;
    };

    virtual ~PreferencesStore() = default;

    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual std::optional<qint64> getInt(const QString& key) const = 0;
    virtual std::optional<QString> getString(const QString& key) const = 0;

    virtual QCoro::Task<> setBool(const QString& key, bool value) = 0;
    virtual QCoro::Task<> setInt(const QString& key, qint64 value) = 0;
    virtual QCoro::Task<> setString(const QString& key, const QString& value) = 0;
    virtual QCoro::Task<> remove(const QString& key) = 0;
    // Several keys changed in one write, in the given order: all of them are stored, or on
    // failure none.
    virtual QCoro::Task<> write(QList<Change> changes) = 0;
    // Copies the value under key to a place of its own beside the store, where no later write
    // reaches it: a value the application cannot read is kept for recovery by hand.
    virtual QCoro::Task<> keepAside(const QString& key) = 0;
    // False when something stored could not be read at open (a value, or the whole file), and
    // so the values read may leave out what the user had.
    virtual bool loadedWhole() const = 0;
    // Told on the main thread after each write and keep-aside how it went (no error: it is on
    // disk), whoever asked for it: the one place from which the user hears of a failed save.
    using WriteListener = std::function<void(const std::optional<PlatformError>&)>;
    virtual void setWriteListener(WriteListener listener) = 0;
};
