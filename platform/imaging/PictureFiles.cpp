#include "platform/imaging/PictureFiles.h"

#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/imaging/CodecSupportInternal.h"
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/PictureRefusals.h"

#include <algorithm>

namespace dcs::imaging {

namespace {

// The longest signature SniffFormat compares (a PNG's).
constexpr int64_t kSignatureBytes = 8;
// The first piece of a picture read at once: a small picture's whole file.
constexpr int64_t kFirstPieceBytes = 4096;
// A TIFF's header: its byte order, its signature and where its directory lies.
constexpr int64_t kTiffHeaderBytes = 8;

int64_t CheckedSize(TFileStream& File, const std::string& FileName)
{
    const int64_t size = File.Size();
    if (size > kMaxPictureFileBytes)
        throw EOutOfMemory(FileSizeRefusal(FileName));
    return size;
}

std::vector<uint8_t> ReadRest(TFileStream& File, int64_t Size)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(Size));
    bytes.resize(size_t(File.Read(bytes.data(), Size)));
    return bytes;
}

// A TIFF's directory may lie anywhere, before its strips or after them, and so may its
// strips: the directory is walked in the file, and the file is read up to the furthest
// thing it points at. More than kMaxPictureOtherBytes of that coding no pixels, or of tag
// values as libtiff reads them, is read not at all: a few strips behind hundreds of
// megabytes would have been read whole. A directory that cannot be followed is read no
// further than the header that points at it, which its decoder finds damaged: one past
// the end of 250 MB was read to the end first. Only one without the byte count of its
// strip is read whole, as its decoder reads that strip to the file's end.
std::vector<uint8_t> ReadTiff(TFileStream& File, int64_t Size, const std::string& FileName)
{
    detail::TTiffWalk walk = detail::WalkTiff(
        [&](uint64_t at, void* buf, size_t n) {
            return at <= uint64_t(Size) && n <= uint64_t(Size) - at && File.Seek(int64_t(at), soBeginning) == int64_t(at) &&
                File.Read(buf, int64_t(n)) == int64_t(n);
        },
        uint64_t(Size));
    int64_t end = std::min(Size, kTiffHeaderBytes);
    if (walk.Directory == detail::TTiffDirectory::WithoutByteCounts) {
        walk.PixelBytes = uint64_t(Size);
        end = Size;
    } else if (walk.Directory == detail::TTiffDirectory::Bounded) {
        end = int64_t(walk.End);
    }
    if (walk.Directory != detail::TTiffDirectory::Unreadable &&
        detail::OtherBytes(walk, uint64_t(end)) > uint64_t(kMaxPictureOtherBytes))
        throw EOutOfMemory(RuleRefusal(FileName, TCodecResult::TooMuchBeside));
    File.Seek(0, soBeginning);
    return ReadRest(File, end);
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
    if (format == ImageFormatTIFF) {
        Bytes = ReadTiff(file, size, FileName);
        return true;
    }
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
