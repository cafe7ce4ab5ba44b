#pragma once

#include <sys/types.h>

// A child process that keeps one core busy for at most the given time, and less if this
// process ends first. Made before any thread starts, as fork() wants.
class CpuLoad {
public:
    explicit CpuLoad(int seconds);
    ~CpuLoad();
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;

    bool running() const { return m_child > 0; }

private:
    pid_t m_child = -1;
};
