#include "platform/imaging/PictureFiles.h"

#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/imaging/ImageCodecs.h"

#include <algorithm>

namespace dcs::imaging {

namespace {

// The longest signature SniffFormat compares (a PNG's).
constexpr int64_t kSignatureBytes = 8;
// The first piece of a picture read at once: a small picture's whole file.
constexpr int64_t kFirstPieceBytes = 4096;

int64_t CheckedSize(TFileStream& File, const std::string& FileName)
{
    const int64_t size = File.Size();
    if (size > kMaxPictureFileBytes)
        throw EOutOfMemory("\"" + FileName + "\" is too large for a picture");
    return size;
}

std::vector<uint8_t> ReadRest(TFileStream& File, int64_t Size)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(Size));
    bytes.resize(size_t(File.Read(bytes.data(), Size)));
    return bytes;
}

}  // namespace

std::vector<uint8_t> ReadPictureFile(const std::string& FileName)
{
    TFileStream file(FileName, fmOpenRead);
    return ReadRest(file, CheckedSize(file, FileName));
}

bool ReadKnownPictureFile(const std::string& FileName, std::vector<uint8_t>& Bytes)
{
    TFileStream file(FileName, fmOpenRead);
    const int64_t size = CheckedSize(file, FileName);
    uint8_t head[kSignatureBytes];
    const int64_t got = file.Read(head, std::min(size, kSignatureBytes));
    TGUID format;
    if (SniffFormat(head, size_t(got), format) != TCodecResult::Ok)
        return false;
    file.Seek(0, soBeginning);
    // Pieces of growing size until the picture's end is in: the file's room is reserved
    // once the first piece does not hold it, and memory is taken as the reading fills it.
    std::vector<uint8_t> bytes;
    for (int64_t piece = std::min(size, kFirstPieceBytes); piece > 0;) {
        const size_t have = bytes.size();
        if (have > 0 && bytes.capacity() < size_t(size))
            bytes.reserve(size_t(size));
        bytes.resize(have + size_t(piece));
        const int64_t read = file.Read(bytes.data() + have, piece);
        bytes.resize(have + size_t(std::max<int64_t>(read, 0)));
        const TPictureExtent extent = MeasurePicture(bytes.data(), bytes.size());
        if (extent.End) {
            bytes.resize(extent.End);
            break;
        }
        // Past the bytes a picture may hold beside its pixels: what is read says so to
        // the decoder, which refuses it.
        if (read < piece || extent.OtherBytes > kMaxPictureOtherBytes)
            break;
        piece = std::min(size - int64_t(bytes.size()), int64_t(bytes.size()));
    }
    Bytes = std::move(bytes);
    return true;
}

}  // namespace dcs::imaging
