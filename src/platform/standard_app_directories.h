#pragma once

#include "app_directories.h"

// The XDG data location of the application.
class StandardAppDirectories : public AppDirectories {
public:
    QString documentsDirectory() const override;
};
