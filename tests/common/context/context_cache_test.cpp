#include <gtest/gtest.h>

#include <functional>

#include "../driver_machine.h"
#include "../stored_items.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/unnamed_items.h"

namespace zema {
namespace {

using testing::PrinterTest;

constexpr DWORD kStart = 100000;

// Contexts are told apart by a mark in their work record, which a reused context keeps. Each
// test ends with the memory blocks it began with: every context cached, evicted or purged went.
class ContextCacheTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    FirstOpen(printer_);
    winsim::testing::FreezeClock(kStart);
    start_blocks_ = winsim::testing::LiveMemoryBlocks();
  }
  void TearDown() override {
    for (DriverContext* context : held_) ContextRelease(context, kReleaseDestroy);
    ContextCachePurge(1);
    EXPECT_EQ(winsim::testing::LiveMemoryBlocks(), start_blocks_);
  }

  // A printer's first context writes the settings a first open makes, and a context whose own
  // open wrote a store is not kept: the tests' contexts come after that one.
  static void FirstOpen(HANDLE printer) {
    ContextRelease(ContextOpen(printer, printer, kClassSheets), kReleaseDestroy);
  }
  HANDLE AddOpenedPrinter(const char16_t* name) {
    HANDLE printer = machine_.AddPrinter(name);
    if (printer) FirstOpen(printer);
    return printer;
  }

  DriverContext* OpenMarked(HANDLE printer, std::uint32_t mode, std::uint32_t caller_class, std::uint32_t mark,
                            std::uint32_t match = 0) {
    DriverContext* context = ContextOpenMatch(printer, printer, mode, caller_class, match, nullptr);
    EXPECT_NE(context, nullptr);
    if (context && context->work->fmode == 0) context->work->fmode = mark;
    return context;
  }
  // Opens, answers the mark of the context it got (0 for a new one) and keeps it for TearDown.
  std::uint32_t Reopen(HANDLE printer, std::uint32_t mode, std::uint32_t caller_class, std::uint32_t match = 0) {
    DriverContext* context = ContextOpenMatch(printer, printer, mode, caller_class, match, nullptr);
    if (!context) return 0xFFFFFFFF;
    held_.push_back(context);
    return context->work->fmode;
  }

  std::vector<DriverContext*> held_;
  SIZE_T start_blocks_ = 0;
};

TEST_F(ContextCacheTest, AReleasedContextIsReusedForFiveHundredMillisecondsInclusive) {
  struct Case {
    DWORD wait;
    bool reused;
  } cases[] = {{0, true}, {500, true}, {501, false}, {5000, false}};
  for (const auto& c : cases) {
    ContextClose(OpenMarked(printer_, 0, kClassSheets, 7));
    winsim::testing::AdvanceClock(c.wait);
    EXPECT_EQ(Reopen(printer_, 0, kClassSheets), c.reused ? 7u : 0u) << c.wait;
    for (DriverContext* context : held_) ContextRelease(context, kReleaseDestroy);
    held_.clear();
  }
}

