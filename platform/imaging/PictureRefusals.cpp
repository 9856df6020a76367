/*
 * Builds the messages for a picture file that is refused, naming the file in quotes and the limit
 * it broke, either a codec rule or the file's size.
 */
#include "platform/imaging/PictureRefusals.h"

#include "platform/imaging/PictureFiles.h"

namespace dcs::imaging {

// Any result other than these five limits gives an empty string.
std::string RuleRefusal(const std::string& FileName, TCodecResult Why)
{
    const std::string picture = "The picture \"" + FileName + "\"";
    switch (Why) {
    case TCodecResult::TooLarge:
        return picture + " is too large: at most " + std::to_string(kMaxPictureSide) + " pixels a side and " +
            std::to_string(kMaxPicturePixels) + " in all";
    case TCodecResult::TooSparse:
        return picture + " asks for more pixels than its data can fill: at most " +
            std::to_string(kMaxPixelsPerEncodedByte) + " for each byte of pixel data";
    case TCodecResult::TooMuchBeside:
        // Limits are shown in MiB by a right shift of 20, which drops any remainder.
        return picture + " holds too much beside its pixels: at most " + std::to_string(kMaxPictureOtherBytes >> 20) +
            " MiB of headers, metadata and framing";
    case TCodecResult::TooMuchWork:
        return picture +
            " would ask too much work of its decoder: more scans, coded data or pieces to decode than a picture may "
            "hold";
    case TCodecResult::TooMuchMemory:
        return picture + " would take more than " + std::to_string(kMaxDecodeBytes >> 20) + " MiB to decode";
    default: return {};
    }
}

std::string FileSizeRefusal(const std::string& FileName)
{
    // 2^28 bytes shifts to 256 MiB.
    return "The picture \"" + FileName + "\" is too large a file: at most " +
        std::to_string(kMaxPictureFileBytes >> 20) + " MiB";
}

}  // namespace dcs::imaging
