/*
 * Converts the binary component stream to an indented text form and back, and turns floats into
 * text and text into floats for both directions. TBinaryToText walks a stream with a TReader and
 * builds the whole text in one string. TTextToBinary reads the text one token ahead and writes
 * each piece through a TWriter as soon as it is parsed; only binary data and strings joined with +
 * are collected before they are written. Both directions count nesting with TNestingGuard, so
 * input nested too deeply fails with EReadError instead of using up the stack. The public helpers
 * at the end link these through a memory stream to convert between components and text.
 */
#include "platform/classes/TextForm.h"

#include "platform/base/Strings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <type_traits>
#include <vector>

namespace dcs {

// ---------------------------------------------------------------------------------
// Floats

namespace {

// True only for equal values with the same sign, so 0.0 and -0.0 count as different. It decides
// whether a float keeps its exact value when it goes through double and back.
bool SameBits(long double A, long double B) { return A == B && std::signbit(A) == std::signbit(B); }

// The shortest digits that read back to Value, written positionally for ordinary
// magnitudes (500.0, 0.25) and with an exponent otherwise (1e+300). Independent of the
// process locale, so a decimal comma never leaks into a stored form.
template <class F> std::string ShortestText(F Value)
{
    char sci[64];
    // Gives the shortest digits that read back to Value, in scientific notation: 500.0 gives
    // "5e+02" and 0.25 gives "2.5e-01". The exponent and the number of significant digits then
    // choose the final form.
    auto r = std::to_chars(sci, sci + sizeof sci, Value, std::chars_format::scientific);
    std::string s(sci, r.ptr);
    size_t e = s.find('e');
    int exp = std::atoi(s.c_str() + e + 1);
    std::string mantissa = s.substr(0, e);
    int digits = 0;
    for (char c : mantissa)
        digits += c >= '0' && c <= '9';
    // The positional form covers exponents -5 through 16, with as many decimals as there are
    // significant digits after the point. 500.0 (1 digit, exponent 2) gets max(0, 1-1-2) = 0
    // decimals, prints "500" and then gains ".0". 0.25 (2 digits, exponent -1) gets 2 decimals and
    // prints "0.25".
    if (exp >= -5 && exp < 17) {
        char fixed[96];
        int decimals = std::max(0, digits - 1 - exp);
        auto f = std::to_chars(fixed, fixed + sizeof fixed, Value, std::chars_format::fixed, decimals);
        s.assign(fixed, f.ptr);
        if (s.find('.') == std::string::npos)
            s += ".0";
        return s;
    }
    // Outside that range the mantissa always gets a point, so 1e300 becomes "1.0e+300" and the
    // text reader still sees a float, not an integer.
    if (mantissa.find('.') == std::string::npos)
        mantissa += ".0";
    return mantissa + s.substr(e);
}

}  // namespace

std::string FloatToFormText(long double Value)
{
    if (!std::isfinite(Value))
        throw EWriteError("The text form has no notation for an infinite or undefined float");
    // A value that a double holds exactly is written with the shorter double digits. Only a value
    // that needs the extra long double precision is written with the long double digits and an "L"
    // suffix, and FormTextToFloat uses that suffix to pick its parser.
    double d = static_cast<double>(Value);
    if (SameBits(static_cast<long double>(d), Value))
        return ShortestText(d);
    return ShortestText(Value) + "L";
}

long double FormTextToFloat(std::string_view Text)
{
    // The "C" locale's reading, whatever locale the process runs in; unlike from_chars it
    // also hands back values that underflow into the subnormal range.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    std::string s(Text);
    // A trailing L or l marks a long double. Without it the text is parsed as a double and then
    // widened, so the text FloatToFormText wrote from a double reads back to exactly that double.
    bool extended = !s.empty() && (s.back() == 'L' || s.back() == 'l');
    if (extended)
        s.pop_back();
    // Only digits, the point, exponent letters and signs get through. This keeps out words such as
    // inf or nan, hexadecimal floats, blanks and the empty string before the C library parser sees
    // the text.
    bool plain = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
    });
    char* end = nullptr;
    long double v = plain ? (extended ? strtold_l(s.c_str(), &end, cLocale)
                                      : static_cast<long double>(strtod_l(s.c_str(), &end, cLocale)))
                          : 0;
    // The parser must use up every character: "1e" parses as 1 with "e" left over, so it is
    // refused.
    if (!plain || *end != '\0')
        throw EReadError("Invalid float '" + std::string(Text) + "'");
    // On overflow strtod and strtold return an infinity, which is refused here. Every value read
    // is therefore finite, which matches what FloatToFormText accepts.
    if (std::isinf(v))
        throw EReadError("Float '" + std::string(Text) + "' is out of range");
    return v;
}

