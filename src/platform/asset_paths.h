#pragma once

#include <QString>

// Where the application's shipped content ("assets/...") lives.
class AssetPaths {
public:
    // The installed share directory next to the executable when it holds assets/, else the
    // source tree (running from the build tree).
    static QString root();
};
