/*
 * Holds a control's minimum and maximum width and height as four streamed integer properties
 * defaulting to 0. Assign copies all four from another instance, and Apply clamps a proposed size,
 * skipping any bound of 0 or less.
 */
#include "platform/controls/SizeConstraints.h"

namespace dcs {

void TSizeConstraints::DeclareProperties(TClassBuilder<TSizeConstraints>& P)
{
    P.Integer("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::MaxHeight).Default(0);
    P.Integer("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::MaxWidth).Default(0);
    P.Integer("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::MinHeight).Default(0);
    P.Integer("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::MinWidth).Default(0);
}

void TSizeConstraints::Assign(TPersistent* Source)
{
    if (auto* c = As<TSizeConstraints>(Source)) {
        MinWidth = c->MinWidth;
        MinHeight = c->MinHeight;
        MaxWidth = c->MaxWidth;
        MaxHeight = c->MaxHeight;
        return;
    }
    TPersistent::Assign(Source);
}

void TSizeConstraints::Apply(int& Width, int& Height) const
{
    // Max is applied before Min, so Min wins when the two conflict: with Min 100 and Max 50, a
    // value of 80 goes to 50 and then to 100.
    auto bound = [](int& V, int Min, int Max) {
        if (Max > 0 && V > Max)
            V = Max;
        if (Min > 0 && V < Min)
            V = Min;
    };
    bound(Width, MinWidth, MaxWidth);
    bound(Height, MinHeight, MaxHeight);
}

}  // namespace dcs
