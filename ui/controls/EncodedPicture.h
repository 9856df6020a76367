// What the two pictures of the smooth controls share: an image file's encoded bytes kept
// exactly as loaded and their size, the loads from a file, a named resource or an address,
// and the change and clear events. Each picture decides how it takes a resource's bytes
// and how it sizes a file. GUI thread only.
#pragma once

#include "platform/base/Streams.h"
#include "platform/classes/Classes.h"
#include "platform/controls/Graphics.h"

#include <string>
#include <vector>

namespace dcs::smooth {

class TEncodedPicture : public TPersistent {
    DCS_CLASS(TEncodedPicture, TPersistent)

    bool Empty() const { return FIsEmpty; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    const std::vector<uint8_t>& Data() const { return FData; }

    // The whole file (OnClear, then OnChange once it is sized); a file that cannot be read
    // leaves the picture empty.
    void LoadFromFile(const std::string& FileName);
    void LoadFromResourceName(const std::string& ResName);
    // "RES://name" loads a named byte resource, "FILE://path" a file; any case.
    void LoadFromURL(const std::string& Url);
    void SaveToStream(TStream* Stream) const;
    // Decodes the bytes for their size; false when empty or not an image.
    bool GetImageSizes();

    TNotifyEvent OnChange;
    TNotifyEvent OnClear;

protected:
    TEncodedPicture() = default;
    void Changed();
    // Empties the picture: OnChange, then OnClear.
    void Clear();
    // Another picture's bytes, then OnChange and the size decoded.
    void CopyBytes(const TEncodedPicture& Source);
    // A framework graphic (or a picture's graphic) kept in its stored form, then OnChange
    // and the size decoded; false, and nothing done, without one.
    bool CopyGraphic(TGraphic* Graphic, TPersistent* Source);
    virtual void TakeResource(const std::vector<uint8_t>& Bytes) = 0;
    // Gives the size of the bytes just read from FileName.
    virtual void SizeFile(const std::string& FileName) = 0;

    std::vector<uint8_t> FData;
    bool FIsEmpty = true;
    int FWidth = 0, FHeight = 0;
};

}  // namespace dcs::smooth
