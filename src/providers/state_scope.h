#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The root state scope: named providers, each created on first use and kept for the scope's
// life, with overrides given when the scope is built. Entries are disposed in reverse order of
// creation when the scope ends.
class StateScope : public QObject {
    Q_OBJECT
public:
    explicit StateScope(QObject* parent = nullptr);
    ~StateScope() override;

    template <class T> void overrideWith(const QString& name, std::shared_ptr<T> value) {
        insert(name, std::static_pointer_cast<void>(std::move(value)), {});
    }

    template <class T>
    T& obtain(const QString& name, const std::function<std::shared_ptr<T>(StateScope&)>& create,
              std::function<void(T&)> dispose = {}) {
        if (void* existing = find(name))
            return *static_cast<T*>(existing);
        std::shared_ptr<T> value = create(*this);
        T& ref = *value;
        std::function<void()> disposer;
        if (dispose)
            disposer = [dispose = std::move(dispose), &ref] { dispose(ref); };
        insert(name, std::static_pointer_cast<void>(std::move(value)), std::move(disposer));
        return ref;
    }

    bool contains(const QString& name) const { return find(name) != nullptr; }

    // The scope the running application (or a test) mounted; views reach providers through it.
    static StateScope* root();
    static void setRoot(StateScope* scope);

private:
    struct Entry {
        QString name;
        std::shared_ptr<void> value;
        std::function<void()> dispose;
    };

    void* find(const QString& name) const;
    void insert(const QString& name, std::shared_ptr<void> value, std::function<void()> dispose);

    std::vector<Entry> m_entries;
};

// Raised when a provider that must be overridden is read in a scope without its override.
class UnimplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
