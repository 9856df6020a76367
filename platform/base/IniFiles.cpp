/*
 * Reads and writes INI text with every call going back to the file: each read parses the whole
 * file afresh through Load, and each write loads, edits the line list and rewrites the whole file
 * through Save, so nothing is held between calls. Load keeps every line as it was, less one
 * trailing CR, and indexes sections and entries by line number. Writers can therefore change,
 * insert or erase single lines while comments, blank lines and text before the first header stay
 * in place. Section and key names match without regard to case, and lookups take the first match.
 * Every line is written back ending in CRLF.
 */
#include "platform/base/IniFiles.h"

#include "platform/base/Streams.h"
#include "platform/base/Strings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace dcs {

namespace {

// Strips spaces, tabs, CR and LF from both ends; an all-blank string returns empty before
// find_last_not_of could give npos.
std::string Trim(const std::string& S)
{
    size_t b = S.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = S.find_last_not_of(" \t\r\n");
    return S.substr(b, e - b + 1);
}

// Returns the first element whose Name matches case-insensitively, so a later duplicate section or
// key is never found by the lookups that use it.
template <class V> auto FindNamed(V& List, const std::string& Name)
{
    return std::find_if(List.begin(), List.end(), [&](const auto& x) { return SameText(x.Name, Name); });
}

// The file's text, or nothing when it is missing or no regular file: the file stream
// opens without waiting, so a FIFO of that name cannot hold the reader.
std::string ReadText(const std::string& FileName)
{
    try {
        TFileStream f(FileName, fmOpenRead);
        std::string text(size_t(f.Size()), '\0');
        // Read may give fewer bytes than Size reported, so the text is cut to what actually
        // arrived.
        text.resize(size_t(f.Read(text.data(), int64_t(text.size()))));
        return text;
    } catch (const EFOpenError&) {
        return {};
    }
}

bool HasLineBreak(const std::string& S) { return S.find_first_of("\r\n") != std::string::npos; }

}  // namespace

TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

TIniFile::TContents TIniFile::Load() const
{
    TContents c;
    const std::string text = ReadText(FFileName);
    // Splits on LF only, so a CR inside a line stays in it, and a final LF adds no empty line:
    // "a\r\nb\n" gives "a" and "b".
    for (size_t b = 0; b < text.size();) {
        size_t e = text.find('\n', b);
        if (e == std::string::npos)
            e = text.size();
        std::string line = text.substr(b, e - b);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        c.Lines.push_back(std::move(line));
        b = e + 1;
    }
    for (size_t i = 0; i < c.Lines.size(); ++i) {
        std::string t = Trim(c.Lines[i]);
        if (t.empty() || t[0] == ';')
            continue;
        // Any trimmed line bracketed at both ends is a header; it closes the previous section at
        // its own line, and a new section's End starts at the line count, so the last section runs
        // to the end of the file.
        if (t.front() == '[' && t.back() == ']') {
            if (!c.Sections.empty())
                c.Sections.back().End = i;
            c.Sections.push_back({Trim(t.substr(1, t.size() - 2)), i, c.Lines.size(), {}});
            continue;
        }
        size_t eq = t.find('=');
        // Lines without '=' and keys above the first header stay in Lines but belong to no
        // section.
        if (eq == std::string::npos || c.Sections.empty())
            continue;
        // Splits at the first '=', so "x = a=b" gives name "x" and value "a=b".
        c.Sections.back().Entries.push_back({Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)), i});
    }
    return c;
}