// ---------------------------------------------------------------------------------
// Binary to text

namespace {

// The longest string piece, in bytes, or inline list that stays on one line before the text breaks
// onto new lines.
constexpr size_t kInlineWidth = 64;

std::string Indent(int N) { return std::string(static_cast<size_t>(N), ' '); }

// Printable runs go inside quotes with each apostrophe doubled, and control characters go outside
// them as #code. "a\tb" gives 'a'#9'b', "it's" gives 'it''s', and the empty string gives ''.
std::string QuoteString(const std::string& S, int IndentAt)
{
    if (S.empty())
        return "''";
    std::string out;
    bool inQuote = false;
    size_t chunk = 0;
    for (size_t i = 0; i < S.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(S[i]);
        // Long strings break into pieces joined by +, never inside a UTF-8 sequence.
        if (chunk >= kInlineWidth && (c & 0xC0) != 0x80) {
            if (inQuote)
                out += '\'';
            inQuote = false;
            out += " +\n" + Indent(IndentAt);
            chunk = 0;
        }
        if (c < 0x20 || c == 0x7F) {
            if (inQuote)
                out += '\'';
            inQuote = false;
            out += '#' + std::to_string(c);
        } else {
            if (!inQuote)
                out += '\'';
            inQuote = true;
            if (c == '\'')
                out += '\'';
            out += static_cast<char>(c);
        }
        ++chunk;
    }
    if (inQuote)
        out += '\'';
    return out;
}

// Turns one stored root into text. The TReader is used only for its low-level reads, so no
// component is created, and the text grows as the stream position moves forward.
class TBinaryToText {
public:
    explicit TBinaryToText(TStream& In) : R(In) {}

    std::string Run()
    {
        R.ReadSignature();
        Object(0);
        // The stream must end right after the root object; trailing bytes are an error instead of
        // being dropped.
        if (R.Stream().Position() != R.Stream().Size())
            throw EReadError("Unexpected data after the end of the stored object");
        return std::move(Out);
    }

private:
    // Names go into the text as they stand, so one the text reader would not take back
    // the same way (a blank, a leading digit, a keyword where it ends a block, an
    // identifier spelled like True, False or nil) is refused here.
    static std::string Checked(std::string Name, const char* What, bool AllowDots)
    {
        if (!IsValidIdent(Name, AllowDots))
            throw EReadError(std::string("Invalid ") + What + " " + QuoteString(Name, 0) +
                             " in the stored object: the text form cannot carry it");
        return Name;
    }
    static std::string PropName(std::string Name)
    {
        // In the text, "end" and "object" end or start a block, so they cannot name a property.
        if (SameText(Name, "end") || SameText(Name, "object"))
            throw EReadError("Invalid property name '" + Name +
                             "' in the stored object: the text form cannot carry it");
        return Checked(std::move(Name), "property name", true);
    }

    // Prints "object Name: Class", or "object Class" when the stored name is empty. Then it prints
    // one "Prop = value" line per property, indented two more, then the child objects, then "end".
    // The two ReadListEnd calls consume the end markers after the properties and after the
    // children.
    void Object(int Ind)
    {
        TNestingGuard nest(Depth);
        std::string cls = Checked(R.ReadStr(), "class name", false);
        std::string name = R.ReadStr();
        if (!name.empty())
            Checked(name, "component name", false);
        Out += Indent(Ind) + "object " + (name.empty() ? "" : name + ": ") + cls + "\n";
        while (!R.EndOfList()) {
            std::string prop = PropName(R.ReadStr());
            Out += Indent(Ind + 2) + prop + " = " + Value(Ind + 2) + "\n";
        }
        R.ReadListEnd();
        while (!R.EndOfList())
            Object(Ind + 2);
        R.ReadListEnd();
        Out += Indent(Ind) + "end\n";
    }

