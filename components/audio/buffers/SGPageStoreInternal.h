// Whole pages for the pool's blocks of a page or more. In the heap such blocks lie among
// everything else, and a block still in use keeps the pages it shares with its freed
// neighbours: after a burst of streams had ended, the process kept half as much memory
// again as the graph that played on used. Here a block takes whole pages of a slab of
// blocks of its size, and a block given back hands its pages to the system at once (a
// slab with no block left, its address space too); its place is reused first. The system
// calls run outside the store's lock: a block whose pages are on their way back is handed
// out again only once they are, and a slab is unmapped only once nothing of it is taken or
// on its way back, so that a thread taking a block never waits for another's calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace dcs {

class TSGPageStore {
public:
    // Blocks of this many bytes each fill a slab of their own, taken from the system in one
    // piece; larger blocks are mappings of their own.
    static constexpr std::size_t SlabSize = std::size_t(1) << 20;

    // Whether blocks of ASize bytes are kept here: whole pages, up to 2^30 bytes.
    static bool Keeps(std::uint32_t ASize);

    // A page-aligned block of ASize bytes (Keeps(ASize)); nil when the system has no memory
    // for it. Its bytes are undefined. Any thread.
    void* Take(std::uint32_t ASize) noexcept;
    // Gives back blocks of ASize bytes taken here; their pages go back to the system.
    // Any thread; the system calls are made without the store's lock.
    void Give(void* const* ABlocks, std::size_t ACount, std::uint32_t ASize) noexcept;

    // Bytes of the blocks taken and not given back, and of the slabs mapped now.
    std::uint64_t TakenBytes();
    std::uint64_t MappedBytes();

    // The process-wide store, never destroyed (blocks come back during exit).
    static TSGPageStore& Instance();

private:
    struct TSlab {
        std::uintptr_t Base = 0;
        std::uint32_t Size = 0;      // of its blocks
        std::uint32_t Capacity = 0;  // blocks
        std::uint32_t Handed = 0;    // blocks handed out at least once, from the start
        std::uint32_t InUse = 0;
        std::uint32_t Leaving = 0;        // given back, their pages on the way to the system
        std::vector<std::uint32_t> Free;  // blocks given back whose pages went, below Handed
        bool HasRoom = true;              // listed in FRoom: a block is free or never handed out
    };
    // Neighbouring blocks given back at once, their pages to go back in one call.
    struct TRun {
        std::uintptr_t Start;
        std::uint32_t Blocks;
    };

    // ABlocks in address order. ARuns and AGone have room for ACount entries each.
    void GiveSorted(const std::uintptr_t* ABlocks, std::size_t ACount, std::uint32_t ASize, TRun* ARuns,
                    std::uintptr_t* AGone) noexcept;
    // A slab's address space, aligned, taken from the system without the lock (0 when it
    // has none).
    static std::uintptr_t MapSlab();
    // Under FMutex: files ABase as a new slab of ASize blocks (nil, ABase still the caller's
    // to unmap, when there is no memory to file it).
    TSlab* AddSlab(std::uintptr_t ABase, std::uint32_t ASize);
    // Under FMutex: a block from a slab with room, else from ASpare made a slab (0 after);
    // ANeedSlab when there is neither.
    void* TakeLocked(std::uint32_t ASize, std::uintptr_t& ASpare, bool& ANeedSlab) noexcept;
    // Takes the slab out of the store; its address space is the caller's to unmap (Unmap),
    // without the lock.
    std::uintptr_t DetachSlab(TSlab* ASlab);
    static void Unmap(std::uintptr_t ABase);

    std::mutex FMutex;
    std::unordered_map<std::uintptr_t, std::unique_ptr<TSlab>> FSlabs;  // by Base / SlabSize
    std::unordered_map<std::uint32_t, std::vector<TSlab*>> FRoom;       // by block size
    std::uint64_t FTaken = 0;
    std::uint64_t FMapped = 0;
};

}  // namespace dcs
