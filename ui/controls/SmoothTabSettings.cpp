/*
 * Works out each tab's extents from the margins, the height and a fixed or caption-based width. It
 * asks the owning pager for caption sizes, tab placement and text orientation, and it declares
 * which settings are stored and with what defaults.
 */
#include "ui/controls/SmoothTabSettings.h"

#include "ui/controls/SmoothTabPager.h"

namespace dcs::smooth {

void TSmoothTabSettings::DeclareProperties(TClassBuilder<TSmoothTabSettings>& P)
{
    P.Integer("LeftMargin", &TSmoothTabSettings::FLeftMargin, &TSmoothTabSettings::SetLeftMargin).Default(4);
    P.Integer("RightMargin", &TSmoothTabSettings::FRightMargin, &TSmoothTabSettings::SetRightMargin).Default(4);
    // Made with 4 and written whatever its value: with 60 as the default, a stored 60 read
    // back as 4; stored windows hold their 4 explicitly.
    P.Integer("StartMargin", &TSmoothTabSettings::FStartMargin, &TSmoothTabSettings::SetStartMargin).NoDefault();
    P.Integer("Height", &TSmoothTabSettings::FHeight, &TSmoothTabSettings::SetHeight).Default(26);
    P.Integer("Spacing", &TSmoothTabSettings::FSpacing, &TSmoothTabSettings::SetSpacing).Default(4);
    P.Integer("Width", &TSmoothTabSettings::FWidth, &TSmoothTabSettings::SetWidth).Default(0);
}

int TSmoothTabSettings::AutoWidth(int Index) const
{
    // A non-zero Width applies to every tab, even when there is no owner or the index is out of
    // range.
    if (FWidth != 0)
        return FWidth;
    if (!FOwner || Index < 0 || Index >= FOwner->SmoothTabPageCount())
        return 0;
    // Example: a caption measuring 50 pixels with both margins at 4 gives 50 + 4 + 4 + 10 = 68.
    return FOwner->MeasureCaption(Index) + FLeftMargin + FRightMargin + 10;
}

bool TSmoothTabSettings::Swapped() const
{
    if (!FOwner)
        return false;
    // Left or right placement counts as sides; top or bottom does not.
    const bool sides = FOwner->TabsOnLeft() || FOwner->TabsOnRight();
    return (FOwner->TabTextOrientation() == toHorizontal && sides) ||
        (FOwner->TabTextOrientation() == toVertical && !sides);
}

// Both extents go through Swapped, so moving the tabs to a side or changing the text orientation
// changes which of Height and the automatic width each one returns.
int TSmoothTabSettings::GetTabHeight(int Index) const { return Swapped() ? AutoWidth(Index) : FHeight; }

int TSmoothTabSettings::GetTabWidth(int Index) const { return Swapped() ? FHeight : AutoWidth(Index); }

void TSmoothTabSettings::Assign(TPersistent* Source)
{
    // Each value goes through its setter rather than straight into the field; a source of any
    // other class goes to TPersistent::Assign.
    if (auto* s = dynamic_cast<TSmoothTabSettings*>(Source)) {
        SetLeftMargin(s->FLeftMargin);
        SetRightMargin(s->FRightMargin);
        SetHeight(s->FHeight);
        SetStartMargin(s->FStartMargin);
        SetEndMargin(s->FEndMargin);
        SetWidth(s->FWidth);
        return;
    }
    TPersistent::Assign(Source);
}

}  // namespace dcs::smooth