    // Uppercase hex for at most Count bytes starting at From, cut short at the end of Data, so the
    // last line of a long block can be shorter.
    static std::string Hex(const std::vector<uint8_t>& Data, size_t From, size_t Count)
    {
        static const char* digits = "0123456789ABCDEF";
        std::string s;
        for (size_t i = From; i < From + Count && i < Data.size(); ++i) {
            s += digits[Data[i] >> 4];
            s += digits[Data[i] & 15];
        }
        return s;
    }

    // The text of one value whose first line continues the current line and whose
    // further lines are indented under Ind.
    std::string Value(int Ind)
    {
        TNestingGuard nest(Depth);
        // NextValue does not consume the code, as the explicit ReadValue calls for sets and
        // collections show. Those two consume their code and then read their contents step by
        // step.
        TValueType v = R.NextValue();
        switch (v) {
        case vaList: {
            R.ReadListBegin();
            std::vector<std::string> items;
            while (!R.EndOfList())
                items.push_back(Value(Ind + 2));
            R.ReadListEnd();
            std::string inl = "(";
            bool multi = false;
            for (size_t i = 0; i < items.size(); ++i) {
                multi |= items[i].find('\n') != std::string::npos;
                inl += (i ? " " : "") + items[i];
            }
            inl += ")";
            // A list stays inline, as "(1 2 3)", when no item spans lines and the whole list fits
            // in 64 characters. Otherwise each item goes on its own line, indented under Ind + 2.
            if (!multi && inl.size() <= kInlineWidth)
                return inl;
            std::string s = "(";
            for (const std::string& it : items)
                s += "\n" + Indent(Ind + 2) + it;
            return s + ")";
        }
        case vaInt8:
        case vaInt16:
        case vaInt32:
        // All four integer widths are printed as decimal, so the text keeps no record of the
        // stored width.
        case vaInt64: return std::to_string(R.ReadInt64());
        case vaExtended: return FloatToFormText(R.ReadFloat());
        case vaString: return QuoteString(R.ReadString(), Ind + 2);
        case vaIdent: {
            std::string id = R.ReadIdent();
            if (SameText(id, "True") || SameText(id, "False") || SameText(id, "nil"))
                throw EReadError("Invalid identifier '" + id +
                                 "' in the stored object: the text form reads it as a constant");
            return Checked(std::move(id), "identifier", true);
        }
        case vaFalse:
        case vaTrue:
        // ReadIdent returns these three codes as the words True, False and nil, and WriteIdent
        // turns those words back into the same codes.
        case vaNil: return R.ReadIdent();
        case vaBinary: {
            std::vector<uint8_t> data = R.ReadBinary();
            constexpr size_t perLine = 32;
            // Up to 16 bytes stay on one line, as in {0A1B}. Longer data puts 32 bytes on each
            // line, indented under the property.
            if (data.size() <= perLine / 2)
                return "{" + Hex(data, 0, data.size()) + "}";
            std::string s = "{";
            for (size_t i = 0; i < data.size(); i += perLine)
                s += "\n" + Indent(Ind + 2) + Hex(data, i, perLine);
            return s + "}";
        }
        case vaSet: {
            // Consumes the vaSet code, then reads element names until the empty name that ends the
            // set; an empty set prints as [].
            R.ReadValue();
            std::string s = "[";
            for (bool first = true;; first = false) {
                std::string e = R.ReadStr();
                if (e.empty())
                    break;
                Checked(e, "set element", false);
                s += (first ? "" : ", ") + e;
            }
            return s + "]";
        }
        case vaCollection: {
            R.ReadValue();
            std::string s = "<";
            while (!R.EndOfList()) {
                // When an item is stored with an index before its property list, the index is read
                // and dropped, because the text lists items only by their order.
                if (R.NextValue() != vaList)
                    R.ReadInteger();  // item index; items are positional in the text
                R.ReadListBegin();
                s += "\n" + Indent(Ind + 2) + "item";
                while (!R.EndOfList()) {
                    std::string prop = PropName(R.ReadStr());
                    s += "\n" + Indent(Ind + 4) + prop + " = " + Value(Ind + 4);
                }
                R.ReadListEnd();
                s += "\n" + Indent(Ind + 2) + "end";
            }
            R.ReadListEnd();
            return s + ">";
        }
        case vaNull: break;
        }
        // An end marker where a value is required is read and then reported as an error.
        R.ReadValue();
        throw EReadError("Invalid property value: a value was expected, found end of list");
    }

