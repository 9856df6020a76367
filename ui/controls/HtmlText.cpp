/*
 * Lays out, draws and hit-tests a small HTML-like markup inside a rectangle. DrawHtmlText hands
 * the text to THtmlEngine::Run, which first expands character references and carriage returns. It
 * then lets Line consume one line of text in a measuring pass and, unless only measuring, replays
 * the consumed source in a drawing or hit-testing pass at the aligned position. Line splits the
 * text into words and tags; Tag changes the shared font, colour, link, list and alignment state
 * and may end the line, and Image places pictures. The result carries the total size and, when the
 * point P.X, P.Y fell on a link, its target and title.
 */
#include "ui/controls/HtmlText.h"

#include "platform/base/Strings.h"
#include "platform/controls/DCCanvas.h"
#include "platform/shell/SystemImageLists.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace dcs::smooth {

namespace {

// ------------------------------------------------------------------ small text helpers

std::string Upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Replaces the first occurrence of Ref (any case); true when there was one.
bool ReplaceFirstNoCase(std::string& Text, const std::string& Ref, const std::string& By)
{
    // Both strings are upper-cased so the search ignores case; the replaced span has Ref's length.
    const size_t i = Upper(Text).find(Upper(Ref));
    if (i == std::string::npos)
        return false;
    Text.replace(i, Ref.size(), By);
    return true;
}

void ReplaceAllNoCase(std::string& Text, const std::string& Ref, const std::string& By)
{
    size_t from = 0;
    const std::string ref = Upper(Ref);
    for (;;) {
        const size_t i = Upper(Text).find(ref, from);
        if (i == std::string::npos)
            return;
        Text.replace(i, Ref.size(), By);
        // Searching resumes after the inserted text, so a By that contains Ref is not replaced
        // again and the loop ends.
        from = i + By.size();
    }
}

// Cap for a numeric FONT SIZE; the sizes 1 to 5 use a table instead.
constexpr int kMaxHtmlFontSize = 32767;

// Leading integer: sign and digits up to the first other character; false without digits.
bool ReadNumber(const std::string& s, int& Value)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        neg = s[i++] == '-';
    long long v = 0;
    bool any = false;
    // Digits stop being read once the value reaches 100000000, so the int conversion cannot
    // overflow; e.g. " 12px" gives 12 and true, and "-" gives 0 and false.
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && v < 100000000) {
        v = v * 10 + (s[i++] - '0');
        any = true;
    }
    Value = int(neg ? -v : v);
    return any;
}

// The value of an attribute: between the first double quote after the first occurrence
// of Name (any case) and the next double quote. Found tells whether the name occurs.
std::string Attr(const std::string& Tag, const std::string& Name, bool* Found = nullptr)
{
    // Name is matched against the upper-cased tag, so callers pass it in upper case. The first
    // match wins, so "COLOR" would also match inside "BGCOLOR".
    const size_t at = Upper(Tag).find(Name);
    if (Found)
        *Found = at != std::string::npos;
    if (at == std::string::npos)
        return {};
    const size_t q1 = Tag.find('"', at + Name.size());
    if (q1 == std::string::npos)
        return {};
    const size_t q2 = Tag.find('"', q1 + 1);
    if (q2 == std::string::npos)
        return {};
    return Tag.substr(q1 + 1, q2 - q1 - 1);
}

// The number in the quoted value after the first letter x of the tag.
bool XNumber(const std::string& Tag, int& N)
{
    const size_t x = Upper(Tag).find('X');
    if (x == std::string::npos)
        return false;
    // The search restarts at the first X of the tag, so for <IND X="20"> the value 20 is read.
    const std::string v = Attr(Tag.substr(x), "X");
    return ReadNumber(v, N);
}

