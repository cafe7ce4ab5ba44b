#include "job_thread.h"

#include <QMetaObject>

#include <exception>
#include <stdexcept>

struct JobThread::Job {
    std::function<void()> work;
    // Set on the job thread before the job is handed back.
    std::exception_ptr failure;
    // Owner's thread only.
    std::coroutine_handle<> waiter;
    bool done = false;
};

bool JobThread::Awaiter::await_ready() const noexcept {
    return m_job->done;
}

void JobThread::Awaiter::await_suspend(std::coroutine_handle<> waiter) noexcept {
    m_job->waiter = waiter;
}

void JobThread::Awaiter::await_resume() const {
    if (m_job->failure)
        std::rethrow_exception(m_job->failure);
}

JobThread::JobThread()
    : m_thread([this] { work(); }) {}

JobThread::~JobThread() {
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    m_ended = true;
    // What the jobs posted back is dropped with m_owner: their awaiters are resumed here.
    while (!m_unfinished.empty()) {
        const std::shared_ptr<Job> job = m_unfinished.front();
        finished(job);
    }
}

JobThread::Awaiter JobThread::run(std::function<void()> job) {
    auto queued = std::make_shared<Job>();
    if (m_ended) {
        queued->failure = std::make_exception_ptr(std::runtime_error("the job thread has ended"));
        queued->done = true;
        return Awaiter(std::move(queued));
    }
    queued->work = std::move(job);
    m_unfinished.push_back(queued);
    {
        std::lock_guard guard(m_lock);
        m_queue.push_back(queued);
    }
    m_wake.notify_one();
    return Awaiter(std::move(queued));
}

void JobThread::report(std::function<void()> function) {
    QMetaObject::invokeMethod(&m_owner, std::move(function), Qt::QueuedConnection);
}

void JobThread::work() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        try {
            job->work();
        } catch (...) {
            job->failure = std::current_exception();
        }
        // What the job holds goes here, not on the owner's thread at some later time.
        job->work = nullptr;
        report([this, job] { finished(job); });
    }
}

void JobThread::finished(const std::shared_ptr<Job>& job) {
    // A nested event loop in a resumed awaiter may deliver what the destructor handed back.
    if (job->done)
        return;
    Q_ASSERT(m_unfinished.front() == job);
    m_unfinished.pop_front();
    job->done = true;
    if (const std::coroutine_handle<> waiter = std::exchange(job->waiter, {}))
        waiter.resume();
}
