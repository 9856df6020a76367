// The pages of the pool's blocks of whole pages: what comes back goes to the system, a
// slab with nothing left in use with its address space, and a block taken while others go
// back is never touched by their going.
#include "components/audio/buffers/SGInternalStore.h"
#include "components/audio/buffers/SGPageStoreInternal.h"

#include <gtest/gtest.h>

// Looks at the memory calls the store makes.
#include "testing/SystemCallProbe.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dcs {
namespace {

constexpr uint32_t kBlock = 16384;
constexpr size_t kPerSlab = TSGPageStore::SlabSize / kBlock;

// The slab a block lies in, and whether the process maps the whole of it.
uintptr_t SlabOf(const void* ABlock)
{
    return reinterpret_cast<uintptr_t>(ABlock) & ~uintptr_t(TSGPageStore::SlabSize - 1);
}
bool Mapped(uintptr_t ASlab)
{
    std::vector<unsigned char> pages(TSGPageStore::SlabSize / 4096);
    return mincore(reinterpret_cast<void*>(ASlab), TSGPageStore::SlabSize, pages.data()) == 0;
}

// Blocks over three whole slabs and part of a fourth come back, all in one batch, as
// every other block and then the rest, or one at a time: each slab is unmapped once its
// last block is back, and not before.
TEST(PageStore, ASlabIsUnmappedOnceAllItsBlocksAreBack)
{
    constexpr size_t count = 3 * kPerSlab + 8;
    struct {
        const char* Name;
        size_t Batch;   // blocks a call gives back
        bool OddFirst;  // every other block first
    } cases[] = {
        {"one batch", count, false}, {"every other block first", count / 2, true}, {"one at a time", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSGPageStore store;
        std::vector<void*> blocks;
        for (size_t i = 0; i < count; ++i) {
            blocks.push_back(store.Take(kBlock));
            ASSERT_NE(blocks.back(), nullptr);
            std::memset(blocks.back(), 1, kBlock);
        }
        ASSERT_EQ(store.MappedBytes(), 4 * TSGPageStore::SlabSize);
        if (c.OddFirst) {
            std::vector<void*> order;
            for (size_t first : {1, 0})
                for (size_t i = first; i < count; i += 2)
                    order.push_back(blocks[i]);
            blocks = order;
        }
        for (size_t from = 0; from < count; from += c.Batch) {
            const size_t n = std::min(c.Batch, count - from);
            store.Give(blocks.data() + from, n, kBlock);
            if (c.OddFirst && from == 0) {
                EXPECT_EQ(store.MappedBytes(), 4 * TSGPageStore::SlabSize) << "every slab still has blocks in use";
            }
        }
        EXPECT_EQ(store.TakenBytes(), 0u);
        EXPECT_EQ(store.MappedBytes(), 0u);
    }
}

// The pool's trimming gives the idle blocks of a burst back in batches: once it has
// counted them all down, their slabs are the system's again.
TEST(PageStore, TheSlabsOfABurstAreUnmappedWhenThePoolHasTrimmedIt)
{
    constexpr uint32_t size = 3 * 4096;  // a size nobody else uses
    constexpr int count = 600;           // about seven slabs
    TSGPageStore& store = TSGPageStore::Instance();
    const uint64_t before = store.MappedBytes();
    TSGSmartBufferManager pool;
    std::vector<void*> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back(pool.Allocate(size));
    EXPECT_GE(store.MappedBytes() - before, uint64_t(count) * size);
    for (void* b : blocks)
        pool.Deallocate(b, size);
    for (int tick = 0; pool.IdleCount(size) >= 0 && tick < count; ++tick)
        pool.TimerHandler();
    ASSERT_EQ(pool.IdleCount(size), -1);
    EXPECT_EQ(store.MappedBytes(), before);
}

// Two threads take blocks of one size, fill them, check them and give them back, so that
// each often gets the place of a block the other is giving back. A block handed out while
// the pages of the one before it were still on their way to the system would lose what
// its taker wrote (or, its slab unmapped, fault).
TEST(PageStore, ABlockTakenWhileOthersGoBackKeepsWhatItsTakerWrote)
{
    TSGPageStore store;
    void* anchor = store.Take(kBlock);  // one slab stays, so that blocks are reused
    auto work = [&store](uint8_t AMark, int& ALost) {
        constexpr int held = 12;
        for (int round = 0; round < 100; ++round) {
            void* blocks[held];
            for (void*& b : blocks) {
                b = store.Take(kBlock);
                std::memset(b, AMark, kBlock);
            }
            std::this_thread::yield();
            for (void* b : blocks) {
                const auto* bytes = static_cast<const uint8_t*>(b);
                ALost += bytes[0] != AMark || bytes[kBlock - 1] != AMark || bytes[kBlock / 2] != AMark;
            }
            store.Give(blocks, held, kBlock);
        }
    };
    int lost[2] = {0, 0};
    std::thread other(work, uint8_t(0x5A), std::ref(lost[1]));
    work(0xA5, lost[0]);
    other.join();
    EXPECT_EQ(lost[0] + lost[1], 0) << "blocks whose contents changed while they were held";
    store.Give(&anchor, 1, kBlock);
    EXPECT_EQ(store.MappedBytes(), 0u);
}

// Threads that all need new slabs at once map them each without the lock: a slab another
// thread filed meanwhile is taken from instead, so that as many slabs are kept as the
// blocks fill, and no block is handed out twice.
TEST(PageStore, ThreadsNeedingSlabsAtOnceKeepNoMoreThanTheirBlocksFill)
{
    constexpr int threads = 4, each = 100;
    TSGPageStore store;
    std::vector<void*> blocks[threads];
    std::vector<std::thread> takers;
    for (auto& mine : blocks)
        takers.emplace_back([&store, &mine] {
            for (int i = 0; i < each; ++i)
                mine.push_back(store.Take(kBlock));
        });
    for (auto& t : takers)
        t.join();
    std::vector<void*> all;
    for (const auto& mine : blocks)
        all.insert(all.end(), mine.begin(), mine.end());
    EXPECT_EQ(std::count(all.begin(), all.end(), nullptr), 0);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a block handed out twice";
    EXPECT_EQ(store.MappedBytes(), (threads * each + kPerSlab - 1) / kPerSlab * TSGPageStore::SlabSize);
    store.Give(all.data(), all.size(), kBlock);
    EXPECT_EQ(store.MappedBytes(), 0u);
}

// A thread that needs a new slab maps it, and one whose last block of a slab comes back
// unmaps it, while other threads take and give back blocks of other sizes: they never wait
// for those calls. At each call, a thread beside takes and gives back a block, which it
// cannot while the store's lock is held.
TEST(PageStore, AThreadTakingABlockNeverWaitsForAnothersMapping)
{
    constexpr uint32_t size = 5 * 4096, besideSize = 6 * 4096;  // sizes nobody else uses
    TSGPageStore store;
    void* anchor = store.Take(besideSize);  // its slab stays: the part beside maps nothing
    void *block, *large;
    {
        testing::TSystemCallProbe probe([&] {
            void* b = store.Take(besideSize);
            store.Give(&b, 1, besideSize);
        });
        probe.Watch();
        block = store.Take(size);
        large = store.Take(TSGPageStore::SlabSize);  // a mapping of its own
        store.Give(&large, 1, TSGPageStore::SlabSize);
        store.Give(&block, 1, size);
        probe.Unwatch();
        EXPECT_GE(probe.Calls("mmap"), 2);
        EXPECT_GE(probe.Calls("munmap"), 2);
        const std::vector<std::string> blocked = probe.Blocked();
        EXPECT_TRUE(blocked.empty()) << "the thread beside could not take a block during a call of " << blocked.front();
    }
    EXPECT_NE(block, nullptr);
    EXPECT_NE(large, nullptr);
    store.Give(&anchor, 1, besideSize);
    EXPECT_EQ(store.MappedBytes(), 0u);
}

// Half of a full slab comes back, one block at a time, or in one batch while another
// thread gives back the rest of the slab's blocks (or some of them, and takes one) as the
// pages go to the system. Each place given back is handed out again once, before a new
// slab is mapped, and never past the slab's end; a block on its way back is handed to
// nobody, so that the thread that took one keeps what it wrote; and the slab goes back to
// the system once the last of its blocks is back, whichever thread gave it.
TEST(PageStore, EveryPlaceGivenBackIsHandedOutOnceWhoeverGivesOrTakesMeanwhile)
{
    constexpr size_t half = kPerSlab / 2;
    struct {
        const char* Name;
        bool OneByOne;
        size_t GivenBeside;  // blocks after the first half, given back during the first call
        bool TakenBeside;    // and one taken then
    } cases[] = {{"given back one by one", true, 0, false},
                 {"the rest given back meanwhile", false, half, false},
                 {"some given back and one taken meanwhile", false, half - 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSGPageStore store;
        std::vector<void*> blocks;
        for (size_t i = 0; i < kPerSlab; ++i)
            blocks.push_back(store.Take(kBlock));
        const uintptr_t slab = SlabOf(blocks[0]);
        void* taken = nullptr;
        {
            bool acted = false;
            testing::TSystemCallProbe probe([&] {
                if (std::exchange(acted, true))
                    return;
                store.Give(blocks.data() + half, c.GivenBeside, kBlock);
                if (c.TakenBeside) {
                    taken = store.Take(kBlock);
                    std::memset(taken, 0x5A, kBlock);
                }
            });
            probe.Watch();
            for (size_t from = 0; from < half; from += c.OneByOne ? 1 : half)
                store.Give(blocks.data() + from, c.OneByOne ? 1 : half, kBlock);
            probe.Unwatch();
        }
        std::vector<void*> held(blocks.begin() + std::ptrdiff_t(half + c.GivenBeside), blocks.end());
        if (taken) {
            const auto* bytes = static_cast<const uint8_t*>(taken);
            EXPECT_TRUE(bytes[0] == 0x5A && bytes[kBlock / 2] == 0x5A && bytes[kBlock - 1] == 0x5A)
                << "a block taken while its pages were on their way back";
            held.push_back(taken);
        }
        if (held.empty()) {
            EXPECT_FALSE(Mapped(slab)) << "the slab stays mapped with nothing of it taken";
            EXPECT_EQ(store.MappedBytes(), 0u);
            continue;
        }
        while (held.size() < kPerSlab)
            held.push_back(store.Take(kBlock));
        EXPECT_EQ(store.MappedBytes(), TSGPageStore::SlabSize) << "a new slab while places of this one were free";
        held.push_back(store.Take(kBlock));
        EXPECT_EQ(store.MappedBytes(), 2 * TSGPageStore::SlabSize) << "a block past the slab's end";
        for (void* b : held)
            EXPECT_TRUE(Mapped(SlabOf(b))) << b << " lies in no slab";
        std::vector<void*> sorted = held;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a block handed out twice";
        store.Give(held.data(), held.size(), kBlock);
        EXPECT_FALSE(Mapped(slab));
        EXPECT_EQ(store.MappedBytes(), 0u);
    }
}

// Two threads need a new slab at once: the one whose slab comes second takes its block
// from the other's, and the slab it mapped goes back to the system unused.
TEST(PageStore, ASlabMappedInVainGoesBack)
{
    TSGPageStore store;
    void* other = nullptr;
    void* block;
    {
        bool acted = false;
        testing::TSystemCallProbe probe([&] {
            // At this thread's mapping of its slab, the other maps one and files it first.
            if (!std::exchange(acted, true))
                other = store.Take(kBlock);
        });
        probe.Watch();
        block = store.Take(kBlock);
        probe.Unwatch();
        EXPECT_GT(probe.Bytes("mmap"), 0u);
        EXPECT_EQ(probe.Bytes("munmap"), probe.Bytes("mmap")) << "address space mapped and kept unused";
    }
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(SlabOf(block), SlabOf(other));
    EXPECT_EQ(store.MappedBytes(), TSGPageStore::SlabSize);
    void* both[] = {block, other};
    store.Give(both, 2, kBlock);
    EXPECT_EQ(store.MappedBytes(), 0u);
}

}  // namespace
}  // namespace dcs
