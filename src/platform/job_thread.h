#pragma once

#include <QObject>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One thread that runs jobs one at a time, in the order they were queued, so that a job that
// waits (for a lock another program holds) never holds up the thread that queued it. Made, fed
// and destroyed on one thread, the owner's: a job is awaited there, and its awaiter is resumed
// through the owner's event loop once the job has run, with the job's exception if it threw one.
//
// The destructor lets every queued job run, then resumes the awaiters still suspended before it
// returns: nothing queued is dropped and no coroutine is left waiting for good. A job queued
// while it does (by a resumed awaiter) fails at once.
class JobThread {
    struct Job;

public:
    class Awaiter {
    public:
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter) noexcept;
        // Rethrows the job's exception.
        void await_resume() const;

    private:
        friend class JobThread;
        explicit Awaiter(std::shared_ptr<Job> job)
            : m_job(std::move(job)) {}
        std::shared_ptr<Job> m_job;
    };

    JobThread();
    ~JobThread();
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // Queues the job; the awaiter is to be awaited at once.
    [[nodiscard]] Awaiter run(std::function<void()> job);
    // From a job: runs the function on the owner's thread, after what was handed back before it,
    // unless the JobThread is destroyed first.
    void report(std::function<void()> function);

private:
    void work();
    // On the owner's thread, in the order the jobs ran.
    void finished(const std::shared_ptr<Job>& job);

    // Lives on the owner's thread: what is posted to it runs there.
    QObject m_owner;
    // Owner's thread only: the jobs queued and not yet handed back, oldest first.
    std::deque<std::shared_ptr<Job>> m_unfinished;
    bool m_ended = false;

    std::mutex m_lock;
    std::condition_variable m_wake;
    // Guarded by m_lock.
    std::deque<std::shared_ptr<Job>> m_queue;
    bool m_stopping = false;

    std::thread m_thread;
};
