// zemaexc.dll as another application uses it: loaded through LoadLibraryW, its exports found
// with GetProcAddress, the whole call order run on each sample printer, every failure of the
// frame, and handles opened, queried and closed from eight threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../../built_library.h"
#include "../api_machine.h"
#include "winsim/modules.h"
#include "winsim/testing.h"

namespace zema::testing {
namespace {

constexpr char16_t kLibrary[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaexc.dll";
constexpr char16_t kSecondDriver[] = u"ORVEN pelora TK H4810 ZEMA";
constexpr char16_t kSecondPrinter[] = u"Zema Sample 4810";

struct ApiLibrary {
  std::int32_t (*check)(const char*);
  std::uint32_t (*enable)(const char*);
  std::int32_t (*init)(std::int32_t, const void*);
  std::int32_t (*disable)(std::uint32_t);
  std::uint32_t (*last_error)(std::uint32_t);
  std::int32_t (*get_caps)(std::uint32_t, std::uint32_t, void*);
  std::int32_t (*set_status)(std::uint32_t, std::uint32_t, void*, void*, std::int32_t);
  std::int32_t (*get_status)(std::uint32_t, std::uint32_t, void*, std::uint32_t);
  std::int32_t (*get_devmode)(std::uint32_t, std::int32_t, void*);
  std::int32_t (*save_quality)(std::uint32_t);
  std::int32_t (*restore_quality)(std::uint32_t);
};

class ApiLibraryTest : public ApiMachineTest {
 protected:
  void SetUp() override {
    ApiMachineTest::SetUp();
    ASSERT_TRUE(machine_.InstallDriver(kSecondDriver, "ZEMH4810"));
    ASSERT_NE(machine_.AddPrinter(kSecondPrinter, kSecondDriver), nullptr);
    ASSERT_TRUE(CopyBuiltLibrary("zemaexc.dll", machine_.DriverFolder()));
    module_ = LoadLibraryW(kLibrary);
    ASSERT_NE(module_, nullptr) << GetLastError();
    BindExport(module_, "ZEMADrvCheckAPIVer", api_.check);
    BindExport(module_, "ZEMADrvEnable", api_.enable);
    BindExport(module_, "ZEMADrvInit", api_.init);
    BindExport(module_, "ZEMADrvDisable", api_.disable);
    BindExport(module_, "ZEMADrvGetLastError", api_.last_error);
    BindExport(module_, "ZEMADrvGetCaps", api_.get_caps);
    BindExport(module_, "ZEMADrvSetStatus", api_.set_status);
    BindExport(module_, "ZEMADrvGetStatus", api_.get_status);
    BindExport(module_, "ZEMADrvGetDevmode", api_.get_devmode);
    BindExport(module_, "ZEMADrvSaveQualityData", api_.save_quality);
    BindExport(module_, "ZEMADrvRestoreQualityData", api_.restore_quality);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  // The agreed level: the printer's, lowered to the caller's.
  void Init(std::int32_t level) {
    CallerInfo info{sizeof(CallerInfo), level};
    ASSERT_EQ(api_.init(1, &info), 1);
  }

  // Runs `work` (given the thread's number) on eight threads at once; answers how many calls of
  // theirs failed, each counted through the counter `work` is given.
  template <class Work>
  int OnEightThreads(Work work) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) threads.emplace_back([&, t] { work(t, failures); });
    for (auto& thread : threads) thread.join();
    return failures.load();
  }

  HMODULE module_ = nullptr;
  ApiLibrary api_{};
};

TEST_F(ApiLibraryTest, TheWholeCallOrderRunsOnEachSamplePrinter) {
  SetPrinterApiLevel(22);
  for (const char* printer : {"Zema Sample", "Zema Sample 4810"}) {
    SCOPED_TRACE(printer);
    EXPECT_EQ(api_.check(printer), 22);
    const std::uint32_t handle = api_.enable(printer);
    ASSERT_NE(handle, 0u);
    Init(22);
    EXPECT_EQ(api_.last_error(handle), 0u);
    ASSERT_EQ(api_.get_caps(handle, 0, nullptr), 64);
    std::uint8_t bits[64] = {};
    ASSERT_EQ(api_.get_caps(handle, 0, bits), 64);
    EXPECT_EQ(bits[0], 0xFF);          // statuses 1-8
    EXPECT_EQ(bits[4], 0xF7);          // 37 is refused
    EXPECT_EQ(bits[32] & 0x02, 0);     // 263 is refused
    EXPECT_EQ(bits[33], 0xF8);         // 265-269
    EXPECT_EQ(api_.get_caps(handle, 1, nullptr), 1);  // the settings API is there
    // The bulk record through the library: its address fits the 32-bit answer and goes back to it.
    const std::int32_t record = api_.get_caps(handle, 0x80000001, nullptr);
    ASSERT_GT(record, 0);
    void* address = reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(record)));
    std::int32_t copies = 0;
    std::memcpy(&copies, static_cast<std::uint8_t*>(address) + 200, sizeof copies);
    EXPECT_EQ(copies, api_.get_caps(handle, 17, nullptr));
    EXPECT_EQ(api_.get_caps(handle, 0x80000002, address), 1);
    EXPECT_EQ(api_.get_caps(handle, 0x80000002, address), -1);
    // The devmode in two calls: its size, then the devmode of this driver with the printer's name.
    ASSERT_EQ(api_.get_devmode(handle, 1, nullptr), 1236);
    std::vector<std::uint8_t> devmode(1236 + 8, 0xCD);
    ASSERT_EQ(api_.get_devmode(handle, 1, devmode.data()), 1236);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(devmode.data()) + 220, 4), "ZEMA");
    EXPECT_EQ(devmode[0], printer[0]);
    EXPECT_EQ(devmode[1236], 0xCD) << "nothing written past the devmode";
    // A status through the library: the copies as a 32-byte record.
    EXPECT_EQ(api_.get_status(handle, 9, nullptr, 0), 32);
    std::uint32_t status[8] = {1, 2};
    EXPECT_EQ(api_.set_status(handle, 9, status, nullptr, 0), 0);
    std::uint32_t read[8] = {};
    EXPECT_EQ(api_.get_status(handle, 9, read, 0), 32);
    EXPECT_EQ(read[0], 1u);
    EXPECT_EQ(read[1], 2u);
    EXPECT_EQ(api_.disable(handle), 1);
    EXPECT_EQ(api_.get_caps(handle, 0, bits), -1);
    EXPECT_EQ(api_.last_error(handle), 0xFFFFFFFFu);
  }
}

