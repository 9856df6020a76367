// Files that tests write: named per process, so two suites running at once (two build
// folders, or two test binaries that happen to pick the same name) never read each
// other's files.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace dcs {

inline std::string TempPath(const std::string& AName)
{
    std::string dir = ::testing::TempDir();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir + "dcs-" + std::to_string(::getpid()) + "-" + AName;
}

} // namespace dcs
