/*
 * Holds the preferences as one JSON object in memory and rewrites the whole file for each batch of
 * changes. A setter adds to the waiting batch through write(); startWrite() turns that batch into
 * the next full object and hands it to the writer thread, and finishWrite() adopts the object once
 * it is on disk. Reads therefore see a change only after its write succeeded. At most one batch is
 * being written while another gathers, and everything except the file write itself runs outside
 * the writer thread. Loading happens in the constructor and salvages what it can from a damaged
 * file.
 */
#include "json_preferences_store.h"

#include "app_log.h"
#include "aside_name.h"
#include "models/json_items.h"
#include "platform_error.h"
#include "save_whole_file.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

const QString logSource = QStringLiteral("JsonPreferencesStore");

// Replaces the file whole with the given object; returns what went wrong, or nothing.
QString writeFile(const QString& path, const QJsonObject& values) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        return QStringLiteral("Cannot create the directory %1").arg(dir);
    const QString error =
        saveWholeFile(path, QJsonDocument(values).toJson(QJsonDocument::Indented));
    return error.isEmpty() ? error : QStringLiteral("Cannot write %1: %2").arg(path, error);
}

// The system's reason comes in the user's language: the disk's free room tells a full disk
// whatever the language.
PlatformError writeError(const QString& path, const QString& error) {
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    // The limit is 65536 bytes: with 65535 free the cause is DiskFull, with 65536 it is Other. A
    // disk that cannot be queried also gives Other.
    const bool full = disk.isValid() && disk.bytesAvailable() < 64 * 1024;
    return PlatformError(error,
                         full ? PlatformError::Cause::DiskFull : PlatformError::Cause::Other);
}

QJsonValue jsonValue(const PreferencesStore::Value& value) {
    return std::visit([](const auto& v) { return QJsonValue(v); }, value);
}

} // namespace

JsonPreferencesStore::JsonPreferencesStore(QString filePath, bool readOnly)
    : m_filePath(std::move(filePath))
    , m_readOnly(readOnly) {
    m_writer.setMaxThreadCount(1);
    // The order matters: finishWrite() clears m_writing, without which startWrite() would return
    // at once, and updates m_values, on which the next batch is built.
    QObject::connect(&m_outcome, &QFutureWatcher<QString>::finished, [this] {
        finishWrite();
        startWrite();
    });
    load();
}

JsonPreferencesStore::~JsonPreferencesStore() {
    // Whoever listened may be gone by now.
    m_listener = nullptr;
    // No finished signal will be handled any more, so the running write is waited for and
    // concluded by hand.
    if (m_writing.done) {
        m_outcome.waitForFinished();
        finishWrite();
    }
    // This has to follow finishWrite(), because withChanges() starts from the values the previous
    // batch left. The write runs on the destroying thread, so the destructor returns only when it
    // has ended.
    if (m_waiting.done) {
        m_writing = std::exchange(m_waiting, {});
        m_written = withChanges(m_writing.changes);
        const QString error = writeFile(m_filePath, m_written);
        if (!error.isEmpty())
            AppLog::error(logSource, QStringLiteral("Preferences not saved at exit"), error);
        m_writing.done->finish();
    }
}

namespace {

QString preferencesPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/preferences.json");
}

} // namespace

std::shared_ptr<JsonPreferencesStore> JsonPreferencesStore::open() {
    return std::make_shared<JsonPreferencesStore>(preferencesPath());
}

// In this mode loading never renames or copies the file, and write() and keepAside() throw.
std::shared_ptr<JsonPreferencesStore> JsonPreferencesStore::openToRead() {
    return std::make_shared<JsonPreferencesStore>(preferencesPath(), true);
}

void JsonPreferencesStore::load() {
    QFile file(m_filePath);
    // A missing file is an ordinary first run: the values stay empty and nothing is logged.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        setAside(QStringLiteral("cannot be read (%1)").arg(file.errorString()));
        return;
    }
    const QByteArray content = file.readAll();
    // Closed before the file may be copied or renamed below, since some systems refuse to rename
    // an open file.
    file.close();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // Broken JSON is first salvaged member by member, and set aside only when it cannot be
        // split into members. Valid JSON of another kind, such as [1], has no members to salvage
        // and is set aside directly.
        if (!loadMembers(content))
            setAside(QStringLiteral("is not JSON (%1 at offset %2)")
                         .arg(parseError.errorString())
                         .arg(parseError.offset));
    } else if (!document.isObject())
        setAside(QStringLiteral("is not a JSON object"));
    else
        m_values = document.object();
}

