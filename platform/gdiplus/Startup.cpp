#include "platform/gdiplus/GdiPlus.h"

#include <cstdlib>
#include <mutex>
#include <set>

namespace dcs::gdiplus {
namespace {

// Made at the first call and never freed: other modules start and shut the engine down
// while the program's modules are initialised and finalised, in an order no one sets.
struct TEngineState {
    std::mutex Lock;
    std::set<uintptr_t> Tokens;  // one per start-up not yet shut down
    uintptr_t NextToken = 1;
};

TEngineState& State()
{
    static auto* s = new TEngineState;
    return *s;
}

Status Hook(uintptr_t* token)
{
    if (!token)
        return InvalidParameter;
    *token = 1;
    return Ok;
}

void Unhook(uintptr_t) {}

}  // namespace

Status GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    if (input->SuppressBackgroundThread && !output)
        return InvalidParameter;
    if (output) {
        output->NotificationHook = Hook;
        output->NotificationUnhook = Unhook;
    }
    TEngineState& st = State();
    std::lock_guard<std::mutex> lock(st.Lock);
    *token = st.NextToken++;
    st.Tokens.insert(*token);
    return Ok;
}

void GdiplusShutdown(uintptr_t token)
{
    TEngineState& st = State();
    std::lock_guard<std::mutex> lock(st.Lock);
    st.Tokens.erase(token);  // an unknown or repeated token changes nothing
}

void* GdipAlloc(size_t size)
{
    {
        TEngineState& st = State();
        std::lock_guard<std::mutex> lock(st.Lock);
        if (st.Tokens.empty())
            return nullptr;
    }
    return std::calloc(1, size ? size : 1);
}

void GdipFree(void* ptr) { std::free(ptr); }

}  // namespace dcs::gdiplus