TEST_F(ApiLibraryTest, EveryFailureOfTheFrameAnswersItsFailureValue) {
  SetPrinterApiLevel(22);
  ASSERT_EQ(api_.check("Zema Sample"), 22);
  const std::uint32_t handle = api_.enable("Zema Sample");
  ASSERT_NE(handle, 0u);
  const std::uint32_t closed = api_.enable("Zema Sample");
  ASSERT_NE(closed, 0u);
  ASSERT_EQ(api_.disable(closed), 1);
  CallerInfo level22{sizeof(CallerInfo), 22}, negative{sizeof(CallerInfo), -1};
  std::uint8_t buffer[64] = {};
  struct Case {
    const char* what;
    std::function<std::int64_t()> call;
    std::int64_t answer;
  };
  const std::vector<Case> cases = {
      {"check null name", [&] { return api_.check(nullptr); }, 0},
      {"check empty name", [&] { return api_.check(""); }, 0},
      {"enable null name", [&] { return api_.enable(nullptr); }, 0},
      {"enable empty name", [&] { return api_.enable(""); }, 0},
      {"enable unknown printer", [&] { return api_.enable("No Such Printer"); }, 0},
      {"init flag 0", [&] { return api_.init(0, &level22); }, 0},
      {"init null record", [&] { return api_.init(1, nullptr); }, 0},
      {"init negative level", [&] { return api_.init(1, &negative); }, 0},
      {"last error of handle 0", [&] { return api_.last_error(0); }, 0xFFFFFFFF},
      {"last error of a closed handle", [&] { return api_.last_error(closed); }, 0xFFFFFFFF},
      {"caps of handle 0", [&] { return api_.get_caps(0, 0, buffer); }, -1},
      {"caps of a closed handle", [&] { return api_.get_caps(closed, 1, nullptr); }, -1},
      {"caps of an unknown handle", [&] { return api_.get_caps(handle + 77, 0, nullptr); }, -1},
      {"set status of handle 0", [&] { return api_.set_status(0, 1, buffer, nullptr, 0); }, -1},
      {"get status of a closed handle", [&] { return api_.get_status(closed, 1, buffer, 0); }, -1},
      {"devmode of handle 0", [&] { return api_.get_devmode(0, 1, nullptr); }, -1},
      {"save quality of handle 0", [&] { return api_.save_quality(0); }, 0},
      {"restore quality of a closed handle", [&] { return api_.restore_quality(closed); }, 0},
      {"disable handle 0", [&] { return api_.disable(0); }, 1},
      {"disable a closed handle", [&] { return api_.disable(closed); }, 1},
      {"caps number out of every range", [&] { return api_.get_caps(handle, 0x7FFFFFFF, nullptr); }, 0},
      {"caps that do not exist", [&] { return api_.get_caps(handle, 58, nullptr); }, 0},
  };
  Init(22);
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.answer) << c.what;
  // A failed Enable leaves the level its own check gave (3 for a printer without API file); the
  // open handle works again at the level agreed next.
  ASSERT_EQ(api_.check("Zema Sample"), 22);
  Init(22);
  EXPECT_EQ(api_.get_caps(handle, 0, nullptr), 64);
  EXPECT_EQ(api_.last_error(handle), 0u);
  EXPECT_EQ(api_.disable(handle), 1);
}

