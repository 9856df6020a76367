#include "components/audio/buffers/SGPageStoreInternal.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace dcs {

namespace {

std::size_t PageSize()
{
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    return page;
}

void* MapPages(std::size_t ABytes)
{
    void* p = mmap(nullptr, ABytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// A block given back stays mapped until its slab goes: a stale pointer into it must still
// be reported in address-checked builds, as one into freed heap memory is; what is unmapped
// is unmarked, since the system may map something else there.
void MarkGone([[maybe_unused]] void* ABlock, [[maybe_unused]] std::size_t ABytes)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(ABlock, ABytes);
#endif
}

void MarkTaken([[maybe_unused]] void* ABlock, [[maybe_unused]] std::size_t ABytes)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(ABlock, ABytes);
#endif
}

}  // namespace

bool TSGPageStore::Keeps(std::uint32_t ASize)
{
    return ASize >= PageSize() && ASize % PageSize() == 0 && ASize <= (std::uint32_t(1) << 30);
}

TSGPageStore& TSGPageStore::Instance()
{
    static auto* store = new TSGPageStore;
    return *store;
}

std::uintptr_t TSGPageStore::MapSlab()
{
    // Slabs lie on multiples of their size, so that a block's slab is found from its address.
    auto* raw = static_cast<char*>(MapPages(2 * SlabSize));
    if (!raw)
        return 0;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t base = (start + SlabSize - 1) & ~std::uintptr_t(SlabSize - 1);
    if (base > start)
        munmap(raw, base - start);
    if (const std::uintptr_t end = base + SlabSize; end < start + 2 * SlabSize)
        munmap(reinterpret_cast<void*>(end), start + 2 * SlabSize - end);
    return base;
}

TSGPageStore::TSlab* TSGPageStore::AddSlab(std::uintptr_t ABase, std::uint32_t ASize)
{
    TSlab* result = nullptr;
    try {
        auto slab = std::make_unique<TSlab>();
        slab->Base = ABase;
        slab->Size = ASize;
        slab->Capacity = std::uint32_t(SlabSize / ASize);
        slab->Free.reserve(slab->Capacity);
        // Giving blocks back lists their slab again without taking memory.
        std::vector<TSlab*>& room = FRoom[ASize];
        room.reserve(FSlabs.size() + 1);
        result = slab.get();
        FSlabs.emplace(ABase / SlabSize, std::move(slab));
        room.push_back(result);
    } catch (...) {
        FSlabs.erase(ABase / SlabSize);
        return nullptr;
    }
    FMapped += SlabSize;
    return result;
}

std::uintptr_t TSGPageStore::DetachSlab(TSlab* ASlab)
{
    if (const auto room = FRoom.find(ASlab->Size); ASlab->HasRoom && room != FRoom.end()) {
        const auto listed = std::find(room->second.begin(), room->second.end(), ASlab);
        if (listed != room->second.end())
            room->second.erase(listed);
    }
    const std::uintptr_t base = ASlab->Base;
    FMapped -= SlabSize;
    FSlabs.erase(base / SlabSize);
    return base;
}

void TSGPageStore::Unmap(std::uintptr_t ABase)
{
    MarkTaken(reinterpret_cast<void*>(ABase), SlabSize);
    munmap(reinterpret_cast<void*>(ABase), SlabSize);
}

void* TSGPageStore::Take(std::uint32_t ASize) noexcept
{
    if (ASize > SlabSize / 2) {
        void* block = MapPages(ASize);
        std::lock_guard lock(FMutex);
        if (block) {
            FTaken += ASize;
            FMapped += ASize;
        }
        return block;
    }
    // A new slab is mapped without the lock, and goes back unused when another thread's
    // slab made room meanwhile.
    std::uintptr_t spare = 0;
    void* block = nullptr;
    for (bool needSlab = true; needSlab;) {
        {
            std::lock_guard lock(FMutex);
            block = TakeLocked(ASize, spare, needSlab);
        }
        if (needSlab && !(spare = MapSlab()))
            return nullptr;
    }
    if (spare)
        Unmap(spare);
    return block;
}

void* TSGPageStore::TakeLocked(std::uint32_t ASize, std::uintptr_t& ASpare, bool& ANeedSlab) noexcept
{
    ANeedSlab = false;
    std::vector<TSlab*>* room = nullptr;
    try {
        room = &FRoom[ASize];
    } catch (...) {
        return nullptr;
    }
    TSlab* slab = nullptr;
    if (!room->empty()) {
        slab = room->back();
    } else if (!ASpare) {
        ANeedSlab = true;
        return nullptr;
    } else if ((slab = AddSlab(ASpare, ASize))) {
        ASpare = 0;
    } else {
        return nullptr;
    }
    std::uint32_t index;
    if (!slab->Free.empty()) {
        index = slab->Free.back();
        slab->Free.pop_back();
    } else {
        index = slab->Handed++;
    }
    ++slab->InUse;
    // Blocks whose pages are still on their way back are neither free nor in use.
    if (slab->Free.empty() && slab->Handed == slab->Capacity) {
        room->pop_back();
        slab->HasRoom = false;
    }
    FTaken += ASize;
    void* block = reinterpret_cast<void*>(slab->Base + std::uintptr_t(index) * ASize);
    MarkTaken(block, ASize);
    return block;
}

