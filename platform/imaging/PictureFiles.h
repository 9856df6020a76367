// Picture files read whole, by every layer that loads one by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dcs::imaging {

// Twice the largest uncompressed picture the size rule lets through (2^25 pixels of 32
// bits in a BMP): no picture file that can be shown is larger.
inline constexpr int64_t kMaxPictureFileBytes = int64_t(1) << 28;

// The bytes of the picture file FileName (Windows-style names are mapped as the file
// streams map them). Only a regular file, opened without waiting: a FIFO, a device or a
// folder, or a link to one, raises EFOpenError at once. A file larger than
// kMaxPictureFileBytes raises EOutOfMemory before anything is read, saying so with that
// limit (FileSizeRefusal).
std::vector<uint8_t> ReadPictureFile(const std::string& FileName);

// The same for a reader that decodes: the file's first bytes are read first, and a file
// that does not begin like a picture the codecs read is read no further (false, Bytes
// untouched), however large it is. A picture is read up to its end (MeasurePicture),
// whatever follows it, and only until more than kMaxPictureOtherBytes of what is read
// code no pixels: the decoder then refuses those bytes as too large. A TIFF, whose parts
// may lie anywhere, is walked in its file first and read up to the furthest of them; one
// with more than kMaxPictureOtherBytes of those coding no pixels (or of tag values, as
// libtiff reads them) raises EOutOfMemory unread, naming that rule and its limit as a
// decoder's refusal is named (RuleRefusal), and one whose directory cannot be
// followed is read no further than its header, which its decoder finds damaged. Raises
// as ReadPictureFile does.
bool ReadKnownPictureFile(const std::string& FileName, std::vector<uint8_t>& Bytes);

}  // namespace dcs::imaging
