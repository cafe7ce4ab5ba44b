#pragma once

#include "platform_error.h"

#include <QList>

#include <functional>
#include <map>
#include <memory>

// The platform services App talks to. The host registers the real implementations before App
// starts; tests register fakes. Kinds without a desktop counterpart are registered as no-ops.
class PlatformRegistry {
public:
    enum class Kind {
        MediaSession,
        AudioSession,
        AudioPlayer,
        PackageInfo,
        Directories,
        MicrophoneRecorder,
        PreferencesStore,
        SqlDatabase,
        WakeLock,
        AudioImporter,
        FileChooser,
    };

    static PlatformRegistry& instance();

    template <class T> void registerPlugin(Kind kind, std::function<std::shared_ptr<T>()> factory) {
        add(kind, [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); });
    }
    void registerNoOp(Kind kind);

    // A new instance from the registered factory.
    template <class T> std::shared_ptr<T> create(Kind kind) const {
        return std::static_pointer_cast<T>(factory(kind)());
    }
    // The one instance shared by every caller, created on first use.
    template <class T> std::shared_ptr<T> shared(Kind kind) {
        auto& slot = m_shared[kind];
        if (!slot)
            slot = factory(kind)();
        return std::static_pointer_cast<T>(slot);
    }

    QList<Kind> registrationOrder() const { return m_order; }
    void clear();

private:
    using Factory = std::function<std::shared_ptr<void>()>;
    void add(Kind kind, Factory factory);
    const Factory& factory(Kind kind) const;

    std::map<Kind, Factory> m_factories;
    std::map<Kind, std::shared_ptr<void>> m_shared;
    QList<Kind> m_order;
};
