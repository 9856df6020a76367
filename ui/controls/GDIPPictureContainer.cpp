/*
 * Keeps named pictures in a collection owned by the container, each item owning its own picture.
 * Copies between items copy picture content rather than pointers, and the declared properties
 * expose the items to streaming. Lookup compares upper-cased names, so the first item whose name
 * matches without regard to case wins.
 */
#include "ui/controls/GDIPPictureContainer.h"

#include "platform/base/Strings.h"

namespace dcs::smooth {

// Each item creates its picture when it is built, so Picture() has a value for the item's whole
// life.
TPictureItem::TPictureItem(TCollection* ACollection)
    : TCollectionItem(ACollection), FPicture(std::make_unique<TSmGDIPPicture>())
{
}

TPictureItem::~TPictureItem() = default;

void TPictureItem::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TPictureItem*>(Source);
    // A null source also fails the cast and throws.
    if (!s)
        throw EInvalidCast("Invalid class typecast");
    Name = s->Name;
    Tag = s->Tag;
    // The picture's content is copied into this item's own picture; the source keeps its own.
    FPicture->AssignPicture(s->FPicture.get());
}

void TPictureItem::DeclareProperties(TClassBuilder<TPictureItem>& P)
{
    P.Object("Picture", &TPictureItem::Picture, &TPictureItem::SetPicture);
    P.String("Name", &TPictureItem::Name, &TPictureItem::Name);
    P.Integer("Tag", &TPictureItem::Tag, &TPictureItem::Tag).Default(0);
}

void TGDIPPictureContainer::DeclareProperties(TClassBuilder<TGDIPPictureContainer>& P)
{
    P.Object("Items", &TGDIPPictureContainer::Items, &TGDIPPictureContainer::SetItems);
    // Version reads a fixed string and its setter ignores the value.
    P.String("Version", &TGDIPPictureContainer::Version, &TGDIPPictureContainer::SetVersion);
}

TGDIPPictureContainer::TGDIPPictureContainer(TComponent* AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TPictureCollection>(this))
{
}

TGDIPPictureContainer::~TGDIPPictureContainer() = default;

TSmGDIPPicture* TGDIPPictureContainer::FindPicture(const std::string& Name) const
{
    const std::string want = UpperCase(Name);
    // With duplicate names, a later item is never found.
    for (int i = 0; i < FItems->Count(); ++i)
        if (UpperCase(FItems->Items(i)->Name) == want)
            return FItems->Items(i)->Picture();
    return nullptr;
}

void TGDIPPictureContainer::AddFromResource(const std::string& ResourceName, const std::string& PictureName)
{
    TPictureItem* item = FItems->Add();
    item->Picture()->LoadFromResourceName(ResourceName);
    // The name is set only after the resource has loaded into the new item's picture.
    item->Name = PictureName;
}

}  // namespace dcs::smooth