struct TNamedColor {
    const char* Name;
    uint32_t Value;
};
// Names are compared with a lower-cased value, so every entry must stay lower case.
constexpr TNamedColor kColors[] = {
    {"clred", 0x0000FF},
    {"clblack", 0x000000},
    {"clblue", 0xFF0000},
    {"clgreen", 0x008000},
    {"claqua", 0xFFFF00},
    {"clyellow", 0x00FFFF},
    {"clfuchsia", 0xFF00FF},
    {"clwhite", 0xFFFFFF},
    {"cllime", 0x00FF00},
    {"clsilver", 0xC0C0C0},
    {"clgray", 0x808080},
    {"clolive", 0x008080},
    {"clnavy", 0x800000},
    {"clpurple", 0x800080},
    {"clteal", 0x808000},
    {"clmaroon", 0x000080},
    {"clbackground", 0xFF000001},
    {"clactivecaption", 0xFF000002},
    {"clinactivecaption", 0xFF000003},
    {"clmenu", 0xFF000004},
    {"clwindow", 0xFF000005},
    {"clwindowframe", 0xFF000006},
    {"clmenutext", 0xFF000007},
    {"clwindowtext", 0xFF000008},
    {"clcaptiontext", 0xFF000009},
    {"clactiveborder", 0xFF00000A},
    {"clinactiveborder", 0xFF00000B},
    {"clappworkspace", 0xFF00000C},
    {"clhighlight", 0xFF00000D},
    {"clhighlighttext", 0xFF00000E},
    {"clbtnface", 0xFF00000F},
    {"clbtnshadow", 0xFF000010},
    {"clgraytext", 0xFF000011},
    {"clbtntext", 0xFF000012},
    {"clinactivecaptiontext", 0xFF000013},
    {"clbtnhighlight", 0xFF000014},
    {"cl3ddkshadow", 0xFF000015},
    {"cl3dlight", 0xFF000016},
    {"clinfotext", 0xFF000017},
    {"clinfobk", 0xFF000018},
};

int HexPair(const std::string& s, size_t at)
{
    // Reads two upper-case hex digits starting at at, e.g. "1A" gives 26. A string too short for
    // the pair, or any other character, gives 0.
    if (s.size() < at + 2)
        return 0;
    int v = 0;
    for (size_t i = at; i < at + 2; ++i) {
        const char c = s[i];
        v *= 16;
        if (c >= '0' && c <= '9')
            v += c - '0';
        else if (c >= 'A' && c <= 'F')
            v += c - 'A' + 10;
        else
            return 0;
    }
    return v;
}

// ------------------------------------------------------------------ the engine

enum class TPass {
    Measure,
    Draw,
    HitTest
};
enum class TAlign {
    Left,
    Right,
    Center
};

// The font and reset font carried from one line to the next, kept separately for each pass.
struct TFontPair {
    TFontDesc Font, Reset;
};

class THtmlEngine {
public:
    THtmlEngine(TGPGraphics* g, const THtmlParams& p) : G(g), P(p) {}
    THtmlResult Run(std::string Text, const TRect& R);

private:
    // SubH and SupH are the room reserved below and above for sub- and superscripts. ImgAdj is how
    // far an image alignment lifts the text. The two hit flags mark that the point fell on link
    // text or on a linked image.
    struct TLine {
        int Width = 0;
        int Height = 0;
        int SubH = 0, SupH = 0;
        int ImgAdj = 0;
        bool TextHit = false, ImageHit = false;
    };
    std::string Line(TPass Pass, std::string& Text, const TRect& LR, TLine& L);
    // True when the tag ended the line; Keep is set when the tag stays for the next line.
    bool Tag(TPass Pass, const std::string& TagText, const TRect& LR, TLine& L, int& Pos, int& LiCount, bool& Keep);
    void Image(TPass Pass, const std::string& TagText, const TRect& LR, TLine& L, int& Pos, bool& Keep);
    void Bullet(const std::string& TagText, const TRect& LR, int Pos);
    void DrawListImage(const TCustomImageList& List, int Index, int X, int Y);
    void Zigzag(int Left, int Right, int Bottom);
    int Width(const std::string& s)
    {
        // The width is read from the rectangle that DrawText returns for the calculate-rectangle
        // style.
        TRect r {0, 0, 10000, 10000};
        G->DrawText(s, -1, r, Cur, DT_CALCRECT_BIT, clNone);
        return r.Right - r.Left;
    }
    // Height of the current font, measured on a sample with both an ascender and a descender.
    int Gh() { return G->TextHeight("gh", Cur); }

    TGPGraphics* G;
    // Held by reference, so the params must outlive the engine; DrawHtmlText uses the engine only
    // within its own call.
    const THtmlParams& P;
    THtmlResult Res;
    TFontDesc Cur, Reset;
    // HiColor and HiBackground hold what </H restores; SavedBackground holds what </F restores.
    TColor Background = clNone, SavedBackground = clNone, HiColor = clNone, HiBackground = clNone;
    bool Hidden = false, Shadow = false, Sub = false, Sup = false, Error = false;
    int ListLevel = 0;
    TAlign Align = TAlign::Left;
    int Indent = 0;
    int HOffset = 0;
    bool InLink = false;
    std::string Target, Title;
    // Number of the linked image the point fell on, or -1 for none; on later passes that image
    // uses its ALT source.
    int LinkCount = 0, ImageCount = 0, HitImage = -1;
};