TEST_F(ApiLibraryTest, LevelsBelowSixAnswerTheShortBitSetAndNoLastError) {
  SetPrinterApiLevel(5);
  const std::uint32_t handle = api_.enable("Zema Sample");
  ASSERT_NE(handle, 0u);
  Init(5);
  EXPECT_EQ(api_.get_caps(handle, 0, nullptr), 32);
  EXPECT_EQ(api_.last_error(handle), 0xFFFFFFFFu);
  EXPECT_EQ(api_.disable(handle), 1);
}

TEST_F(ApiLibraryTest, EightThreadsOpenQueryAndCloseAtOnce) {
  SetPrinterApiLevel(22);
  ASSERT_EQ(api_.check("Zema Sample"), 22);
  Init(22);
  EXPECT_EQ(OnEightThreads([&](int t, std::atomic<int>& failures) {
      const char* printer = t % 2 ? "Zema Sample" : "Zema Sample 4810";
      for (int round = 0; round < 4; ++round) {
        const std::uint32_t handle = api_.enable(printer);
        std::uint8_t bits[64] = {};
        if (handle == 0 || api_.get_caps(handle, 0, bits) != 64 || bits[0] != 0xFF || api_.disable(handle) != 1)
          ++failures;
      }
    }), 0);
}

// Eight threads each on a handle of its own to one printer (a shared handle is the next test),
// each setting and reading back a status of its own, exporting the devmode, querying
// capabilities and opening the printer's option constraints, while all of them agree the
// process-wide API level again and again (the last writer wins; every writer writes the same).
TEST_F(ApiLibraryTest, EightThreadsEachOnItsOwnHandleSetReadExportAndResolveAtOnce) {
  SetPrinterApiLevel(22);
  void* (*get_exclusive)(const char*) = nullptr;
  void (*free_exclusive)(void*) = nullptr;
  std::int32_t (*get_base)(void*, std::int32_t, char*, std::int32_t*) = nullptr;
  BindExport(module_, "ExcGetExclusive", get_exclusive);
  BindExport(module_, "ExcFreeExclusive", free_exclusive);
  BindExport(module_, "ExcGetCommandBase", get_base);
  ASSERT_EQ(api_.check("Zema Sample"), 22);
  Init(22);
  EXPECT_EQ(OnEightThreads([&](int t, std::atomic<int>& failures) {
      const std::uint32_t handle = api_.enable("Zema Sample");
      if (handle == 0) {
        ++failures;
        return;
      }
      const CallerInfo info{sizeof(CallerInfo), 22};
      for (int round = 0; round < 4; ++round) {
        if (api_.check("Zema Sample") != 22 || api_.init(1, &info) != 1) ++failures;
        // The copies status of this handle: what it set is what it reads.
        std::uint32_t status[8] = {1, static_cast<std::uint32_t>(1 + (t + round) % 8)};
        std::uint32_t read[8] = {};
        if (api_.set_status(handle, 9, status, nullptr, 0) != 0 || api_.get_status(handle, 9, read, 0) != 32 ||
            read[0] != 1 || read[1] < 1 || read[1] > 8)
          ++failures;
        std::vector<std::uint8_t> devmode(1236, 0);
        if (api_.get_devmode(handle, 1, devmode.data()) != 1236 ||
            std::string(reinterpret_cast<const char*>(devmode.data()) + 220, 4) != "ZEMA")
          ++failures;
        std::uint8_t bits[64] = {};
        if (api_.get_caps(handle, 0, bits) != 64 || bits[0] != 0xFF || api_.get_caps(handle, 17, nullptr) <= 0)
          ++failures;
        if (api_.last_error(handle) != 0) ++failures;
        void* exclusive = get_exclusive("Zema Sample");
        std::int32_t needed = 0;
        if (exclusive == nullptr || get_base(exclusive, 0, nullptr, &needed) < 0) ++failures;
        free_exclusive(exclusive);
      }
      if (api_.disable(handle) != 1) ++failures;
    }), 0);
}

