#pragma once

#include "models/session_config.h"

#include <QJsonDocument>
#include <QTest>

// Lets QCOMPARE print both records when they differ.
inline char* toString(const SessionConfig& config) {
    return QTest::toString(QJsonDocument(config.toJson()).toJson(QJsonDocument::Compact));
}
