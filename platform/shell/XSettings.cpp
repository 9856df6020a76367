#include "platform/shell/XSettings.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace dcs {

namespace {

// The connection whose errors the reader takes; another connection's go to the handler
// that was there before.
Display* gReading = nullptr;
bool gFailed = false;
XErrorHandler gPrevious = nullptr;

int OnXError(Display* D, XErrorEvent* E)
{
    if (D == gReading) {
        gFailed = true;
        return 0;
    }
    return gPrevious ? gPrevious(D, E) : 0;
}

}  // namespace

std::string ReadXSettingsOf(Display* D, unsigned long Owner)
{
    // The owner may go away between the question who owns the selection and the read of
    // its property: the read then fails with an error, which Xlib's default handler would
    // make the end of the process.
    const Atom settings = XInternAtom(D, "_XSETTINGS_SETTINGS", False);
    gReading = D;
    gFailed = false;
    gPrevious = XSetErrorHandler(OnXError);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // At most 1 MiB: a desktop's settings take a few kilobytes.
    const int status = XGetWindowProperty(D, Owner, settings, 0, 1L << 18, False, AnyPropertyType, &type, &format,
                                          &items, &after, &data);
    XSync(D, False);
    XSetErrorHandler(gPrevious);
    gReading = nullptr;
    std::string bytes;
    if (status == Success && !gFailed && data && type == settings && format == 8)
        bytes.assign(reinterpret_cast<const char*>(data), items);
    if (data)
        XFree(data);
    return bytes;
}

std::string ReadXSettings()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(d));
    const Window owner = XGetSelectionOwner(d, XInternAtom(d, selection.c_str(), False));
    std::string bytes = owner == None ? std::string() : ReadXSettingsOf(d, owner);
    XCloseDisplay(d);
    return bytes;
}

std::optional<std::string> XSettingsString(std::string_view Data, std::string_view Name)
{
    // A header of byte order, serial and count; then each setting: type, name, the serial
    // of its last change and its value, the name and a string value padded to 4 bytes.
    if (Data.size() < 12 || uint8_t(Data[0]) > 1)
        return std::nullopt;
    const bool msbFirst = Data[0] == 1;
    auto card = [&](size_t At, int Bytes) {
        uint32_t v = 0;
        for (int i = 0; i < Bytes; ++i) {
            const uint32_t b = uint8_t(Data[At + size_t(msbFirst ? i : Bytes - 1 - i)]);
            v = v << 8 | b;
        }
        return v;
    };
    auto padded = [](uint64_t Length) { return (Length + 3) / 4 * 4; };
    // Every setting takes at least 12 bytes, so the count cannot keep the loop past the
    // data's end.
    const uint32_t count = card(8, 4);
    uint64_t at = 12;
    for (uint32_t i = 0; i < count; ++i) {
        if (Data.size() - at < 4)
            return std::nullopt;
        const uint8_t type = uint8_t(Data[at]);
        const uint32_t nameLength = card(at + 2, 2);
        const uint64_t nameAt = at + 4;
        at = nameAt + padded(nameLength) + 4;
        if (at > Data.size())
            return std::nullopt;
        const bool named = Data.substr(nameAt, nameLength) == Name;
        switch (type) {
        case 0:  // an integer
        case 2:  // a colour: four 16-bit channels
            at += type == 0 ? 4 : 8;
            if (at > Data.size())
                return std::nullopt;
            if (named)
                return std::nullopt;
            break;
        case 1: {
            if (Data.size() - at < 4)
                return std::nullopt;
            const uint32_t length = card(at, 4);
            const uint64_t valueAt = at + 4;
            if (Data.size() - valueAt < length)
                return std::nullopt;
            if (named)
                return std::string(Data.substr(valueAt, length));
            at = valueAt + padded(length);
            if (at > Data.size())
                return std::nullopt;
            break;
        }
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace dcs
