#include "Canvas.h"

#include "platform/gdiplus/MemoryStream.h"
#include "platform/shell/SystemImageLists.h"
#include "platform/win/PlatformFacts.h"
#include "testing/TempPath.h"
#include "testing/WaitUntil.h"
#include "ui/controls/HtmlText.h"
#include "ui/controls/ImageEncoders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <cairo.h>
#include <glib.h>

namespace dcs::smooth::test {
namespace {

class HtmlTest : public ::testing::Test {
protected:
    HtmlTest() : C(400, 300) { P.Font = TFontDesc {"Tahoma", 8, 0, clBlack}; }
    THtmlResult Measure(const std::string& Text, int W = 400)
    {
        THtmlParams p = P;
        p.MeasureOnly = true;
        return DrawHtmlText(&C.G, Text, TRect {0, 0, W, 300}, p);
    }
    THtmlResult HitAt(const std::string& Text, int X, int Y, int W = 400)
    {
        THtmlParams p = P;
        p.HitTestOnly = true;
        p.X = X;
        p.Y = Y;
        return DrawHtmlText(&C.G, Text, TRect {0, 0, W, 300}, p);
    }
    // A piece's width as the engine measures it.
    int W(const std::string& s, TFontDesc f = {"Tahoma", 8, 0, clBlack})
    {
        TRect r {0, 0, 10000, 10000};
        C.G.DrawText(s, -1, r, f, DT_CALCRECT_BIT, clNone);
        return r.Width();
    }
    int Gh(int size = 8) { return C.G.TextHeight("gh", TFontDesc {"Tahoma", size, 0, clBlack}); }
    // A container with one 32 x 16 picture named "pic".
    void AddPicture()
    {
        TGPBitmap b(32, 16);
        TGUID clsid;
        ASSERT_TRUE(EncoderClsidForType(itPNG, clsid));
        IntfPtr<gdiplus::TMemoryIStream> s(new gdiplus::TMemoryIStream);
        ASSERT_EQ(b.Save(s.Get(), clsid), Ok);
        TPictureItem* item = Container.Items()->Add();
        item->Name = "pic";
        item->Picture()->LoadFromBytes(s->Bytes());
        ASSERT_EQ(item->Picture()->Width(), 32);
        P.Container = &Container;
    }
    Canvas C;
    THtmlParams P;
    TGDIPPictureContainer Container {nullptr};
};

TEST_F(HtmlTest, EmptyTextAndReferences)
{
    EXPECT_EQ(Measure("").XSize, 0);
    EXPECT_EQ(Measure("").YSize, Gh() + 2);
    EXPECT_EQ(Measure("a&amp;b").XSize, W("a&b") + 2) << "one ampersand";
    EXPECT_EQ(Measure("a&AMP;amp;b").XSize, W("a&b") + 2) << "replaced until none is left";
    EXPECT_EQ(Measure("&copy;").XSize, W("\u00A9") + 2);
    EXPECT_EQ(Measure("&lt;B&gt;x").XSize, W("<B>x") + 2) << "stays literal, not bold";
    EXPECT_EQ(Measure("<B>x").XSize, W("x", {"Tahoma", 8, fsBoldBit, clBlack}) + 2);
    EXPECT_EQ(Measure("<#name>").XSize, W("#name") + 2);
}

TEST_F(HtmlTest, WrapRules)
{
    const int line = Gh() + 2;  // a line followed by another carries the spacing
    const TFontDesc bold {"Tahoma", 8, fsBoldBit, clBlack};
    // Room for the bold word and a blank, not for the plain word after it.
    const int narrow = 1 + W("Bold", bold) + W("plain") / 2;
    EXPECT_EQ(Measure("<B>Bold</B> plain", narrow).YSize, line + Gh() + 2);
    EXPECT_EQ(Measure("<B>Bold</B> plain").YSize, Gh() + 2);
    // A word wider than the whole line stays after what precedes it.
    EXPECT_EQ(Measure("a verylongword", 1 + W("very")).YSize, Gh() + 2);
    // A word split by tags is never moved alone.
    const int room = 1 + W("aaaa ") + W("bb") + 2;
    EXPECT_EQ(Measure("aaaa bb<B>cc</B>", room).YSize, Gh() + 2);
    EXPECT_EQ(Measure("aaaa bb cc", room).YSize, line + Gh() + 2);
    // Exactly as wide as the room left fits; one pixel more goes to the next line.
    const int exact = 1 + W("aaaa ") + W("bbbb");
    EXPECT_EQ(Measure("aaaa bbbb", exact).YSize, Gh() + 2);
    EXPECT_EQ(Measure("aaaa bbbb", exact - 1).YSize, line + Gh() + 2);
    // Carriage returns break, line feeds alone do not.
    EXPECT_EQ(Measure("a\rb").YSize, line + Gh() + 2);
    EXPECT_EQ(Measure("a\r\nb").YSize, line + Gh() + 2);
    EXPECT_EQ(Measure("a\nb").YSize, Gh() + 2);
    EXPECT_EQ(Measure("a\nb").XSize, W("ab") + 2);
}

TEST_F(HtmlTest, FontSizesAndTheirEnd)
{
    // Sizes 1 to 5 name points from a table, any other number is the points itself.
    const struct {
        const char* Size;
        int Points;
    } sizes[] = {{"1", 8}, {"2", 10}, {"3", 12}, {"4", 14}, {"5", 16}, {"6", 6}, {"30", 30}, {"24pt", 24}};
    for (const auto& c : sizes)
        EXPECT_EQ(Measure(std::string("<FONT size=\"") + c.Size + "\">Wgh</FONT>").XSize,
                  W("Wgh", {"Tahoma", c.Points, 0, clBlack}) + 2)
            << c.Size;
    EXPECT_EQ(Measure("<FONT size=\"3\">gh</FONT>").YSize, Gh(12) + 2);
    EXPECT_EQ(Measure("<FONT size=\"20\">gh</FONT>").YSize, Gh(20) + 2);
    // After the end of the inner FONT the base font is back, the outer FONT still open.
    EXPECT_EQ(Measure("<FONT size=\"20\">A<FONT size=\"3\">B</FONT><BR>gh").YSize, Gh(20) + 2 + Gh() + 2);
    EXPECT_EQ(Measure("<FONT face=\"Tahoma\" size=\"20\">x").XSize, W("x", {"Tahoma", 20, 0, clBlack}) + 2);
}

// A FONT size past what glyphs can be drawn at is the largest size, measured and drawn
// without the text layer's checks failing (they would leave a font that leaks).
TEST_F(HtmlTest, FontSizesBeyondAnySurfaceAreTheLargest)
{
    static int complaints = 0;
    const guint handler = g_log_set_handler(
        "Pango", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer) { ++complaints; }, nullptr);
    const THtmlResult largest = Measure("<FONT size=\"32767\">gh</FONT>");
    for (const char* size : {"32768", "2000000", "99999999"}) {
        const std::string text = std::string("<FONT size=\"") + size + "\">gh</FONT>";
        EXPECT_EQ(Measure(text).YSize, largest.YSize) << size;
        THtmlParams p = P;
        DrawHtmlText(&C.G, text, TRect {0, 0, 400, 300}, p);
    }
    g_log_remove_handler("Pango", handler);
    EXPECT_EQ(complaints, 0);
}

TEST_F(HtmlTest, ParagraphAlignmentPersists)
{
    const std::string text = "<P align=\"center\">x<BR><A href=\"h\">link</A>";
    const int y = Gh() + 2 + Gh() / 2;
    const THtmlResult centre = HitAt(text, 200, y);
    EXPECT_TRUE(centre.Hit);
    EXPECT_EQ(centre.Anchor, "h");
    EXPECT_FALSE(HitAt(text, 3, y).Hit) << "the second line is centred too";
}

TEST_F(HtmlTest, ImagesTakeTheirRoomAndWrap)
{
    AddPicture();
    ASSERT_LT(Gh(), 16);
    EXPECT_EQ(Measure("<IMG src=\"pic\">x").XSize, 32 + W("x") + 2);
    EXPECT_EQ(Measure("<IMG src=\"pic\">x").YSize, 16 + 2);
    EXPECT_EQ(Measure("<IMG src=\"PIC\" width=\"10\" height=\"40\">").YSize, 40 + 2);
    EXPECT_EQ(Measure("<IMG src=\"missing\">x").XSize, W("x") + 2) << "takes no room";
    EXPECT_EQ(Measure("<IMG src=\"idx:0\">x").XSize, W("x") + 2);
    // Narrower than the line but not than the room left: the next line.
    const int w = 1 + W("aaaa") + 20;
    EXPECT_EQ(Measure("aaaa<IMG src=\"pic\">", w).YSize, Gh() + 2 + 16 + 2);
    // Wider than the whole line: stays.
    EXPECT_EQ(Measure("<IMG src=\"pic\">", 20).YSize, 16 + 2);
}

// "IDX:n" takes picture n of the image list, at the list's size; any source that names no
// picture of the list takes no room.
TEST_F(HtmlTest, ImagesFromTheImageList)
{
    TOwned<TImageList> list(Create<TImageList>(nullptr));
    list->SetWidth(32);
    list->SetHeight(16);
    TBitmap red;
    red.SetSize(32, 16);
    red.Canvas()->Brush.Color = clRed;
    red.Canvas()->FillRect(TRect {0, 0, 32, 16});
    ASSERT_EQ(list->Add(&red, nullptr), 0);
    ASSERT_LT(Gh(), 16);

    for (const char* none : {"nothing", "idx:1", "idx:-1", "idx:", "idx:x", "ssys:1"}) {
        P.Images = list.get();
        EXPECT_EQ(Measure(std::string("<IMG src=\"") + none + "\">x").XSize, W("x") + 2) << none;
    }
    P.Images = nullptr;
    EXPECT_EQ(Measure("<IMG src=\"idx:0\">x").XSize, W("x") + 2) << "no list";

    P.Images = list.get();
    EXPECT_EQ(Measure("<IMG src=\"idx:0\">x").XSize, 32 + W("x") + 2);
    EXPECT_EQ(Measure("<IMG src=\"idx:0\">x").YSize, 16 + 2);

    // Drawn at the line's left, the text after it 32 further on.
    DrawHtmlText(&C.G, "<IMG src=\"idx:0\">x", TRect {0, 0, 400, 300}, P);
    EXPECT_EQ(C.At(1, 0), 0xFFFF0000u);
    EXPECT_EQ(C.At(32, 15), 0xFFFF0000u);
    EXPECT_EQ(C.At(33, 0), 0xFFFFFFFFu);
    const TGPRect ink = C.Bounds(0xFFFFFFFF);
    EXPECT_EQ(ink.X, 1);
    EXPECT_GT(ink.Width, 32) << "the x follows the image";
    C.Dump("html_image_list");

    const THtmlResult r = HitAt("<A href=\"list\" title=\"T\"><IMG src=\"idx:0\"></A>", 17, 8);
    EXPECT_TRUE(r.Hit);
    EXPECT_EQ(r.Anchor, "list");
    EXPECT_EQ(r.Title, "T");
    EXPECT_FALSE(HitAt("<A href=\"list\"><IMG src=\"idx:0\"></A>", 40, 8).Hit) << "right of the image";
}

// Expects the picture of the PNG file at (X, Y) of the canvas, laid over its white: the
// file read by cairo, not by the code under test.
void ExpectPicture(Canvas& C, int X, int Y, const std::string& File, int Size)
{
    cairo_surface_t* png = cairo_image_surface_create_from_png(File.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << File;
    ASSERT_EQ(cairo_image_surface_get_width(png), Size) << File;
    const uint8_t* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    int wrong = 0, inked = 0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const uint32_t p = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x];
            const int a = int(p >> 24);
            inked += a > 0;
            const ARGB got = C.At(X + x, Y + y);
            for (int shift : {16, 8, 0}) {
                const int want = int((p >> shift) & 0xFF) + 255 - a;  // premultiplied over white
                wrong += std::abs(int((got >> shift) & 0xFF) - want) > 2;
            }
        }
    cairo_surface_destroy(png);
    EXPECT_GT(inked, Size * Size / 4) << File;
    EXPECT_EQ(wrong, 0) << File << " at " << X << ", " << Y;
}

