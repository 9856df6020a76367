// The status badge of a smooth button's or a tab's top right corner: offsets,
// visibility, caption and its look. GUI thread only.
#pragma once

#include "ui/controls/GDIPButton.h"
#include "ui/controls/StoreChanged.h"

#include <functional>
#include <memory>
#include <string>

namespace dcs::smooth {

class TSmoothBadge : public TPersistent, public TChangeNotifier<TSmoothBadge> {
    DCS_CLASS(TSmoothBadge, TPersistent)

    // OwnerChanged runs after every change, before the published OnChange.
    explicit TSmoothBadge(std::function<void()> OwnerChanged, std::string Caption = {});
    ~TSmoothBadge() override;

    int OffsetTop() const { return FOffsetTop; }
    void SetOffsetTop(int V) { Change(FOffsetTop, V); }
    int OffsetLeft() const { return FOffsetLeft; }
    void SetOffsetLeft(int V) { Change(FOffsetLeft, V); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool V) { Change(FVisible, V); }
    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& V) { Change(FCaption, V); }
    TGDIPStatus* Appearance() const { return FAppearance.get(); }
    void SetAppearance(TGDIPStatus* V);
    TNotifyEvent OnChange;

    // Shown when visible and it has a caption or a fill picture.
    bool Showing() const;
    // What a badge placed in the designer starts with: "0" in white on solid red.
    void ApplyDesignDefaults();
    // Copies the look, offsets, visibility and caption from another badge.
    void Assign(TPersistent* Source) override;

    static void DeclareProperties(TClassBuilder<TSmoothBadge>& P);

protected:
    // The look, offsets, visibility and caption of Source; only the look's copy tells.
    void CopyQuietly(const TSmoothBadge& Source);

private:
    friend TChangeNotifier<TSmoothBadge>;
    void Changed();

    std::function<void()> FOwnerChanged;
    int FOffsetTop = 0;
    int FOffsetLeft = 0;
    bool FVisible = false;
    std::string FCaption;
    std::unique_ptr<TGDIPStatus> FAppearance;
};

}  // namespace dcs::smooth