THtmlResult THtmlEngine::Run(std::string Text, const TRect& R)
{
    Cur = Reset = P.Font;
    // Each pass keeps its own font state between lines, because one line's tags change the font of
    // the next.
    TFontPair measure {P.Font, P.Font}, draw {P.Font, P.Font};
    // References that may build others are replaced until none is left.
    if (Text.find('&') != std::string::npos) {
        static const std::pair<const char*, const char*> refs[] = {
            {"&amp;", "&"},         {"&quot;", "\""},      {"&sect;", "\u00A7"},
            {"&permil;", "\u2030"}, {"&reg;", "\u00AE"},   {"&copy;", "\u00A9"},
            {"&para;", "\u00B6"},   {"&trade;", "\u2122"}, {"&euro;", "\u20AC"}};
        // Each round replaces one occurrence of each reference, and rounds repeat until nothing
        // changes, so "&amp;amp;" ends as "&". &lt; and &gt; are left for Line, so they never form
        // tags.
        for (bool any = true; any;) {
            any = false;
            for (const auto& [ref, by] : refs)
                any |= ReplaceFirstNoCase(Text, ref, by);
        }
    }
    // Only the first "<#" is rewritten: its "<" and the next ">" are removed, so "<#name>" leaves
    // "#name".
    if (const size_t i = Text.find("<#"); i != std::string::npos) {
        std::string rest = Text.substr(i + 1);
        if (const size_t gt = rest.find('>'); gt != std::string::npos)
            rest.erase(gt, 1);
        Text = Text.substr(0, i) + rest;
    }
    {
        std::string t;
        t.reserve(Text.size());
        // A carriage return becomes a <BR> tag and line feeds vanish, so "a\r\nb" becomes
        // "a<BR>b".
        for (char c : Text) {
            if (c == '\r')
                t += "<BR>";
            else if (c != '\n')
                t += c;
        }
        Text.swap(t);
    }
    int top = R.Top;
    while (!Text.empty()) {
        Cur = measure.Font;
        Reset = measure.Reset;
        Sub = Sup = false;
        TLine L;
        L.Height = Gh();
        const int base = L.Height;
        // What the drawing pass starts the line with.
        const int listLevel = ListLevel, links = LinkCount, images = ImageCount;
        const bool inLink = InLink;
        const std::string target = Target;
        // The line box starts one pixel in from the left edge.
        const TRect lineRect {R.Left + 1, top, R.Right, R.Bottom};
        const size_t before = Text.size();
        std::string source = Line(TPass::Measure, Text, lineRect, L);
        // Without this, a line that consumed nothing would be measured again unchanged on every
        // turn of the loop.
        if (Text.size() >= before && !Text.empty()) {
            // Whatever the widths, a line takes at least one character.
            source += Text.substr(0, 1);
            Text.erase(0, 1);
        }
        // Measuring's end font opens the next line's measuring. Link state goes back to how the
        // line began, so the drawing pass sees the same link.
        measure = {Cur, Reset};
        InLink = inLink;
        Target = target;
        // Spacing goes below every line except the last one.
        if (!Text.empty())
            L.Height += P.LineSpacing;
        int left = lineRect.Left;
        // Alignment uses the measured width and the sticky Align. With R.Right 200, width 50 and
        // left 1, right alignment gives 150 and centring gives 1 + 149/2 = 75. A line wider than
        // the room stays at the left.
        if (Align == TAlign::Right && R.Right - L.Width > left)
            left = R.Right - L.Width;
        else if (Align == TAlign::Center && R.Right - left - L.Width > 0)
            left += (R.Right - left - L.Width) / 2;
        // The indent is added after alignment, right-aligned lines included.
        left += Indent;
        const int bottom = top + L.Height + L.SubH + L.SupH;
        // Link and image numbers and list depth are reset to the line's start, so the second pass
        // numbers them as measuring did.
        if (!P.MeasureOnly) {
            Cur = draw.Font;
            Reset = draw.Reset;
            ListLevel = listLevel;
            LinkCount = links;
            ImageCount = images;
            Sub = Sup = false;
            // D keeps the measured heights and image shift; only its width and hit flags start
            // over.
            TLine D = L;
            D.Width = 0;
            D.TextHit = D.ImageHit = false;
            const TRect placed {left, top, R.Right, bottom};
            Line(P.HitTestOnly ? TPass::HitTest : TPass::Draw, source, placed, D);
            draw = {Cur, Reset};
            const int gh = G->TextHeight("gh", P.Font);
            // Only Line's measuring branch records text hits, so in a Draw pass only an image hit
            // can set Hit. A text hit also needs P.Y within one font height above the line's
            // bottom less its image shift.
            if ((D.TextHit && bottom - D.ImgAdj - gh < P.Y && P.Y < bottom - D.ImgAdj) || D.ImageHit)
                Res.Hit = true;
        }
        top += L.Height + L.SubH + L.SupH;
        Res.YSize += L.Height + L.SubH + L.SupH;
        // Unless only measuring, layout stops once a next line of base height would pass R.Bottom,
        // so YSize counts only the lines laid out.
        if (!P.MeasureOnly && top + base > R.Bottom)
            break;
    }
    // Empty text still reports one line's height, and every height gets 2 more, as every width
    // does.
    if (Res.YSize == 0)
        Res.YSize = G->TextHeight("gh", P.Font);
    Res.YSize += 2;
    // An anchor found while measuring survives only when some line recorded a hit.
    if (!Res.Hit)
        Res.Anchor.clear(), Res.Title.clear();
    return Res;
}