// A cached context holds the stored settings as its creation read them: once any store is
// written, by this caller or any other, the next open makes a new context.
TEST_F(ContextCacheTest, AStoreWrittenWhileAContextWaitsSendsTheNextOpenToTheStores) {
  const struct {
    const char* store;
    std::function<bool()> write;
    bool reused = false;
  } writes[] = {
      {"nothing", [] { return true; }, true},
      {"printer data", [this] {
         DWORD value = 1;
         return SetPrinterDataW(printer_, const_cast<LPWSTR>(u"LockTrayData"), REG_BINARY,
                                reinterpret_cast<BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
       }},
      {"a settings file", [] {
         CreateDirectoryW(u"C:\\Settings", nullptr);
         return WritePrivateProfileStringW(u"Section", u"Key", u"1", u"C:\\Settings\\ZEMA.INI") != FALSE;
       }},
      {"the registry", [] {
         HKEY key = nullptr;
         if (RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\ORVEN\\Test", &key) != ERROR_SUCCESS) return false;
         const DWORD value = 1;
         const bool written = RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                             sizeof value) == ERROR_SUCCESS;
         RegCloseKey(key);
         return written;
       }},
  };
  for (const auto& w : writes) {
    ContextClose(OpenMarked(printer_, 0, kClassSheets, 7));
    ASSERT_TRUE(w.write()) << w.store;
    EXPECT_EQ(Reopen(printer_, 0, kClassSheets), w.reused ? 7u : 0u) << w.store;
    for (DriverContext* context : held_) ContextRelease(context, kReleaseDestroy);
    held_.clear();
  }
}

TEST_F(ContextCacheTest, ATickCountWrapNeverKeepsAnEntryAlive) {
  winsim::testing::FreezeClock(0xFFFFFF00);
  ContextClose(OpenMarked(printer_, 0, kClassSheets, 7));
  winsim::testing::AdvanceClock(0x200);  // the tick count wrapped past zero
  EXPECT_EQ(Reopen(printer_, 0, kClassSheets), 0u);
}

TEST_F(ContextCacheTest, EachCacheServesItsOwnCallers) {
  ContextClose(OpenMarked(printer_, 0, kClassSheets, 1));
  EXPECT_EQ(Reopen(printer_, 0, kClassCapabilities), 0u);
  ContextCloseMode(OpenMarked(printer_, 0, kClassCapabilities, 2), kReleaseCache1);
  EXPECT_EQ(Reopen(printer_, 0, kClassSheets), 1u);
  EXPECT_EQ(Reopen(printer_, 0, kClassSheets), 0u);
  EXPECT_EQ(Reopen(printer_, 0, kClassCapabilities), 2u);
}

TEST_F(ContextCacheTest, MatchRulesOfHandleModeClassAndName) {
  HANDLE second = machine_.OpenPrinter();
  HANDLE other_printer = AddOpenedPrinter(u"Other Printer");
  ASSERT_NE(second, nullptr);
  ASSERT_NE(other_printer, nullptr);
  struct Case {
    const char* what;
    HANDLE printer;
    std::uint32_t mode;
    std::uint32_t caller_class;
    bool reused;
  } cases[] = {
      {"same printer, handle and class", printer_, 0, kClassSheets, true},
      {"another handle of the printer", second, 0, kClassSheets, true},
      {"another printer", other_printer, 0, kClassSheets, false},
      {"another class", printer_, 0, kClassDriverApi, false},
      {"lock and check bits", printer_, 0x0300, kClassSheets, false},
      {"reuse bit", printer_, 0x0B00, kClassSheets, true},
      {"any handle without the reuse bit", second, 0x1300, kClassSheets, false},
      {"any handle with the reuse bit", second, 0x1B00, kClassSheets, true},
  };
  for (const auto& c : cases) {
    ContextCachePurge(1);
    ContextClose(OpenMarked(printer_, 0, kClassSheets, 9));
    DriverContext* context = ContextOpenMode(c.printer, c.printer, c.mode, c.caller_class);
    ASSERT_NE(context, nullptr) << c.what;
    EXPECT_EQ(context->work->fmode == 9, c.reused) << c.what;
    // A reused context carries the caller's handles.
    EXPECT_EQ(context->printer, c.printer) << c.what;
    ContextRelease(context, kReleaseDestroy);
  }
}

// Each job opens a printer handle of its own: a released context goes to another handle of its
// printer, bound to it, while no store was written since its creation read them and the new
// handle's caller finds the same settings files. A setting stored since, through another handle or
// by another process, or another user, sends the open to the stores: the new context then holds
// what was stored, and nothing of the first user's.
TEST_F(ContextCacheTest, AnotherHandleGetsAReleasedContextOnlyWhileItsSettingsStand) {
  // Stores the printer memory through a handle and context of its own, here or in a child.
  auto store = [](bool other_process, std::int32_t memory) {
    return testing::StoreItemsElsewhere(other_process, {{item::zdmPrinterMemory, memory}});
  };
  const struct {
    const char* what;
    std::function<bool()> between;  // after the release, before the open through the other handle
    bool reused;
    std::int32_t memory;  // the printer memory the other handle's context holds; 0: as stored before
    const char* user = "zemauser";  // the user who opens through the other handle
  } cases[] = {
      {"nothing written", [] { return true; }, true, 0},
      {"stored through another handle", [&] { return store(false, 65536); }, false, 65536},
      {"stored by another process", [&] { return store(true, 131072); }, false, 131072},
      {"another user", [] { return true; }, false, 0, "other"},
  };
  HANDLE second = machine_.OpenPrinter();
  ASSERT_NE(second, nullptr);
  for (const auto& c : cases) {
    ContextCachePurge(1);
    DriverContext* first = OpenMarked(printer_, 0, kClassSheets, 9);
    ASSERT_NE(first, nullptr) << c.what;
    const ItemValue stored = ItemGetValue(first, item::zdmPrinterMemory, nullptr);
    ContextClose(first);
    ASSERT_TRUE(c.between()) << c.what;
    winsim::MachineProfile profile;
    profile.user_name = c.user;
    machine_.SetProfile(profile);
    DriverContext* context = ContextOpen(second, second, kClassSheets);
    machine_.SetProfile(winsim::MachineProfile{});
    ASSERT_NE(context, nullptr) << c.what;
    EXPECT_EQ(context->work->fmode == 9, c.reused) << c.what;
    EXPECT_EQ(context->printer, second) << c.what;
    EXPECT_EQ(context->printer2, second) << c.what;
    EXPECT_EQ(ItemGetValue(context, item::zdmPrinterMemory, nullptr), c.memory ? c.memory : stored) << c.what;
    ContextRelease(context, kReleaseDestroy);
  }
}

TEST_F(ContextCacheTest, DocumentPropertiesWithoutUiMatchTheirFMode) {
  struct Case {
    std::uint32_t match;
    bool reused;
  } cases[] = {{2, false}, {8, true}};
  for (const auto& c : cases) {
    ContextCachePurge(1);
    DriverContext* context = OpenMarked(printer_, 0, kClassDocumentNoUi, 0);
    context->work->fmode = 6;
    ContextClose(context);
    DriverContext* again = ContextOpenMatch(printer_, printer_, 0, kClassDocumentNoUi, c.match, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->work->fmode == 6, c.reused) << c.match;
    ContextRelease(again, kReleaseDestroy);
  }
  DriverContext* context = OpenMarked(printer_, 0, kClassDocumentNoUi, 0);
  context->work->fmode = 2;
  ContextClose(context);
  EXPECT_EQ(Reopen(printer_, 0, kClassDocumentNoUi, 2), 2u);
}

// Three printers, one context each (marked 1, 2, 3), released in `order` with `gap` ms between:
// the third release finds both slots of cache 2 full.
struct EvictionCase {
  const char* what;
  int order[3];
  DWORD gap;
  int evicted;
  DWORD start;
};

TEST_F(ContextCacheTest, AThirdContextEvictsTheOneStoredEarliestOrTheFirstSlotOnATie) {
  const EvictionCase cases[] = {
      {"stored earliest, though opened second", {1, 0, 2}, 10, 1, kStart},
      {"equal ticks", {0, 1, 2}, 0, 0, kStart},
      {"stored earliest, before the tick count wrapped", {0, 1, 2}, 0x20, 0, 0xFFFFFFF0},
  };
  HANDLE printers[3] = {printer_, AddOpenedPrinter(u"B"), AddOpenedPrinter(u"C")};
  for (const auto& c : cases) {
    ContextCachePurge(1);
    winsim::testing::FreezeClock(c.start);
    DriverContext* contexts[3];
    for (int i = 0; i < 3; ++i) contexts[i] = OpenMarked(printers[i], 0, kClassSheets, i + 1);
    for (int i : c.order) {
      ContextClose(contexts[i]);
      winsim::testing::AdvanceClock(c.gap);
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Reopen(printers[i], 0, kClassSheets), i == c.evicted ? 0u : i + 1u) << c.what << " " << i;
    }
    for (DriverContext* context : held_) ContextRelease(context, kReleaseDestroy);
    held_.clear();
  }
}

