/*
 * Reads look a key up in the map and check its stored type before converting. The setters and
 * remove each wrap one change in a list and return the task of write, which records the attempt,
 * checks for a simulated failure, tells the listener and then changes the map. keepAside shares
 * the failure rule but adds to neither the attempt count nor the written keys.
 */
#include "fake_preferences_store.h"

#include "platform/platform_error.h"

namespace {

// An invalid QVariant means the key is absent, which the getters turn into nullopt; a present
// value of an unaccepted type throws instead.
QVariant typedValue(const QVariantMap& values, const QString& key,
                    std::initializer_list<QMetaType::Type> accepted) {
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return {};
    for (QMetaType::Type type : accepted) {
        if (it->typeId() == type)
            return *it;
    }
    throw PlatformError(QStringLiteral("Preference \"%1\" holds a value of type %2")
                            .arg(key, QString::fromLatin1(it->typeName())));
}

} // namespace

FakePreferencesStore::FakePreferencesStore(QVariantMap values)
    : m_values(std::move(values)) {}

std::optional<bool> FakePreferencesStore::getBool(const QString& key) const {
    const QVariant v = typedValue(m_values, key, {QMetaType::Bool});
    return v.isValid() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

std::optional<qint64> FakePreferencesStore::getInt(const QString& key) const {
    // A seeded plain 7 is held as Int, while setInt stores a LongLong, so both must be accepted.
    const QVariant v = typedValue(m_values, key, {QMetaType::Int, QMetaType::LongLong});
    return v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
}

std::optional<QString> FakePreferencesStore::getString(const QString& key) const {
    const QVariant v = typedValue(m_values, key, {QMetaType::QString});
    return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
}

QCoro::Task<> FakePreferencesStore::setBool(const QString& key, bool value) {
    return write({{key, value}});
}

QCoro::Task<> FakePreferencesStore::setInt(const QString& key, qint64 value) {
    return write({{key, value}});
}

QCoro::Task<> FakePreferencesStore::setString(const QString& key, const QString& value) {
    return write({{key, value}});
}

QCoro::Task<> FakePreferencesStore::remove(const QString& key) {
    return write({{key, std::nullopt}});
}

void FakePreferencesStore::fail(const QString& message) {
    const PlatformError error(message, m_failureCause);
    if (m_listener)
        m_listener(error);
    throw error;
}

QCoro::Task<> FakePreferencesStore::keepAside(const QString& key) {
    // A null QString equals an empty one, so without the isNull check an unset failing key would
    // match an empty key.
    if (m_writesFail || (!m_failingKey.isNull() && key == m_failingKey))
        fail(QStringLiteral("Simulated failure keeping \"%1\" aside").arg(key));
    if (m_listener)
        m_listener(std::nullopt);
    if (m_values.contains(key))
        m_keptAside.append(m_values.value(key));
    co_return;
}

QCoro::Task<> FakePreferencesStore::write(QList<Change> changes) {
    ++m_writeAttempts;
    for (const Change& change : changes)
        m_writtenKeys.append(change.key);
    // Checked in full before anything is applied: with "b" failing, a write of "a" and "b" leaves
    // "a" unchanged too.
    for (const Change& change : changes) {
        if (m_writesFail || (!m_failingKey.isNull() && change.key == m_failingKey))
            fail(QStringLiteral("Simulated write failure for \"%1\"").arg(change.key));
    }
    if (m_listener)
        m_listener(std::nullopt);
    for (const Change& change : changes) {
        // A change without a value removes its key; otherwise the variant's active alternative is
        // stored under its own type.
        if (change.value)
            m_values.insert(change.key,
                            std::visit([](const auto& v) { return QVariant(v); }, *change.value));
        else
            m_values.remove(change.key);
    }
    co_return;
}
