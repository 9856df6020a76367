// The drawing kit's classes against the operations, fields and properties that code
// written for the kit calls: one table, checked as the test compiles (a name missing
// from its class is a compile error) and, for the published names, in the class registry.
#include "platform/gdiplus/StreamAdapter.h"
#include "ui/controls/FixedStreamAdapter.h"
#include "ui/controls/GDIPicture.h"
#include "ui/controls/GradientFill.h"
#include "ui/controls/ImageEncoders.h"
#include "ui/controls/SmGDIP.h"
#include "ui/controls/SmGDIPPicture.h"

#include <gtest/gtest.h>

namespace dcs::smooth::test {
namespace {

// X(class, member, published): every member but the constructors and destructors.
#define DCS_DRAWING_KIT_MEMBERS(X)                                                                                     \
    X(TGdiplusBase, NewInstance, false)                                                                                \
    X(TGdiplusBase, FreeInstance, false)                                                                               \
    X(TGPMatrix, nativeMatrix, false)                                                                                  \
    X(TGPMatrix, lastResult, false)                                                                                    \
    X(TGPMatrix, Clone, false)                                                                                         \
    X(TGPMatrix, GetElements, false)                                                                                   \
    X(TGPMatrix, SetElements, false)                                                                                   \
    X(TGPMatrix, OffsetX, false)                                                                                       \
    X(TGPMatrix, OffsetY, false)                                                                                       \
    X(TGPMatrix, Reset, false)                                                                                         \
    X(TGPMatrix, Multiply, false)                                                                                      \
    X(TGPMatrix, Translate, false)                                                                                     \
    X(TGPMatrix, Scale, false)                                                                                         \
    X(TGPMatrix, Rotate, false)                                                                                        \
    X(TGPMatrix, Shear, false)                                                                                         \
    X(TGPMatrix, RotateAt, false)                                                                                      \
    X(TGPMatrix, Invert, false)                                                                                        \
    X(TGPMatrix, TransformPoints, false)                                                                               \
    X(TGPMatrix, TransformVectors, false)                                                                              \
    X(TGPMatrix, IsInvertible, false)                                                                                  \
    X(TGPMatrix, IsIdentity, false)                                                                                    \
    X(TGPMatrix, GetLastStatus, false)                                                                                 \
    X(TGPStringFormat, nativeFormat, false)                                                                            \
    X(TGPStringFormat, lastError, false)                                                                               \
    X(TGPStringFormat, SetAlignment, false)                                                                            \
    X(TGPStringFormat, GetAlignment, false)                                                                            \
    X(TGPStringFormat, SetLineAlignment, false)                                                                        \
    X(TGPStringFormat, GetLineAlignment, false)                                                                        \
    X(TGPStringFormat, SetTrimming, false)                                                                             \
    X(TGPStringFormat, GetTrimming, false)                                                                             \
    X(TGPStringFormat, SetFormatFlags, false)                                                                          \
    X(TGPStringFormat, GetFormatFlags, false)                                                                          \
    X(TGPStringFormat, SetHotkeyPrefix, false)                                                                         \
    X(TGPStringFormat, GetHotkeyPrefix, false)                                                                         \
    X(TGPPen, nativePen, false)                                                                                        \
    X(TGPPen, lastResult, false)                                                                                       \
    X(TGPPen, SetBrush, false)                                                                                         \
    X(TGPPen, GetBrush, false)                                                                                         \
    X(TGPPen, GetPenType, false)                                                                                       \
    X(TGPPen, SetDashStyle, false)                                                                                     \
    X(TGPPen, GetDashStyle, false)                                                                                     \
    X(TGPPen, SetEndCap, false)                                                                                        \
    X(TGPBrush, nativeBrush, false)                                                                                    \
    X(TGPBrush, lastResult, false)                                                                                     \
    X(TGPHatchBrush, GetHatchStyle, false)                                                                             \
    X(TGPHatchBrush, GetForegroundColor, false)                                                                        \
    X(TGPHatchBrush, GetBackgroundColor, false)                                                                        \
    X(TGPTextureBrush, ResetTransform, false)                                                                          \
    X(TGPTextureBrush, TranslateTransform, false)                                                                      \
    X(TGPTextureBrush, ScaleTransform, false)                                                                          \
    X(TGPTextureBrush, RotateTransform, false)                                                                         \
    X(TGPTextureBrush, SetWrapMode, false)                                                                             \
    X(TGPTextureBrush, GetWrapMode, false)                                                                             \
    X(TGPTextureBrush, GetImage, false)                                                                                \
    X(TGPLinearGradientBrush, SetGammaCorrection, false)                                                               \
    X(TGPLinearGradientBrush, SetInterpolationColors, false)                                                           \
    X(TGPPathGradientBrush, SetCenterColor, false)                                                                     \
    X(TGPPathGradientBrush, GetCenterColor, false)                                                                     \
    X(TGPPathGradientBrush, SetCenterPoint, false)                                                                     \
    X(TGPPathGradientBrush, GetCenterPoint, false)                                                                     \
    X(TGPPathGradientBrush, GetPointCount, false)                                                                      \
    X(TGPPathGradientBrush, SetSurroundColors, false)                                                                  \
    X(TGPPathGradientBrush, GetSurroundColors, false)                                                                  \
    X(TGPPathGradientBrush, SetWrapMode, false)                                                                        \
    X(TGPPathGradientBrush, SetGammaCorrection, false)                                                                 \
    X(TGPPathGradientBrush, SetInterpolationColors, false)                                                             \
    X(TGPRegion, nativeRegion, false)                                                                                  \
    X(TGPRegion, lastResult, false)                                                                                    \
    X(TGPRegion, Exclude, false)                                                                                       \
    X(TGPRegion, Union, false)                                                                                         \
    X(TGPFontFamily, nativeFamily, false)                                                                              \
    X(TGPFontFamily, lastResult, false)                                                                                \
    X(TGPFontFamily, GenericSansSerif, false)                                                                          \
    X(TGPFontFamily, GenericSerif, false)                                                                              \
    X(TGPFontFamily, GenericMonospace, false)                                                                          \
    X(TGPFont, nativeFont, false)                                                                                      \
    X(TGPFont, lastResult, false)                                                                                      \
    X(TGPFontCollection, nativeFontCollection, false)                                                                  \
    X(TGPFontCollection, lastResult, false)                                                                            \
    X(TGPGraphicsPath, nativePath, false)                                                                              \
    X(TGPGraphicsPath, lastResult, false)                                                                              \
    X(TGPGraphicsPath, Reset, false)                                                                                   \
    X(TGPGraphicsPath, CloseFigure, false)                                                                             \
    X(TGPGraphicsPath, AddLine, false)                                                                                 \
    X(TGPGraphicsPath, AddLines, false)                                                                                \
    X(TGPGraphicsPath, AddRectangle, false)                                                                            \
    X(TGPGraphicsPath, AddArc, false)                                                                                  \
    X(TGPGraphicsPath, AddEllipse, false)                                                                              \
    X(TGPGraphicsPath, AddPie, false)                                                                                  \
    X(TGPGraphicsPath, AddPolygon, false)                                                                              \
    X(TGPGraphicsPath, AddCurve, false)                                                                                \
    X(TGPGraphicsPath, AddBezier, false)                                                                               \
    X(TGPGraphicsPath, AddString, false)                                                                               \
    X(TGPGraphicsPath, GetBounds, false)                                                                               \
    X(TGPGraphicsPath, GetPointCount, false)                                                                           \
    X(TGPGraphicsPath, GetPathPoints, false)                                                                           \
    X(TGPGraphicsPath, GetPathTypes, false)                                                                            \
    X(TGPImage, nativeImage, false)                                                                                    \
    X(TGPImage, lastResult, false)                                                                                     \
    X(TGPImage, loadStatus, false)                                                                                     \
    X(TGPImage, Save, false)                                                                                           \
    X(TGPImage, SaveAdd, false)                                                                                        \
    X(TGPImage, GetFormat, false)                                                                                      \
    X(TGPImage, GetWidth, false)                                                                                       \
    X(TGPImage, GetHeight, false)                                                                                      \
    X(TGPImage, GetPixelFormat, false)                                                                                 \
    X(TGPImage, GetPixelDepth, false)                                                                                  \
    X(TGPImage, HasPalette, false)                                                                                     \
    X(TGPImage, HasAlphaChannel, false)                                                                                \
    X(TGPImage, GetThumbnailImage, false)                                                                              \
    X(TGPImage, RotateFlip, false)                                                                                     \
    X(TGPBitmap, FromStream, false)                                                                                    \
    X(TGPBitmap, GetPixel, false)                                                                                      \
    X(TGPBitmap, SetPixel, false)                                                                                      \
    X(TGPBitmap, GetHBITMAP, false)                                                                                    \
    X(TGPImageAttributes, nativeImageAttr, false)                                                                      \
    X(TGPImageAttributes, lastResult, false)                                                                           \
    X(TGPImageAttributes, Clone, false)                                                                                \
    X(TGPImageAttributes, SetToIdentity, false)                                                                        \
    X(TGPImageAttributes, Reset, false)                                                                                \
    X(TGPImageAttributes, SetColorMatrix, false)                                                                       \
    X(TGPImageAttributes, ClearColorMatrix, false)                                                                     \
    X(TGPImageAttributes, SetColorMatrices, false)                                                                     \
    X(TGPImageAttributes, ClearColorMatrices, false)                                                                   \
    X(TGPImageAttributes, SetThreshold, false)                                                                         \
    X(TGPImageAttributes, ClearThreshold, false)                                                                       \
    X(TGPImageAttributes, SetGamma, false)                                                                             \
    X(TGPImageAttributes, ClearGamma, false)                                                                           \
    X(TGPImageAttributes, SetNoOp, false)                                                                              \
    X(TGPImageAttributes, ClearNoOp, false)                                                                            \
    X(TGPImageAttributes, SetColorKey, false)                                                                          \
    X(TGPImageAttributes, ClearColorKey, false)                                                                        \
    X(TGPImageAttributes, SetOutputChannel, false)                                                                     \
    X(TGPImageAttributes, ClearOutputChannel, false)                                                                   \
    X(TGPImageAttributes, SetOutputChannelColorProfile, false)                                                         \
    X(TGPImageAttributes, ClearOutputChannelColorProfile, false)                                                       \
    X(TGPImageAttributes, SetRemapTable, false)                                                                        \
    X(TGPImageAttributes, ClearRemapTable, false)                                                                      \
    X(TGPImageAttributes, SetBrushRemapTable, false)                                                                   \
    X(TGPImageAttributes, ClearBrushRemapTable, false)                                                                 \
    X(TGPImageAttributes, SetWrapMode, false)                                                                          \
    X(TGPImageAttributes, GetAdjustedPalette, false)                                                                   \
    X(TGPImageAttributes, GetLastStatus, false)                                                                        \
    X(TSmGDIPPicture, Assign, false)                                                                                   \
    X(TSmGDIPPicture, Draw, false)                                                                                     \
    X(TSmGDIPPicture, Empty, false)                                                                                    \
    X(TSmGDIPPicture, Width, false)                                                                                    \
    X(TSmGDIPPicture, Height, false)                                                                                   \
    X(TSmGDIPPicture, DefineProperties, false)                                                                         \
    X(TSmGDIPPicture, LoadFromFile, false)                                                                             \
    X(TSmGDIPPicture, LoadFromStream, false)                                                                           \
    X(TSmGDIPPicture, SaveToStream, false)                                                                             \
    X(TSmGDIPPicture, LoadFromClipboardFormat, false)                                                                  \
    X(TSmGDIPPicture, SaveToClipboardFormat, false)                                                                    \
    X(TSmGDIPPicture, LoadFromResourceName, false)                                                                     \
    X(TSmGDIPPicture, LoadFromResourceID, false)                                                                       \
    X(TSmGDIPPicture, LoadFromURL, false)                                                                              \
    X(TSmGDIPPicture, GetImageSizes, false)                                                                            \
    X(TSmGDIPPicture, GetImageSizesFromFileName, false)                                                                \
    X(TSmGDIPPicture, GDIPDraw, false)                                                                                 \
    X(TSmGDIPPicture, FillRect, false)                                                                                 \
    X(TSmGDIPPicture, FillPath, false)                                                                                 \
    X(TSmGDIPPicture, OnChange, false)                                                                                 \
    X(TSmGDIPPicture, Transparent, false)                                                                              \
    X(TSmGDIPPicture, DoubleBuffered, false)                                                                           \
    X(TSmGDIPPicture, TransparentColor, false)                                                                         \
    X(TSmGDIPPicture, TransparentMode, false)                                                                          \
    X(TSmGDIPPicture, ID, false)                                                                                       \
    X(TSmGDIPPicture, PixelFormat, false)                                                                              \
    X(TSmGDIPPicture, PixelDepth, false)                                                                               \
    X(TSmGDIPPicture, HasAlpha, false)                                                                                 \
    X(TSmGDIPPicture, HasPalette, false)                                                                               \
    X(TSmGDIPPicture, OnClear, true)                                                                                   \
    X(TFixedStreamAdapter, Stat, false)                                                                                \
    X(TGradientFillParams, Graphics, false)                                                                            \
    X(TGradientFillParams, Path, false)                                                                                \
    X(TGradientFillParams, UsePath, false)                                                                             \
    X(TGradientFillParams, R, false)                                                                                   \
    X(TGradientFillParams, GradientType, false)                                                                        \
    X(TGradientFillParams, Color, false)                                                                               \
    X(TGradientFillParams, ColorTo, false)                                                                             \
    X(TGradientFillParams, Opacity, false)                                                                             \
    X(TGradientFillParams, OpacityTo, false)                                                                           \
    X(TGradientFillParams, HatchStyle, false)                                                                          \
    X(TGradientFillParams, Angle, false)                                                                               \
    X(TGradientFillParams, Picture, false)                                                                             \
    X(TGradientFillParams, BorderColor, false)                                                                         \
    X(TGradientFillParams, BorderWidth, false)                                                                         \
    X(TGradientFillParams, BorderStyle, false)                                                                         \
    X(TGradientFillParams, Mirror, false)                                                                              \
    X(TGDIPPicture, Assign, false)                                                                                     \
    X(TGDIPPicture, Draw, false)                                                                                       \
    X(TGDIPPicture, Empty, false)                                                                                      \
    X(TGDIPPicture, Width, false)                                                                                      \
    X(TGDIPPicture, Height, false)                                                                                     \
    X(TGDIPPicture, DefineProperties, false)                                                                           \
    X(TGDIPPicture, LoadFromFile, false)                                                                               \
    X(TGDIPPicture, LoadFromStream, false)                                                                             \
    X(TGDIPPicture, SaveToStream, false)                                                                               \
    X(TGDIPPicture, LoadFromClipboardFormat, false)                                                                    \
    X(TGDIPPicture, SaveToClipboardFormat, false)                                                                      \
    X(TGDIPPicture, DrawImage, false)                                                                                  \
    X(TGDIPPicture, DrawImageRect, false)                                                                              \
    X(TGDIPPicture, GetImageSizes, false)                                                                              \
    X(TGDIPPicture, LoadFromResourceName, false)                                                                       \
    X(TGDIPPicture, LoadFromResourceID, false)                                                                         \
    X(TGDIPPicture, LoadFromURL, false)                                                                                \
    X(TGDIPPicture, OnChange, false)                                                                                   \
    X(TGDIPPicture, DoubleBuffered, false)                                                                             \
    X(TGDIPPicture, BackgroundColor, false)                                                                            \
    X(TGDIPPicture, OnClear, true)

// A using-declaration names any member, overloaded or not, and fails on a missing one.
#define DCS_MEMBER_PROBE(Class, Name, Published)                                                                       \
    struct Probe_##Class##_##Name : Class {                                                                            \
        using Class::Name;                                                                                             \
    };
// Each row of the table expands to one empty struct that derives from the row's class and holds
// only a using-declaration for the row's member; for example, X(TGPMatrix, Clone, false) becomes a
// struct Probe_TGPMatrix_Clone that derives from TGPMatrix and holds using TGPMatrix::Clone. No
// probe is ever instantiated, but the definition still makes the compiler look the name up in the
// class and its bases. A missing name is a compile error. So is a private one, because the member
// a using-declaration names must be accessible from the derived class.
DCS_DRAWING_KIT_MEMBERS(DCS_MEMBER_PROBE)
#undef DCS_MEMBER_PROBE

// The kit's free routines beside its classes, which such code calls by name.
using smooth::ARGBBlue;
using smooth::ARGBFromColor;
using smooth::ARGBGreen;
using smooth::ARGBRed;
using smooth::BitmapToGlobalStream;
using smooth::ColorToARGB;
using smooth::ComposeARGB;
using smooth::EncoderClsidForType;
using smooth::PaintGradientFill;
using smooth::PointF;
using smooth::QualityEncoderParameters;
using smooth::ReadBMPSize;
using smooth::ReadGIFSize;
using smooth::ReadJPEGSize;
using smooth::ReadPNGSize;
using smooth::ReadTIFFSize;
using smooth::RectF;

// The bases such code passes the kit's objects as.
static_assert(std::is_base_of_v<TGraphic, TSmGDIPPicture> && std::is_base_of_v<TGraphic, TGDIPPicture>);
// std::is_base_of_v is true for a base of any access and even for an ambiguous one, and it is also
// true when both arguments are the same class. These checks therefore show only that the
// inheritance exists, not that a TGPBitmap converts implicitly to a TGPImage. Like the probes, a
// failing check stops the build rather than failing a test at run time. Both classes named in each
// check must be complete at this point, so the included headers have to define them, not just
// declare them.
static_assert(std::is_base_of_v<TGPImage, TGPBitmap> && std::is_base_of_v<TGPBrush, TGPTextureBrush>);
// The stream adapter's base is named through the gdiplus namespace, unlike the kit's own classes,
// which are found unqualified through the enclosing dcs::smooth namespace. This ties the fixed
// adapter to the platform's adapter at compile time. Code that passes a TFixedStreamAdapter where
// the platform adapter is expected depends on this relation holding.
static_assert(std::is_base_of_v<gdiplus::TStreamAdapter, TFixedStreamAdapter>);

// The registered class, for the classes that have one.
template <class C> TClass Registered()
{
    // The requires-expression is true only when C::StaticClass() can be called with no object. In
    // that case the class has a registry entry, and it is returned. Otherwise the function returns
    // a null TClass, and the discarded branch is never instantiated. For example, if TGPMatrix has
    // no such member, Registered<TGPMatrix>() yields null. Its rows all carry false, so the null
    // is never used. A published row on a class like that would instead stop the test at the null
    // check in the loop below.
    if constexpr (requires { C::StaticClass(); })
        return C::StaticClass();
    else
        return nullptr;
}

// Reuses the same member table as data rows and looks up, in the class registry, only the rows
// whose third column is true. As the table stands, that is two rows: OnClear on TSmGDIPPicture and
// OnClear on TGDIPPicture. Every other row is checked only by the compile-time probes above.
// Marking another row true extends this test without any other edit, provided its class answers
// StaticClass().
TEST(DrawingKitMembers, PublishedNamesAreInTheClassRegistry)
{
// Turns one table row into one brace initializer, with a trailing comma so the rows can simply
// follow one another; the comma after the last row is allowed in an aggregate initializer. The #
// operator turns the member name into a string literal. For example, X(TGDIPPicture, OnClear,
// true) becomes {Registered<TGDIPPicture>(), "OnClear", true},. Registered is called while the
// local array is initialized, each time the test runs.
#define DCS_PUBLISHED_ROW(Class, Name, Published) {Registered<Class>(), #Name, Published},
    // The unnamed struct's array takes its length from the number of rows the table expands to.
    // Adding or removing a row in the table therefore changes both the compile-time probes and
    // these run-time rows, with no count to keep in step.
    const struct {
        // Holds the registry entry from Registered, or null when the row's class has no
        // StaticClass. The member name is not stored in this field; it stays in Name.
        TClass Class;
        // Points at the string literal made by stringizing the member name. Such a literal has
        // static storage duration, so the pointer stays valid for the whole test. It is also used
        // as the failure message when the class itself is null.
        const char* Name;
        // Copied from the table's third column. The probes above ignore this flag, so every row is
        // compile-checked whatever its value. Only rows where it is true are looked up at run
        // time.
        bool Published;
    } rows[] = {DCS_DRAWING_KIT_MEMBERS(DCS_PUBLISHED_ROW)};
#undef DCS_PUBLISHED_ROW
    // Walks every row, including those that only the probes check. Those rows reach nothing but
    // the skip below, so the loop's cost grows with the table but the lookups do not.
    for (const auto& r : rows) {
        // A false flag makes no claim about the registry, so the row is passed over. The test
        // therefore says nothing about whether such a member happens to be registered or not.
        if (!r.Published)
            continue;
        // ASSERT rather than EXPECT, because a null class cannot be asked for a property on the
        // next line. The assertion returns from the test at the first failure, so any later
        // published rows go unchecked in that run. Only the member name goes into the message,
        // since a null class has no name to print. A failure here means the row's class answers no
        // StaticClass, as Registered decided.
        ASSERT_NE(r.Class, nullptr) << r.Name;
        // Looks the member up in the registry by the stringized name. The check that follows
        // treats a null result as the name being absent from the class's registered properties.
        const TPropInfo* p = r.Class->FindProperty(r.Name);
        // ASSERT again, so a missing property ends the test before its Kind is read on the next
        // line. The message joins the class's registered name and the member name with a dot,
        // naming exactly which published entry is absent.
        ASSERT_NE(p, nullptr) << r.Class->ClassName() << "." << r.Name;
        // Requires the registered property to have the method kind. A published name registered
        // under any other kind fails here. Being an EXPECT, it reports the failure and lets the
        // loop go on to the next published row.
        EXPECT_EQ(p->Kind, TTypeKind::tkMethod) << r.Class->ClassName() << "." << r.Name;
    }
}

}  // namespace
}  // namespace dcs::smooth::test
