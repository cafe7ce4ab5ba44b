#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

// Runs the event loop until the task ends and passes on its result or its exception (which
// QCoro::waitFor would swallow, waiting forever). Throws std::runtime_error after the timeout.
template <class T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    struct Outcome {
        QEventLoop loop;
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr failure;
    };
    auto outcome = std::make_shared<Outcome>();
    // Owns the outcome, so a task that ends after a timeout writes into live memory.
    auto run = [](QCoro::Task<T> task, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                out->value.emplace();
            } else {
                out->value.emplace(co_await task);
            }
        } catch (...) {
            out->failure = std::current_exception();
        }
        out->done = true;
        out->loop.quit();
    };
    auto runner = run(std::move(task), outcome);
    if (!outcome->done) {
        QTimer::singleShot(timeout, &outcome->loop, [&loop = outcome->loop] { loop.quit(); });
        outcome->loop.exec();
    }
    if (!outcome->done)
        throw std::runtime_error("task did not finish in time");
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}
