// A module for the launcher's test, sealed as the program's is, and small, so that its
// damaged copies cost nothing to make: it says that it runs and ends with status 3.
#include <cstdio>

extern "C" __attribute__((visibility("default"))) int DcsRunProgram()
{
    std::puts("the test module runs");
    return 3;
}
