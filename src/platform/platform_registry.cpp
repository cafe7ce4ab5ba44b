/*
 * Keeps a factory for each service kind and the shared instances made from them, in order of
 * making.
 */
#include "platform_registry.h"

PlatformRegistry& PlatformRegistry::instance() {
    static auto* registry = new PlatformRegistry;
    return *registry;
}

void PlatformRegistry::add(Kind kind, Factory factory) {
    m_factories[kind] = std::move(factory);
    // Dropping the old instance makes the next shared() call use the new factory.
    std::erase_if(m_shared, [kind](const auto& shared) { return shared.first == kind; });
}

const PlatformRegistry::Factory& PlatformRegistry::factory(Kind kind) const {
    auto it = m_factories.find(kind);
    if (it == m_factories.end())
        throw PlatformError(
            QStringLiteral("Platform service %1 is not available").arg(static_cast<int>(kind)));
    return it->second;
}

std::shared_ptr<void> PlatformRegistry::sharedInstance(Kind kind) {
    for (const auto& [made, instance] : m_shared)
        if (made == kind)
            return instance;
    // Stored only after the factory returns, so a shared service made during that call stands
    // earlier and clear() releases it later.
    std::shared_ptr<void> instance = factory(kind)();
    m_shared.emplace_back(kind, instance);
    return instance;
}

void PlatformRegistry::clear() {
    // A later service may use an earlier one.
    while (!m_shared.empty())
        m_shared.pop_back();
    m_factories.clear();
}
