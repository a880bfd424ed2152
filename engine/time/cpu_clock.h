#pragma once
// The CPU clocks: unlike the wall clock, they do not run on while other programs have the processor. In the
// web build they read the page's wall clock, so there the process's is given as unknown.

#include <ctime>

namespace engine {

// Seconds of CPU time the calling thread has used (the process's where the platform has no thread clock).
inline double ThreadCpuSeconds() {
    timespec ts{};
#if defined(CLOCK_THREAD_CPUTIME_ID)
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
#else
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
#endif
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Seconds of CPU time this process has used, all its threads; below 0 where the platform keeps no such clock.
inline double ProcessCpuSeconds() {
#if defined(__EMSCRIPTEN__)
    return -1.0; // the web's CPU clocks are the page's wall clock (performance.now())
#else
    timespec ts{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0)
        return -1.0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
#endif
}

} // namespace engine
