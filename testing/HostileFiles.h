// Names that are no regular file, as a careless or hostile user may give them for a data
// file: a FIFO nobody writes to, a folder, a link to /dev/zero, a link to a folder.
// Readers must refuse each at once. Header only; tests include it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace dcs::testing {

struct THostileFile {
    const char* What;
    void (*Make)(const std::string& Path);
};

inline const std::vector<THostileFile>& HostileFiles()
{
    static const std::vector<THostileFile> files = {
        {"FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }},
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"link to a folder", [](const std::string& p) { std::filesystem::create_symlink("/", p); }},
    };
    return files;
}

// Runs ARead on another thread and answers whether it came back within two seconds. A
// reader still waiting on a FIFO at Path is then let go by opening the other end, so a
// test that fails still ends.
template <class F> bool ReturnsAtOnce(const std::string& Path, F ARead)
{
    auto done = std::async(std::launch::async, ARead);
    if (done.wait_for(std::chrono::seconds(2)) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        ::close(::open(Path.c_str(), O_WRONLY | O_NONBLOCK));
    done.get();
    return false;
}

}  // namespace dcs::testing
