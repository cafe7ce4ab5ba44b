#pragma once

#include "preferences_store.h"

#include <QFutureWatcher>
#include <QJsonObject>
#include <QPromise>
#include <QString>
#include <QThreadPool>

#include <memory>

// The preferences store kept as one JSON object file, every key at its top level with its value
// as a JSON type. Reads are served from memory. Each write rewrites the whole file atomically on
// a worker thread and only then updates memory, so memory never holds a value the file lacks;
// writes asked for while one is under way are made together in the next one.
class JsonPreferencesStore : public PreferencesStore {
public:
    // Loads the file at the given path. A missing file is an empty store. A value that cannot be
    // read costs only its key, which then reads as absent; the file is then copied aside as it
    // was. A file that is no JSON object at all is moved aside and the store starts empty.
    // Where it only reads (readOnly), a damaged file is left as it is, for the program to set
    // aside and tell the user; every write then throws PlatformError.
    explicit JsonPreferencesStore(QString filePath, bool readOnly = false);
    // Finishes the write under way and makes the ones still waiting, so that a change made just
    // before the program ends is kept.
    ~JsonPreferencesStore() override;

    // The store under the user's application configuration directory.
    static std::shared_ptr<JsonPreferencesStore> open();
    // The same store, only read.
    static std::shared_ptr<JsonPreferencesStore> openToRead();

    QString filePath() const { return m_filePath; }

    std::optional<bool> getBool(const QString& key) const override;
    std::optional<qint64> getInt(const QString& key) const override;
    std::optional<QString> getString(const QString& key) const override;

    QCoro::Task<> setBool(const QString& key, bool value) override;
    QCoro::Task<> setInt(const QString& key, qint64 value) override;
    QCoro::Task<> setString(const QString& key, const QString& value) override;
    QCoro::Task<> remove(const QString& key) override;
    QCoro::Task<> write(QList<Change> changes) override;
    // Writes the value to "<file>.<key>.unreadable-<time>": a text as it is, anything else as a
    // JSON object of that one key.
    QCoro::Task<> keepAside(const QString& key) override;
    bool loadedWhole() const override { return m_loadedWhole; }
    void setWriteListener(WriteListener listener) override { m_listener = std::move(listener); }

private:
    // Changes waiting for a write, and the promise that tells their writers how it went.
    struct Pending {
        QList<Change> changes;
        std::shared_ptr<QPromise<void>> done;
    };

    void load();
    // Reads the members one by one when the whole text is no JSON; false when it is no object.
    bool loadMembers(const QByteArray& content);
    void setAside(const QString& problem);
    // Hands the waiting changes to the worker thread unless a write is under way.
    void startWrite();
    // Takes the worker's outcome: memory follows the file, the writers are told.
    void finishWrite();
    QJsonObject withChanges(const QList<Change>& changes) const;
    [[noreturn]] void throwWrongType(const QString& key, const QString& expected) const;

    QString m_filePath;
    bool m_readOnly;
    // What the file holds.
    QJsonObject m_values;
    bool m_loadedWhole = true;
    WriteListener m_listener;
    Pending m_waiting;
    Pending m_writing;
    QJsonObject m_written;
    // One thread, so the file is written by one writer at a time.
    QThreadPool m_writer;
    // The worker's outcome: the error text, empty on success.
    QFutureWatcher<QString> m_outcome;
};
