#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class BlessingAudioHandler;
class PlatformRegistry;
class QTextStream;
class StateScope;

// Prepares App before the first view: preferences, the early wake lock, the media session with
// the one sequencer, and the root state scope with its two overrides.
class Startup {
public:
    Startup(PlatformRegistry& registry, std::function<BlessingAudioHandler&()> handlerInstance,
            QTextStream& out);

    // Resolves with the root scope, ready for the root view.
    QCoro::Task<std::unique_ptr<StateScope>> run();

private:
    PlatformRegistry& m_registry;
    std::function<BlessingAudioHandler&()> m_handlerInstance;
    QTextStream& m_out;
};