// "SSYS:" and "LSYS:" show the icon theme's picture for a folder's or a file's type at
// the small and the large icon size of the screen's DPI, the name keeping its case. A
// number, and a name the theme has no picture for, take no room.
TEST_F(HtmlTest, SystemIconsFromTheDesktopTheme)
{
    namespace fs = std::filesystem;
    const fs::path dir = TempPath("Icon Folder");
    fs::create_directories(dir);
    const std::string file = (dir / "Notes.txt").string();
    std::ofstream(file) << "some notes\n";
    const std::string text = "<IMG src=\"SSYS:" + dir.string() + "\"><IMG src=\"LSYS:" + file + "\">x";
    const std::string theme = "/usr/share/icons/Adwaita/";
    // The installed default theme, whatever theme the desktop running the tests is set to.
    SetSystemIconTheme(TIconTheme({"/usr/share/icons"}));

    struct Case {
        int Dpi, Small, Large;
    };
    for (const Case c : {Case {96, 16, 32}, Case {144, 24, 48}}) {
        SCOPED_TRACE(c.Dpi);
        TPlatformFacts facts;
        facts.DpiX = facts.DpiY = c.Dpi;
        SetPlatformFacts(facts);
        EXPECT_EQ(Measure(text).XSize, c.Small + c.Large + W("x") + 2);
        EXPECT_EQ(Measure(text).YSize, c.Large + 2);
        C.G.Clear(0xFFFFFFFF);
        DrawHtmlText(&C.G, text, TRect {0, 0, 400, 300}, P);
        const std::string small = std::to_string(c.Small) + "x" + std::to_string(c.Small);
        const std::string large = std::to_string(c.Large) + "x" + std::to_string(c.Large);
        ExpectPicture(C, 1, 0, theme + small + "/mimetypes/inode-directory.png", c.Small);
        ExpectPicture(C, 1 + c.Small, 0, theme + large + "/mimetypes/text-x-generic.png", c.Large);
        C.Dump("html_system_icons_" + std::to_string(c.Dpi));
    }
    ResetPlatformFacts();
    for (const char* none : {"ssys:1", "lsys:0", "ssys:", "lsys:"})
        EXPECT_EQ(Measure(std::string("<IMG src=\"") + none + "\">x").XSize, W("x") + 2) << none;

    // A theme with a folder's picture only.
    const fs::path root = TempPath("icon-root");
    fs::create_directories(root / "Adwaita/16x16/places");
    std::ofstream(root / "Adwaita/index.theme")
        << "[Icon Theme]\nName=Adwaita\nDirectories=16x16/places\n\n[16x16/places]\nSize=16\nType=Fixed\n";
    fs::copy_file(theme + "16x16/places/folder.png", root / "Adwaita/16x16/places/folder.png",
                  fs::copy_options::overwrite_existing);
    SetSystemIconTheme(TIconTheme({root.string()}));
    EXPECT_EQ(Measure("<IMG src=\"SSYS:" + file + "\">x").XSize, W("x") + 2) << "no picture for a text file";
    EXPECT_EQ(Measure("<IMG src=\"SSYS:" + dir.string() + "\">x").XSize, 16 + W("x") + 2);
    ResetSystemIconTheme();
    fs::remove_all(root);
    fs::remove_all(dir);
}

