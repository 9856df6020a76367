/*
 * Checks how a TGDIPFill is stored: its published property names and their order, which properties
 * a binary component stream writes even at their defaults, a clipboard round trip under the fill's
 * own format, refusal of cut or damaged clipboard data, and a round trip through an INI file.
 * Snapshot and SetEverything walk the published property list generically. The clipboard tests
 * therefore follow that list rather than naming each property.
 */
#include "platform/base/IniFiles.h"
#include "platform/base/Streams.h"
#include "platform/classes/TextForm.h"
#include "platform/controls/Clipbrd.h"
#include "ui/controls/GDIPFill.h"
#include "ui/controls/ImageEncoders.h"
#include "testing/TempPath.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace dcs::smooth::test {
namespace {

// Picture data for the stream tests; it is only ever compared as raw bytes.
const std::vector<uint8_t> kPngBytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};

// Every published property of the fill as text, pictures as their bytes.
std::vector<std::string> Snapshot(TGDIPFill& F)
{
    std::vector<std::string> out;
    for (const TPropInfo* p : GetPropList(F)) {
        // Event handlers carry no value to compare and are left out.
        if (p->Kind == TTypeKind::tkMethod)
            continue;
        if (p->Kind == TTypeKind::tkClass) {
            // Every class-typed published property is read as a picture and recorded by its raw
            // data.
            const auto& d = static_cast<TSmGDIPPicture*>(p->GetObj(F))->Data();
            out.push_back(p->Name + "=" + std::string(d.begin(), d.end()));
        } else {
            // Enumerations, booleans, colours and numbers all compare by their ordinal value.
            out.push_back(p->Name + "=" + std::to_string(p->GetOrd(F)));
        }
    }
    return out;
}

// A fill with every published property away from its default.
void SetEverything(TGDIPFill& F)
{
    for (const TPropInfo* p : GetPropList(F)) {
        switch (p->Kind) {
        case TTypeKind::tkClass: static_cast<TSmGDIPPicture*>(p->GetObj(F))->LoadFromBytes(kPngBytes); break;
        // Each enumeration takes its last value.
        case TTypeKind::tkEnumeration: p->SetOrd(F, int64_t(p->Enum->Names.size()) - 1); break;
        case TTypeKind::tkBoolean: p->SetOrd(F, 1); break;
        case TTypeKind::tkMethod: break;
        // 17 fits a Byte, colours get an RGB value, and every other ordinal gets 7.
        default: p->SetOrd(F, p->TypeName == "Byte" ? 17 : p->TypeName == "TColor" ? 0x123456 : 7); break;
        }
    }
}

TEST(FillStream, PublishedPropertiesInOrderWithTheAlwaysStoredOnesWrittenAtDefault)
{
    TGDIPFill f;
    std::vector<std::string> names;
    for (const TPropInfo* p : GetPropList(f))
        names.push_back(p->Name);
    // Order is checked as well as membership, and OnChange sits among the stored properties.
    const std::vector<std::string> expected = {"Color",
                                               "ColorTo",
                                               "ColorMirror",
                                               "ColorMirrorTo",
                                               "GradientType",
                                               "GradientMirrorType",
                                               "HatchStyle",
                                               "HatchStyleMirror",
                                               "BackGroundPictureAspectRatio",
                                               "BackGroundPictureMode",
                                               "BackGroundPicture",
                                               "BackGroundPicturePosition",
                                               "BackGroundPictureLeft",
                                               "BackGroundPictureTop",
                                               "BackGroundPictureAspectMode",
                                               "Picture",
                                               "PicturePosition",
                                               "PictureLeft",
                                               "PictureTop",
                                               "PictureSize",
                                               "PictureWidth",
                                               "PictureHeight",
                                               "PictureAspectRatio",
                                               "PictureAspectMode",
                                               "Opacity",
                                               "OpacityTo",
                                               "OpacityMirror",
                                               "OpacityMirrorTo",
                                               "BorderColor",
                                               "BorderOpacity",
                                               "BorderWidth",
                                               "Rounding",
                                               "RoundingType",
                                               "ShadowColor",
                                               "ShadowOffset",
                                               "ShadowType",
                                               "Angle",
                                               "OnChange",
                                               "Glow",
                                               "GlowGradientColor",
                                               "GlowRadialColor"};
    EXPECT_EQ(names, expected);

    // The fill is streamed as a published property of a saver component, which is why each line
    // carries the SaveObject prefix.
    TSaver saver(nullptr);
    saver.SaveObject = &f;
    TMemoryStream bin;
    WriteComponentToStream(bin, &saver);
    bin.SetPosition(0);
    // A fresh fill writes only the properties stored even at their defaults; every other property
    // is left out while it holds its default.
    EXPECT_EQ(ObjectBinaryToText(bin),
              "object TSaver\n"
              "  SaveObject.ColorMirror = clNone\n"
              "  SaveObject.ColorMirrorTo = clNone\n"
              "  SaveObject.GradientType = gtVertical\n"
              "  SaveObject.GradientMirrorType = gtSolid\n"
              "  SaveObject.BorderColor = clNone\n"
              "  SaveObject.Rounding = 0\n"
              "  SaveObject.ShadowOffset = 0\n"
              "  SaveObject.Glow = gmNone\n"
              "end\n");
}

