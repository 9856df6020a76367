// The program's module told from an incomplete or damaged copy before the loader maps it.
// The loader maps a module's segments as its program headers place them and trusts the
// file to hold them: a copy cut short ended the launcher by SIGBUS, one with a stretch of
// zeros by SIGSEGV, neither with a word. So its build seals the module: a trailer after
// its last byte gives the length of the file before it and a hash of every byte the
// loader maps (from the file's start to the end of its last loaded segment). A copy cut
// anywhere, or whose end is zeros (an unfinished or sparse copy), has no seal; one with
// its mapped bytes zeroed or overwritten has another hash. Bytes the loader never maps
// (the debugging sections) are not hashed, so that the check reads no more than the
// loader does: their damage ends no program.
//
// What the check reads is bounded before it reads any of it: a sparse file whose last
// segment claimed 16 GiB, its seal's lengths right and its hash wrong, kept the launcher
// hashing for most of a minute. No module of this program comes near kModuleLimit, the
// largest being the address sanitizer's with its debugging sections (some 270 MB); the
// lengths the check trusts are each held to it: the file's own (hence the trailer's
// place, and the sections, which lie in the file and are never read), where every loaded
// or dynamic segment's bytes end in the file (the bytes hashed), and where the loaded
// segments end in memory (what the loader maps). The seal's two lengths are only
// compared with the file's and the headers', never read by.
//
// Header only, with the C library alone: the launcher needs nothing else before it has
// loaded the module (app/main/main.cpp). The build's tool (app/tools/seal_module.cpp)
// writes the seal; both use these functions, on a machine of one kind.
#pragma once

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace dcs::module {

// The trailer, in the machine's byte order.
struct TSeal {
    char Magic[8];
    uint64_t Content;  // the file's bytes before the trailer
    uint64_t Mapped;   // the bytes hashed: the end of the last loaded segment
    uint64_t Hash;
};
inline constexpr char kSealMagic[8] = {'d', 'c', 's', 's', 'e', 'a', 'l', '1'};

// The most a module may hold, map or claim: 1 GiB.
inline constexpr uint64_t kModuleLimit = uint64_t(1) << 30;

// Asked between the reads of a long check; true ends it at once, unfinished.
using TStop = bool (*)();

// Reads N bytes at Offset whole; false on an error or a file that ends before.
inline bool ReadAt(int Fd, void* To, size_t N, uint64_t Offset)
{
    auto* p = static_cast<unsigned char*>(To);
    while (N > 0) {
        const ssize_t r = ::pread(Fd, p, N, off_t(Offset));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        N -= size_t(r);
        Offset += uint64_t(r);
    }
    return true;
}

// A 64-bit hash of a stream of bytes, four lanes of multiply and rotate: it tells a stretch
// of zeros or of other bytes from what was hashed, at some 8 GB/s. No defence against
// someone who means to forge a module; an incomplete copy is what it tells.
class THash {
public:
    void Add(const unsigned char* P, size_t N)
    {
        FBytes += N;
        if (FHeld > 0) {
            const size_t n = N < sizeof FBlock - FHeld ? N : sizeof FBlock - FHeld;
            std::memcpy(FBlock + FHeld, P, n);
            FHeld += n;
            P += n;
            N -= n;
            if (FHeld < sizeof FBlock)
                return;
            Block(FBlock);
            FHeld = 0;
        }
        for (; N >= sizeof FBlock; P += sizeof FBlock, N -= sizeof FBlock)
            Block(P);
        std::memcpy(FBlock, P, N);
        FHeld = N;
    }
    uint64_t Value() const
    {
        uint64_t h = Rotl(FLane[0], 1) + Rotl(FLane[1], 7) + Rotl(FLane[2], 12) + Rotl(FLane[3], 18);
        for (uint64_t lane : FLane)
            h = (h ^ Round(0, lane)) * kP1 + kP4;
        h += FBytes;
        for (size_t i = 0; i < FHeld; ++i)
            h = Rotl(h ^ (FBlock[i] * kP5), 11) * kP1;
        h ^= h >> 33;
        h *= kP2;
        h ^= h >> 29;
        h *= kP3;
        return h ^ (h >> 32);
    }

private:
    static constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full, kP3 = 0x165667B19E3779F9ull,
                              kP4 = 0x85EBCA77C2B2AE63ull, kP5 = 0x27D4EB2F165667C5ull;
    static uint64_t Rotl(uint64_t X, int R) { return (X << R) | (X >> (64 - R)); }
    static uint64_t Round(uint64_t Acc, uint64_t W) { return Rotl(Acc + W * kP2, 31) * kP1; }
    void Block(const unsigned char* P)
    {
        for (int i = 0; i < 4; ++i) {
            uint64_t w;
            std::memcpy(&w, P + 8 * i, 8);
            FLane[i] = Round(FLane[i], w);
        }
    }

    uint64_t FLane[4] = {kP1 + kP2, kP2, 0, 0 - kP1};
    uint64_t FBytes = 0;
    unsigned char FBlock[32];
    size_t FHeld = 0;
};

// The hash of the file's first N bytes; false when they cannot be read, or when Stop
// (asked before each 64 KiB) answers true.
inline bool HashOf(int Fd, uint64_t N, uint64_t& Hash, TStop Stop = nullptr)
{
    static unsigned char buffer[1 << 16];
    THash hash;
    for (uint64_t at = 0; at < N;) {
        const size_t n = N - at < sizeof buffer ? size_t(N - at) : sizeof buffer;
        if ((Stop && Stop()) || !ReadAt(Fd, buffer, n, at))
            return false;
        hash.Add(buffer, n);
        at += n;
    }
    Hash = hash.Value();
    return true;
}

// The processor the launcher itself was built for; 0 where this list does not say, and
// the loader alone tells.
inline constexpr unsigned kMachine =
#if defined(__x86_64__)
    EM_X86_64;
#elif defined(__i386__)
    EM_386;
#elif defined(__aarch64__)
    EM_AARCH64;
#elif defined(__arm__)
    EM_ARM;
#elif defined(__riscv)
    EM_RISCV;
#elif defined(__powerpc64__)
    EM_PPC64;
#else
    0;
#endif

// Whether the file of Size bytes is a module for this machine whose headers lie within
// it and every loaded segment too, none of them beyond kModuleLimit. Mapped: where the
// last loaded segment's bytes end. Otherwise Why says what is wrong, in words for a person.
inline bool CheckHeaders(int Fd, uint64_t Size, uint64_t& Mapped, char* Why, size_t WhySize)
{
    const auto cut = [&](const char* What, uint64_t Needed) {
        std::snprintf(Why, WhySize, "is cut short: it holds %llu bytes, %s need %llu", (unsigned long long)Size, What,
                      (unsigned long long)Needed);
        return false;
    };
    // One of the lengths it claims, Claimed, is beyond the limit of what a module may May.
    const auto tooLarge = [&](const char* Claim, uint64_t Claimed, const char* Where, const char* May) {
        std::snprintf(Why, WhySize,
                      "is too large for the program's module: %s %llu bytes%s, and a module may %s at most %llu bytes "
                      "(1 GiB)",
                      Claim, (unsigned long long)Claimed, Where, May, (unsigned long long)kModuleLimit);
        return false;
    };
    if (Size == 0) {
        std::snprintf(Why, WhySize, "is empty");
        return false;
    }
    if (Size > kModuleLimit)
        return tooLarge("it holds", Size, "", "hold");
    ElfW(Ehdr) h {};
    const size_t head = Size < sizeof h ? size_t(Size) : sizeof h;
    if (!ReadAt(Fd, &h, head, 0)) {
        std::snprintf(Why, WhySize, "cannot be read (%s)", std::strerror(errno));
        return false;
    }
    if (std::memcmp(h.e_ident, ELFMAG, head < SELFMAG ? head : SELFMAG) != 0) {
        std::snprintf(Why, WhySize, "is no program module: it does not begin as one (an ELF file)");
        return false;
    }
    if (head < sizeof h)
        return cut("its ELF header and the rest", sizeof h);
    const unsigned char elfClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    const unsigned char elfData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if (h.e_ident[EI_CLASS] != elfClass || h.e_ident[EI_DATA] != elfData || (kMachine != 0 && h.e_machine != kMachine)) {
        std::snprintf(Why, WhySize, "is a module for another kind of processor");
        return false;
    }
    if (h.e_type != ET_DYN || h.e_version != EV_CURRENT || h.e_ehsize != sizeof h ||
        h.e_phentsize != sizeof(ElfW(Phdr)) || h.e_phnum == 0 || h.e_phnum >= PN_XNUM || h.e_phoff < sizeof h) {
        std::snprintf(Why, WhySize, "is damaged: its ELF header is not a loadable module's");
        return false;
    }
    // An offset beyond the file would wrap round with the table's length.
    const uint64_t tableEnd = uint64_t(h.e_phoff) + (h.e_phoff > Size ? 0 : uint64_t(h.e_phnum) * sizeof(ElfW(Phdr)));
    if (tableEnd > Size)
        return cut("its program headers", tableEnd);
    Mapped = 0;
    uint64_t needed = 0;  // the end of the last segment's bytes, loaded or not
    bool loads = false;
    for (unsigned i = 0; i < h.e_phnum; ++i) {
        ElfW(Phdr) p;
        if (!ReadAt(Fd, &p, sizeof p, h.e_phoff + uint64_t(i) * sizeof p)) {
            std::snprintf(Why, WhySize, "cannot be read (%s)", std::strerror(errno));
            return false;
        }
        if (p.p_type != PT_LOAD && p.p_type != PT_DYNAMIC)
            continue;
        // Offsets near 2^64 would wrap round and seem to lie within the file.
        if (p.p_offset > UINT64_MAX / 2 || p.p_filesz > UINT64_MAX / 2 || p.p_filesz > p.p_memsz ||
            p.p_vaddr > UINT64_MAX / 2 || p.p_memsz > UINT64_MAX / 2) {
            std::snprintf(Why, WhySize, "is damaged: its program headers are not a loadable module's");
            return false;
        }
        const uint64_t end = uint64_t(p.p_offset) + p.p_filesz;
        if (end > kModuleLimit)
            return tooLarge("its segments reach", end, " into the file", "hold");
        if (p.p_type == PT_LOAD && uint64_t(p.p_vaddr) + p.p_memsz > kModuleLimit)
            return tooLarge("its segments reach", uint64_t(p.p_vaddr) + p.p_memsz, " into memory", "take");
        needed = end > needed ? end : needed;
        if (p.p_type == PT_LOAD) {
            loads = true;
            Mapped = end > Mapped ? end : Mapped;
        }
    }
    if (needed > Size)
        return cut("its segments", needed);
    if (!loads) {
        std::snprintf(Why, WhySize, "is damaged: it has no segment to load");
        return false;
    }
    return true;
}

// What the check of a module found.
enum class TSealCheck {
    Sealed,   // its build sealed it, every byte the loader maps as the build wrote it
    Refused,  // Why says what is wrong
    Stopped   // Stop answered true before the check had finished
};

// Checks the open file of Size bytes against the seal its build put on it. Stop is asked
// while the bytes the loader maps are hashed.
inline TSealCheck CheckSealed(int Fd, uint64_t Size, char* Why, size_t WhySize, TStop Stop = nullptr)
{
    uint64_t mapped = 0;
    if (!CheckHeaders(Fd, Size, mapped, Why, WhySize))
        return TSealCheck::Refused;
    TSeal seal {};
    if (Size < mapped + sizeof seal || !ReadAt(Fd, &seal, sizeof seal, Size - sizeof seal) ||
        std::memcmp(seal.Magic, kSealMagic, sizeof kSealMagic) != 0) {
        std::snprintf(Why, WhySize,
                      "is incomplete: its %llu bytes end without the seal its build puts there (a copy cut short or "
                      "not finished, or a module no build of this program sealed)",
                      (unsigned long long)Size);
        return TSealCheck::Refused;
    }
    if (seal.Content != Size - sizeof seal) {
        // A length beyond the limit is no build's, and would wrap round with the seal's.
        if (seal.Content > kModuleLimit)
            std::snprintf(Why, WhySize, "is damaged: it holds %llu bytes, its seal claims more than a module may hold",
                          (unsigned long long)Size);
        else
            std::snprintf(Why, WhySize, "is damaged: it holds %llu bytes, its build wrote %llu",
                          (unsigned long long)Size, (unsigned long long)(seal.Content + sizeof seal));
        return TSealCheck::Refused;
    }
    uint64_t hash = 0;
    const bool hashed = seal.Mapped == mapped && HashOf(Fd, mapped, hash, Stop);
    if (!hashed && Stop && Stop())
        return TSealCheck::Stopped;
    if (!hashed || hash != seal.Hash) {
        std::snprintf(Why, WhySize,
                      "is damaged: the %llu bytes the loader maps are not those its build wrote (zeroed or "
                      "overwritten)",
                      (unsigned long long)mapped);
        return TSealCheck::Refused;
    }
    return TSealCheck::Sealed;
}

}  // namespace dcs::module