TEST_F(HtmlTest, HitTestsOnLinksAndImages)
{
    const std::string text = "<A href=\"one\" title=\"T1\">first</A> gap <A href=\"two\">second</A>";
    const int y = Gh() / 2;
    const int wf = W("first"), wg = W("gap ");
    THtmlResult r = HitAt(text, 1 + wf / 2, y);
    EXPECT_TRUE(r.Hit);
    EXPECT_EQ(r.Anchor, "one");
    EXPECT_EQ(r.Title, "T1");
    r = HitAt(text, 1 + wf + wg / 2, y);
    EXPECT_FALSE(r.Hit) << "between the links";
    EXPECT_EQ(r.Anchor, "");
    r = HitAt(text, 1 + wf + wg + W("second") / 2, y);
    EXPECT_TRUE(r.Hit);
    EXPECT_EQ(r.Anchor, "two");
    EXPECT_FALSE(HitAt(text, 1 + wf / 2, Gh() + 5).Hit) << "below the line";

    AddPicture();
    r = HitAt("<A href=\"img\"><IMG src=\"pic\"></A>", 17, 8);
    EXPECT_TRUE(r.Hit);
    EXPECT_EQ(r.Anchor, "img");
    EXPECT_FALSE(HitAt("<IMG src=\"pic\">", 17, 8).Hit) << "an image outside a link";
}

