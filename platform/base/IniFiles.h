// INI files: sections of "name=value" lines, names matched without regard to case. Every
// write goes to the file at once and changes only the lines it concerns: comments, blank
// lines and lines before the first section stay. Reads see the file as it is on disk. A
// missing file reads as empty, and so does a name that is no regular file (read without
// waiting); one that cannot be written raises EIniFileException.
#pragma once

#include "platform/base/Interfaces.h"
#include "platform/base/SysUtils.h"

#include <string>
#include <vector>

namespace dcs {

DCS_DECLARE_EXCEPTION(EIniFileException, Exception);

class TIniFile : public TObject {
public:
    explicit TIniFile(std::string FileName);

    const std::string& FileName() const { return FFileName; }
    std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) const;
    // A section, name or value that holds a line break (it would make lines of its own)
    // or a name that holds "=" raises EIniFileException and leaves the file unchanged.
    void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
    // A value that is no integer reads as Default: decimal within the range of int, or
    // hexadecimal ($ or 0x) of at most 32 bits, read as that bit pattern ($FFFFFFFF is -1).
    int ReadInteger(const std::string& Section, const std::string& Ident, int Default) const;
    void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
    // "0" is false, any other integer true; anything else reads as Default.
    bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
    bool SectionExists(const std::string& Section) const;
    bool ValueExists(const std::string& Section, const std::string& Ident) const;
    std::vector<std::string> ReadSection(const std::string& Section) const;  // the names
    std::vector<std::string> ReadSections() const;
    void EraseSection(const std::string& Section);
    void DeleteKey(const std::string& Section, const std::string& Ident);

private:
    struct TEntry {
        std::string Name, Value;
        size_t Line;
    };
    // A section's lines run from its header to the next header or the end of the file.
    struct TSection {
        std::string Name;
        size_t Line, End;
        std::vector<TEntry> Entries;
    };
    struct TContents {
        std::vector<std::string> Lines;
        std::vector<TSection> Sections;
    };
    TContents Load() const;
    void Save(const std::vector<std::string>& Lines) const;
    std::string FFileName;
};

}  // namespace dcs
