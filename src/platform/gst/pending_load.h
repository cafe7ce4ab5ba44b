#pragma once

#include <QObject>
#include <QString>

#include <coroutine>
#include <optional>

// One load in flight, awaited by the caller that asked for it and settled once by the player:
// with an error, which the awaiting caller gets as PlatformError, or without. Kept in a
// shared_ptr by the awaiting frame, so a load given up by the player stays valid until resumed.
class PendingLoad {
public:
    // Trivially copyable on purpose: the compiler may copy the awaiter, and a temporary with a
    // destructor in a co_await expression is not handled reliably by GCC 12.
    struct Awaiter {
        PendingLoad* load;
        bool await_ready() const noexcept { return load->m_settled; }
        void await_suspend(std::coroutine_handle<> handle) const noexcept {
            load->m_waiter = handle;
        }
        void await_resume() const;
    };

    Awaiter settled() { return Awaiter{this}; }
    // Resumes the waiter from context's event loop, not from inside the bus handler that
    // settles it.
    void settle(QObject* context, std::optional<QString> error);

private:
    std::coroutine_handle<> m_waiter;
    std::optional<QString> m_error;
    bool m_settled = false;
};
