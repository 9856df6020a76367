#include "platform/waveout/WavFileWriterInternal.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace dcs {

namespace {

void Put32(unsigned char* at, std::uint32_t v)
{
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
    at[2] = static_cast<unsigned char>(v >> 16);
    at[3] = static_cast<unsigned char>(v >> 24);
}

std::string SystemError(int error) { return std::strerror(error); }

}  // namespace

WavFileWriter::~WavFileWriter()
{
    if (FFd >= 0)
        ::close(FFd);
}

WavFileWriter::Opened WavFileWriter::Open(const std::string& path, const void* format, std::uint32_t formatSize, unsigned frameBytes)
{
    FPath = path;
    FFrameBytes = frameBytes > 0 ? frameBytes : 1;
    FFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (FFd < 0) {
        FError = SystemError(errno);
        return Opened::NotCreated;
    }
    FDataStart = 12 + 8 + formatSize + 8;
    std::vector<unsigned char> header(FDataStart);
    std::memcpy(header.data(), "RIFF", 4);
    Put32(header.data() + 4, FDataStart - 8);
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    Put32(header.data() + 16, formatSize);
    std::memcpy(header.data() + 20, format, formatSize);
    std::memcpy(header.data() + 20 + formatSize, "data", 4);
    Put32(header.data() + 24 + formatSize, 0);
    std::size_t written;
    if (!WriteAt(header.data(), header.size(), 0, written)) {
        // A header cut short is no WAV file: nothing of it is kept.
        FError = SystemError(errno);
        ::close(FFd);
        FFd = -1;
        ::unlink(path.c_str());
        return Opened::NotWritten;
    }
    return Opened::Yes;
}

bool WavFileWriter::Write(const void* data, std::size_t bytes)
{
    if (FEnded || FFd < 0)
        return false;
    // The RIFF size, pad byte included, must fit its 32 bits.
    const std::uint64_t largest = 0xFFFFFFFFull - (FDataStart - 8) - 1;
    const std::uint64_t room = (largest - largest % FFrameBytes) - FBytes;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, room));
    std::size_t written = 0;
    const bool complete = WriteAt(data, n, std::uint64_t(FDataStart) + FBytes, written);
    FBytes += static_cast<std::uint32_t>(written);
    if (!complete || !Patch()) {
        End(SystemError(errno));
        return false;
    }
    if (n < bytes) {
        End("a WAV file holds at most 4 GiB");
        return false;
    }
    return true;
}

bool WavFileWriter::WriteAt(const void* data, std::size_t bytes, std::uint64_t offset, std::size_t& written)
{
    const auto* p = static_cast<const char*>(data);
    written = 0;
    while (written < bytes) {
        const ssize_t r = ::pwrite(FFd, p + written, bytes - written, static_cast<off_t>(offset + written));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            if (r == 0)
                errno = ENOSPC;
            return false;
        }
        written += static_cast<std::size_t>(r);
    }
    return true;
}

bool WavFileWriter::Patch()
{
    std::size_t written;
    if (FBytes & 1) {
        const char pad = 0;
        if (!WriteAt(&pad, 1, std::uint64_t(FDataStart) + FBytes, written))
            return false;
    }
    unsigned char size[4];
    Put32(size, FDataStart - 8 + FBytes + (FBytes & 1));
    if (!WriteAt(size, 4, 4, written))
        return false;
    Put32(size, FBytes);
    return WriteAt(size, 4, FDataStart - 4, written);
}

void WavFileWriter::End(const std::string& reason)
{
    FEnded = true;
    FError = reason;
    // A frame cut short by the failed write is not kept. Shrinking needs no room on the
    // disk; neither does the pad byte when the cut frame's bytes made room for it.
    FBytes -= FBytes % FFrameBytes;
    (void)::ftruncate(FFd, off_t(FDataStart) + FBytes);
    if (Patch())
        return;
    if (FBytes & 1) {
        // No room for the pad byte: the frames are of odd length, so one frame less
        // leaves an even length that needs none.
        FBytes -= FFrameBytes;
        (void)::ftruncate(FFd, off_t(FDataStart) + FBytes);
        Patch();
    }
}

}  // namespace dcs