TEST_F(ContextCacheTest, ContextsThatMustNotBeKeptAreDestroyedAtRelease) {
  DriverContext* bound = OpenMarked(printer_, 0, kClassSheets, 1);
  ItemSetValue(bound, item::kJobBindingMode, 1);
  ContextClose(bound);
  EXPECT_EQ(Reopen(printer_, 0, kClassSheets), 0u);
  for (int mode : {kReleaseKeepFonts, kReleaseDestroy, 3}) {
    DriverContext* context = OpenMarked(printer_, 0, kClassSheets, 1);
    // Only releases 0, 4 and 5 free the stored settings' font tables; the others leave them to
    // the caller.
    std::vector<void*> fonts;
    if (mode != kReleaseDestroy)
      for (int item : {10005, 10007, 10009}) fonts.push_back(reinterpret_cast<void*>(ItemGetValue(context, item, nullptr)));
    ContextCloseMode(context, mode);
    for (void* table : fonts) GlobalFree(table);
    EXPECT_EQ(ContextCachePurge(1), 0) << mode;
  }
}

TEST_F(ContextCacheTest, PurgeDestroysExpiredEntriesOrAll) {
  HANDLE b = AddOpenedPrinter(u"B");
  ContextClose(OpenMarked(printer_, 0, kClassSheets, 1));
  winsim::testing::AdvanceClock(300);
  ContextCloseMode(OpenMarked(b, 0, kClassCapabilities, 2), kReleaseCache1);
  winsim::testing::AdvanceClock(300);
  EXPECT_EQ(ContextCachePurge(0), 1);
  EXPECT_EQ(ContextCachePurge(1), 1);
  EXPECT_EQ(ContextCachePurge(1), 0);
}

TEST(ContextCacheDetach, TheLibraryDetachDestroysCachedContexts) {
  // The machine's detach runs with contexts in both caches; the live blocks show they went.
  const SIZE_T start = winsim::testing::LiveMemoryBlocks();
  {
    testing::DriverMachine machine;
    ASSERT_TRUE(machine.InstallDriver());
    HANDLE printer = machine.AddPrinter();
    ContextClose(ContextOpen(printer, printer, kClassSheets));
    ContextCloseMode(ContextOpen(printer, printer, kClassCapabilities), kReleaseCache1);
    EXPECT_GT(winsim::testing::LiveMemoryBlocks(), start);
  }
  EXPECT_EQ(winsim::testing::LiveMemoryBlocks(), start);
}

}  // namespace
}  // namespace zema