    // R reads the input; Out collects the text; Object and Value share Depth to count nesting.
    TReader R;
    std::string Out;
    int Depth = 0;
};

// ---------------------------------------------------------------------------------
// Text to binary

enum class TToken {
    // Eof ends the text. Symbol is an identifier, possibly dotted. String is quoted pieces and
    // #codes joined together. Integer is decimal or $hex, held in IntValue. Float keeps its text
    // for FormTextToFloat. Char is any other single character, held in Ch.
    Eof,
    Symbol,
    String,
    Integer,
    Float,
    Char
};

// Parses the text form and writes the binary stream while parsing, with one token of lookahead.
// Next always leaves the current token in Tok, Text, Ch and IntValue. Each parse method starts on
// its first token and returns on the token after its last.
class TTextToBinary {
public:
    TTextToBinary(std::string_view Text, TStream& Out) : S(Text), W(Out) {}

    void Run()
    {
        // Reads the first token before anything is parsed; any token left after the root's "end"
        // is an error.
        Next();
        W.WriteSignature();
        Object();
        if (Tok != TToken::Eof)
            Error("unexpected text after the end of the object: " + Describe());
    }

private:
    [[noreturn]] void Error(const std::string& Message)
    {
        // TokLine is the line where the current token starts, not the line of the scan position.
        throw EReadError("Line " + std::to_string(TokLine) + ": " + Message);
    }

    std::string Describe() const
    {
        switch (Tok) {
        case TToken::Eof: return "end of text";
        case TToken::String: return "a string";
        case TToken::Char: return std::string("'") + Ch + "'";
        default: return "'" + Text + "'";
        }
    }

    bool IsSymbol(std::string_view Word) const { return Tok == TToken::Symbol && SameText(Text, Word); }
    bool IsChar(char C) const { return Tok == TToken::Char && Ch == C; }

    void ExpectChar(char C)
    {
        if (!IsChar(C))
            Error(std::string("expected '") + C + "' but found " + Describe());
        Next();
    }
    std::string ExpectSymbol(const char* What)
    {
        if (Tok != TToken::Symbol)
            Error(std::string("expected ") + What + " but found " + Describe());
        std::string t = Text;
        Next();
        return t;
    }
    void ExpectWord(const char* Word)
    {
        if (!IsSymbol(Word))
            Error(std::string("expected '") + Word + "' but found " + Describe());
        Next();
    }

    // ASCII only, whatever the process locale.
    static bool IsIdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
    static bool IsIdentChar(char C) { return IsIdentStart(C) || (C >= '0' && C <= '9'); }

    // Only LF advances Line, so text with CRLF line ends counts each line once.
    void SkipBlanks()
    {
        while (P < S.size()) {
            char c = S[P];
            if (c == '\n')
                ++Line;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                ++P;
            else
                break;
        }
    }

