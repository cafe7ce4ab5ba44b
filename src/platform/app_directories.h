#pragma once

#include <QString>

// Where the application keeps its documents. Throws PlatformError when it cannot tell.
class AppDirectories {
public:
    virtual ~AppDirectories() = default;
    virtual QString documentsDirectory() const = 0;
};