// Returns exactly the source it consumed, tags included, so the second pass can replay it; Text
// loses that part.
std::string THtmlEngine::Line(TPass Pass, std::string& Text, const TRect& LR, TLine& L)
{
    std::string source;
    const bool measuring = Pass != TPass::Draw;
    // The pen starts at the box's left plus any offset set by <OF.
    int pos = LR.Left + HOffset;
    int liCount = 0;
    bool ended = false;
    bool placedEndsWithBlank = false;
    // A link that continues from an earlier line has no title on this one.
    Title.clear();
    while (!Text.empty() && !ended) {
        // 1. The next piece: up to a tag, or up to and including a blank.
        const size_t t = Text.find('<'), b = Text.find(' ');
        size_t len;
        // For "ab cd<B>" the first piece is "ab " with its blank, and the next is "cd".
        if (t != std::string::npos && (b == std::string::npos || t < b))
            len = t;
        else if (b != std::string::npos)
            len = b + 1;
        else
            len = Text.size();
        if (len > 0) {
            std::string piece = Text.substr(0, len);
            // These references are expanded only for measuring and drawing. source keeps them, so
            // the replay expands them again and a &lt; never becomes a tag.
            ReplaceAllNoCase(piece, "&nbsp;", " ");
            ReplaceAllNoCase(piece, "&lt;", "<");
            ReplaceAllNoCase(piece, "&gt;", ">");
            const int h = G->TextHeight(piece, Cur);
            // Half a piece's height is reserved below the line for subscripts and above it for
            // superscripts, e.g. h 16 reserves 8. A later piece changes the room only when its
            // quarter height exceeds what is reserved.
            if (Sub && L.SubH < h / 4)
                L.SubH = h / 2;
            if (Sup && L.SupH < h / 4)
                L.SupH = h / 2;
            L.Height = std::max(L.Height, h);
            // Hidden text still grows the line's height, but it takes no width and is never drawn
            // or fitted.
            if (Hidden) {
                source += Text.substr(0, len);
                Text.erase(0, len);
                continue;
            }
            const int before = L.Width;
            int w = 0;
            if (measuring) {
                // A lone blank measures 0 here, but the drawing branch advances the pen by its
                // real width.
                w = piece == " " ? 0 : Width(piece);
                L.Width += w;
                // The point's x relative to the box must lie inside this piece's span; only a y
                // within the first font height of the box sets the anchor.
                if (InLink && P.X - LR.Left >= before && P.X - LR.Left <= L.Width) {
                    L.TextHit = true;
                    if (LR.Top < P.Y && P.Y < LR.Top + Gh()) {
                        Res.Anchor = Target;
                        Res.Title = Title;
                    }
                }
            } else {
                TRect pr {pos, LR.Top, LR.Right, LR.Bottom};
                // Superscripts rise by half the reserved room and subscripts drop by half, while
                // the bottom moves by the full amount.
                if (Sup) {
                    pr.Bottom -= L.SupH;
                    pr.Top -= L.SupH / 2;
                }
                if (Sub) {
                    pr.Bottom += L.SubH;
                    pr.Top += L.SubH / 2;
                }
                // An image alignment shift lifts the text's bottom.
                pr.Bottom -= L.ImgAdj;
                w = piece == " " ? Width(piece) : 0;
                if (piece != " ") {
                    if (Shadow) {
                        TRect sr = pr.Offset(P.ShadowOffset, P.ShadowOffset);
                        TFontDesc sf = Cur;
                        sf.Color = P.ShadowColor;
                        G->DrawText(piece, -1, sr, sf, 0, Background);
                    }
                    TRect dr = pr;
                    G->DrawText(piece, -1, dr, Cur, 0, Background);
                    w = Width(piece);
                    // The zigzag runs along the box's bottom, not the shifted text rectangle.
                    if (Error)
                        Zigzag(pos, pos + w, LR.Bottom);
                }
                pos += w;
            }
            // Fitting: a piece right after text without a blank is never moved alone.
            const int available = LR.Right - LR.Left - HOffset;
            // For example, with room 100, a 20-wide word after "abc " that brings the width to 110
            // ends the line and stays in Text. A word at least 100 wide is placed anyway.
            const bool fits = available >= L.Width || w >= available || !placedEndsWithBlank;
            if (!fits) {
                L.Width -= w;
                ended = true;
                break;
            }
            source += Text.substr(0, len);
            Text.erase(0, len);
            // Records whether a line break is allowed before the next piece.
            placedEndsWithBlank = piece.back() == ' ';
        }
        // 3. A lone "<" at the end is dropped.
        if (!Text.empty() && Text[0] == '<' && Text.size() <= 2) {
            Text.clear();
            break;
        }
        if (ended || Text.empty() || Text[0] != '<' || Text.size() < 3)
            continue;
        // 4. The tag, up to its ">" (or the rest of the text).
        const size_t gt = Text.find('>');
        // An unclosed tag takes the rest of the text.
        const size_t tagLen = gt == std::string::npos ? Text.size() : gt + 1;
        const std::string tag = Text.substr(0, tagLen);
        bool keep = false;
        ended = Tag(Pass, tag, LR, L, pos, liCount, keep);
        // A kept tag stays unconsumed at the front of Text, so it opens the next line.
        if (keep)
            break;
        source += tag;
        Text.erase(0, tagLen);
    }
    // XSize keeps the widest line seen, plus 2.
    Res.XSize = std::max(Res.XSize, L.Width + 2);
    return source;
}

