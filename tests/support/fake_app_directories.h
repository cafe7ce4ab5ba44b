#pragma once

#include "platform/app_directories.h"

#include <QTemporaryDir>

// A documents directory in a fresh temporary folder, removed with the object.
class FakeAppDirectories : public AppDirectories {
public:
    QString documentsDirectory() const override { return m_dir.path(); }
    QString recordingsDirectory() const { return m_dir.path() + QStringLiteral("/recordings"); }

private:
    QTemporaryDir m_dir;
};
