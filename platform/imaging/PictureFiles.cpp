#include "platform/imaging/PictureFiles.h"

#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace dcs::imaging {

std::vector<uint8_t> ReadPictureFile(const std::string& FileName)
{
    TFileStream file(FileName, fmOpenRead);
    const int64_t size = file.Size();
    if (size > kMaxPictureFileBytes)
        throw EOutOfMemory("\"" + FileName + "\" is too large for a picture");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    bytes.resize(size_t(file.Read(bytes.data(), size)));
    return bytes;
}

}  // namespace dcs::imaging