bool THtmlEngine::Tag(TPass Pass, const std::string& T, const TRect& LR, TLine& L, int& Pos, int& LiCount, bool& Keep)
{
    const bool draw = Pass == TPass::Draw;
    const std::string U = Upper(T);
    auto starts = [&](const char* s) { return U.compare(0, std::char_traits<char>::length(s), s) == 0; };
    // Prefixes are tested in order, so a longer prefix must come before any shorter one it starts
    // with, e.g. "</B>" before "</B" and "</SU" before "</S".
    if (U.size() > 1 && U[1] == '/') {
        if (starts("</A")) {
            // Underline changes only in the drawing pass, so widths are measured without it.
            if (draw)
                Cur.Style &= ~fsUnderlineBit;
            Cur.Color = Reset.Color;
            InLink = false;
        } else if (starts("</B>")) {
            Cur.Style &= ~fsBoldBit;
        } else if (starts("</B")) {
            Cur.Color = Reset.Color;
        } else if (starts("</E")) {
            if (draw)
                Error = false;
        } else if (starts("</F")) {
            Cur.Name = Reset.Name;
            Cur.Size = Reset.Size;
            if (draw) {
                Cur.Color = Reset.Color;
                Background = SavedBackground;
            }
        } else if (starts("</H")) {
            if (draw) {
                Cur.Color = HiColor;
                Background = HiBackground;
            }
        } else if (starts("</I")) {
            Cur.Style &= ~fsItalicBit;
        } else if (starts("</L")) {
            // A closing list item ends the line.
            return true;
        } else if (starts("</O")) {
            HOffset = 0;
        } else if (starts("</P")) {
            if (draw)
                Background = clNone;
            return true;
        } else if (starts("</SU")) {
            Sub = Sup = false;
        } else if (starts("</SH")) {
            Shadow = false;
        } else if (starts("</S")) {
            Cur.Style &= ~fsStrikeOutBit;
        } else if (starts("</U>")) {
            Cur.Style &= ~fsUnderlineBit;
        } else if (starts("</U")) {
            if (ListLevel > 0)
                --ListLevel;
            else
                Cur.Style &= ~fsUnderlineBit;
        } else if (starts("</Z")) {
            Hidden = false;
        }
        return false;
    }
    if (starts("<B>")) {
        Cur.Style |= fsBoldBit;
    } else if (starts("<BL")) {
        Cur.Color = clWhite;
    } else if (starts("<BO")) {
        if (draw) {
            // BGCOLOR also matches inside BGCOLORTO, so from is set whenever to is; testing to
            // first lets BGCOLORTO clear the background.
            bool from = false, to = false;
            const std::string c = Attr(T, "BGCOLOR", &from);
            Attr(T, "BGCOLORTO", &to);
            if (to) {
                Background = clNone;
            } else if (from) {
                SavedBackground = Background;
                Background = HtmlColor(c);
            }
        }
    } else if (starts("<BR")) {
        return true;
    } else if (starts("<E")) {
        if (draw)
            Error = true;
    } else if (starts("<F")) {
        bool has = false;
        std::string v = Attr(T, "FACE", &has);
        if (has)
            Cur.Name = v;
        // The leading blank keeps this from matching inside BGCOLOR, so a COLOR not preceded by a
        // blank is not found.
        v = Attr(T, " COLOR", &has);
        if (has)
            Cur.Color = HtmlColor(v);
        v = Attr(T, "SIZE", &has);
        int n = 0;
        if (has && ReadNumber(v, n)) {
            // For example, SIZE 3 gives 12 points, while SIZE 20 gives 20 points.
            static const int sizes[] = {8, 10, 12, 14, 16};
            // No glyph is drawn taller than a surface can be; a larger size only makes
            // the measured lines overflow.
            Cur.Size = n >= 1 && n <= 5 ? sizes[n - 1] : std::min(n, kMaxHtmlFontSize);
        }
        v = Attr(T, "BGCOLOR", &has);
        if (draw && has) {
            SavedBackground = Background;
            Background = HtmlColor(v);
        }
    } else if (starts("<HI")) {
        // Saves the current colours for </H, then switches to the highlight colours; this happens
        // only in the drawing pass.
        if (draw) {
            HiColor = Cur.Color;
            HiBackground = Background;
            Background = clHighlight;
            Cur.Color = clHighlightText;
        }
    } else if (starts("<HR")) {
        if (draw) {
            TGPPen pen(ColorToARGB(clBlack), 1);
            // The rule is drawn one pixel below the box, and the tag ends the line in every pass.
            G->DrawLine(&pen, REAL(LR.Left), REAL(LR.Bottom + 1), REAL(LR.Right), REAL(LR.Bottom + 1));
        }
        return true;
    } else if (starts("<I>")) {
        Cur.Style |= fsItalicBit;
    } else if (starts("<IN")) {
        int n = 0;
        // The indent only moves forward: the width becomes n, and the pen moves to n from the
        // box's left, only when n exceeds the width so far.
        if (XNumber(T, n) && n > L.Width) {
            L.Width = n;
            Pos = LR.Left + n;
        }
    } else if (starts("<IM")) {
        Image(Pass, T, LR, L, Pos, Keep);
        // When Image keeps the image for the next line, that also ends this line.
        return Keep;
    } else if (starts("<L")) {
        // A second list item is kept for the next line, so each line holds at most one item.
        if (++LiCount > 1) {
            Keep = true;
            return true;
        }
        // Each list level adds 12 pixels, and the text sits 12 pixels right of its bullet. At
        // level 1 the bullet is at the pen and the text at pen+12; at level 2 they are at pen+12
        // and pen+24.
        L.Width += ListLevel * 12;
        Pos += ListLevel * 12 - 12;
        if (draw && !Hidden)
            Bullet(T, LR, Pos);
        Pos += 12;
    } else if (starts("<OF")) {
        int n = 0;
        if (XNumber(T, n)) {
            // The offset lasts over later lines until </O, and the pen and width move to it now.
            HOffset = n;
            Pos = LR.Left + n;
            L.Width = n;
        }
    } else if (starts("<P")) {
        bool has = false;
        const std::string a = Upper(Attr(T, "ALIGN", &has));
        // When several words appear, the last matching test wins, so CENTER beats LEFT, which
        // beats RIGHT. The alignment also holds for later lines.
        if (has) {
            if (a.find("RIGHT") != std::string::npos)
                Align = TAlign::Right;
            if (a.find("LEFT") != std::string::npos)
                Align = TAlign::Left;
            if (a.find("CENTER") != std::string::npos)
                Align = TAlign::Center;
        }
        int n = 0;
        // Indent changes only when the attribute is present and begins with a number.
        if (ReadNumber(Attr(T, "INDENT", &has), n) && has)
            Indent = n;
        bool to = false;
        Attr(T, "BGCOLORTO", &to);
        if (draw && to)
            Background = clNone;
    } else if (starts("<SUB>")) {
        Sub = true;
    } else if (starts("<SUP>")) {
        Sup = true;
    } else if (starts("<SH")) {
        Shadow = true;
    } else if (starts("<S>")) {
        Cur.Style |= fsStrikeOutBit;
    } else if (starts("<U>")) {
        Cur.Style |= fsUnderlineBit;
    } else if (starts("<U")) {
        // Any other tag that starts with <U, such as <UL>, opens a list level and ends the line.
        ++ListLevel;
        return true;
    } else if (starts("<Z")) {
        Hidden = true;
    } else if (starts("<A")) {
        // Any other tag starting with <A opens a link: counted, given the link colour, and
        // underlined only when drawing, with HREF as its target. Tags that match no prefix are
        // consumed with no effect.
        ++LinkCount;
        if (draw)
            Cur.Style |= fsUnderlineBit;
        Cur.Color = P.URLColor;
        Target = Attr(T, "HREF");
        InLink = true;
        bool has = false;
        const std::string title = Attr(T, "TITLE", &has);
        if (has)
            Title = title;
    }
    return false;
}

