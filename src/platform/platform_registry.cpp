/*
 * Keeps one factory per service kind, with the shared instances and the registration order beside
 * it.
 */
#include "platform_registry.h"

PlatformRegistry& PlatformRegistry::instance() {
    static PlatformRegistry registry;
    return registry;
}

void PlatformRegistry::registerNoOp(Kind kind) {
    // The empty factory makes factory() throw for this kind.
    add(kind, {});
}

void PlatformRegistry::add(Kind kind, Factory factory) {
    m_factories[kind] = std::move(factory);
    // The next shared() call then builds from the new factory; holders of the old instance keep
    // it.
    m_shared.erase(kind);
    m_order.removeAll(kind);
    m_order.append(kind);
}

const PlatformRegistry::Factory& PlatformRegistry::factory(Kind kind) const {
    auto it = m_factories.find(kind);
    if (it == m_factories.end() || !it->second)
        throw PlatformError(
            QStringLiteral("Platform service %1 is not available").arg(static_cast<int>(kind)));
    return it->second;
}

void PlatformRegistry::clear() {
    m_shared.clear();
    m_factories.clear();
    m_order.clear();
}
