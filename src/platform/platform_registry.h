#pragma once

#include "platform_error.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The platform services App talks to. The host registers the real implementations before App
// starts; tests register fakes.
//
// The instance is never destroyed: the services it shares leave with clear(), which the program
// calls while the application object and the session bus are still there. A static destructor
// would run after those, when the program ends by exit().
class PlatformRegistry {
public:
    enum class Kind {
        MediaSession,
        AudioPlayer,
        Directories,
        MicrophoneRecorder,
        PreferencesStore,
        SqlDatabase,
        WakeLock,
        AudioImporter,
        FileChooser,
        ReminderTimer,
    };

    static PlatformRegistry& instance();

    template <class T> void registerPlugin(Kind kind, std::function<std::shared_ptr<T>()> factory) {
        add(kind, [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); });
    }

    // A new instance from the registered factory.
    template <class T> std::shared_ptr<T> create(Kind kind) const {
        return std::static_pointer_cast<T>(factory(kind)());
    }
    // The one instance shared by every caller, created on first use.
    template <class T> std::shared_ptr<T> shared(Kind kind) {
        return std::static_pointer_cast<T>(sharedInstance(kind));
    }

    // Lets go of the shared instances, the last made first, and of every registration.
    void clear();

private:
    using Factory = std::function<std::shared_ptr<void>()>;
    void add(Kind kind, Factory factory);
    const Factory& factory(Kind kind) const;
    std::shared_ptr<void> sharedInstance(Kind kind);

    std::map<Kind, Factory> m_factories;
    // In the order they were made.
    std::vector<std::pair<Kind, std::shared_ptr<void>>> m_shared;
};
