// The room a windowed control keeps free inside its client area, around the children it
// aligns.
#pragma once

#include "platform/classes/Classes.h"

namespace dcs {

// A side is 0 to 32767 pixels, the most a surface holds: a value out of that range, as a
// hostile stored form may give, is clamped, so the room the sides leave (Right - Left)
// never overflows.
inline constexpr int kMaxPaddingPixels = 32767;

class TPadding : public TPersistent {
    DCS_CLASS(TPadding, TPersistent)

    TPadding() = default;
    int Left() const { return FLeft; }
    void SetLeft(int V) { Change(FLeft, V); }
    int Top() const { return FTop; }
    void SetTop(int V) { Change(FTop, V); }
    int Right() const { return FRight; }
    void SetRight(int V) { Change(FRight, V); }
    int Bottom() const { return FBottom; }
    void SetBottom(int V) { Change(FBottom, V); }
    void Assign(TPersistent* Source) override;
    // Each side from a layout made at D pixels per inch to a screen of M, within the
    // bounds (no OnChange: the owner lays its children out itself).
    void Scale(int M, int D);

    // After any side changed.
    TNotifyEvent OnChange;

    static void DeclareProperties(TClassBuilder<TPadding>& P);

private:
    void Change(int& Field, int V);

    int FLeft = 0;
    int FTop = 0;
    int FRight = 0;
    int FBottom = 0;
};

}  // namespace dcs
