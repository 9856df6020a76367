// The bytes an X desktop's settings manager publishes (XSETTINGS), written as a test
// wants them: either byte order, any settings in any order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dcs {

struct TXSetting {
    enum TType : uint8_t {
        Integer = 0,
        String = 1,
        Colour = 2
    } Type;
    std::string Name;
    std::string Value;  // a string's text; an integer's 4 bytes or a colour's 8, as written
};

inline std::string XSettingsBytes(bool MsbFirst, const std::vector<TXSetting>& Settings)
{
    std::string out;
    auto card = [&](uint32_t V, int Bytes) {
        for (int i = 0; i < Bytes; ++i)
            out += char(V >> (8 * (MsbFirst ? Bytes - 1 - i : i)));
    };
    auto pad = [&] { out.append((4 - out.size() % 4) % 4, '\0'); };
    out += char(MsbFirst ? 1 : 0);
    out.append(3, '\0');
    card(7, 4);  // the serial
    card(uint32_t(Settings.size()), 4);
    for (const TXSetting& s : Settings) {
        out += char(s.Type);
        out += '\0';
        card(uint32_t(s.Name.size()), 2);
        out += s.Name;
        pad();
        card(3, 4);  // the serial of its last change
        if (s.Type == TXSetting::String)
            card(uint32_t(s.Value.size()), 4);
        out += s.Value;
        pad();
    }
    return out;
}

}  // namespace dcs