void THtmlEngine::Image(TPass Pass, const std::string& T, const TRect& LR, TLine& L, int& Pos, bool& Keep)
{
    // Images are numbered within a pass, restarting from the line's starting count on the second
    // pass.
    const int number = ++ImageCount;
    bool hasAlt = false;
    const std::string alt = Attr(T, "ALT", &hasAlt);
    // The sources are told apart without regard to case, but a file's name keeps its
    // own: file names here are case-sensitive.
    const std::string source = hasAlt && number == HitImage ? alt : Attr(T, "SRC");
    const std::string src = Upper(source);
    int w = 0, h = 0, aw = 0, ah = 0;
    ReadNumber(Attr(T, "WIDTH"), aw);
    ReadNumber(Attr(T, "HEIGHT"), ah);
    TSmGDIPPicture* pic = nullptr;
    const TCustomImageList* list = nullptr;
    int listIndex = -1;
    if (src.find("IDX:") != std::string::npos) {
        // What follows the prefix must be an index of the list; a value that is no
        // number, or a negative one, names no picture and takes no room.
        int i = -1;
        // The index is read after the first four characters, e.g. "idx:2" with three images picks
        // the third.
        if (P.Images && TryStrToInt(src.substr(4), i) && i >= 0 && i < P.Images->Count()) {
            list = P.Images;
            listIndex = i;
        }
    } else if (src.find("SSYS:") != std::string::npos || src.find("LSYS:") != std::string::npos) {
        // A source with LSYS: asks for large icons; one that contains SSYS: anywhere counts as
        // small.
        const bool large = src.find("SSYS:") == std::string::npos;
        // The desktop keeps no numbered list of icons: a number names none and takes
        // no room, as does a name the icon theme has no picture for.
        const std::string name = source.substr(std::min<size_t>(5, source.size()));
        int i = -1;
        // A number is refused; only a name that the icon lookup resolves gives a list and index.
        if (!TryStrToInt(name, i) && (i = SystemIconIndex(name, large)) >= 0) {
            list = SystemImageList(large);
            listIndex = i;
        }
    } else if (src.find(':') == std::string::npos && P.Container) {
        // A source without a colon names a picture in the container. An empty picture counts as
        // none, and WIDTH and HEIGHT apply only when both are at least 1.
        pic = P.Container->FindPicture(src);
        if (pic && pic->Empty())
            pic = nullptr;
        if (pic) {
            if (aw >= 1 && ah >= 1) {
                w = aw;
                h = ah;
            } else {
                w = pic->Width();
                h = pic->Height();
            }
        }
    }
    if (list) {
        // A list image always takes the list's own size.
        w = list->Width();
        h = list->Height();
    }
    // A hit needs the point inside the image's span right after the current width and within its
    // height from the box top, and the image must be inside a link. An empty title leaves
    // Res.Title as it was.
    if (P.X - LR.Left > L.Width && P.X - LR.Left < L.Width + w && LR.Top < P.Y && P.Y < LR.Top + h && InLink) {
        L.ImageHit = true;
        Res.Anchor = Target;
        if (!Title.empty())
            Res.Title = Title;
        HitImage = number;
    }
    const int available = LR.Right - LR.Left;
    // An image that would overflow the line but fits on an empty one is kept for the next line.
    // With room 100 and width 70, a 40-wide image is kept, while a 120-wide one is placed anyway.
    if (available < L.Width + w && w < available) {
        Keep = true;
        return;
    }
    if (Pass == TPass::Draw && pic)
        pic->GDIPDraw(G, TRect {Pos, LR.Top, Pos + w, LR.Top + h});
    if (Pass == TPass::Draw && list)
        DrawListImage(*list, listIndex, Pos, LR.Top);
    L.Width += w;
    Pos += w;
    L.Height = std::max(L.Height, h);
    const std::string align = Upper(Attr(T, "ALIGN"));
    // TOP lifts the text by the image's extra height and MIDDLE by half of it, e.g. a 40-high line
    // with Gh 16 gives 24 or 12.
    if (align.rfind("TOP", 0) == 0)
        L.ImgAdj = L.Height - Gh();
    else if (align.rfind("MIDDLE", 0) == 0)
        L.ImgAdj = (L.Height - Gh()) / 2;
    // WRAP anywhere in the tag leaves the line only the text height and no shift.
    if (Upper(T).find("WRAP") != std::string::npos) {
        L.Height = Gh();
        L.ImgAdj = 0;
    }
}

