#include "components/audio/buffers/SGInternalStore.h"

#include "components/audio/buffers/SGPageStoreInternal.h"
#include "dsp/DspCore.h"
#include "platform/win/Timer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include <malloc.h>
#include <sched.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace dcs {

namespace {
// Idle blocks are poisoned in address-checked builds: the pool recycles memory (buffer
// objects and containers as well as data), and a stale pointer into a block that went
// back must still be reported rather than read or scribble on the next holder's data.
void MarkIdle([[maybe_unused]] void* block, [[maybe_unused]] uint32_t size)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(block, size);
#endif
}

void MarkInUse([[maybe_unused]] void* block, [[maybe_unused]] uint32_t size)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#endif
}

// Blocks of whole pages come from pages of their own, so that the pages of those given
// back go to the system although blocks in use lie beside them; smaller ones from the heap.
void* SystemBlock(uint32_t size)
{
    return TSGPageStore::Keeps(size) ? TSGPageStore::Instance().Take(size) : dspMalloc(int(size));
}

// Idle blocks (marked idle or not) back to the system.
void FreeSystemBlocks(void* const* blocks, size_t count, uint32_t size) noexcept
{
    for (size_t i = 0; i < count; ++i)
        MarkInUse(blocks[i], size);
    if (TSGPageStore::Keeps(size)) {
        TSGPageStore::Instance().Give(blocks, count, size);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        dspFree(blocks[i]);
}
}  // namespace

// ------------------------------------------------------------------ TSGSmartBufferList

TSGSmartBufferList::~TSGSmartBufferList() { FreeSystemBlocks(FBlocks.data(), FBlocks.size(), FSize); }

uint64_t TSGSmartBufferList::Keep(uint32_t ticksLeft)
{
    return ticksLeft <= GraceTicks ? ticksLeft : uint64_t(GraceTicks) << std::min<uint32_t>(ticksLeft - GraceTicks, 40);
}

uint32_t TSGSmartBufferList::ReleaseTicks(size_t n)
{
    // The fewest ticks whose Keep reaches n, worked out at once: every use of a size asks.
    if (n <= GraceTicks)
        return uint32_t(n);
    const uint64_t eighths = (uint64_t(n) + GraceTicks - 1) / GraceTicks;
    return GraceTicks + uint32_t(std::min<int>(std::bit_width(eighths - 1), 40));
}

void TSGSmartBufferList::Used(size_t idleBefore)
{
    FCountDown = ReleaseTicks(idleBefore) + GraceTicks;
    FUsedSinceTick = true;
}

void TSGSmartBufferList::Taken() { FLowSinceTick = std::min(FLowSinceTick, uint32_t(FBlocks.size())); }

