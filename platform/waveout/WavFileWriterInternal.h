// A WAV file written as it plays, for the recorded wave-out backend. Its sizes are
// brought up to date after every write, so the file stays readable however the program
// ends. A write that fails (a full disk, a file size limit) ends the file: what went to
// disk is cut back to its last whole frame, the sizes say so, and nothing more is
// written to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dcs {

class WavFileWriter {
public:
    WavFileWriter() = default;
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;
    ~WavFileWriter();

    enum class Opened {
        Yes,
        NotCreated,  // the file cannot be made (no folder, no permission)
        NotWritten,  // it was made, but its header cannot be written (a full disk)
    };
    // Creates the file with its header (format: the fmt chunk's formatSize bytes; frames
    // of frameBytes bytes each). On failure the reason is in Error() and no file is left
    // behind.
    Opened Open(const std::string& path, const void* format, std::uint32_t formatSize, unsigned frameBytes);
    // Appends whole frames. False once the file has ended: this write or an earlier one
    // failed (Error() says why), or the file reached the 4 GiB a WAV can hold. Data length
    // odd: the file ends with the pad byte the format asks for.
    bool Write(const void* data, std::size_t bytes);

    bool Ended() const { return FEnded; }
    // What made the file end or fail to open, for a message; empty while it is fine.
    const std::string& Error() const { return FError; }
    const std::string& Path() const { return FPath; }
    // Data bytes in the file.
    std::uint32_t DataBytes() const { return FBytes; }

private:
    // Writes all bytes at offset; false (errno set) when the system took fewer.
    bool WriteAt(const void* data, std::size_t bytes, std::uint64_t offset, std::size_t& written);
    // The pad byte when the data length is odd, then the RIFF and data sizes.
    bool Patch();
    // Cuts the file back to whole frames that can be closed as a valid WAV.
    void End(const std::string& reason);

    int FFd = -1;
    std::string FPath;
    std::string FError;
    unsigned FFrameBytes = 1;
    std::uint32_t FDataStart = 0;
    std::uint32_t FBytes = 0;
    bool FEnded = false;
};

}  // namespace dcs
