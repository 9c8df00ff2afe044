// The library loader: a library copied into the machine under Windows names is found by its
// full path or by its bare name in each folder of the search order, told of attach and detach
// once, and asked for its exports.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "winsim/testing.h"
#include "winsim/testing_modules.h"
#include "winsim/win32.h"

// The process environment comes with the files area; without it there is no PATH to search.
WINSIM_EXTERN_C __attribute__((weak)) BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);

namespace {

using winsim::testing::TestMachine;

class Loader : public ::testing::Test {
 protected:
  ~Loader() override { winsim::SetApplicationPath(u"C:\\Windows\\System32\\zemahost.exe"); }

  // Copies the test library (or `library`) to `folder` (relative to drive C) as `name`.
  void Install(const std::string& folder, const std::string& name, const char* library = ZEMA_TEST_LIBRARY) {
    auto target = machine_.root() / "drive/c" / folder;
    std::filesystem::create_directories(target);
    std::filesystem::copy_file(library, target / name, std::filesystem::copy_options::overwrite_existing);
  }

  std::u16string FileName(HMODULE module) {
    WCHAR buffer[MAX_PATH];
    DWORD length = GetModuleFileNameW(module, buffer, MAX_PATH);
    return std::u16string(buffer, length);
  }

  // DllMain's calls so far, as "reason" lines.
  std::vector<DWORD> DllMainCalls() {
    std::ifstream log(machine_.root() / "dllmain.log");
    std::vector<DWORD> reasons;
    DWORD reason;
    std::string handle;
    while (log >> reason >> handle) reasons.push_back(reason);
    return reasons;
  }

