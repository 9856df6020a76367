// The settings an X desktop publishes for its programs (XSETTINGS): the window that owns
// the selection _XSETTINGS_S<screen> holds them, all in one property of its own, as a
// list of named integers, strings and colours. The desktop's settings daemon writes them;
// any program on the display could, so the bytes are read as untrusted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct _XDisplay;

namespace dcs {

// The settings property of the default screen of $DISPLAY as it is now, as bytes; empty
// when there is no display or no owner. Opens and closes a connection of its own. GUI
// thread only: while it reads, it replaces the process's X error handler (passing on the
// errors of other connections), so that an owner gone meanwhile is not fatal.
std::string ReadXSettings();

// The settings property of the window Owner on the connection D, as bytes; empty when
// the window has none, or is gone before it is read. Replaces the X error handler while
// it reads, as ReadXSettings. GUI thread only.
std::string ReadXSettingsOf(_XDisplay* D, unsigned long Owner);

// The string setting Name in the settings bytes Data; none when it is absent, is no
// string, or the bytes end before it is read whole.
std::optional<std::string> XSettingsString(std::string_view Data, std::string_view Name);

}  // namespace dcs