// Returns false only when the content cannot be split, leaving m_values untouched so that the
// caller sets the file aside. True means the damage has been dealt with here, even if no member
// was readable.
bool JsonPreferencesStore::loadMembers(const QByteArray& content) {
    const std::optional<QList<QByteArray>> members = jsonTopLevelItems(content, '{');
    if (!members)
        return false;
    QStringList unreadable;
    for (const QByteArray& member : *members) {
        QJsonParseError error;
        // Braces make each member a document of its own: "a": 1 becomes {"a": 1}. Blank text would
        // parse as {} without an error, which is why the size is checked too. When a key occurs
        // twice, the later value replaces the earlier.
        const QJsonObject one = QJsonDocument::fromJson('{' + member + '}', &error).object();
        if (error.error == QJsonParseError::NoError && one.size() == 1) {
            m_values.insert(one.constBegin().key(), one.constBegin().value());
            continue;
        }
        // Finds the key of a broken member for the log, stepping over escaped quotes inside it.
        // The backslash before the last quote keeps the raw string literal from ending there; the
        // expression itself just matches a quote.
        static const QRegularExpression keyPattern(QStringLiteral(R"(^\s*"((?:[^"\\]|\\.)*)\")"));
        const QRegularExpressionMatch key = keyPattern.match(QString::fromUtf8(member));
        unreadable << QStringLiteral("%1 (%2)").arg(
            key.hasMatch() ? QLatin1Char('"') + key.captured(1) + QLatin1Char('"')
                           : QStringLiteral("a member"),
            error.error == QJsonParseError::NoError ? QStringLiteral("not one key and value")
                                                    : error.errorString());
    }
    // Set even when every member turned out readable, since the document as a whole did not parse.
    m_loadedWhole = false;
    if (m_readOnly) {
        AppLog::warning(logSource, QStringLiteral("Unreadable preferences values read as absent"));
        return true;
    }
    // The next write leaves out what could not be read: the file as it was stays beside it.
    const QString copy = freeNameBeside(m_filePath, QStringLiteral(".corrupt-"));
    const QString problems = unreadable.join(QStringLiteral(", "));
    // Copied, not renamed as in setAside(): the original still holds the readable values and has
    // to stay in place until a write replaces it.
    if (QFile::copy(m_filePath, copy))
        AppLog::error(logSource,
                      QStringLiteral("Unreadable preferences values left at their defaults, the "
                                     "file kept as %1")
                          .arg(copy),
                      problems);
    else
        AppLog::error(logSource,
                      QStringLiteral("Unreadable preferences values left at their defaults, the "
                                     "file could not be copied aside"),
                      problems);
    return true;
}

// The unusable file is renamed rather than overwritten, so whatever it holds can still be
// recovered by hand.
void JsonPreferencesStore::setAside(const QString& problem) {
    m_loadedWhole = false;
    if (m_readOnly) {
        AppLog::warning(logSource, QStringLiteral("Unusable preferences file read as empty: %1 %2")
                                       .arg(m_filePath, problem));
        return;
    }
    const QString aside = freeNameBeside(m_filePath, QStringLiteral(".corrupt-"));
    const QString error = QStringLiteral("%1 %2").arg(m_filePath, problem);
    // When it cannot be renamed, the directory is not writable either, so no write can replace it.
    if (QFile::rename(m_filePath, aside))
        AppLog::error(
            logSource,
            QStringLiteral("Unusable preferences file kept as %1, starting empty").arg(aside),
            error);
    else
        AppLog::error(logSource,
                      QStringLiteral("Unusable preferences file could not be moved aside, starting "
                                     "empty"),
                      error);
}

// An absent key gives nullopt, while a value of another type throws. A stored JSON null counts as
// present and so throws.
std::optional<bool> JsonPreferencesStore::getBool(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    if (!it->isBool())
        throwWrongType(key, QStringLiteral("a boolean"));
    return it->toBool();
}

std::optional<qint64> JsonPreferencesStore::getInt(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    // toInteger falls back to its argument for anything but a whole number in range; two
    // different fallbacks tell that apart from a stored 0 or 1.
    const qint64 value = it->toInteger(0);
    // A stored 7 gives 7 both times and passes; a stored 2.5 or "7" gives 0 and then 1, and
    // throws.
    if (value != it->toInteger(1))
        throwWrongType(key, QStringLiteral("an integer"));
    return value;
}

std::optional<QString> JsonPreferencesStore::getString(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    if (!it->isString())
        throwWrongType(key, QStringLiteral("a text"));
    return it->toString();
}

QCoro::Task<> JsonPreferencesStore::setBool(const QString& key, bool value) {
    return write({{key, value}});
}

QCoro::Task<> JsonPreferencesStore::setInt(const QString& key, qint64 value) {
    return write({{key, value}});
}

QCoro::Task<> JsonPreferencesStore::setString(const QString& key, const QString& value) {
    return write({{key, value}});
}

QCoro::Task<> JsonPreferencesStore::remove(const QString& key) {
    // A change without a value makes withChanges() remove the key.
    return write({{key, std::nullopt}});
}

// Changes made while a write is running gather in one batch: with A being written, B and C go to
// disk together in a single write. They share one promise and so succeed or fail together.
QCoro::Task<> JsonPreferencesStore::write(QList<Change> changes) {
    if (m_readOnly)
        throw PlatformError(QStringLiteral("The preferences are only read here"));
    if (!m_waiting.done) {
        m_waiting.done = std::make_shared<QPromise<void>>();
        m_waiting.done->start();
    }
    m_waiting.changes.append(std::move(changes));
    // Taken before startWrite(), which may move the batch out of m_waiting and leave its promise
    // pointer null.
    const QFuture<void> done = m_waiting.done->future();
    startWrite();
    co_await done;
}

QCoro::Task<> JsonPreferencesStore::keepAside(const QString& key) {
    if (m_readOnly)
        throw PlatformError(QStringLiteral("The preferences are only read here"));
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        co_return;
    // A text is kept as its bare content, anything else as an object with its key: 5 under "n"
    // becomes {"n": 5}. The stored value itself is not changed.
    const QByteArray content =
        it->isString() ? it->toString().toUtf8() : QJsonDocument(QJsonObject{{key, *it}}).toJson();
    const QString aside =
        freeNameBeside(m_filePath, QLatin1Char('.') + key + QStringLiteral(".unreadable-"));
    if (const QString error = saveWholeFile(aside, content); !error.isEmpty()) {
        const PlatformError failure =
            writeError(aside, QStringLiteral("Cannot write %1: %2").arg(aside, error));
        if (m_listener)
            m_listener(failure);
        throw failure;
    }
    AppLog::info(logSource, QStringLiteral("Value of \"%1\" kept as %2").arg(key, aside));
}

void JsonPreferencesStore::startWrite() {
    // Returns while a write is running, since its result is the base for the next; the waiting
    // batch is picked up again when that write finishes.
    if (m_writing.done || !m_waiting.done)
        return;
    m_writing = std::exchange(m_waiting, {});
    m_written = withChanges(m_writing.changes);
    // Shared because a QPromise can only be moved, and capturing it directly would make the job
    // impossible to copy.
    auto outcome = std::make_shared<QPromise<QString>>();
    m_outcome.setFuture(outcome->future());
    outcome->start();
    // fsync can take long on a busy disk: never on the UI thread.
    m_writer.start([outcome, path = m_filePath, values = m_written] {
        outcome->addResult(writeFile(path, values));
        outcome->finish();
    });
}

// A failed write changes nothing: the changes it carried are lost, later ones start from what
// the file holds.
void JsonPreferencesStore::finishWrite() {
    const QString error = m_outcome.result();
    std::optional<PlatformError> failure;
    if (error.isEmpty())
        m_values = m_written;
    else
        failure = writeError(m_filePath, error);
    // Set before finish(), so that awaiting any write of this batch throws the failure.
    if (failure)
        m_writing.done->setException(std::make_exception_ptr(*failure));
    m_writing.done->finish();
    // Cleared before the listener runs, so a change the listener makes can start its write at
    // once. The listener hears of each batch, with nullopt for success.
    m_writing = {};
    if (m_listener)
        m_listener(failure);
}

// Applies the changes in the order they were made, so the last one for a key wins: setting a key
// and then removing it leaves it absent. The result is a separate object, and m_values stays as it
// was in case the write fails.
QJsonObject JsonPreferencesStore::withChanges(const QList<Change>& changes) const {
    QJsonObject next = m_values;
    for (const Change& change : changes) {
        if (change.value)
            next.insert(change.key, jsonValue(*change.value));
        else
            next.remove(change.key);
    }
    return next;
}

void JsonPreferencesStore::throwWrongType(const QString& key, const QString& expected) const {
    throw PlatformError(QStringLiteral("Preference \"%1\" is not %2").arg(key, expected));
}