void TIniFile::Save(const std::vector<std::string>& Lines) const
{
    std::ofstream f(FFileName, std::ios::binary | std::ios::trunc);
    for (const std::string& line : Lines)
        f << line << "\r\n";
    // A file that failed to open leaves the stream failed too, so that case also throws here.
    if (!f.flush())
        throw EIniFileException("Unable to write to " + FFileName);
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) const
{
    auto c = Load();
    auto s = FindNamed(c.Sections, Section);
    if (s == c.Sections.end())
        return Default;
    auto e = FindNamed(s->Entries, Ident);
    return e == s->Entries.end() ? Default : e->Value;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value)
{
    // Checked before loading, so a refused write leaves the file as it was; a break would split
    // the line, and an '=' in the name would read back as another key.
    if (HasLineBreak(Section) || HasLineBreak(Ident) || HasLineBreak(Value))
        throw EIniFileException("A line break cannot be written to " + FFileName);
    if (Ident.find('=') != std::string::npos)
        throw EIniFileException("The name \"" + Ident + "\" cannot be written to " + FFileName);
    auto c = Load();
    auto s = FindNamed(c.Sections, Section);
    if (s == c.Sections.end()) {
        // A blank line keeps the new section apart from nonblank last content.
        if (!c.Lines.empty() && !Trim(c.Lines.back()).empty())
            c.Lines.push_back("");
        c.Lines.push_back("[" + Section + "]");
        c.Lines.push_back(Ident + "=" + Value);
    } else if (auto e = FindNamed(s->Entries, Ident); e != s->Entries.end()) {
        // The name keeps its case from the file, and the whole line is rebuilt, so any indentation
        // on it is lost.
        c.Lines[e->Line] = e->Name + "=" + Value;
    } else {
        // The key goes right after the section's last key, or after its header, so comments and
        // blanks below them stay below.
        size_t at = s->Entries.empty() ? s->Line + 1 : s->Entries.back().Line + 1;
        c.Lines.insert(c.Lines.begin() + ptrdiff_t(at), Ident + "=" + Value);
    }
    Save(c.Lines);
}

int TIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) const
{
    std::string v = ReadString(Section, Ident, "");
    if (v.empty())
        return Default;
    const char* p = v.c_str();
    int base = 10;
    if (*p == '$') {
        ++p;
        base = 16;
    } else if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        p += 2;
        base = 16;
    }
    char* end = nullptr;
    errno = 0;
    const long long r = std::strtoll(p, &end, base);
    // The whole text must be the number: "12ab", a bare "$" or an overflow gives Default.
    if (errno == ERANGE || !end || *end != 0 || end == p)
        return Default;
    // Hexadecimal is a 32-bit pattern; decimal must be an int.
    if (base == 16 ? (r < INT_MIN || r > UINT32_MAX) : (r < INT_MIN || r > INT_MAX))
        return Default;
    // "$FFFFFFFF" is 4294967295, inside the 32-bit pattern, and becomes -1; decimal "4294967295"
    // already returned Default.
    return int(uint32_t(r));
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value)
{
    WriteString(Section, Ident, std::to_string(Value));
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const
{
    // Any nonzero integer is true; text that is no integer gives Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& Section) const
{
    auto c = Load();
    return FindNamed(c.Sections, Section) != c.Sections.end();
}

bool TIniFile::ValueExists(const std::string& Section, const std::string& Ident) const
{
    auto c = Load();
    auto s = FindNamed(c.Sections, Section);
    return s != c.Sections.end() && FindNamed(s->Entries, Ident) != s->Entries.end();
}

std::vector<std::string> TIniFile::ReadSection(const std::string& Section) const
{
    std::vector<std::string> out;
    auto c = Load();
    if (auto s = FindNamed(c.Sections, Section); s != c.Sections.end())
        for (const auto& e : s->Entries)
            out.push_back(e.Name);
    return out;
}

std::vector<std::string> TIniFile::ReadSections() const
{
    std::vector<std::string> out;
    for (const auto& s : Load().Sections)
        out.push_back(s.Name);
    return out;
}

void TIniFile::EraseSection(const std::string& Section)
{
    auto c = Load();
    // From the last, so the earlier sections' line numbers hold.
    for (auto s = c.Sections.rbegin(); s != c.Sections.rend(); ++s) {
        if (!SameText(s->Name, Section))
            continue;
        // A section runs from its header up to the next header, taking its comments and trailing
        // blank lines with it.
        size_t from = s->Line, to = std::min(s->End, c.Lines.size());
        // The last section takes the blank lines that kept it apart with it.
        if (to == c.Lines.size())
            while (from > 0 && Trim(c.Lines[from - 1]).empty())
                --from;
        c.Lines.erase(c.Lines.begin() + ptrdiff_t(from), c.Lines.begin() + ptrdiff_t(to));
    }
    // The file is written back even when no section matched.
    Save(c.Lines);
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident)
{
    auto c = Load();
    auto s = FindNamed(c.Sections, Section);
    if (s == c.Sections.end())
        return;
    // Going backwards keeps the earlier entries' line numbers valid; every duplicate of the key in
    // that first matching section is erased.
    for (auto e = s->Entries.rbegin(); e != s->Entries.rend(); ++e)
        if (SameText(e->Name, Ident))
            c.Lines.erase(c.Lines.begin() + ptrdiff_t(e->Line));
    Save(c.Lines);
}

}  // namespace dcs
