// Waiting for what other threads do, in tests: polls until the condition holds, or
// bounds the time of work that might never end.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace dcs {

// False when the condition still does not hold after ten seconds.
template <class F> bool WaitUntil(F&& AReady)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!AReady()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs a copy of AWork on a thread of its own and answers whether it returned within
// ALimit. Work that does not return (an endless loop) is left running on its detached
// thread with its copy: the test fails instead of hanging. Such work must not use what the
// test frees afterwards.
template <class F> bool FinishesWithin(std::chrono::milliseconds ALimit, F AWork)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread worker([done, work = std::move(AWork)]() mutable {
        work();
        done->set_value();
    });
    if (finished.wait_for(ALimit) != std::future_status::ready) {
        worker.detach();
        return false;
    }
    worker.join();
    return true;
}

}  // namespace dcs
