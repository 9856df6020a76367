// What the two pictures of the smooth controls share: framework graphics that keep an
// image file's encoded bytes exactly as loaded (no surface) and their size, the loads
// from a file, a resource named or numbered, or an address, and the clear event. Each
// picture decides how it takes a stream's bytes, how it sizes a file and how it draws on
// a framework canvas. GUI thread only.
#pragma once

#include "platform/base/Streams.h"
#include "platform/classes/Classes.h"
#include "platform/controls/Graphics.h"
#include "ui/controls/GPGraphics.h"

#include <string>
#include <vector>

namespace dcs::smooth {

class TEncodedPicture : public TGraphic {
    DCS_CLASS(TEncodedPicture, TGraphic)

    bool Empty() const override { return FIsEmpty; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    const std::vector<uint8_t>& Data() const { return FData; }

    // The whole file (OnClear, then OnChange once it is sized); a file that cannot be read
    // leaves the picture empty.
    void LoadFromFile(const std::string& FileName) override;
    // A missing name does nothing.
    void LoadFromResourceName(const std::string& ResName);
    // A missing number raises EResNotFound.
    void LoadFromResourceID(int ResID);
    // "RES://name" loads a named byte resource, "FILE://path" a file; any case.
    void LoadFromURL(const std::string& Url);
    void SaveToStream(TStream* Stream) const;
    // Decodes the bytes for their size; false when empty or not an image.
    bool GetImageSizes();
    // Bytes as a stream's: kept as they are, whatever they hold.
    bool LoadFromBytes(const uint8_t* Data, size_t Size) override;
    std::vector<uint8_t> SaveToBytes() const override { return FData; }
    // A picture takes nothing from the clipboard and places nothing there: the program
    // copies pictures only inside a fill's description.
    void LoadFromClipboardFormat(UINT, const std::string&) {}
    void SaveToClipboardFormat(UINT&, std::string&) const {}

    // Published.
    TNotifyEvent OnClear;

    static void DeclareProperties(TClassBuilder<TEncodedPicture>& P);

protected:
    TEncodedPicture() = default;
    // Empties the picture: OnChange, then OnClear.
    void Clear();
    // Another picture's bytes, then OnChange and the size decoded.
    void CopyBytes(const TEncodedPicture& Source);
    // A framework graphic (or a picture's graphic) kept in its stored form, then OnChange
    // and the size decoded; false, and nothing done, without one.
    bool CopyGraphic(TGraphic* Graphic, TPersistent* Source);
    // Bytes as LoadFromStream takes them.
    virtual void TakeBytes(std::vector<uint8_t> Bytes) = 0;
    // Gives the size of the bytes just read from FileName.
    virtual void SizeFile(const std::string& FileName) = 0;
    // Draws the decoded image into Dest with every pixel of the colour Key left out.
    static void DrawKeyed(TGPGraphics* Graphics, TGPImage& Image, const TGPRectF& Dest, ARGB Key);
    // The colour of a decoded bitmap's bottom-left pixel.
    static ARGB BottomLeftColor(TGPImage& Image);

    std::vector<uint8_t> FData;
    bool FIsEmpty = true;
    int FWidth = 0, FHeight = 0;
};

}  // namespace dcs::smooth
