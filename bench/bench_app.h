#pragma once

#include <QString>

#include <functional>
#include <optional>

class QQuickWindow;

// The application started as the host starts it, for the benchmarks that run its window.
namespace BenchApp {

// The host's platform services; with silentAssetRoot, sessions play that folder's sounds on a
// silent output that keeps real time.
void registerPlatform(const std::optional<QString>& silentAssetRoot = std::nullopt);

// Starts App and hands its window, placed as the host places it, to `shown`; ends with status 1
// when the root view is no window. The event loop's exit status.
int exec(const std::function<void(QQuickWindow&)>& shown);

} // namespace BenchApp
