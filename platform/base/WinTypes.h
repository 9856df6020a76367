// The scalar type names of the desktop API that the message core, the window layer, the
// drawing layer and the sound layer are written against, named once so that all of them
// mean the same types.
#pragma once

#include <cstdint>

namespace dcs {

using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using UINT_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HWND = std::uintptr_t;

} // namespace dcs