TEST_F(HtmlTest, ZeroAndNegativeWidthsTerminate)
{
    const std::string text = "some words <B>bold</B> and <IMG src=\"pic\"> more<LI>item<LI>two";
    AddPicture();
    for (int w : {0, -50, 1}) {
        THtmlParams p = P;
        for (int mode = 0; mode < 3; ++mode) {
            p.MeasureOnly = mode == 0;
            p.HitTestOnly = mode == 2;
            const THtmlResult r = DrawHtmlText(&C.G, text, TRect {0, 0, w, 10000}, p);
            EXPECT_GT(r.YSize, Gh()) << w << " " << mode;
        }
    }
}

TEST_F(HtmlTest, ColourValues)
{
    EXPECT_EQ(HtmlColor("#FF0000"), 0x0000FF);
    EXPECT_EQ(HtmlColor("#00ff80"), 0x80FF00);
    EXPECT_EQ(HtmlColor("#F"), 0);
    EXPECT_EQ(HtmlColor("#09AF0f"), 0x0FAF09) << "every digit, both ends of both ranges";
    EXPECT_EQ(HtmlColor("#90fA1B"), 0x1BFA90);
    EXPECT_EQ(HtmlColor("#G0AB12"), 0x12AB00) << "a pair with a character that is no digit reads 0";
    EXPECT_EQ(HtmlColor("#1234"), 0x3412) << "a missing pair reads 0";
    EXPECT_EQ(HtmlColor("clRed"), 0x0000FF);
    EXPECT_EQ(HtmlColor("CLNAVY"), 0x800000);
    EXPECT_EQ(HtmlColor("clBtnFace"), TColor(0xFF00000F));
    EXPECT_EQ(HtmlColor("nonsense"), 0);
}

