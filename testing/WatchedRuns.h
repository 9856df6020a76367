// A test body run several times under watch (RunWatched), as the exercisers run their
// shapes: each run that crashed, hung or found a fault fails the calling test by name,
// and the tally of the runs goes to stderr, for counting faults before and after a change.
#pragma once

#include "testing/WatchedRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace dcs {

// Runs ABody(run) ARuns times, each watched for ALimit; ABody answers 0, or bits that
// AFaults names. ALabel names the runs ("<label> run <n>") and the tally.
inline void RunWatchedTimes(const std::string& ALabel, int ARuns, const std::function<int(int)>& ABody,
                            const std::function<std::string(int)>& AFaults, std::chrono::seconds ALimit)
{
    int passed = 0, faulty = 0, crashed = 0, hung = 0;
    for (int run = 0; run < ARuns; ++run) {
        const std::string name = ALabel + " run " + std::to_string(run);
        const TWatchedRun r = RunWatched(name, [&] { return ABody(run); }, ALimit);
        switch (r.End) {
        case TWatchedRun::TEnd::Returned:
            if (r.Status == 0) {
                ++passed;
                break;
            }
            ++faulty;
            ADD_FAILURE() << name << ": " << AFaults(r.Status);
            break;
        case TWatchedRun::TEnd::Crashed:
            ++crashed;
            ADD_FAILURE() << name << ": crashed (signal " << r.Status << ")";
            break;
        case TWatchedRun::TEnd::Hung:
            ++hung;
            ADD_FAILURE() << name << ": hung";
            break;
        }
    }
    std::fprintf(stderr, "%s: %d runs: %d passed, %d faulty, %d crashed, %d hung\n", ALabel.c_str(), ARuns, passed,
                 faulty, crashed, hung);
}

// The number the environment variable AName says, or ADefault.
inline int EnvInt(const char* AName, int ADefault)
{
    const char* v = std::getenv(AName);
    return v ? std::atoi(v) : ADefault;
}

// The runs of one shape of an exerciser: as many as the environment variable ARuns says
// (1 by default), each watched for as many seconds as ALimit says (60 by default: a run
// takes well under a second, even under the thread sanitizer on a loaded machine).
// ABody runs one with the seed it is given.
inline void RunShapeWatched(const std::string& ALabel, const char* ARuns, const char* ALimit,
                            const std::function<int(unsigned)>& ABody, const std::function<std::string(int)>& AFaults)
{
    RunWatchedTimes(
        ALabel, EnvInt(ARuns, 1), [&](int ARun) { return ABody(unsigned(ARun) + 1); }, AFaults,
        WatchLimit(ALimit, 60));
}

// Names the instances of a test over the shapes AShapes() answers by the shapes' names.
template <class TShapes> auto ShapeNames(TShapes AShapes)
{
    return [AShapes](const ::testing::TestParamInfo<size_t>& AInfo) { return std::string(AShapes()[AInfo.param].Name); };
}

}  // namespace dcs
