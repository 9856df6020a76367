#include "platform/shell/SystemImageLists.h"

#include "platform/controls/GraphicFormats.h"
#include "platform/shell/DesktopIconTheme.h"
#include "platform/shell/FileTypeIcons.h"
#include "platform/win/PlatformFacts.h"

#include <map>
#include <memory>
#include <optional>

namespace dcs {

namespace {

struct TSystemList {
    TOwned<TImageList> List;
    // Icon names (joined) to the index of their picture, -1 for names no picture was
    // found for.
    std::map<std::string, int> Indexes;
    // The theme of the list's pictures, chosen as its first picture is asked for: the
    // desktop's setting is read once a build of the list, not once an icon in a paint.
    std::optional<TIconTheme> Theme;
};

struct TSystemLists {
    // The theme tests set; none: the desktop's.
    std::optional<TIconTheme> Chosen;
    TSystemList Lists[2];
};

TSystemLists& Lists()
{
    static TSystemLists lists;
    return lists;
}

void Empty(TSystemList& L)
{
    L.Indexes.clear();
    L.Theme.reset();
    if (L.List)
        L.List->Clear();
}

void Choose(std::optional<TIconTheme> Theme)
{
    Lists().Chosen = std::move(Theme);
    for (TSystemList& l : Lists().Lists)
        Empty(l);
}

// The list at the size the metrics report now.
TSystemList& ListOf(bool Large)
{
    TSystemList& l = Lists().Lists[Large ? 1 : 0];
    if (!l.List)
        l.List.reset(Create<TImageList>(nullptr));
    const int w = GetSystemMetrics(Large ? SM_CXICON : SM_CXSMICON);
    const int h = GetSystemMetrics(Large ? SM_CYICON : SM_CYSMICON);
    if (l.List->Width() != w || l.List->Height() != h) {
        Empty(l);
        l.List->SetWidth(w);
        l.List->SetHeight(h);
    }
    return l;
}

// The picture of the file at the list's size (the theme's nearest size scaled when it
// has not that one); -1 when the file is no picture.
int AddIcon(TCustomImageList& List, const std::string& File)
{
    std::unique_ptr<TPngImage> png = std::make_unique<TPngImage>();
    try {
        png->LoadFromFile(File);
    } catch (const Exception&) {
        return -1;
    }
    TBitmap icon;
    icon.SetSize(List.Width(), List.Height());
    icon.Canvas()->StretchDraw(TRect {0, 0, List.Width(), List.Height()}, png.get());
    return List.Add(&icon, nullptr);
}

}  // namespace

TCustomImageList* SystemImageList(bool Large) { return ListOf(Large).List.get(); }

int SystemIconIndex(const std::string& Name, bool Large)
{
    const std::vector<std::string> names = FileIconNames(Name);
    if (names.empty())
        return -1;
    std::string key;
    for (const std::string& n : names)
        key += n + "\n";
    TSystemList& l = ListOf(Large);
    if (auto it = l.Indexes.find(key); it != l.Indexes.end())
        return it->second;
    if (!l.Theme)
        l.Theme = Lists().Chosen ? *Lists().Chosen : TIconTheme(TIconTheme::DesktopRoots(), DesktopIconThemeName());
    const std::string file = l.Theme->Find(names, l.List->Width());
    const int index = file.empty() ? -1 : AddIcon(*l.List, file);
    l.Indexes[key] = index;
    return index;
}

void SetSystemIconTheme(const TIconTheme& Theme) { Choose(Theme); }
void ResetSystemIconTheme() { Choose(std::nullopt); }

}  // namespace dcs
