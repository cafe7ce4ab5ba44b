#pragma once

#include "models/session_config.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class PreferencesStore;

// Loads and saves the session configuration, one store key per field. Holds the store without
// owning it and keeps no cache: every load reads the store again.
class PreferencesService {
public:
    explicit PreferencesService(PreferencesStore& store);

    // Missing keys, and values of the wrong type, take the defaults of a fresh configuration.
    // Values are not validated.
    SessionConfig loadConfig() const;
    // Writes all eight keys in one write of the store; when it fails, rethrows its error and every
    // key keeps its stored value.
    QCoro::Task<> saveConfig(SessionConfig config);

private:
    std::optional<qint64> getIntOrNothing(const QString& key) const;
    std::optional<bool> getBoolOrNothing(const QString& key) const;
    std::optional<QString> getStringOrNothing(const QString& key) const;

    PreferencesStore& m_store;
};