  TestMachine machine_;
};

struct SearchCase {
  const char* name;
  std::vector<std::string> installed;  // folders (under C:\) holding kfix.dll
  const char16_t* load;
  DWORD flags;
  const char16_t* expected;  // the path it loads from; null when it is not found
};

class LoaderSearch : public Loader, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(LoaderSearch, FindsTheLibraryWhereWindowsWould) {
  winsim::SetApplicationPath(u"C:\\App\\host.exe");
  for (auto& folder : GetParam().installed) Install(folder, "kfix.dll");
  HMODULE module = LoadLibraryExW(GetParam().load, nullptr, GetParam().flags);
  if (!GetParam().expected) {
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    return;
  }
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(FileName(module), GetParam().expected);
  EXPECT_TRUE(FreeLibrary(module));
}

INSTANTIATE_TEST_SUITE_P(
    Places, LoaderSearch,
    ::testing::Values(
        SearchCase{"ApplicationFolder", {"App"}, u"kfix", 0, u"C:\\App\\kfix.dll"},
        // The name keeps the spelling the caller gave, as Windows reports it.
        SearchCase{"System32", {"Windows/System32"}, u"KFIX.DLL", 0, u"C:\\Windows\\System32\\KFIX.DLL"},
        SearchCase{"WindowsFolder", {"Windows"}, u"kfix.dll", 0, u"C:\\Windows\\kfix.dll"},
        SearchCase{"ApplicationFolderFirst", {"Windows/System32", "App"}, u"kfix.dll", 0, u"C:\\App\\kfix.dll"},
        SearchCase{"System32BeforeWindows", {"Windows", "Windows/System32"}, u"kfix", 0,
                   u"C:\\Windows\\System32\\kfix.dll"},
        SearchCase{"OnlySystem32WhenAsked", {"App", "Windows/System32"}, u"kfix.dll", LOAD_LIBRARY_SEARCH_SYSTEM32,
                   u"C:\\Windows\\System32\\kfix.dll"},
        SearchCase{"System32OnlyMissesOthers", {"App"}, u"kfix.dll", LOAD_LIBRARY_SEARCH_SYSTEM32, nullptr},
        SearchCase{"FullPath",
                   {"Windows/System32/spool/drivers/x64/3"},
                   u"c:\\windows\\system32\\SPOOL\\drivers\\x64\\3\\kfix.dll",
                   LOAD_WITH_ALTERED_SEARCH_PATH,
                   u"C:\\windows\\system32\\SPOOL\\drivers\\x64\\3\\kfix.dll"},
        SearchCase{"FullPathIsNotSearched", {"App"}, u"C:\\Other\\kfix.dll", 0, nullptr},
        SearchCase{"OtherFoldersAreNotSearched", {"Other"}, u"kfix.dll", 0, nullptr},
        SearchCase{"TrailingDotMeansNoExtension", {"App"}, u"kfix.", 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loader, PathFoldersComeAfterTheSystemFolders) {
  if (!SetEnvironmentVariableW) GTEST_SKIP() << "no process environment in this build";
  Install("Tools/Lib", "kfix.dll");
  Install("Other", "kfix.dll");
  ASSERT_TRUE(SetEnvironmentVariableW(u"PATH", u"C:\\Missing;;C:\\Tools\\Lib;C:\\Other"));
  HMODULE module = LoadLibraryW(u"kfix.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(FileName(module), u"C:\\Tools\\Lib\\kfix.dll");
  FreeLibrary(module);
  Install("Windows", "kfix.dll");
  module = LoadLibraryW(u"kfix.dll");
  EXPECT_EQ(FileName(module), u"C:\\Windows\\kfix.dll");
  FreeLibrary(module);
  // Only the default order reads PATH.
  EXPECT_EQ(LoadLibraryExW(u"kfix.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS), nullptr);
  SetEnvironmentVariableW(u"PATH", nullptr);
}

TEST_F(Loader, DllMainSeesAttachOnTheFirstLoadAndDetachOnTheLastFree) {
  Install("Windows/System32", "kfix.dll");
  HMODULE first = LoadLibraryW(u"kfix.dll");
  ASSERT_NE(first, nullptr);
  HMODULE second = LoadLibraryW(u"C:\\Windows\\System32\\KFIX.dll");
  EXPECT_EQ(second, first);
  EXPECT_EQ(GetModuleHandleW(u"kfix"), first);
  EXPECT_EQ(GetModuleHandleW(u"C:\\Windows\\System32\\kfix.dll"), first);
  EXPECT_EQ(DllMainCalls(), (std::vector<DWORD>{DLL_PROCESS_ATTACH}));

  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(DllMainCalls(), (std::vector<DWORD>{DLL_PROCESS_ATTACH}));
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(DllMainCalls(), (std::vector<DWORD>{DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH}));
  EXPECT_EQ(GetModuleHandleW(u"kfix.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(FreeLibrary(first));
}

TEST_F(Loader, ALibraryLoadedAsDataIsNotStarted) {
  Install("Windows/System32", "kres.dll");
  HMODULE data = LoadLibraryExW(u"kres.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(DllMainCalls().empty());
  HMODULE code = LoadLibraryW(u"kres.dll");
  EXPECT_EQ(code, data);
  EXPECT_EQ(DllMainCalls(), (std::vector<DWORD>{DLL_PROCESS_ATTACH}));
  FreeLibrary(code);
  FreeLibrary(data);
  EXPECT_EQ(DllMainCalls(), (std::vector<DWORD>{DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH}));
}

TEST_F(Loader, ARefusingDllMainFailsTheLoadAndIsToldToDetach) {
  Install("Windows/System32", "kfix.dll");
  std::ofstream(machine_.root() / "refuse_attach") << "";
  EXPECT_EQ(LoadLibraryW(u"kfix.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(DllMainCalls(), (std::vector<DWORD>{DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH}));
  EXPECT_EQ(GetModuleHandleW(u"kfix.dll"), nullptr);
}

TEST_F(Loader, GetProcAddressFindsExportsByNameOnly) {
  Install("Windows/System32", "kfix.dll");
  HMODULE module = LoadLibraryA("kfix.dll");
  ASSERT_NE(module, nullptr);
  auto answer = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "FixtureAnswer")));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(1))), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  FreeLibrary(module);
}

TEST_F(Loader, FilesThatAreNoLibraryAreRefused) {
  std::filesystem::create_directories(machine_.root() / "drive/c/Windows/System32");
  std::ofstream(machine_.root() / "drive/c/Windows/System32/broken.dll") << "MZ not an ELF object";
  EXPECT_EQ(LoadLibraryW(u"broken.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  EXPECT_EQ(LoadLibraryW(u""), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Loader, TheHostProgramIsAModuleToo) {
  winsim::SetApplicationPath(u"C:\\Program Files\\Zema\\app.exe");
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"APP.EXE"), program);
  EXPECT_EQ(FileName(nullptr), u"C:\\Program Files\\Zema\\app.exe");
  EXPECT_EQ(FileName(program), u"C:\\Program Files\\Zema\\app.exe");
  // The host program's own exports are found through it.
  EXPECT_NE(GetProcAddress(nullptr, "LoadLibraryW"), nullptr);
}

// A library that asks to stay loaded, freed for the last time, then something done to it (or
// nothing) and the library loaded again: whether it was let go (told of its detach), and whether
// the load mapped its file anew and which build it answers from.
struct KeptCase {
  const char* name;
  void (*act)(winsim::testing::TestMachine& machine, const std::filesystem::path& file);
  bool let_go_by_the_act;  // told of its detach by the act itself, before the next load
  bool mapped_anew;
  int answer;
};

class KeptLibrary : public Loader, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptLibrary, StaysLoadedWhileItsFileIsUnchanged) {
  const KeptCase& c = GetParam();
  Install("Windows/System32", "kstay.dll", ZEMA_TEST_KEPT_LIBRARY_1);
  HMODULE first = LoadLibraryW(u"C:\\Windows\\System32\\kstay.dll");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(FreeLibrary(first));
  // Freed by every caller: gone for the process, but not told of a detach.
  EXPECT_EQ(GetModuleHandleW(u"kstay.dll"), nullptr);
  EXPECT_EQ(DllMainCalls(), (std::vector<DWORD>{DLL_PROCESS_ATTACH}));

  c.act(machine_, machine_.root() / "drive/c/Windows/System32/kstay.dll");
  EXPECT_EQ(DllMainCalls(), c.let_go_by_the_act ? (std::vector<DWORD>{DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH})
                                                : (std::vector<DWORD>{DLL_PROCESS_ATTACH}));
  const std::uint64_t mappings = winsim::testing::LibraryMappings();
  HMODULE again = LoadLibraryW(u"C:\\Windows\\System32\\kstay.dll");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(winsim::testing::LibraryMappings() - mappings, c.mapped_anew ? 1u : 0u);
  // Each build is told of one attach; a library taken back is told of none.
  EXPECT_EQ(DllMainCalls(), c.mapped_anew ? (std::vector<DWORD>{DLL_PROCESS_ATTACH, DLL_PROCESS_DETACH, DLL_PROCESS_ATTACH})
                                          : (std::vector<DWORD>{DLL_PROCESS_ATTACH}));
  auto answer = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(again, "FixtureAnswer")));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), c.answer);
  EXPECT_TRUE(FreeLibrary(again));
}

INSTANTIATE_TEST_SUITE_P(
    Acts, KeptLibrary,
    ::testing::Values(
        KeptCase{"Unchanged", [](winsim::testing::TestMachine&, const std::filesystem::path&) {}, false, false, 1},
        // Replaced by a new file: the old library keeps its mapping of the old file until let go.
        KeptCase{"FileReplaced",
                 [](winsim::testing::TestMachine&, const std::filesystem::path& file) {
                   std::filesystem::remove(file);
                   std::filesystem::copy_file(ZEMA_TEST_KEPT_LIBRARY_2, file);
                 },
                 false, true, 2},
        // Opened to be written in place: let go before a byte of its mapping can change.
        KeptCase{"FileOpenedForWriting",
                 [](winsim::testing::TestMachine&, const std::filesystem::path&) {
                   HANDLE file = CreateFileW(u"C:\\Windows\\System32\\kstay.dll", GENERIC_WRITE, 0, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                   EXPECT_NE(file, INVALID_HANDLE_VALUE);
                   CloseHandle(file);
                 },
                 true, true, 1},
        KeptCase{"MachineChanged",
                 [](winsim::testing::TestMachine& machine, const std::filesystem::path&) {
                   machine.SetProfile(winsim::MachineProfile{});
                 },
                 true, true, 1}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

struct TruncationCase {
  DWORD size;
  DWORD result;
  const char16_t* text;
  DWORD error;
};

class ModuleFileName : public Loader, public ::testing::WithParamInterface<TruncationCase> {};

TEST_P(ModuleFileName, TruncatesToTheBufferWithATerminator) {
  winsim::SetApplicationPath(u"C:\\A\\app.exe");  // 12 characters
  WCHAR buffer[32];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, GetParam().size), GetParam().result);
  EXPECT_EQ(GetLastError(), GetParam().error);
  EXPECT_EQ(std::u16string(buffer), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModuleFileName,
                         ::testing::Values(TruncationCase{32, 12, u"C:\\A\\app.exe", ERROR_SUCCESS},
                                           TruncationCase{13, 12, u"C:\\A\\app.exe", ERROR_SUCCESS},
                                           TruncationCase{12, 12, u"C:\\A\\app.ex", ERROR_INSUFFICIENT_BUFFER},
                                           TruncationCase{4, 4, u"C:\\", ERROR_INSUFFICIENT_BUFFER}));

}  // namespace
