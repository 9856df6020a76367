/*
 * Builds the registry that maps entry names to functions. At start-up it loads the external
 * libraries and runs every module registration function listed in DspModules.inc. For each entry,
 * Add looks up an export, chosen by the name's prefix, and stores either the export or the
 * fallback in the typed global. One shared RegistryState holds the handles, the entries, a name
 * index and every definition. The definitions let ReleaseLibraries put entries back on their
 * fallbacks before the libraries are freed.
 */
#include "dsp/Registry.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace dcs {

// The first inclusion declares each module function and the second takes their addresses, so the
// two lists cannot drift apart.
#define DCS_DSP_MODULE(fn) void fn(DspRegistrar&);
#include "dsp/DspModules.inc"
#undef DCS_DSP_MODULE

namespace {

constexpr DspModuleFn kModules[] = {
#define DCS_DSP_MODULE(fn) &fn,
#include "dsp/DspModules.inc"
#undef DCS_DSP_MODULE
};

struct RegistryState {
    HMODULE imageLibrary = nullptr;   // "vpi-5.1.dll"
    HMODULE colorLibrary = nullptr;   // "vpcc-5.1.dll"
    HMODULE signalLibrary = nullptr;  // "vps-5.1.dll"
    HMODULE coreLibrary = nullptr;    // "vpcore-5.1.dll"
    std::vector<DspEntryInfo> entries;
    std::unordered_map<std::string, std::size_t> index;
    std::vector<const DspEntryDef*> defs;  // every registration, to put entries back
};

// A function-local static is built on first use, so start-up running during static initialisation
// finds it ready whatever the initialisation order.
RegistryState& State()
{
    static RegistryState state;
    return state;
}

std::once_flag gStartOnce;

DspProc Lookup(const char* name)
{
    // Names starting with "vpi" search the image and then the colour library, "vps" names the
    // signal library, and all others, such as vpGetCpuType, the core library.
    if (std::strncmp(name, "vpi", 3) == 0)
        return LookupImageFunction(name);
    if (std::strncmp(name, "vps", 3) == 0)
        return LookupSignalFunction(name);
    return LookupCoreFunction(name);
}

void RunStartup()
{
    RegistryState& s = State();
    // The handles are stored before any module runs, because Lookup reads them during
    // registration.
    s.imageLibrary = LoadLibrary("vpi-5.1.dll");
    s.colorLibrary = LoadLibrary("vpcc-5.1.dll");
    s.signalLibrary = LoadLibrary("vps-5.1.dll");
    s.coreLibrary = LoadLibrary("vpcore-5.1.dll");
    DspRegistrar registrar;
    // Modules run in kModules order. A name registered again later takes the later registration's
    // function.
    for (DspModuleFn module : kModules)
        module(registrar);
}

// Runs at program load, before main and before any thread, so the registry is complete
// and read-only by the time anything calls through it concurrently.
[[maybe_unused]] const bool gStartedAtLoad = (DspStartup(), true);

}  // namespace

void DspRegistrar::Add(std::span<const DspEntryDef> entries)
{
    RegistryState& s = State();
    for (const DspEntryDef& def : entries) {
        const DspProc external = Lookup(def.name);
        const DspProc stored = def.assign(external);
        // Every definition is kept, repeats included, so that resetting calls each assign.
        s.defs.push_back(&def);
        // try_emplace keeps a name's first position. A repeat overwrites that slot in place, so
        // each name appears once.
        const auto [it, added] = s.index.try_emplace(def.name, s.entries.size());
        if (added)
            s.entries.push_back({def.name, stored, external != nullptr});
        else
            s.entries[it->second] = {def.name, stored, external != nullptr};
    }
}

void DspStartup() { std::call_once(gStartOnce, RunStartup); }

DspProc DspLookup(const char* name)
{
    // Start-up runs first, so a lookup made before static initialisation has reached it still sees
    // filled entries.
    DspStartup();
    if (!name)
        return nullptr;
    const RegistryState& s = State();
    const auto it = s.index.find(name);
    return it == s.index.end() ? nullptr : s.entries[it->second].function;
}

std::vector<DspEntryInfo> DspRegisteredEntries()
{
    DspStartup();
    return State().entries;
}

DspProc LookupSignalFunction(const char* name) { return GetProcAddress(State().signalLibrary, name); }

DspProc LookupImageFunction(const char* name)
{
    const RegistryState& s = State();
    // A name the image library lacks is tried in the colour library.
    if (DspProc p = GetProcAddress(s.imageLibrary, name))
        return p;
    return GetProcAddress(s.colorLibrary, name);
}

DspProc LookupCoreFunction(const char* name) { return GetProcAddress(State().coreLibrary, name); }

namespace {

void ReleaseLibraries(bool includingCore)
{
    RegistryState& s = State();
    for (const DspEntryDef* def : s.defs)
        s.entries[s.index.at(def->name)] = {def->name, def->assign(nullptr), false};
    for (HMODULE* lib : {&s.colorLibrary, &s.imageLibrary, &s.signalLibrary, &s.coreLibrary}) {
        // Only a restart for tests frees the core library.
        if (lib == &s.coreLibrary && !includingCore)
            continue;
        if (*lib)
            FreeLibrary(*lib);
        *lib = nullptr;
    }
}

}  // namespace

void DspShutdown()
{
    // Start-up runs first, so release can't precede or overlap it.
    DspStartup();
    ReleaseLibraries(false);
}

void DspRestartForTesting()
{
    DspStartup();
    ReleaseLibraries(true);
    RegistryState& s = State();
    // RunStartup only appends, so without clearing, defs would collect duplicates and the index
    // would keep stale positions.
    s.entries.clear();
    s.index.clear();
    s.defs.clear();
    RunStartup();
}

// ---- the signal loader's core entry ---------------------------------------------------

namespace fallback {
int vpGetCpuType() { return 0; }
}  // namespace fallback

namespace {
constexpr DspEntryDef kCoreEntry[] = {DCS_DSP_ENTRY(vpGetCpuType)};
}  // namespace

void RegisterCoreEntry(DspRegistrar& r) { r.Add(kCoreEntry); }

}  // namespace dcs
