#include "cpu_load.h"

#include <csignal>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

CpuLoad::CpuLoad(int seconds) {
    const pid_t parent = getpid();
    m_child = fork();
    if (m_child != 0)
        return;
    // The child: dies with its parent, and the kernel ends it after its CPU time in any case.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(0);
    const rlimit limit{rlim_t(seconds), rlim_t(seconds)};
    setrlimit(RLIMIT_CPU, &limit);
    // One core, so the other stays for the player's threads and the other developers.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof(one), &one);
    volatile unsigned long spin = 0;
    for (;;)
        spin = spin + 1;
}

CpuLoad::~CpuLoad() {
    if (m_child <= 0)
        return;
    kill(m_child, SIGKILL);
    waitpid(m_child, nullptr, 0);
}