TEST(FillStream, TheClipboardCarriesEveryPublishedProperty)
{
    Clipboard().Clear();
    TGDIPFill untouched;
    untouched.LoadFromClipBoard();  // nothing there: nothing happens
    TGDIPFill fresh;
    // A fresh fill is the reference for "nothing happened".
    EXPECT_EQ(Snapshot(untouched), Snapshot(fresh));

    TGDIPFill a, b;
    SetEverything(a);
    // Confirms that the round trip has something to carry; equal snapshots would pass with nothing
    // moved.
    ASSERT_NE(Snapshot(a), Snapshot(b));
    a.SaveToClipBoard();
    EXPECT_TRUE(Clipboard().HasFormat(FillClipboardFormat()));
    // The fill's format is the one registered under the name "gdi+ fill".
    EXPECT_EQ(FillClipboardFormat(), RegisterClipboardFormat("gdi+ fill"));
    b.LoadFromClipBoard();
    EXPECT_EQ(Snapshot(b), Snapshot(a));
}

TEST(FillStream, ClipboardDataThatIsNoFillStreamIsRefused)
{
    TGDIPFill a;
    SetEverything(a);
    a.SaveToClipBoard();
    const std::string good = Clipboard().GetData(FillClipboardFormat());
    // Cuts at 0, at 3, at half and one byte short of the saved data; each cut must throw rather
    // than load part of a fill.
    for (size_t cut : {size_t(0), size_t(3), good.size() / 2, good.size() - 1}) {
        Clipboard().SetData(FillClipboardFormat(), good.substr(0, cut));
        TGDIPFill b;
        EXPECT_THROW(b.LoadFromClipBoard(), Exception) << cut;
    }
    // A picture length running past the end of the data.
    std::string lying = good;
    size_t at = lying.find("SaveObject.Picture.Data");
    ASSERT_NE(at, std::string::npos);
    at += std::string("SaveObject.Picture.Data").size() + 1;  // the value type byte, then the length
    lying[at] = char(0xFF);
    lying[at + 1] = char(0xFF);
    Clipboard().SetData(FillClipboardFormat(), lying);
    TGDIPFill c;
    EXPECT_THROW(c.LoadFromClipBoard(), Exception);
}

TEST(FillStream, AnIniFileOfTheWindowLayerRoundTrips)
{
    const std::string name = TempPath("fill_theme.ini");
    // Removed first, so that values read back can only come from this save.
    std::remove(name.c_str());
    TIniFile ini(name);
    TGDIPFill a, b;
    a.SetColor(0x102030);
    a.SetGradientType(gtHatch);
    a.SetRounding(9);
    a.Picture()->LoadFromBytes(kPngBytes);
    a.SaveToFile(ini, "Theme");
    b.LoadFromFile(ini, "Theme");
    EXPECT_EQ(b.Color(), 0x102030);
    EXPECT_EQ(b.GradientType(), gtHatch);
    EXPECT_EQ(b.Rounding(), 9);
    // The picture bytes survive being stored in an INI file as well as the plain values.
    EXPECT_EQ(b.Picture()->Data(), kPngBytes);
    std::remove(name.c_str());
}

}  // namespace
}  // namespace dcs::smooth::test