// The answer of a list or name capability with a buffer of the entries its count query gave
// (the output tray lists may then write fewer, never more), and the buffer.
std::int32_t Fetch(const ApiLibrary& api, std::uint32_t handle, std::uint32_t number, int width,
                   std::vector<char>& buffer) {
  const std::int32_t room = api.get_caps(handle, number, nullptr);
  if (room <= 0) return room;
  buffer.assign(static_cast<std::size_t>(room + 1) * width, 'x');
  const std::int32_t count = api.get_caps(handle, number, buffer.data());
  EXPECT_LE(count, room) << "capability " << number;
  EXPECT_EQ(buffer[static_cast<std::size_t>(room) * width], 'x') << "capability " << number << " wrote past its count";
  return count;
}

// The entries of a name answer, each read up to its terminator; a missing terminator fails.
std::vector<std::string> NameEntries(const ApiLibrary& api, std::uint32_t handle, std::uint32_t number, int width) {
  std::vector<char> buffer;
  const std::int32_t count = Fetch(api, handle, number, width, buffer);
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < count; ++i) {
    const char* entry = buffer.data() + static_cast<std::size_t>(i) * width;
    const void* end = std::memchr(entry, '\0', static_cast<std::size_t>(width));
    EXPECT_NE(end, nullptr) << "capability " << number << " entry " << i;
    names.emplace_back(entry, end ? static_cast<const char*>(end) - entry : width);
  }
  return names;
}

// Every name answer of the settings API names each value of the list it follows, on both sample
// printers: by the text of the model's option with that code, else by the unnamed-value text.
TEST_F(ApiLibraryTest, EveryNameAnswerNamesEachListedValueOnEachSamplePrinter) {
  ASSERT_TRUE(CopyBuiltLibrary("ZEMA32us.DLL", machine_.DriverFolder()));
  SetPrinterApiLevel(22);
  struct Row {
    std::uint32_t names, list;
    int width;
  };
  const Row rows[] = {{3, 2, 24}, {5, 4, 64}, {7, 6, 64}, {11, 10, 64}, {16, 15, 64}, {127, 4, 260}, {267, 266, 64}};
  for (const char* printer : {"Zema Sample", "Zema Sample 4810"}) {
    ASSERT_EQ(api_.check(printer), 22);
    const std::uint32_t handle = api_.enable(printer);
    ASSERT_NE(handle, 0u);
    Init(22);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(printer) + ", capability " + std::to_string(row.names));
      std::vector<char> list;
      const std::int32_t listed = Fetch(api_, handle, row.list, 4, list);
      ASSERT_GT(listed, 0);
      const std::vector<std::string> names = NameEntries(api_, handle, row.names, row.width);
      ASSERT_EQ(names.size(), static_cast<std::size_t>(listed));
      for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_NE(names[i], "") << "entry " << i;
        // Every tray, media type, output tray and paper listed is one the model has a text for.
        EXPECT_NE(names[i], "Unknown") << "entry " << i;
      }
    }
    EXPECT_EQ(api_.disable(handle), 1);
  }
}