TEST_F(HtmlTest, DrawsTextErrorLineAndRule)
{
    DrawHtmlText(&C.G, "<E>wrong</E> fine<HR>next", TRect {0, 0, 400, 300}, P);
    const TGPRect ink = C.Bounds(0xFFFFFFFF);
    EXPECT_GT(ink.Width, W("wrong fine") - 4);
    int red = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            red += C.Red(x, y) > 200 && C.Green(x, y) < 80;
    EXPECT_GT(red, 10) << "the zigzag under the wrong word";
    C.Dump("html_draw");
}

// Numbers of indents and offsets: the leading integer of the value, signs and four digits
// included.
TEST_F(HtmlTest, IndentAndOffsetNumbers)
{
    const struct {
        const char* Text;
        int XSize;  // without the width of "x"
    } cases[] = {
        {"<IND x=\"1234\">x", 1234 + 2},
        {"<IND x=\"40px\">x", 40 + 2},
        {"<IND x=\"-20\">x", 2},  // not past the line's width: nothing
        {"<OFS x=\"1234\">x", 1234 + 2},
        {"<OFS x=\"-8\">x", -8 + 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Measure(c.Text, 2000).XSize, c.XSize + W("x")) << c.Text;
}

// Lists: UL opens a level and ends its line, every LI starts a line of its own and takes
// 12 pixels per level; the bullet stands 12 pixels before the text.
TEST_F(HtmlTest, ListsIndentTheirItemsByLevel)
{
    const int line = Gh() + 2;
    const struct {
        const char* Text;
        int XSize;  // without the item text "a"
        int Lines;
    } cases[] = {
        {"<UL><LI>a<LI>a</UL>", 12 + 2, 3},
        {"<UL><UL><LI>a</UL></UL>", 24 + 2, 3},
        {"<UL><UL></UL><LI>a", 12 + 2, 3},  // the end of the inner list is back at level 1
        {"a<UL>a", 2, 2},
    };
    for (const auto& c : cases) {
        const THtmlResult r = Measure(c.Text);
        EXPECT_EQ(r.XSize, c.XSize + W("a")) << c.Text;
        EXPECT_EQ(r.YSize, (c.Lines - 1) * line + Gh() + 2) << c.Text;
    }

    // A square bullet at level 2: the third line, 12 pixels in, 2 down, 8 by 8 pixels.
    DrawHtmlText(&C.G, "<UL><UL><LI type=\"SQUARE\" color=\"clRed\">x", TRect {0, 0, 400, 300}, P);
    const int top = 2 * line;
    EXPECT_EQ(C.At(13, top + 2), 0xFFFF0000u);
    EXPECT_EQ(C.At(20, top + 9), 0xFFFF0000u);
    EXPECT_EQ(C.At(12, top + 5), 0xFFFFFFFFu);
    EXPECT_EQ(C.At(21, top + 5), 0xFFFFFFFFu);
    EXPECT_EQ(C.At(16, top + 1), 0xFFFFFFFFu);
    EXPECT_EQ(C.At(16, top + 10), 0xFFFFFFFFu);
    const TGPRect ink = C.Bounds(0xFFFFFFFF);
    EXPECT_EQ(ink.X, 13);
    EXPECT_EQ(ink.Y, top + 2) << "nothing above the bullet";
    EXPECT_GE(ink.X + ink.Width, 25 + 1) << "the text after the bullet";
    for (int y = top; y < top + line; ++y)
        for (int x = 21; x < 25; ++x)
            ASSERT_EQ(C.At(x, y), 0xFFFFFFFFu) << "the text starts 12 pixels after the bullet: " << x << "," << y;
    C.Dump("html_list");
}

// Drawing stops before a line that would start below the rectangle; measuring goes on.
TEST_F(HtmlTest, LinesBelowTheRectangleAreNotDrawn)
{
    const int line = Gh() + 2;
    const std::string text = "a<BR>b<BR>c";
    const struct {
        int Bottom;
        bool MeasureOnly;
        int Lines;
        int YSize;  // a line followed by more text carries the spacing
    } cases[] = {
        // The second line's top plus its base height passes the bottom by one, or reaches it.
        {2 * line - 3, false, 1, line + 2},
        {2 * line - 2, false, 2, 2 * line + 2},
        {10, false, 1, line + 2},  // the first line is drawn whatever the room
        {10, true, 3, 2 * line + Gh() + 2},
    };
    for (const auto& c : cases) {
        Canvas canvas(100, 100);
        THtmlParams p = P;
        p.MeasureOnly = c.MeasureOnly;
        const THtmlResult r = DrawHtmlText(&canvas.G, text, TRect {0, 0, 100, c.Bottom}, p);
        EXPECT_EQ(r.YSize, c.YSize) << c.Bottom;
        if (!c.MeasureOnly) {
            const TGPRect ink = canvas.Bounds(0xFFFFFFFF);
            EXPECT_LT(ink.Y + ink.Height, c.Lines * line) << c.Bottom << ": nothing drawn past the last line";
            EXPECT_GE(ink.Y + ink.Height, (c.Lines - 1) * line + 2) << c.Bottom;
        }
    }
}

// A text that ends in "<" and one character drops them; it must not loop. The work has a
// canvas of its own: an endless loop left running must not draw on the fixture's.
TEST_F(HtmlTest, ALoneTagOpenerAtTheEndIsDropped)
{
    for (const char* text : {"ab<c", "ab<", "ab <x"}) {
        THtmlResult r;
        THtmlParams p = P;
        p.MeasureOnly = true;
        ASSERT_TRUE(FinishesWithin(std::chrono::seconds(10), [text, p, &r] {
            Canvas own(100, 50);
            const THtmlResult measured = DrawHtmlText(&own.G, text, TRect {0, 0, 400, 300}, p);
            r = measured;
        })) << text;
        EXPECT_EQ(r.XSize, W(std::string(text).substr(0, std::string(text).find('<'))) + 2) << text;
        EXPECT_EQ(r.YSize, Gh() + 2) << text;
    }
}

}  // namespace
}  // namespace dcs::smooth::test
