#include "platform/imaging/PictureFiles.h"

#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/imaging/ImageCodecs.h"

#include <algorithm>

namespace dcs::imaging {

namespace {

// The longest signature SniffFormat compares (a PNG's).
constexpr int64_t kSignatureBytes = 8;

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
    Bytes = ReadRest(file, size);
    return true;
}

}  // namespace dcs::imaging