// A listed value takes the text of the model's option it is the code of: the media types and
// output trays by the option's code, the print qualities by the option itself.
TEST_F(ApiLibraryTest, NameAnswersGiveTheTextsOfTheModelsOptions) {
  ASSERT_TRUE(CopyBuiltLibrary("ZEMA32us.DLL", machine_.DriverFolder()));
  SetPrinterApiLevel(22);
  ASSERT_EQ(api_.check("Zema Sample"), 22);
  const std::uint32_t handle = api_.enable("Zema Sample");
  ASSERT_NE(handle, 0u);
  Init(22);
  struct Case {
    std::uint32_t number;
    int width;
    std::vector<std::string> names;
  };
  // The model's media types 300 1 260 257 2 265; its output trays without an upper tray or a
  // finisher fitted: the printer's default alone.
  const std::vector<std::string> media{"Printer default", "Plain paper", "Recycled paper",
                                       "Thick paper",     "Transparency", "Letterhead"};
  const Case cases[] = {{3, 24, {"Auto tray select", "Tray 1", "Tray 2", "Bypass tray"}},
                        {5, 64, media},
                        {127, 260, media},
                        {7, 64, {"Printer default"}},
                        {267, 64, {"Standard", "Photo", "Photo (fine)", "Desktop publishing", "CAD"}}};
  for (const Case& c : cases)
    EXPECT_EQ(NameEntries(api_, handle, c.number, c.width), c.names) << "capability " << c.number;
  EXPECT_EQ(api_.disable(handle), 1);
}

// The user's colour-matching profiles are named in the colour-matching mode names as the user
// registered them, after the modes the model lists.
TEST_F(ApiLibraryTest, ColourMatchingNamesEndWithTheUsersProfiles) {
  ASSERT_TRUE(CopyBuiltLibrary("ZEMA32us.DLL", machine_.DriverFolder()));
  SetPrinterApiLevel(22);
  ASSERT_EQ(api_.check("Zema Sample"), 22);
  const std::uint32_t handle = api_.enable("Zema Sample");
  ASSERT_NE(handle, 0u);
  Init(22);
  const std::vector<std::string> own = NameEntries(api_, handle, 282, 64);
  // The driver's settings file keeps the list: two profiles in the display language's section.
  const std::filesystem::path folder = machine_.root() / "drive/c/_zema";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "zemacfg.ini", std::ios::app)
      << "\r\n[us]\r\nCmmCount=2\r\n[ColorMatching0us]\r\nzdmColorMatchingMode=Vivid office\r\n"
         "[ColorMatching1us]\r\nzdmColorMatchingMode=Proof\r\n";
  std::vector<std::string> expected = own;
  expected.push_back("Vivid office");
  expected.push_back("Proof");
  EXPECT_EQ(NameEntries(api_, handle, 282, 64), expected);
  EXPECT_EQ(api_.disable(handle), 1);
}

// Each allocation of an Enable fails in turn: the Enable answers no handle, or one that works
// as any other; a context that could not be built whole never stands behind a handle.
TEST_F(ApiLibraryTest, AFailedAllocationFailsTheEnableOrGivesAWorkingHandle) {
  SetPrinterApiLevel(22);
  ASSERT_EQ(api_.check("Zema Sample"), 22);
  Init(22);
  // Each call opens a context of its own: the one before has left the context cache.
  winsim::testing::FreezeClock(1000);
  for (int skip = 0;; ++skip) {
    winsim::testing::AdvanceClock(60000);
    winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1, skip);
    const std::uint32_t handle = api_.enable("Zema Sample");
    HGLOBAL probe = GlobalAlloc(GPTR, 1);
    winsim::testing::ClearFaults();
    GlobalFree(probe);
    if (handle != 0) {
      ASSERT_EQ(api_.check("Zema Sample"), 22);
      Init(22);
      std::uint8_t bits[64] = {};
      EXPECT_EQ(api_.get_caps(handle, 0, bits), 64) << "allocation " << skip;
      EXPECT_EQ(bits[0], 0xFF) << "allocation " << skip;
      EXPECT_EQ(api_.disable(handle), 1) << "allocation " << skip;
    }
    if (!probe) break;  // the fault is still pending: every allocation of the call has failed once
  }
  winsim::testing::ThawClock();
}


