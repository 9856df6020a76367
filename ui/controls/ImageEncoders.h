// Saving images: the quality parameter list, the encoder lookup by image type and a
// framework bitmap as a stream the engine reads.
#pragma once

#include "platform/controls/Graphics.h"
#include "ui/controls/SmGDIP.h"

namespace dcs::smooth {

// The list and the clamped quality it points at; keep it alive until the save returns.
struct TQualityParameters {
    EncoderParameters List;
    UINT Quality = 0;
    TQualityParameters() = default;
    TQualityParameters(const TQualityParameters&) = delete;
    TQualityParameters& operator=(const TQualityParameters&) = delete;
};
// Quality clamped to 0..100.
void QualityEncoderParameters(int quality, TQualityParameters& out);
// The class id of the first installed encoder whose MIME type matches exactly; false
// (and a null id) when there is none.
bool EncoderClsidForType(TImageType imageType, TGUID& clsid);
// The bitmap in its BMP file form in a new stream, positioned at its end; the caller
// holds the stream's one reference. Raises EPictureMemory "Could not allocate memory for
// image" when there is no memory for it.
void BitmapToGlobalStream(TBitmap* bitmap, IntfPtr<IStream>& stream);

}  // namespace dcs::smooth
