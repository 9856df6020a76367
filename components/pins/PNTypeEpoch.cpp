#include "components/pins/PNTypeEpoch.h"

#include <atomic>

namespace dcs {

namespace {

std::atomic<uint64_t> TEpoch {1};
std::atomic<int64_t> TDependencies {0};

}  // namespace

uint64_t PNTypeEpoch() { return TEpoch.load(std::memory_order_seq_cst); }

void PNTypesChanged() { TEpoch.fetch_add(1, std::memory_order_seq_cst); }

void PNCountDataTypeDependency(int ADelta)
{
    // Counted before the epoch moves: a retyping that reads the new epoch sees the count.
    TDependencies.fetch_add(ADelta, std::memory_order_seq_cst);
    PNTypesChanged();
}

bool PNDataTypeDependencies() { return TDependencies.load(std::memory_order_seq_cst) != 0; }

}  // namespace dcs
