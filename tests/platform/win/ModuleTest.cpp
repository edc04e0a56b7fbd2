// Module loading: name mapping, the folders searched (the requesting module's
// own, then the host's, never the current one), one copy per file with
// counted uses, file names of modules and the question whether a module of a
// given name is mapped.
#include "platform/win/Module.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The canonical form has its symbolic links resolved, so it can be compared with the paths that
// GetModuleFileName reports. canonical throws if the folder does not exist, and it runs during
// static initialization, before the first test. The object also serves below as an address inside
// the test program.
const std::filesystem::path kModules = std::filesystem::canonical(WIN_TEST_MODULE_DIR);

using NextCall = int (*)();
using Load = HMODULE (*)(const char*);

// A ".dll" ending or no ending gives "lib" plus the stem plus ".so", with the case of the stem and
// any folder kept. Names ending in ".arx" or ".so" pass unchanged, and so does ".dll", which has
// no stem to build a name from.
TEST(WinModuleTest, MapsWindowsNamesToLinuxFiles) {
    struct Case {
        const char* windows;
        const char* linux;
    };
    const Case cases[] = {
        {"qeltdll.dll", "libqeltdll.so"},
        {"QELTDLL.DLL", "libQELTDLL.so"},
        {"qeltdll", "libqeltdll.so"},
        {"brq3_13.arx", "brq3_13.arx"},
        {"libfoo.so", "libfoo.so"},
        {"/opt/q/qeltdll.dll", "/opt/q/libqeltdll.so"},
        {".dll", ".dll"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::linuxModuleName(c.windows), c.linux) << c.windows;
}

TEST(WinModuleTest, SearchesTheRequestersFolderThenTheHostsButNeverTheCurrentOne) {
    // The folder list outlives a single test, so it is emptied here and again at the end. A folder
    // left in it would let the first LoadLibrary succeed.
    win::setLibraryFolders({});
    auto previous = std::filesystem::current_path();
    // This folder does hold libxyz.so, so the load below would succeed if the current folder were
    // searched.
    std::filesystem::current_path(kModules);
    EXPECT_EQ(LoadLibrary("xyz.dll"), nullptr) << "loaded from the current folder";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_NE(win::lastLoadError().find("xyz.dll"), std::string::npos);
    std::filesystem::current_path(previous);

    HMODULE requester = LoadLibrary((kModules / "librequester.so").c_str());
    ASSERT_NE(requester, nullptr) << win::lastLoadError();
    auto load = reinterpret_cast<Load>(GetProcAddress(requester, "requesterLoad"));
    ASSERT_NE(load, nullptr);
    // The request is made from code inside librequester.so, so that module's folder is searched.
    // "XYZ.DLL" maps to libXYZ.so, yet the file is libxyz.so, so the match on disk ignores case as
    // well.
    HMODULE byRequester = load("XYZ.DLL");
    ASSERT_NE(byRequester, nullptr) << "the requester's own folder was not searched";
    // The module is already mapped at this point. The bare name still fails for the test program,
    // because the search depends on who asks.
    EXPECT_EQ(LoadLibrary("xyz.dll"), nullptr) << "the requester's folder served another caller";

    // Adding the same folder twice keeps a single entry.
    win::addLibraryFolder(kModules);
    win::addLibraryFolder(kModules);
    EXPECT_EQ(win::libraryFolders().size(), 1u);
    HMODULE byHost = LoadLibrary("xyz.dll");
    EXPECT_EQ(byHost, byRequester) << "one copy serves every loader";
    auto next = reinterpret_cast<NextCall>(GetProcAddress(byHost, "xyzNextCall"));
    ASSERT_NE(next, nullptr);
    // The two handles share one call counter, giving 1 and then 2. A second mapped copy would
    // start again at 1.
    EXPECT_EQ(next(), 1);
    EXPECT_EQ(reinterpret_cast<NextCall>(GetProcAddress(byRequester, "xyzNextCall"))(), 2);

    // Two counted uses: the module stays until both end.
    EXPECT_TRUE(FreeLibrary(byHost));
    EXPECT_TRUE(win::isModuleLoaded("xyz.dll"));
    EXPECT_TRUE(FreeLibrary(byRequester));
    EXPECT_FALSE(win::isModuleLoaded("xyz.dll"));
    EXPECT_FALSE(win::isModuleLoaded("libxyz.so"));
    // Both uses are spent, so a third release must be refused instead of being passed on.
    EXPECT_FALSE(FreeLibrary(byRequester));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(FreeLibrary(requester));
    win::setLibraryFolders({});
}

TEST(WinModuleTest, KnowsLoadedModulesByFileNameInAnyCase) {
    // These checks set the starting point: a later positive answer must come from the load below.
    EXPECT_FALSE(win::isModuleLoaded("probe13.arx"));
    EXPECT_EQ(GetModuleHandle("probe13.arx"), nullptr);
    HMODULE probe = LoadLibrary((kModules / "PROBE13.ARX").c_str());
    ASSERT_NE(probe, nullptr) << win::lastLoadError();
    EXPECT_TRUE(win::isModuleLoaded("probe13.ARX"));
    EXPECT_TRUE(win::isModuleLoaded("/elsewhere/Probe13.arx")) << "only the file name counts";
    // The whole file name is compared, so a shorter name that resembles the loaded one does not
    // match.
    EXPECT_FALSE(win::isModuleLoaded("probe1.arx"));
    // Modules that this facade did not load count too.
    EXPECT_TRUE(win::isModuleLoaded("LIBC.SO.6"));

    EXPECT_EQ(GetModuleHandle("PROBE13.arx"), probe);
    char path[PATH_MAX];
    // The returned length leaves out the terminating NUL. The path shows the name on disk,
    // Probe13.arx, although PROBE13.ARX was requested.
    EXPECT_EQ(GetModuleFileName(probe, path, sizeof path),
              (kModules / "Probe13.arx").string().size());
    EXPECT_EQ(std::string(path), (kModules / "Probe13.arx").string());

    // GetModuleHandle counted no use: one FreeLibrary unmaps the module.
    EXPECT_TRUE(FreeLibrary(probe));
    EXPECT_FALSE(win::isModuleLoaded("probe13.arx"));
    EXPECT_EQ(GetModuleFileName(probe, path, sizeof path), 0u) << "the handle outlived its module";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(WinModuleTest, ReportsFileNamesAndEntriesWithTheWin32Results) {
    char path[PATH_MAX];
    // The link /proc/self/exe names the running program, which is what a null module handle stands
    // for.
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(GetModuleFileName(nullptr, path, sizeof path), program.size());
    EXPECT_EQ(std::string(path), program);
    EXPECT_EQ(GetModuleHandle(nullptr),
              GetModuleHandle(std::filesystem::path(program).filename().c_str()));

    // When the path does not fit, the result is the buffer size, 6, and the buffer holds the first
    // 5 characters and a NUL. The NUL is what makes the std::string built from it below valid.
    char small[6];
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small), program.substr(0, 5));

    HMODULE self = nullptr;
    // The address of kModules lies in the test program. The UNCHANGED_REFCOUNT flag means that no
    // use is counted, so no FreeLibrary follows.
    ASSERT_TRUE(GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                      GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  reinterpret_cast<LPCSTR>(&kModules), &self));
    EXPECT_EQ(self, GetModuleHandle(nullptr));

    HMODULE xyz = LoadLibrary((kModules / "libxyz.so").c_str());
    ASSERT_NE(xyz, nullptr);
    FARPROC entry = GetProcAddress(xyz, "xyzNextCall");
    ASSERT_NE(entry, nullptr);
    HMODULE owner = nullptr;
    // Without the UNCHANGED_REFCOUNT flag this call counts a use, which must be paired with its
    // own FreeLibrary.
    ASSERT_TRUE(GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                  reinterpret_cast<LPCSTR>(entry), &owner));
    EXPECT_EQ(owner, xyz);
    EXPECT_EQ(GetProcAddress(xyz, "noSuchEntry"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // The address of a local variable is no module handle, and it must be refused as a handle, not
    // reported as a missing entry.
    int notAModule = 0;
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(&notAModule), "xyzNextCall"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Two uses: LoadLibrary and the counting GetModuleHandleEx.
    EXPECT_TRUE(FreeLibrary(owner));
    EXPECT_TRUE(win::isModuleLoaded("xyz.dll"));
    EXPECT_TRUE(FreeLibrary(xyz));
    EXPECT_FALSE(win::isModuleLoaded("xyz.dll"));
}

TEST(WinModuleTest, RefusesWhatItCannotLoad) {
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(LoadLibrary((kModules / "missing.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // A file of the right name that is no shared object.
    testing_support::TempDir folder("win-module");
    // The name is found through the mapping from fake.dll to libfake.so, but the loader rejects
    // the content. The error code equals that of a missing file, so the load error text is checked
    // for the file that was tried.
    testing_support::writeFile(folder / "libfake.so", "not an ELF file");
    EXPECT_EQ(LoadLibrary((folder / "fake.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_NE(win::lastLoadError().find("libfake.so"), std::string::npos) << win::lastLoadError();
}

} // namespace
