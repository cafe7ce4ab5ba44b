#include "json_preferences_store.h"

#include "app_log.h"
#include "aside_name.h"
#include "platform_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString logSource = QStringLiteral("JsonPreferencesStore");

} // namespace

JsonPreferencesStore::JsonPreferencesStore(QString filePath)
    : m_filePath(std::move(filePath)) {
    load();
}

std::shared_ptr<JsonPreferencesStore> JsonPreferencesStore::open() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return std::make_shared<JsonPreferencesStore>(dir + QStringLiteral("/preferences.json"));
}

void JsonPreferencesStore::load() {
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        setAside(QStringLiteral("cannot be read (%1)").arg(file.errorString()));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    if (parseError.error != QJsonParseError::NoError)
        setAside(QStringLiteral("is not JSON (%1 at offset %2)")
                     .arg(parseError.errorString())
                     .arg(parseError.offset));
    else if (!document.isObject())
        setAside(QStringLiteral("is not a JSON object"));
    else
        m_values = document.object();
}

// The unusable file is renamed rather than overwritten, so whatever it holds can still be
// recovered by hand.
void JsonPreferencesStore::setAside(const QString& problem) {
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
    update(key, QJsonValue(value));
    co_return;
}

QCoro::Task<> JsonPreferencesStore::setInt(const QString& key, qint64 value) {
    update(key, QJsonValue(value));
    co_return;
}

QCoro::Task<> JsonPreferencesStore::setString(const QString& key, const QString& value) {
    update(key, QJsonValue(value));
    co_return;
}

QCoro::Task<> JsonPreferencesStore::remove(const QString& key) {
    update(key, QJsonValue(QJsonValue::Undefined));
    co_return;
}

QCoro::Task<> JsonPreferencesStore::keepAside(const QString& key) {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        co_return;
    const QByteArray content =
        it->isString() ? it->toString().toUtf8() : QJsonDocument(QJsonObject{{key, *it}}).toJson();
    const QString aside =
        freeNameBeside(m_filePath, QLatin1Char('.') + key + QStringLiteral(".unreadable-"));
    QSaveFile file(aside);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw PlatformError(QStringLiteral("Cannot write %1: %2").arg(aside, file.errorString()));
    AppLog::info(logSource, QStringLiteral("Value of \"%1\" kept as %2").arg(key, aside));
}

// An undefined value removes the key.
void JsonPreferencesStore::update(const QString& key, const QJsonValue& value) {
    QJsonObject next = m_values;
    if (value.isUndefined())
        next.remove(key);
    else
        next.insert(key, value);
    writeFile(next);
    m_values = std::move(next);
}

void JsonPreferencesStore::writeFile(const QJsonObject& values) const {
    const QString dir = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(dir))
        throw PlatformError(QStringLiteral("Cannot create the directory %1").arg(dir));
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw PlatformError(
            QStringLiteral("Cannot write %1: %2").arg(m_filePath, file.errorString()));
    file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
    if (!file.commit())
        throw PlatformError(
            QStringLiteral("Cannot write %1: %2").arg(m_filePath, file.errorString()));
}

void JsonPreferencesStore::throwWrongType(const QString& key, const QString& expected) const {
    throw PlatformError(QStringLiteral("Preference \"%1\" is not %2").arg(key, expected));
}
