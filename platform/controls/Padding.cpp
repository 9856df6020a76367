/*
 * Keeps each padding side within 0 to kMaxPaddingPixels and raises OnChange when a setter or
 * Assign changes the sides, but not when Scale does.
 */
#include "platform/controls/Padding.h"

#include "platform/controls/Controls.h"

#include <algorithm>

namespace dcs {

void TPadding::DeclareProperties(TClassBuilder<TPadding>& P)
{
    P.Integer("Left", &TPadding::FLeft, &TPadding::SetLeft).Default(0);
    P.Integer("Top", &TPadding::FTop, &TPadding::SetTop).Default(0);
    P.Integer("Right", &TPadding::FRight, &TPadding::SetRight).Default(0);
    P.Integer("Bottom", &TPadding::FBottom, &TPadding::SetBottom).Default(0);
}

void TPadding::Change(int& Field, int V)
{
    // Clamping comes before the comparison, so SetLeft(-5) on a side already at 0 raises no
    // OnChange.
    V = std::clamp(V, 0, kMaxPaddingPixels);
    if (V == Field)
        return;
    Field = V;
    if (OnChange)
        OnChange(this);
}

void TPadding::Assign(TPersistent* Source)
{
    if (auto* p = As<TPadding>(Source)) {
        if (p == this)
            return;
        FLeft = p->FLeft;
        FTop = p->FTop;
        FRight = p->FRight;
        FBottom = p->FBottom;
        // One OnChange for all four sides, even when none differed; assigning to itself raises
        // nothing.
        if (OnChange)
            OnChange(this);
        return;
    }
    TPersistent::Assign(Source);
}

void TPadding::Scale(int M, int D)
{
    for (int* v : {&FLeft, &FTop, &FRight, &FBottom})
        *v = std::clamp(ScaleForDpi(*v, M, D), 0, kMaxPaddingPixels);
}

}  // namespace dcs
