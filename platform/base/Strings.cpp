/*
 * Implements the text helpers declared alongside: UTF-8 and UTF-16 conversion one code point at a
 * time, ASCII-only case mapping, trimming and comparison, hex formatting and integer parsing.
 * Every integer parse goes through ParseInteger, which the 32- and 64-bit Try functions call with
 * their own upper limit. The raising and defaulting variants only wrap the Try functions. The UTF
 * conversions never raise: bad input becomes U+FFFD.
 */
#include "platform/base/Strings.h"

#include "platform/base/SysUtils.h"

#include <algorithm>
#include <limits>

namespace dcs {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Splits a code point above U+FFFF into a surrogate pair. For U+1F600, subtracting 0x10000 leaves
// 0xF600. Its top ten bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00. Callers pass
// at most U+10FFFF and no surrogate values.
void AppendUTF16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out.push_back(char16_t(c));
    } else {
        c -= 0x10000;
        out.push_back(char16_t(0xD800 + (c >> 10)));
        out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    }
}

// Chooses one to four bytes by the code point's size. U+20AC takes the three-byte form E2 82 AC:
// the lead carries the top four bits, and each following byte carries six more under the 10
// marker.
void AppendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
// The unsigned cast stops bytes from 0x80 up from counting as blank, which they would as negative
// signed chars.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

[[noreturn]] void RaiseBadInteger(std::string_view s)
{
    throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

// Parses into magnitude + sign; false on syntax error or when the magnitude exceeds
// `limit` (for negative numbers limit + 1 is allowed).
bool ParseInteger(std::string_view s, uint64_t limit, int64_t& value)
{
    size_t i = 0, n = s.size();
    while (i < n && IsBlank(s[i]))
        ++i;
    while (n > i && IsBlank(s[n - 1]))
        --n;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    unsigned base = 10;
    if (i < n && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing left after sign and prefix is an error, so "", "-", "$" and "0x" all fail, while "0"
    // alone parses as decimal zero.
    if (i >= n)
        return false;
    const uint64_t max = negative ? limit + 1 : limit;
    uint64_t v = 0;
    for (; i < n; ++i) {
        const int digit = HexDigitValue(s[i]);
        // Letters beyond the base are rejected, so "1F" fails as decimal while "$1F" is 31.
        if (digit < 0 || digit >= int(base))
            return false;
        const unsigned d = unsigned(digit);
        // Tests v * base + d <= max without overflowing. For "2147483648" against the int32 limit,
        // the last step has v 214748364 and d 8, and (2147483647 - 8) / 10 = 214748363, so it
        // fails. "-2147483648" passes against the negative bound, which is one larger.
        if (v > (max - d) / base)
            return false;
        v = v * base + d;
    }
    // Two's complement negation of the magnitude; max keeps it inside int64_t.
    value = negative ? int64_t(0 - v) : int64_t(v);
    return true;
}

// Collects digits lowest first, pads with zeros and reverses: Hex(255, 4) builds "FF", then
// "FF00", then "00FF". The do-while gives "0" for zero, and a digits value at or below the natural
// length adds nothing.
std::string Hex(uint64_t v, int digits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.push_back(kDigits[v & 15]);
        v >>= 4;
    } while (v != 0);
    if (int(out.size()) < digits)
        out.append(size_t(digits) - out.size(), '0');
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

std::u16string UTF8ToUTF16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(char16_t(b));
            ++i;
            continue;
        }
        int len;
        char32_t c;
        char32_t min;
        // Leads C0 and C1 (always overlong), F5 and above (past U+10FFFF) and stray continuation
        // bytes all reach the replacement branch. Two-byte forms need no later overlong check,
        // since a lead of C2 already means at least U+0080.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2, c = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3, c = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4, c = b & 0x07, min = 0x10000;
        } else {
            out.push_back(char16_t(kReplacement));
            ++i;
            continue;
        }
        int k = 1;
        for (; k < len && i + size_t(k) < n; ++k) {
            const unsigned char cb = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cb & 0xC0) != 0x80)
                break;
            c = (c << 6) | (cb & 0x3F);
            // Reject overlong, surrogate and out-of-range forms as early as the
            // second byte, so the bad sequence ends there.
            if (k == 1) {
                // After the second byte, c holds the code point's top bits. E0 80 gives 0, below
                // 0x20, so it is overlong. ED A0 gives 0x360, the first surrogate. F4 90 gives
                // 0x110, above 0x10F.
                if ((len == 3 && c < (min >> 6)) || (len == 4 && c < (min >> 12)) ||
                    (len == 3 && c >= (0xD800 >> 6) && c <= (0xDFFF >> 6)) || (len == 4 && c > (0x10FFFF >> 12)))
                    break;
            }
        }
        // k counts the bytes taken into the bad sequence. A break at the second-byte check leaves
        // k at 1, so only the lead is replaced and the next byte is judged anew: E0 80 gives two
        // U+FFFD. E2 82 followed by A gives one U+FFFD for both bytes, then the A.
        if (k < len) {
            out.push_back(char16_t(kReplacement));
            i += size_t(std::max(k, 1));
            continue;
        }
        AppendUTF16(out, c);
        i += size_t(len);
    }
    return out;
}

std::string UTF16ToUTF8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = U+1F600. A high surrogate followed by anything else becomes U+FFFD, and the
        // next unit is then handled on its own.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUTF8(out, c);
    }
    return out;
}

std::string UpperCase(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

std::string LowerCase(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string TrimLeft(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return std::string(s.substr(0, n));
}

int CompareText(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compares upper-cased bytes, so '_' (95) sorts after 'a', which becomes 65. The result is
        // the byte difference rather than just -1 or 1, until one string runs out.
        const int ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        const int cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int CompareStr(std::string_view a, std::string_view b)
{
    const int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

// Casting through the unsigned type of the same width prints -1 as eight F digits for int32 and
// sixteen for int64.
std::string IntToHex(int32_t value, int digits) { return Hex(uint32_t(value), digits); }
std::string IntToHex(uint32_t value, int digits) { return Hex(value, digits); }
std::string IntToHex(int64_t value, int digits) { return Hex(uint64_t(value), digits); }
std::string IntToHex(uint64_t value, int digits) { return Hex(value, digits); }

bool TryStrToInt(std::string_view s, int32_t& value)
{
    int64_t v;
    if (!ParseInteger(s, uint64_t(std::numeric_limits<int32_t>::max()), v))
        return false;
    // ParseInteger has already held v within int32 range, so the narrowing cannot change it. On
    // failure, value is left as it was.
    value = int32_t(v);
    return true;
}

bool TryStrToInt64(std::string_view s, int64_t& value)
{
    return ParseInteger(s, uint64_t(std::numeric_limits<int64_t>::max()), value);
}

int32_t StrToInt(std::string_view s)
{
    int32_t v;
    if (!TryStrToInt(s, v))
        RaiseBadInteger(s);
    return v;
}

int64_t StrToInt64(std::string_view s)
{
    int64_t v;
    if (!TryStrToInt64(s, v))
        RaiseBadInteger(s);
    return v;
}

int32_t StrToIntDef(std::string_view s, int32_t def)
{
    int32_t v;
    return TryStrToInt(s, v) ? v : def;
}

}  // namespace dcs