// An application may hand one handle to all its threads: eight of them at once set and read the
// copies status, export the devmode, query the status bits, a list and the bulk record, and each
// resolves the model's rules in an option-constraint object of its own. Every call sees the
// handle's settings whole (a copies value some thread set, a devmode of the driver's), and the
// resolve changes the command the rule names whatever the other threads do meanwhile.
TEST_F(ApiLibraryTest, EightThreadsShareOneHandleToSetReadExportQueryAndResolve) {
  SetPrinterApiLevel(22);
  void* (*get_exclusive)(const char*) = nullptr;
  void (*free_exclusive)(void*) = nullptr;
  std::int32_t (*set_base)(void*, const char*, std::int32_t*) = nullptr;
  std::int32_t (*update)(void*, const char*, std::int32_t*) = nullptr;
  std::int32_t (*get_change)(void*, std::int32_t, char*, std::int32_t*) = nullptr;
  BindExport(module_, "ExcGetExclusive", get_exclusive);
  BindExport(module_, "ExcFreeExclusive", free_exclusive);
  BindExport(module_, "ExcSetCommandBase", set_base);
  BindExport(module_, "ExcUpdateCommand", update);
  BindExport(module_, "ExcGetCommandChange", get_change);
  ASSERT_EQ(api_.check("Zema Sample"), 22);
  Init(22);
  const std::uint32_t handle = api_.enable("Zema Sample");
  ASSERT_NE(handle, 0u);
  const auto line = [](const std::string& keyword, const std::string& value) {
    return "@PJL SET " + keyword + " = " + value + " \r\n";
  };
  const std::string base = line("APLPAGESIZE", "A4") + line("APLPAGELAYOUT", "PORTRAIT") + line("PAPER", "A3") +
                           line("TRAY", "ALL") + line("NUP", "OFF");
  const std::string nup = line("NUP", "4IN1P1");
  const std::string resolved = line("PAPER", "SAME") + std::string(1, '\0');
  constexpr std::uint32_t kBulkBuild = 0x80000001, kBulkFree = 0x80000002;
  constexpr int kCopiesOffset = 86, kSignatureOffset = 220, kDriverDevmodeSize = 1236, kValidate = 4;

  EXPECT_EQ(OnEightThreads([&](int t, std::atomic<int>& failures) {
      for (int round = 0; round < 4; ++round) {
        std::uint32_t status[8] = {1, static_cast<std::uint32_t>(1 + (t + round) % 8)};
        std::uint32_t read[8] = {};
        if (api_.set_status(handle, 9, status, nullptr, 0) != 0 || api_.get_status(handle, 9, read, 0) != 32 ||
            read[0] != 1 || read[1] < 1 || read[1] > 8)
          ++failures;

        std::vector<std::uint8_t> devmode(kDriverDevmodeSize, 0);
        const bool exported = api_.get_devmode(handle, kValidate, devmode.data()) == kDriverDevmodeSize;
        std::int16_t copies = 0;
        std::memcpy(&copies, devmode.data() + kCopiesOffset, sizeof copies);
        if (!exported || std::string(reinterpret_cast<const char*>(devmode.data()) + kSignatureOffset, 4) != "ZEMA" ||
            copies < 1 || copies > 8)
          ++failures;

        std::uint8_t bits[64] = {};
        std::vector<char> trays;
        if (api_.get_caps(handle, 0, bits) != 64 || bits[0] != 0xFF || Fetch(api_, handle, 2, 4, trays) <= 0)
          ++failures;

        const std::int32_t record = api_.get_caps(handle, kBulkBuild, nullptr);
        void* bulk = reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(record)));
        if (bulk == nullptr || api_.get_caps(handle, kBulkFree, bulk) != 1) ++failures;

        void* exclusive = get_exclusive("Zema Sample");
        std::int32_t needed = 0;
        std::vector<char> change(256, 0);
        if (exclusive == nullptr || set_base(exclusive, base.c_str(), &needed) != 0 ||
            update(exclusive, nup.c_str(), &needed) != 1 ||
            get_change(exclusive, static_cast<std::int32_t>(change.size()), change.data(), &needed) != 0 ||
            std::string(change.data(), resolved.size()) != resolved)
          ++failures;
        free_exclusive(exclusive);
      }
    }), 0);
  EXPECT_EQ(api_.disable(handle), 1);
}

}  // namespace
}  // namespace zema::testing
