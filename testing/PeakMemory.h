// The resident memory a piece of work takes at its peak, as /proc/self/status tells it:
// the decoder libraries allocate where no counting allocator sees them. Header only.
#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

namespace dcs::testing {

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 where it is missing.
inline long StatusKiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == key + ":")
            return status >> value ? value : 0;
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// Bytes `work` took at its peak beyond what the process held before it. Memory the
// process freed but kept is given back first: the work would take it unseen (the 15 MB
// of a file read after other loads were not counted).
template <class F> double PeakBytes(F work)
{
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts here
    const long start = StatusKiB("VmRSS");
    work();
    return double(StatusKiB("VmHWM") - start) * 1024;
}

}  // namespace dcs::testing
