// Seals the program's module as its build wrote it (app/main/ModuleSeal.h): the trailer
// after its last byte, which the launcher checks before it loads the module. A module
// sealed already is sealed afresh, its old seal taken off first.
//
//   dcs_seal_module <module>
#include "app/main/ModuleSeal.h"

#include <fcntl.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <module to seal>\n", argv[0]);
        return 2;
    }
    using dcs::module::TSeal;
    const int fd = ::open(argv[1], O_RDWR | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    uint64_t size = uint64_t(st.st_size);
    TSeal seal {};
    if (size >= sizeof seal && dcs::module::ReadAt(fd, &seal, sizeof seal, size - sizeof seal) &&
        std::memcmp(seal.Magic, dcs::module::kSealMagic, sizeof seal.Magic) == 0 && seal.Content == size - sizeof seal)
        size = seal.Content;
    char why[256];
    uint64_t mapped = 0;
    if (!dcs::module::CheckHeaders(fd, size, mapped, why, sizeof why)) {
        std::fprintf(stderr, "%s %s\n", argv[1], why);
        return 1;
    }
    std::memcpy(seal.Magic, dcs::module::kSealMagic, sizeof seal.Magic);
    seal.Content = size;
    seal.Mapped = mapped;
    if (!dcs::module::HashOf(fd, mapped, seal.Hash) || ::ftruncate(fd, off_t(size)) != 0 ||
        ::pwrite(fd, &seal, sizeof seal, off_t(size)) != ssize_t(sizeof seal) || ::close(fd) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
