/*
 * Keeps the provided objects in creation order and finds them by name. What a provider obtains
 * while being created is inserted before it, so teardown in reverse ends dependents first.
 */
#include "state_scope.h"

namespace {
StateScope* g_root = nullptr;
}

StateScope::StateScope(QObject* parent)
    : QObject(parent) {}

StateScope::~StateScope() {
    // Disposers all run before any value is released, so each still finds its object alive.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->dispose)
            it->dispose();
    }
    while (!m_entries.empty())
        m_entries.pop_back();
    if (g_root == this)
        g_root = nullptr;
}

StateScope* StateScope::root() {
    return g_root;
}

void StateScope::setRoot(StateScope* scope) {
    g_root = scope;
}

void* StateScope::find(const QString& name) const {
    for (const Entry& e : m_entries) {
        if (e.name == name)
            return e.value.get();
    }
    return nullptr;
}

void StateScope::insert(const QString& name, std::shared_ptr<void> value,
                        std::function<void()> dispose) {
    m_entries.push_back({name, std::move(value), std::move(dispose)});
}
