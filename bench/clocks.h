#pragma once
// The CPU clocks the benchmarks judge our code by: unlike the wall clock, they do not run on while other
// programs on a busy machine have the processor.

#include <sys/resource.h>

#include "engine/time/cpu_clock.h"

namespace bench {

using engine::ThreadCpuSeconds;

// Seconds of CPU time of the programs this one has started and waited for (std::system's shell, and the
// program it waited for in turn), all their threads.
inline double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace bench