void TSGPageStore::Give(void* const* ABlocks, std::size_t ACount, std::uint32_t ASize) noexcept
{
    if (ACount == 0)
        return;
    if (ASize > SlabSize / 2) {
        for (std::size_t i = 0; i < ACount; ++i)
            munmap(ABlocks[i], ASize);
        std::lock_guard lock(FMutex);
        FTaken -= std::uint64_t(ASize) * ACount;
        FMapped -= std::uint64_t(ASize) * ACount;
        return;
    }
    // In address order, so that neighbours go back to the system in one call.
    std::vector<std::uintptr_t> sorted;
    std::vector<TRun> runs;
    std::vector<std::uintptr_t> gone;
    try {
        sorted.assign(reinterpret_cast<const std::uintptr_t*>(ABlocks),
                      reinterpret_cast<const std::uintptr_t*>(ABlocks) + ACount);
        runs.resize(ACount);
        gone.resize(ACount);
    } catch (...) {
        for (std::size_t i = 0; i < ACount; ++i) {
            const auto one = reinterpret_cast<std::uintptr_t>(ABlocks[i]);
            TRun run;
            std::uintptr_t slab;
            GiveSorted(&one, 1, ASize, &run, &slab);
        }
        return;
    }
    std::sort(sorted.begin(), sorted.end());
    GiveSorted(sorted.data(), sorted.size(), ASize, runs.data(), gone.data());
}

void TSGPageStore::GiveSorted(const std::uintptr_t* ABlocks, std::size_t ACount, std::uint32_t ASize, TRun* ARuns,
                              std::uintptr_t* AGone) noexcept
{
    // Under the lock the blocks leave their slabs' counts, and what to hand to the system
    // is noted; the calls follow without it. Blocks on their way back are in no list a
    // block is taken from, and keep their slab mapped.
    std::size_t runs = 0, gone = 0;
    {
        std::lock_guard lock(FMutex);
        for (std::size_t i = 0; i < ACount;) {
            // The blocks of one slab.
            const std::uintptr_t key = ABlocks[i] / SlabSize;
            std::size_t end = i + 1;
            while (end < ACount && ABlocks[end] / SlabSize == key)
                ++end;
            const auto it = FSlabs.find(key);
            TSlab* slab = it == FSlabs.end() ? nullptr : it->second.get();
            if (!slab || slab->Size != ASize) {
                i = end;  // not blocks of ours: nothing to give back
                continue;
            }
            const auto count = std::uint32_t(end - i);
            slab->InUse -= count;
            FTaken -= std::uint64_t(ASize) * count;
            if (slab->InUse == 0 && slab->Leaving == 0) {
                AGone[gone++] = DetachSlab(slab);
            } else {
                slab->Leaving += count;
                for (std::size_t k = i; k < end;) {
                    std::size_t run = k + 1;
                    while (run < end && ABlocks[run] == ABlocks[run - 1] + ASize)
                        ++run;
                    ARuns[runs++] = {ABlocks[k], std::uint32_t(run - k)};
                    k = run;
                }
            }
            i = end;
        }
    }
    for (std::size_t g = 0; g < gone; ++g)
        Unmap(AGone[g]);
    for (std::size_t r = 0; r < runs; ++r) {
        void* from = reinterpret_cast<void*>(ARuns[r].Start);
        madvise(from, std::size_t(ARuns[r].Blocks) * ASize, MADV_DONTNEED);
        MarkGone(from, std::size_t(ARuns[r].Blocks) * ASize);
    }
    if (runs == 0)
        return;
    // The pages are the system's: the blocks may be handed out again, and a slab that has
    // nothing left taken goes.
    gone = 0;
    {
        std::lock_guard lock(FMutex);
        const auto room = FRoom.find(ASize);
        for (std::size_t r = 0; r < runs;) {
            // Slabs with blocks on their way back stay (see above).
            TSlab* slab = FSlabs.find(ARuns[r].Start / SlabSize)->second.get();
            std::size_t end = r;
            // Room for every block was reserved with the slab, and for the slab in FRoom.
            for (; end < runs && ARuns[end].Start / SlabSize == slab->Base / SlabSize; ++end) {
                for (std::uint32_t b = 0; b < ARuns[end].Blocks; ++b)
                    slab->Free.push_back(std::uint32_t((ARuns[end].Start - slab->Base) / ASize) + b);
                slab->Leaving -= ARuns[end].Blocks;
            }
            if (slab->InUse == 0 && slab->Leaving == 0) {
                AGone[gone++] = DetachSlab(slab);
            } else if (!slab->HasRoom && room != FRoom.end()) {
                room->second.push_back(slab);
                slab->HasRoom = true;
            }
            r = end;
        }
    }
    for (std::size_t g = 0; g < gone; ++g)
        Unmap(AGone[g]);
}

std::uint64_t TSGPageStore::TakenBytes()
{
    std::lock_guard lock(FMutex);
    return FTaken;
}

std::uint64_t TSGPageStore::MappedBytes()
{
    std::lock_guard lock(FMutex);
    return FMapped;
}

}  // namespace dcs
