/*
 * Checks the dynamic-library layer. It covers how SharedObjectName turns Windows library names
 * into shared-object names, and how LoadLibrary searches the directory in kLibraryPathVariable
 * before the executable's own directory and stops at the first file found. It also checks that
 * every failure returns null or false without writing to standard error.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/base/DynLib.h"
#include "testing/TempPath.h"

namespace dcs {
namespace {

TEST(DynLib, WindowsNamesMapToSharedObjects)
{
    // The cases show the rules. Directories are dropped, and the .dll extension goes in either
    // case while the name keeps its case. An existing lib prefix is not doubled, and a name
    // already ending in .so.6 stays. A bare name gains both prefix and suffix, and empty stays
    // empty.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"vps-5.1.dll", "libvps-5.1.so"},
        {"VPCC-5.1.DLL", "libVPCC-5.1.so"},
        {"C:\\Program Files\\x\\vpi-5.1.dll", "libvpi-5.1.so"},
        {"libfoo.dll", "libfoo.so"},
        {"libm.so.6", "libm.so.6"},
        {"bar", "libbar.so"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SharedObjectName(c.in), c.out) << c.in;
}

class DynLibSearch : public ::testing::Test {
protected:
    void SetOverride(const std::string& dir) { ::setenv(kLibraryPathVariable, dir.c_str(), 1); }
    // Unsetting after each test keeps the override from reaching later tests, which the
    // executable-directory test relies on.
    void TearDown() override { ::unsetenv(kLibraryPathVariable); }
};

TEST_F(DynLibSearch, FindsTheLibraryInTheOverrideDirectoryAndItsExports)
{
    EXPECT_EQ(LoadLibrary("dcsprobe-1.0.dll"), nullptr);  // not on any normal path
    SetOverride(DCS_PROBE_DIR);
    HMODULE lib = LoadLibrary("dcsprobe-1.0.dll");
    ASSERT_NE(lib, nullptr);
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(lib, "dcs_probe_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(lib, "dcs_probe_missing"), nullptr);
    EXPECT_EQ(GetProcAddress(lib, nullptr), nullptr);
    EXPECT_TRUE(FreeLibrary(lib));
}

TEST_F(DynLibSearch, FailuresAreSilentNulls)
{
    const std::filesystem::path dir = std::filesystem::path(TempPath("dynlib_corrupt"));
    std::filesystem::create_directories(dir);
    // The literal is split because \x7f followed directly by E and F would read as one longer hex
    // escape. The file starts like an ELF object but holds nothing loadable.
    std::ofstream(dir / "libcorrupt-1.0.so") << "\x7f"
                                                "ELF but nothing more";
    SetOverride(dir.string());

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadLibrary("corrupt-1.0.dll"), nullptr);
    EXPECT_EQ(LoadLibrary("absent-1.0.dll"), nullptr);
    EXPECT_EQ(LoadLibrary(""), nullptr);
    EXPECT_EQ(LoadLibrary((dir / "libcorrupt-1.0.so").string()), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "dcs_probe_answer"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
    // Every failure above stays silent, including the direct path to the broken file.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    std::filesystem::remove_all(dir);
}

TEST_F(DynLibSearch, ExecutableDirectoryComesAfterTheOverrideDirectory)
{
    namespace fs = std::filesystem;
    const fs::path besideExe = fs::path(ExecutableDirectory()) / "libdcsprobe-beside.so";
    fs::copy_file(fs::path(DCS_PROBE_DIR) / "libdcsprobe-1.0.so", besideExe, fs::copy_options::overwrite_existing);

    // No override is set at this point, so the copy beside the executable is the one found.
    HMODULE lib = LoadLibrary("dcsprobe-beside.dll");
    EXPECT_NE(lib, nullptr);
    FreeLibrary(lib);

    // The first file found is the one loaded, even when it turns out to be broken.
    const fs::path dir = fs::path(TempPath("dynlib_shadow"));
    fs::create_directories(dir);
    std::ofstream(dir / "libdcsprobe-beside.so") << "garbage";
    SetOverride(dir.string());
    EXPECT_EQ(LoadLibrary("dcsprobe-beside.dll"), nullptr);

    fs::remove_all(dir);
    fs::remove(besideExe);
}

TEST(DynLib, ExecutableDirectoryIsAbsolute)
{
    const std::string dir = ExecutableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

}  // namespace
}  // namespace dcs