    // Encodes a code point in 1 to 4 bytes; the caller has already limited it to 0x10FFFF. For
    // example, #233 (0xE9) becomes C3 A9.
    static void AppendUTF8(std::string& Out, uint32_t Code)
    {
        if (Code < 0x80) {
            Out += static_cast<char>(Code);
        } else if (Code < 0x800) {
            Out += static_cast<char>(0xC0 | (Code >> 6));
            Out += static_cast<char>(0x80 | (Code & 0x3F));
        } else if (Code < 0x10000) {
            Out += static_cast<char>(0xE0 | (Code >> 12));
            Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (Code & 0x3F));
        } else {
            Out += static_cast<char>(0xF0 | (Code >> 18));
            Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
            Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (Code & 0x3F));
        }
    }

    void Next()
    {
        SkipBlanks();
        TokLine = Line;
        Text.clear();
        if (P >= S.size()) {
            Tok = TToken::Eof;
            return;
        }
        char c = S[P];
        if (IsIdentStart(c)) {
            // Dotted names ("Font.Height", "Form1.mixer.InputPins._Pin0") are one symbol.
            size_t b = P;
            // A dot joins the symbol only when an identifier start follows it, so "A.B" is one
            // symbol, while in "A." the symbol ends at A and the dot becomes a Char token.
            while (P < S.size() && (IsIdentChar(S[P]) || (S[P] == '.' && P + 1 < S.size() && IsIdentStart(S[P + 1]))))
                ++P;
            Text.assign(S.substr(b, P - b));
            Tok = TToken::Symbol;
            return;
        }
        if (c == '\'' || c == '#') {
            StringToken();
            return;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            NumberToken();
            return;
        }
        if (c == '$') {
            size_t b = ++P;
            while (P < S.size() && std::isxdigit(static_cast<unsigned char>(S[P])))
                ++P;
            // Takes 1 to 16 hex digits. The unsigned value is converted to int64, so
            // $FFFFFFFFFFFFFFFF wraps to -1. Text keeps the dollar sign for messages.
            if (P == b || P - b > 16)
                Error("invalid hexadecimal number");
            IntValue = static_cast<int64_t>(std::stoull(std::string(S.substr(b, P - b)), nullptr, 16));
            Text.assign(S.substr(b - 1, P - b + 1));
            Tok = TToken::Integer;
            return;
        }
        Tok = TToken::Char;
        Ch = c;
        ++P;
    }

    // Quoted pieces and #codes that touch with no blank between them form one string, so 'a'#9'b'
    // reads as a, tab, b. A quoted piece must close on its own line, and '' inside quotes is one
    // apostrophe.
    void StringToken()
    {
        Tok = TToken::String;
        while (P < S.size()) {
            if (S[P] == '\'') {
                ++P;
                for (;;) {
                    if (P >= S.size() || S[P] == '\n' || S[P] == '\r')
                        Error("unterminated string");
                    if (S[P] == '\'') {
                        if (P + 1 < S.size() && S[P + 1] == '\'') {
                            Text += '\'';
                            P += 2;
                            continue;
                        }
                        ++P;
                        break;
                    }
                    Text += S[P++];
                }
            } else if (S[P] == '#') {
                // The code is decimal (#65) or hex (#$41), with at most 7 digits and a value of at
                // most 0x10FFFF, and it is stored as UTF-8.
                size_t b = ++P;
                int base = 10;
                if (P < S.size() && S[P] == '$') {
                    base = 16;
                    b = ++P;
                }
                while (P < S.size() && std::isxdigit(static_cast<unsigned char>(S[P])) &&
                       (base == 16 || std::isdigit(static_cast<unsigned char>(S[P]))))
                    ++P;
                if (P == b || P - b > 7)
                    Error("invalid character code in string");
                unsigned long code = std::stoul(std::string(S.substr(b, P - b)), nullptr, base);
                if (code > 0x10FFFF)
                    Error("invalid character code in string");
                AppendUTF8(Text, static_cast<uint32_t>(code));
            } else {
                break;
            }
        }
    }

    void NumberToken()
    {
        size_t b = P;
        bool isFloat = false;
        auto digits = [&] {
            while (P < S.size() && std::isdigit(static_cast<unsigned char>(S[P])))
                ++P;
        };
        digits();
        // A point counts only when a digit follows it, so in "1." the 1 is an integer and the dot
        // becomes a Char token. An exponent counts only when a digit follows its optional sign.
        if (P + 1 < S.size() && S[P] == '.' && std::isdigit(static_cast<unsigned char>(S[P + 1]))) {
            isFloat = true;
            ++P;
            digits();
        }
        if (P < S.size() && (S[P] == 'e' || S[P] == 'E')) {
            size_t e = P + 1;
            if (e < S.size() && (S[e] == '+' || S[e] == '-'))
                ++e;
            if (e < S.size() && std::isdigit(static_cast<unsigned char>(S[e]))) {
                isFloat = true;
                P = e;
                digits();
            }
        }
        if (P < S.size() && (S[P] == 'L' || S[P] == 'l')) {
            isFloat = true;
            ++P;
        }
        // A letter or digit right after the number, as in "12ab" or "2e", is an error instead of
        // the start of a second token.
        if (P < S.size() && IsIdentChar(S[P]))
            Error("invalid number '" + std::string(S.substr(b, P - b + 1)) + "'");
        Text.assign(S.substr(b, P - b));
        if (isFloat) {
            Tok = TToken::Float;
            return;
        }
        Tok = TToken::Integer;
        errno = 0;
        unsigned long long v = std::strtoull(Text.c_str(), nullptr, 10);
        // 9223372036854775808 (INT64_MAX + 1) is let through and marked BigInt, because only
        // "-9223372036854775808" can use it; Value refuses it when there is no minus.
        if (errno == ERANGE || v > static_cast<unsigned long long>(INT64_MAX) + 1)
            Error("integer " + Text + " is too large");
        IntValue = static_cast<int64_t>(v);  // INT64_MAX + 1 only makes sense negated
        BigInt = v == static_cast<unsigned long long>(INT64_MAX) + 1;
    }

    void Object()
    {
        TNestingGuard nest(Depth);
        // The header is "object Name: Class" or "object Class". The class is written before the
        // name, as the binary header expects, and a missing name is written as the empty name.
        ExpectWord("object");
        std::string first = ExpectSymbol("a component name or class");
        std::string name, cls;
        if (IsChar(':')) {
            Next();
            name = first;
            cls = ExpectSymbol("a class name");
        } else {
            cls = first;
        }
        if (!IsValidIdent(cls) || (!name.empty() && !IsValidIdent(name)))
            Error("invalid object header '" + (name.empty() ? cls : name + ": " + cls) + "'");
        W.WriteStr(cls);
        W.WriteStr(name);
        // Properties run until a nested "object" or the closing "end". A list end is written after
        // them even when children follow, and another one after the children.
        while (!IsSymbol("end") && !IsSymbol("object")) {
            if (Tok == TToken::Eof)
                Error("expected 'end' but found end of text");
            Property();
        }
        W.WriteListEnd();
        while (!IsSymbol("end")) {
            if (Tok == TToken::Eof)
                Error("expected 'end' but found end of text");
            Object();
        }
        W.WriteListEnd();
        // Consumes the "end" that closes this object.
        Next();
    }

    void Property()
    {
        std::string name = ExpectSymbol("a property name");
        // The name is stored with a length byte, which limits it to 255 bytes.
        if (name.size() > 255)
            Error("property name too long");
        // Where an item's properties are read nothing else can start; written out, the
        // word would begin an object.
        if (SameText(name, "object"))
            Error("'" + name + "' cannot name a property");
        W.WritePropName(name);
        ExpectChar('=');
        Value();
    }

    void Value()
    {
        TNestingGuard nest(Depth);
        // The sign is a Char token of its own, so blanks may separate it from its number. For
        // -9223372036854775808 the negation is done in unsigned arithmetic: 0 - 2^63 wraps to
        // 2^63, which becomes INT64_MIN as int64.
        if (IsChar('-') || IsChar('+')) {
            bool negative = Ch == '-';
            Next();
            if (Tok == TToken::Integer) {
                if (BigInt && !negative)
                    Error("integer " + Text + " is too large");
                W.WriteInteger(negative ? static_cast<int64_t>(0ull - static_cast<uint64_t>(IntValue)) : IntValue);
            } else if (Tok == TToken::Float) {
                long double f = FormTextToFloat(Text);
                W.WriteFloat(negative ? -f : f);
            } else {
                Error("expected a number but found " + Describe());
            }
            Next();
            return;
        }
        switch (Tok) {
        case TToken::Integer:
            if (BigInt)
                Error("integer " + Text + " is too large");
            W.WriteInteger(IntValue);
            Next();
            return;
        // A float error from FormTextToFloat is raised again through Error so that the message
        // carries the line.
        case TToken::Float: try { W.WriteFloat(FormTextToFloat(Text));
            } catch (const EReadError& e) {
                Error(e.Message());
            }
            Next();
            return;
        // 'ab' + 'cd' joins into the one stored string "abcd", the same + form that QuoteString
        // writes for long strings.
        case TToken::String: {
            std::string s = Text;
            Next();
            while (IsChar('+')) {
                Next();
                if (Tok != TToken::String)
                    Error("expected a string after '+' but found " + Describe());
                s += Text;
                Next();
            }
            W.WriteString(s);
            return;
        }
        case TToken::Symbol:
            // The identifier is stored with a length byte, which limits it to 255 bytes.
            if (Text.size() > 255)
                Error("identifier too long");
            W.WriteIdent(Text);
            Next();
            return;
        // Error does not return, so the Eof case never falls through into the character cases.
        case TToken::Eof: Error("expected a value but found end of text");
        case TToken::Char: break;
        }
        switch (Ch) {
        // "(" starts a list: each value up to ")" is written between a list begin and a list end.
        case '(':
            Next();
            W.WriteListBegin();
            while (!IsChar(')')) {
                if (Tok == TToken::Eof)
                    Error("expected ')' but found end of text");
                Value();
            }
            W.WriteListEnd();
            Next();
            return;
        // "[a, b]" writes vaSet, each name, then the empty name; "[]" writes only the empty name.
        case '[':
            Next();
            W.WriteValue(vaSet);
            if (!IsChar(']')) {
                for (;;) {
                    std::string e = ExpectSymbol("a set element");
                    if (!IsValidIdent(e))
                        Error("invalid set element '" + e + "'");
                    W.WriteStr(e);
                    if (IsChar(']'))
                        break;
                    ExpectChar(',');
                }
            }
            W.WriteStr("");
            Next();
            return;
        case '{': Binary(); return;
        // Each "item ... end" block becomes one property list in order; no item index is written.
        case '<':
            Next();
            W.WriteValue(vaCollection);
            while (!IsChar('>')) {
                ExpectWord("item");
                W.WriteListBegin();
                while (!IsSymbol("end")) {
                    if (Tok == TToken::Eof)
                        Error("expected 'end' but found end of text");
                    Property();
                }
                Next();
                W.WriteListEnd();
            }
            W.WriteListEnd();
            Next();
            return;
        default: Error("expected a value but found " + Describe());
        }
    }

    // Scans characters directly, because hex pairs such as 0A or FF would otherwise be read as
    // numbers or symbols. For example, "{0A 1b}" gives the bytes 0A and 1B.
    void Binary()
    {
        // Raw scan: the hex digits may be spread over several lines.
        std::vector<uint8_t> data;
        int high = -1;
        for (;;) {
            if (P >= S.size())
                Error("unterminated binary data");
            char c = S[P++];
            if (c == '}')
                break;
            if (c == '\n')
                ++Line;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                continue;
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                Error(std::string("invalid character '") + c + "' in binary data");
            // toupper accepts hex letters in either case.
            int n = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10);
            if (high < 0) {
                high = n;
            } else {
                data.push_back(static_cast<uint8_t>(high << 4 | n));
                high = -1;
            }
        }
        if (high >= 0)
            Error("binary data has an odd number of hex digits");
        W.WriteBinary(data.data(), static_cast<uint32_t>(data.size()));
        Next();
    }

    // S is the source text; P is the scan position; Line is the line at P; TokLine is the line
    // where the current token starts.
    std::string_view S;
    size_t P = 0;
    int Line = 1;
    int TokLine = 1;
    TToken Tok = TToken::Eof;
    std::string Text;
    char Ch = 0;
    // IntValue holds the value of the current Integer token; BigInt marks the one value that is
    // allowed only when negated.
    int64_t IntValue = 0;
    bool BigInt = false;
    int Depth = 0;
    TWriter W;
};