void THtmlEngine::DrawListImage(const TCustomImageList& List, int Index, int X, int Y)
{
    // The list draws on a framework canvas: one bound to the graphics' own pixels.
    HDC dc = G->GetHDC();
    // With no context nothing is drawn; the canvas is destroyed before ReleaseHDC because the
    // surface may not be used until the release.
    if (!dc)
        return;
    {
        TDCCanvas canvas(dc);
        List.Draw(canvas.Get(), X, Y, Index);
    }
    G->ReleaseHDC(dc);
}

void THtmlEngine::Bullet(const std::string& T, const TRect& LR, int Pos)
{
    bool hasType = false, hasColor = false;
    const std::string type = Upper(Attr(T, "TYPE", &hasType));
    const std::string colorText = Attr(T, "COLOR", &hasColor);
    const TColor color = hasColor ? HtmlColor(colorText) : clWhite;
    // Without TYPE a Symbol-font character is drawn, and it alternates with the list level's
    // parity. SQUARE or CIRCLE draws an 8-pixel shape 2 pixels below the top, in COLOR or white.
    // IMAGE draws the NAME picture at its own size.
    if (!hasType) {
        TFontDesc f = Cur;
        f.Name = "Symbol";
        if (hasColor)
            f.Color = color;
        TRect r {Pos, LR.Top, Pos + 12, LR.Bottom};
        G->DrawText(ListLevel % 2 ? "\u00B7" : "o", -1, r, f, 0, clNone);
    } else if (type == "SQUARE" || type == "CIRCLE") {
        TGPSolidBrush brush(ColorToARGB(color));
        if (type == "SQUARE")
            G->FillRectangle(&brush, REAL(Pos), REAL(LR.Top + 2), 8, 8);
        else
            G->FillEllipse(&brush, REAL(Pos), REAL(LR.Top + 2), 8, 8);
    } else if (type == "IMAGE" && P.Container) {
        if (TSmGDIPPicture* pic = P.Container->FindPicture(Attr(T, "NAME")); pic && !pic->Empty())
            pic->GDIPDraw(G, TRect {Pos, LR.Top + 2, Pos + pic->Width(), LR.Top + 2 + pic->Height()});
    }
}

