#pragma once

#include "preferences_store.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>

// The preferences store kept as one JSON object file, every key at its top level with its value
// as a JSON type. Reads are served from memory; every write rewrites the whole file atomically
// and only then updates memory, so memory never holds a value the file lacks.
class JsonPreferencesStore : public PreferencesStore {
public:
    // Loads the file at the given path. A missing file is an empty store; a file that cannot be
    // read as a JSON object is moved aside and the store starts empty.
    explicit JsonPreferencesStore(QString filePath);

    // The store under the user's application configuration directory.
    static std::shared_ptr<JsonPreferencesStore> open();

    QString filePath() const { return m_filePath; }

    std::optional<bool> getBool(const QString& key) const override;
    std::optional<qint64> getInt(const QString& key) const override;
    std::optional<QString> getString(const QString& key) const override;

    QCoro::Task<> setBool(const QString& key, bool value) override;
    QCoro::Task<> setInt(const QString& key, qint64 value) override;
    QCoro::Task<> setString(const QString& key, const QString& value) override;
    QCoro::Task<> remove(const QString& key) override;
    // Writes the value to "<file>.<key>.unreadable-<time>": a text as it is, anything else as a
    // JSON object of that one key.
    QCoro::Task<> keepAside(const QString& key) override;

private:
    void load();
    void setAside(const QString& problem);
    // Writes the given object to the file, replacing it whole; throws PlatformError on failure.
    void writeFile(const QJsonObject& values) const;
    void update(const QString& key, const QJsonValue& value);
    [[noreturn]] void throwWrongType(const QString& key, const QString& expected) const;

    QString m_filePath;
    QJsonObject m_values;
};