// Reads from the current position to the end, so a stream that has already been partly read
// converts only the part that is left.
std::string ReadAll(TStream& In)
{
    std::string s(static_cast<size_t>(In.Size() - In.Position()), '\0');
    In.ReadBuffer(s.data(), static_cast<int64_t>(s.size()));
    return s;
}

}  // namespace

// The stream must be positioned at the signature. Errors raise EReadError.
std::string ObjectBinaryToText(TStream& Input) { return TBinaryToText(Input).Run(); }

void ObjectBinaryToText(TStream& Input, TStream& Output)
{
    std::string s = ObjectBinaryToText(Input);
    Output.WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
}

void ObjectTextToBinary(std::string_view Text, TStream& Output) { TTextToBinary(Text, Output).Run(); }

// Reads the whole rest of Input as text, then parses it.
void ObjectTextToBinary(TStream& Input, TStream& Output)
{
    std::string s = ReadAll(Input);
    ObjectTextToBinary(s, Output);
}

// Writes Root to a memory stream, rewinds it, and converts the bytes to text.
std::string ComponentToText(TComponent* Root)
{
    TMemoryStream bin;
    WriteComponentToStream(bin, Root);
    bin.SetPosition(0);
    return ObjectBinaryToText(bin);
}

// Parses the text into a memory stream, rewinds it, and reads the component from it, with the same
// Root rules as ReadComponentFromStream.
TComponent* ReadComponentFromText(std::string_view Text, TComponent* Root)
{
    TMemoryStream bin;
    ObjectTextToBinary(Text, bin);
    bin.SetPosition(0);
    return ReadComponentFromStream(bin, Root);
}

}  // namespace dcs