void THtmlEngine::Zigzag(int Left, int Right, int Bottom)
{
    TGPPen pen(ColorToARGB(clRed), 1);
    // Starts at the even x at or left of Left, negatives included, e.g. -3 gives -4 and 5 gives 4.
    int x = Left - (((Left % 2) + 2) % 2);
    // The phase follows absolute x modulo 4, and the 2-pixel strokes alternate within the four
    // pixels above Bottom.
    int p = x % 4 == 0 ? 0 : 2;
    for (; x <= Right; x += 2, p = 2 - p)
        G->DrawLine(&pen, REAL(x), REAL(Bottom - 4 + p), REAL(x + 2), REAL(Bottom - 2 - p));
}

}  // namespace

TColor HtmlColor(const std::string& Value)
{
    // #RRGGBB is packed with red in the low byte, e.g. "#FF8000" gives 0x0080FF, and a bad pair
    // counts as 0. Any other value is matched by its lower-cased name, and an unknown one gives
    // black.
    if (!Value.empty() && Value[0] == '#') {
        const std::string u = Upper(Value.substr(1));
        const int r = HexPair(u, 0), g = HexPair(u, 2), b = HexPair(u, 4);
        return TColor(r | (g << 8) | (b << 16));
    }
    const std::string name = LowerCase(Value);
    for (const TNamedColor& c : kColors)
        if (name == c.Name)
            return TColor(c.Value);
    return clBlack;
}

THtmlResult DrawHtmlText(TGPGraphics* g, const std::string& Text, const TRect& R, const THtmlParams& P)
{
    // The engine exists only for this call, so its per-text state never carries over.
    THtmlEngine e(g, P);
    return e.Run(Text, R);
}

}  // namespace dcs::smooth