void* TSGSmartBufferList::Allocate(std::atomic<uint64_t>& heapAllocations)
{
    Used(FBlocks.size());
    if (!FBlocks.empty()) {
        void* block = FBlocks.back();
        FBlocks.pop_back();
        Taken();
        MarkInUse(block, FSize);
        return block;
    }
    void* block = SystemBlock(FSize);
    if (!block)
        throw EOutOfMemory("Out of memory");
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void TSGSmartBufferList::Deallocate(void* block)
{
    FBlocks.push_back(block);
    MarkIdle(block, FSize);
    Used(FBlocks.size());
}

int TSGSmartBufferList::TakeIdle(void** out, int max)
{
    Used(FBlocks.size());
    const int n = std::min<int>(max, int(FBlocks.size()));
    std::copy(FBlocks.end() - n, FBlocks.end(), out);
    FBlocks.resize(FBlocks.size() - size_t(n));
    Taken();
    return n;
}

void TSGSmartBufferList::ReturnIdle(void* const* blocks, int count)
{
    FBlocks.insert(FBlocks.end(), blocks, blocks + count);
    Used(FBlocks.size());
}

void TSGSmartBufferList::Release(size_t from, size_t count, std::vector<void*>& released)
{
    const auto first = FBlocks.begin() + ptrdiff_t(from);
    try {
        released.insert(released.end(), first, first + ptrdiff_t(count));
    } catch (...) {
        FreeSystemBlocks(FBlocks.data() + from, count, FSize);
    }
    FBlocks.erase(first, first + ptrdiff_t(count));
}

bool TSGSmartBufferList::DownSize(std::vector<void*>& released)
{
    FLowest[FSlot] = FLowSinceTick;
    FDeepest[FSlot] = FIdleAtTick - std::min(FIdleAtTick, FLowSinceTick);
    FSlot = (FSlot + 1) % GraceTicks;
    FTicksSinceUse = FUsedSinceTick ? 0 : std::min(FTicksSinceUse + 1, GraceTicks);
    FUsedSinceTick = false;
    if (FTicksSinceUse < GraceTicks) {
        // In use: the count-down starts again with every use and never runs out, but the
        // oldest idle blocks may have lain there through the whole window.
        const uint32_t untouched = *std::min_element(std::begin(FLowest), std::end(FLowest));
        const uint32_t deepest = *std::max_element(std::begin(FDeepest), std::end(FDeepest));
        if (untouched > deepest)
            Release(0, (untouched - deepest + 1) / 2, released);
    }
    if (FCountDown > 0) {
        --FCountDown;
        const uint64_t keep = Keep(FCountDown);
        if (FBlocks.size() > keep)
            Release(size_t(keep), size_t(FBlocks.size() - keep), released);
    }
    FIdleAtTick = FLowSinceTick = uint32_t(FBlocks.size());
    return FCountDown == 0;
}

// ----------------------------------------------------------------------- TSGPoolLock

void TSGPoolLock::lock() noexcept
{
    for (int spins = 0;;) {
        if (!FHeld.exchange(true, std::memory_order_acquire))
            return;
        while (FHeld.load(std::memory_order_relaxed)) {
            if (++spins < 100) {
#if defined(__x86_64__)
                __builtin_ia32_pause();
#endif
            } else {
                spins = 0;
                sched_yield();
            }
        }
    }
}

// --------------------------------------------------------------- TSGSmartBufferManager

TSGSmartBufferManager::~TSGSmartBufferManager() { ReleaseMemory(); }

TSGSmartBufferList* TSGSmartBufferManager::FindList(uint32_t size, bool create)
{
    for (TSGSmartBufferList* list : FChains)
        if (list->Size() == size)
            return list;
    if (!create)
        return nullptr;
    auto* list = new TSGSmartBufferList(size);
    try {
        FChains.push_back(list);
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}

void* TSGSmartBufferManager::Allocate(uint32_t size)
{
    if (size == 0)
        return nullptr;
    std::lock_guard guard(FLock);
    return FindList(size, true)->Allocate(FHeapAllocations);
}

void TSGSmartBufferManager::Deallocate(void* block, uint32_t size) noexcept
{
    if (!block)
        return;
    {
        std::lock_guard guard(FLock);
        try {
            FindList(size, true)->Deallocate(block);
            return;
        } catch (...) {
        }
    }
    // Returns come from destructors and operator delete: when no list can take the block,
    // it goes back to the system instead of ending the program.
    FreeSystemBlocks(&block, 1, size);
}

int TSGSmartBufferManager::TakeIdle(uint32_t size, void** out, int max)
{
    std::lock_guard guard(FLock);
    TSGSmartBufferList* list = FindList(size, false);
    return list ? list->TakeIdle(out, max) : 0;
}

void TSGSmartBufferManager::ReturnIdle(uint32_t size, void* const* blocks, int count) noexcept
{
    if (count <= 0)
        return;
    {
        std::lock_guard guard(FLock);
        try {
            FindList(size, true)->ReturnIdle(blocks, count);
            return;
        } catch (...) {
        }
    }
    FreeSystemBlocks(blocks, size_t(count), size);
}

void TSGSmartBufferManager::ReleaseMemory()
{
    std::vector<TSGSmartBufferList*> lists;
    {
        std::lock_guard guard(FLock);
        lists.swap(FChains);
    }
    for (TSGSmartBufferList* list : lists)
        delete list;
}

void TSGSmartBufferManager::TimerHandler() noexcept
{
    // The blocks the lists let go, one run of them per list, and the lists that counted
    // down to their end (empty by then). Their room is made before the lock is taken, for
    // every idle block and every list: the streams' threads wait for the lock, and must
    // not wait for the heap meanwhile (a burst's list asks it for pages of its own).
    struct TRun {
        uint32_t Size;
        size_t From, Count;
    };
    std::vector<void*> blocks;
    std::vector<TRun> runs;
    std::vector<TSGSmartBufferList*> ended;
    bool trim = false;
    for (size_t idle = 0, lists = 0;;) {
        try {
            blocks.reserve(idle);
            runs.reserve(lists);
            ended.reserve(lists);
        } catch (...) {
            return;  // the next tick tries again
        }
        std::lock_guard guard(FLock);
        idle = 0;
        for (const TSGSmartBufferList* list : FChains)
            idle += size_t(list->IdleCount());
        lists = FChains.size();
        if (idle > blocks.capacity() || lists > runs.capacity() || lists > ended.capacity()) {
            idle += idle / 4;  // returns may come in before the next look
            continue;
        }
        bool idleLeft = false;
        for (size_t i = FChains.size(); i-- > 0;) {
            TSGSmartBufferList* list = FChains[i];
            // Blocks of whole pages went back to the system with their pages already.
            const uint64_t heapSize = TSGPageStore::Keeps(list->Size()) ? 0 : list->Size();
            const size_t from = blocks.size();
            const bool end = list->DownSize(blocks);  // within the room made: no allocation
            const size_t count = blocks.size() - from;
            FUntrimmedBytes += uint64_t(count) * heapSize;
            if (count > 0)
                runs.push_back({list->Size(), from, count});
            if (end) {
                FChains.erase(FChains.begin() + ptrdiff_t(i));
                ended.push_back(list);
            } else {
                idleLeft = idleLeft || (heapSize > 0 && list->IdleCount() > 0);
            }
        }
        trim = FUntrimmedBytes >= TrimHeapBytes || (FUntrimmedBytes > 0 && !idleLeft);
        if (trim)
            FUntrimmedBytes = 0;
        break;
    }
    for (const TRun& r : runs)
        FreeSystemBlocks(blocks.data() + r.From, r.Count, r.Size);
    for (TSGSmartBufferList* list : ended)
        delete list;
    // The heap keeps freed blocks for its own reuse, most of them in the middle of its
    // arenas where it never gives them back by itself: without this, memory a burst of
    // streaming took would stay with the process after the pool let go of it. A trim
    // walks the whole heap, so it waits for a megabyte's worth, or for the last blocks.
    if (trim)
        malloc_trim(0);
}

int TSGSmartBufferManager::ListCount()
{
    std::lock_guard guard(FLock);
    return int(FChains.size());
}

int TSGSmartBufferManager::IdleCount(uint32_t size)
{
    std::lock_guard guard(FLock);
    TSGSmartBufferList* list = FindList(size, false);
    return list ? list->IdleCount() : -1;
}

TSGSmartBufferManager& SmartBufferManager()
{
    // Never destroyed: containers held by static objects may come back during exit.
    static auto* manager = new TSGSmartBufferManager;
    return *manager;
}

namespace {
const uint32_t gMainThreadID = GetCurrentThreadId();
TTimer* gTrimTimer = nullptr;  // main thread only
}  // namespace

uint32_t MainThreadID() { return gMainThreadID; }

bool PoolStartTrimming()
{
    if (GetCurrentThreadId() != gMainThreadID)
        return false;
    if (!gTrimTimer) {
        gTrimTimer = new TTimer(nullptr);
        gTrimTimer->SetInterval(TSGSmartBufferManager::TrimIntervalMs);
        gTrimTimer->SetOnTimer([](TObject*) { SmartBufferManager().TimerHandler(); });
    } else {
        gTrimTimer->SetEnabled(false);
        gTrimTimer->SetEnabled(true);
    }
    return true;
}

// ------------------------------------------------------------------ per-thread caches

namespace {

// A thread's idle blocks of a few sizes. Plain data, so that it is usable until the very
// end of the thread; the flusher below hands it back to the pool when the thread ends.
struct TPoolThreadCache {
    static constexpr int Sizes = 8;
    static constexpr int Depth = 32;
    static constexpr int Batch = Depth / 2;
    // Larger blocks are not streaming buffers: they bypass the cache, so a thread never
    // sits on much memory the pool could trim.
    static constexpr uint32_t Largest = 16384;

    struct TSlot {
        uint32_t Size;
        int Count;
        void* Blocks[Depth];  // idle, the newest last
    };

    enum : uint8_t {
        Unknown,
        On,
        Off
    };
    uint8_t State;
    TSlot Slots[Sizes];

    TSlot* SlotFor(uint32_t size)
    {
        TSlot* free = nullptr;
        for (TSlot& slot : Slots) {
            if (slot.Size == size)
                return &slot;
            if (!free && slot.Count == 0)
                free = &slot;
        }
        if (free)
            free->Size = size;
        return free;
    }

    void Flush() noexcept
    {
        for (TSlot& slot : Slots) {
            SmartBufferManager().ReturnIdle(slot.Size, slot.Blocks, slot.Count);
            slot.Count = 0;
        }
    }
};

thread_local TPoolThreadCache tlsPoolCache;

struct TPoolCacheFlusher {
    ~TPoolCacheFlusher()
    {
        tlsPoolCache.Flush();
        tlsPoolCache.State = TPoolThreadCache::Off;
    }
};

// The cache of the calling thread, or nil where blocks go straight to the pool.
TPoolThreadCache* ThreadCache(uint32_t size)
{
    if (size > TPoolThreadCache::Largest)
        return nullptr;
    TPoolThreadCache& cache = tlsPoolCache;
    if (cache.State == TPoolThreadCache::Unknown) {
        // The main thread keeps the pool's exact order of reuse, which its trimming and
        // its callers observe; streaming threads take the cache.
        if (GetCurrentThreadId() == gMainThreadID) {
            cache.State = TPoolThreadCache::Off;
        } else {
            static thread_local TPoolCacheFlusher flusher;
            (void)flusher;
            cache.State = TPoolThreadCache::On;
        }
    }
    return cache.State == TPoolThreadCache::On ? &cache : nullptr;
}

}  // namespace

void* PoolAllocate(uint32_t size)
{
    TPoolThreadCache* cache = size != 0 ? ThreadCache(size) : nullptr;
    TPoolThreadCache::TSlot* slot = cache ? cache->SlotFor(size) : nullptr;
    if (!slot)
        return SmartBufferManager().Allocate(size);
    if (slot->Count == 0) {
        slot->Count = SmartBufferManager().TakeIdle(size, slot->Blocks, TPoolThreadCache::Batch);
        if (slot->Count == 0)
            return SmartBufferManager().Allocate(size);
    }
    void* block = slot->Blocks[--slot->Count];
    MarkInUse(block, size);
    return block;
}

void PoolDeallocate(void* block, uint32_t size) noexcept
{
    TPoolThreadCache* cache = block ? ThreadCache(size) : nullptr;
    TPoolThreadCache::TSlot* slot = cache ? cache->SlotFor(size) : nullptr;
    if (!slot) {
        SmartBufferManager().Deallocate(block, size);
        return;
    }
    if (slot->Count == TPoolThreadCache::Depth) {
        // The oldest half goes back; the newest stay for this thread's next allocations.
        constexpr int batch = TPoolThreadCache::Batch;
        SmartBufferManager().ReturnIdle(size, slot->Blocks, batch);
        std::copy(slot->Blocks + batch, slot->Blocks + TPoolThreadCache::Depth, slot->Blocks);
        slot->Count -= batch;
    }
    MarkIdle(block, size);
    slot->Blocks[slot->Count++] = block;
}

void PoolReleaseMemory()
{
    if (TPoolThreadCache* cache = ThreadCache(1))
        cache->Flush();
    SmartBufferManager().ReleaseMemory();
}

void* TSGPooledInstance::operator new(std::size_t size) { return PoolAllocate(uint32_t(size)); }

void TSGPooledInstance::operator delete(void* p, std::size_t size) noexcept { PoolDeallocate(p, uint32_t(size)); }

// ---------------------------------------------------------------------- TSGSmartBuffer

uint32_t TSGSmartBuffer::RoundUpToPowerOfTwo(uint32_t n)
{
    constexpr uint32_t largest = uint32_t(1) << 30;
    if (n >= largest)
        return largest;
    return std::bit_ceil(std::max<uint32_t>(n, 4));
}

void TSGSmartBuffer::AddReff(bool ownsData) { FCounts.fetch_add(ownsData ? kOwner + 1 : 1, std::memory_order_relaxed); }

void TSGSmartBuffer::RemoveReff(bool ownsData)
{
    // Neither count goes below zero, as the counts under a lock never did.
    uint64_t counts = FCounts.load(std::memory_order_relaxed);
    uint64_t next;
    do {
        next = counts;
        if (ownsData && (next >> 32) > 0)
            next -= kOwner;
        if ((next & 0xFFFFFFFFu) > 0)
            --next;
    } while (!FCounts.compare_exchange_weak(counts, next, std::memory_order_acq_rel, std::memory_order_relaxed));
    if ((counts & 0xFFFFFFFFu) > 0 && (next & 0xFFFFFFFFu) == 0)
        delete this;
}

void TSGSmartBuffer::RemoveOwnerShip()
{
    uint64_t counts = FCounts.load(std::memory_order_relaxed);
    while ((counts >> 32) > 0 &&
           !FCounts.compare_exchange_weak(counts, counts - kOwner, std::memory_order_acq_rel,
                                          std::memory_order_relaxed)) {}
}

bool TSGSmartBuffer::SingleOwner()
{
    // Acquire: a writer that finds itself the only owner sees everything the owners that
    // let go wrote before they did.
    return (FCounts.load(std::memory_order_acquire) >> 32) <= 1;
}

TSGSmartBuffer* TSGSmartBuffer::Clone(bool) { return new TSGSmartBuffer; }

int TSGSmartBuffer::CountOwners() { return int(FCounts.load(std::memory_order_acquire) >> 32); }

int TSGSmartBuffer::CountTransports() { return int(FCounts.load(std::memory_order_acquire) & 0xFFFFFFFFu); }

// ------------------------------------------------------------------------ TSGPoolBlock

TSGPoolBlock::TSGPoolBlock(uint32_t size) : FSize(TSGSmartBuffer::RoundUpToPowerOfTwo(size))
{
    // The rounding stops at 2^30: a larger request would get a block smaller than asked.
    if (size > FSize)
        throw EOutOfMemory("Out of memory");
    FData = PoolAllocate(FSize);
}

TSGPoolBlock::~TSGPoolBlock() { PoolDeallocate(FData, FSize); }

void TSGPoolBlock::CopyFrom(const TSGPoolBlock& other)
{
    std::memcpy(FData, other.FData, std::min(FSize, other.FSize));
}

// ---------------------------------------------------------------- TSGSmartMemoryBuffer

TSGSmartMemoryBuffer::TSGSmartMemoryBuffer(uint32_t size, bool) : FBlock(size) {}

TSGSmartMemoryBuffer::TSGSmartMemoryBuffer(const void* data, uint32_t size, bool exactSize)
    : TSGSmartMemoryBuffer(size, exactSize)
{
    if (data && size > 0)
        std::memcpy(RawData(), data, size);
}

TSGSmartMemoryBuffer::TSGSmartMemoryBuffer(TSGSmartMemoryBuffer& other, bool preserve) : FBlock(other.AllocatedSize())
{
    if (preserve)
        FBlock.CopyFrom(other.FBlock);
}

TSGSmartBuffer* TSGSmartMemoryBuffer::Clone(bool preserve) { return new TSGSmartMemoryBuffer(*this, preserve); }

}  // namespace dcs
