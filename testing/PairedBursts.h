// Many threads at two operations at once, drawn from a table of pairs: each row of the
// table runs as a burst or a few (some threads at its first operation, the others at its
// second, all started together), the bursts in an order drawn from a seed, and a check
// looks at what the threads left after every burst. A raise out of an operation counts
// as a fault of its row, as a wrong check does.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace dcs {

// What one thread of a burst draws its choices from.
struct TBurstThread {
    std::minstd_rand Rng;
    int Index;  // among all threads of the burst
    bool Coin(int AOneIn) { return Rng() % unsigned(AOneIn) == 0; }
    template <class T> T& Any(std::vector<T>& AList) { return AList[Rng() % AList.size()]; }
};

template <class TWorld> using TBurstOp = void (*)(TWorld&, TBurstThread&);

template <class TWorld> struct TPairRow {
    const char* Name;  // "what | what meanwhile"
    TBurstOp<TWorld> A;
    int ThreadsA;
    TBurstOp<TWorld> B;
    int ThreadsB;
    int Rounds;      // per thread
    int Bursts = 1;  // each checked
};

// Runs each call of an operation; may wrap it (a lock held around it, say).
template <class TWorld> using TBurstCall = std::function<void(TWorld&, TBurstThread&, TBurstOp<TWorld>)>;

// Runs every row of ARows as its count of bursts, in an order drawn from ASeed; ARounds,
// when positive, replaces the rows' own counts of rounds. After each burst ACheck answers what is wrong
// ("" when nothing). Answers the first fault, named by its row, or "".
template <class TWorld>
std::string RunPairBursts(TWorld& AWorld, const std::vector<TPairRow<TWorld>>& ARows, unsigned ASeed,
                          const std::function<std::string(TWorld&)>& ACheck, const TBurstCall<TWorld>& ACall,
                          int ARounds = 0)
{
    std::vector<size_t> order;
    for (size_t i = 0; i < ARows.size(); ++i)
        order.insert(order.end(), size_t(std::max(ARows[i].Bursts, 1)), i);
    std::shuffle(order.begin(), order.end(), std::minstd_rand(ASeed));
    for (size_t b = 0; b < order.size(); ++b) {
        const size_t r = order[b];
        const TPairRow<TWorld>& row = ARows[r];
        const int threads = row.ThreadsA + row.ThreadsB;
        const int rounds = ARounds > 0 ? ARounds : row.Rounds;
        std::mutex m;
        std::condition_variable cv;
        int ready = 0;
        std::string raised;
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                TBurstThread me {std::minstd_rand(ASeed * 7919u + unsigned(b) * 131u + unsigned(t) + 1u), t};
                const TBurstOp<TWorld> op = t < row.ThreadsA ? row.A : row.B;
                {
                    // Started together, so that the two operations meet from the first round.
                    std::unique_lock l(m);
                    if (++ready == threads)
                        cv.notify_all();
                    else
                        cv.wait(l, [&] { return ready == threads; });
                }
                for (int i = 0; i < rounds; ++i) {
                    try {
                        ACall(AWorld, me, op);
                    } catch (const std::exception& e) {
                        std::lock_guard g(m);
                        if (raised.empty())
                            raised = e.what();
                    }
                }
            });
        for (auto& t : pool)
            t.join();
        if (!raised.empty())
            return std::string(row.Name) + ": raised \"" + raised + "\"";
        if (std::string wrong = ACheck(AWorld); !wrong.empty())
            return std::string(row.Name) + ":" + wrong;
    }
    return "";
}

}  // namespace dcs
