#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "../driver_machine.h"
#include "context/context_basic.h"
#include "context/context_open.h"
#include "context/context_parts.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "system/memory.h"
#include "context/model_record.h"
#include "system/services.h"
#include "items/item_access.h"
#include "modules/module_registry.h"
#include "modules/undo.h"

namespace zema {
namespace {

using testing::PrinterTest;

// Every test ends with as many live memory blocks as it began with: a context that is not
// released shows up here, which a leak sanitizer cannot see through the system's block record.
class ContextOpenTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    start_blocks_ = winsim::testing::LiveMemoryBlocks();
  }
  void TearDown() override {
    for (DriverContext* context : opened_) ContextRelease(context, kReleaseDestroy);
    EXPECT_EQ(winsim::testing::LiveMemoryBlocks(), start_blocks_);
  }
  DriverContext* Open(std::uint32_t mode, std::uint32_t caller_class = kClassSheets) {
    DriverContext* context = ContextOpenMode(printer_, printer_, mode, caller_class);
    if (context) opened_.push_back(context);
    return context;
  }
  std::vector<DriverContext*> opened_;
  SIZE_T start_blocks_ = 0;
};

TEST_F(ContextOpenTest, AnOrdinaryContextKnowsItsPrinterAndHasModelData) {
  DriverContext* context = Open(0);
  ASSERT_NE(context, nullptr);
  const UiWork& work = *context->work;
  EXPECT_EQ(context->printer, printer_);
  EXPECT_EQ(std::u16string(work.printer_name), testing::kSamplePrinter);
  EXPECT_EQ(std::u16string(work.spooler_printer_name), testing::kSamplePrinter);
  EXPECT_EQ(std::u16string(work.driver_name), testing::kSampleDriver);
  EXPECT_EQ(work.connection_state, 2u);
  EXPECT_EQ(work.attributes_known, 1u);
  EXPECT_EQ(std::u16string(work.language_code), u"us");
  EXPECT_EQ(work.def_paper, 9);  // A4 until installation or the country says otherwise
  EXPECT_EQ(std::u16string(ContextGetPrinterSectionName(context)), testing::kSamplePrinter);
  EXPECT_NE(context->image, nullptr);
  EXPECT_NE(context->working_devmode, nullptr);
  EXPECT_NE(work.saved_devmode, nullptr);
  // The undo levels get their buffers at their first use.
  for (auto* level : work.undo) EXPECT_EQ(level, nullptr);
  EXPECT_NE(work.modules.rows, nullptr);
  EXPECT_EQ(work.modules.count, 10);
  // Item rows are the context's own: a change never reaches the template.
  const DriverContext* t = ModelGetTemplate();
  ASSERT_EQ(context->items->count, t->items->count);
  EXPECT_NE(context->items->rows, t->items->rows);
  EXPECT_NE(context->items->rows[0].side, t->items->rows[0].side);
  EXPECT_EQ(context->items->rows[0].side->values, t->items->rows[0].side->values);
  EXPECT_NE(context->record, t->record);
}

struct ModeCase {
  std::uint32_t mode;
  std::uint16_t kind;
  std::uint32_t settings_lock;
  std::uint32_t admin_check;
  bool model_data;
};

TEST_F(ContextOpenTest, ModeBitsSetTheLockAndCheckFlagsAndTheKindDecidesModelData) {
  const ModeCase cases[] = {
      {0x0000, 0, 1, 1, true},  {0x0100, 0, 0, 1, true}, {0x0200, 0, 1, 0, true}, {0x0301, 1, 0, 0, true},
      {0x0403, 3, 1, 1, true},  {0x0002, 2, 1, 1, true}, {0x0004, 4, 1, 1, false}, {0x00FF, 255, 1, 1, false},
  };
  for (const auto& c : cases) {
    DriverContext* context = Open(c.mode);
    ASSERT_NE(context, nullptr) << std::hex << c.mode;
    EXPECT_EQ(context->work->kind, c.kind) << std::hex << c.mode;
    EXPECT_EQ(context->work->settings_lock, c.settings_lock) << std::hex << c.mode;
    EXPECT_EQ(context->work->admin_check, c.admin_check) << std::hex << c.mode;
    EXPECT_EQ(context->image != nullptr, c.model_data) << std::hex << c.mode;
    EXPECT_EQ(context->working_devmode != nullptr, c.model_data) << std::hex << c.mode;
  }
}

TEST_F(ContextOpenTest, CallerClassesAreConvertedAndMarkedDuringInstallation) {
  EXPECT_EQ(Open(0, kClassRenderingAsPassed)->work->caller_class, kClassRendering);
  SetInstallationFlag(1);
  DriverContext* installing = Open(0, kClassSheets);
  SetInstallationFlag(0);
  ASSERT_NE(installing, nullptr);
  EXPECT_EQ(installing->work->caller_class, kClassSheets + kClassInstalling);
}

TEST_F(ContextOpenTest, RecordCopiesOwnTheirStringsAndAClippedDevmode) {
  auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer_, 2));
  ASSERT_NE(info, nullptr);
  // A caller devmode claiming more private bytes than the driver's devmode holds.
  std::vector<BYTE> devmode(4000, 0xAB);
  DEVMODEW public_part{};
  public_part.dmSize = sizeof(DEVMODEW);
  public_part.dmDriverExtra = 3000;
  std::memcpy(devmode.data(), &public_part, sizeof(public_part));
  info->pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  DRIVER_INFO_2W driver2{};
  driver2.pDataFile = const_cast<LPWSTR>(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZEMH3210.ZCD");
  driver2.pName = const_cast<LPWSTR>(u"unused");
  DRIVER_INFO_3W driver3{};
  driver3.pDriverPath = const_cast<LPWSTR>(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemagr.dll");
  driver3.pHelpFile = const_cast<LPWSTR>(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZEMAUS.HLP");

  DriverContext* context = ContextOpenWithInfo(printer_, printer_, kClassSheets, info, &driver2, &driver3);
  ASSERT_NE(context, nullptr);
  opened_.push_back(context);
  const UiWork& work = *context->work;
  ASSERT_NE(work.printer_info2, nullptr);
  EXPECT_NE(work.printer_info2->pPrinterName, info->pPrinterName);
  EXPECT_EQ(std::u16string(work.printer_info2->pPrinterName), std::u16string(info->pPrinterName));
  EXPECT_EQ(std::u16string(work.printer_info2->pDriverName), testing::kSampleDriver);
  EXPECT_EQ(work.printer_info2->pPortName, nullptr);
  ASSERT_NE(work.printer_info2->pDevMode, nullptr);
  EXPECT_EQ(work.printer_info2->pDevMode->dmDriverExtra, 3000);
  // 1236 bytes were taken; the rest of the caller's block stayed behind (ASan checks the size).
  EXPECT_EQ(reinterpret_cast<const BYTE*>(work.printer_info2->pDevMode)[1235], 0xAB);
  ASSERT_NE(work.driver_info2, nullptr);
  EXPECT_EQ(std::u16string(work.driver_info2->pDataFile), std::u16string(driver2.pDataFile));
  EXPECT_EQ(work.driver_info2->pName, nullptr);
  ASSERT_NE(work.driver_info3, nullptr);
  EXPECT_EQ(std::u16string(work.driver_info3->pHelpFile), std::u16string(driver3.pHelpFile));
  MemFree(info);

  // Without both driver records no driver copy is kept.
  DriverContext* one_record = ContextOpenModeWithInfo(printer_, printer_, 0x0100, kClassSheets, nullptr, &driver2, nullptr);
  ASSERT_NE(one_record, nullptr);
  opened_.push_back(one_record);
  EXPECT_EQ(one_record->work->driver_info2, nullptr);
  EXPECT_EQ(one_record->work->printer_info2, nullptr);
}

TEST_F(ContextOpenTest, APrinterWhoseModelDataIsMissingGetsNoContextAndNothingIsCached) {
  // The data file names the model source; without the source there is no model image.
  std::filesystem::remove(machine_.DriverFolder() / "ZEMH3210.ZCS");
  EXPECT_EQ(Open(0), nullptr);
  EXPECT_EQ(ContextCachePurge(1), 0);
  EXPECT_NE(Open(4), nullptr);  // kinds without model data do not need it
}

// The rendering library shows no pages: its contexts keep pointing at the template's. The others
// get their own copy at their first use of the pages, not at the open.
TEST_F(ContextOpenTest, OnlyTheRenderingLibrarysContextsShareTheTemplatesPages) {
  const DriverContext* t = ModelGetTemplate();
  struct Case {
    CoreVariant variant;
    bool own_pages;
  } cases[] = {{CoreVariant::Ui, true}, {CoreVariant::Exc, true}, {CoreVariant::Gr, false}};
  for (const auto& c : cases) {
    SetCoreVariant(c.variant);
    DriverContext* context = Open(0);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->pages == nullptr, c.own_pages) << "copied by the open: " << static_cast<int>(c.variant);
    PageTable* pages = ContextPages(context);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(ContextPages(context), pages) << "copied once";
    EXPECT_EQ(pages != t->pages, c.own_pages) << static_cast<int>(c.variant);
    ASSERT_EQ(pages->count, t->pages->count);
    for (int i = 0; i < t->pages->count; ++i) {
      const UiPage& page = pages->rows[i];
      const UiPage& model = t->pages->rows[i];
      if (model.controls) {
        EXPECT_EQ(page.controls != model.controls, c.own_pages) << i;
        // An own copy (the pages share one block of controls) holds each page's controls as they are.
        ASSERT_EQ(page.control_count, model.control_count) << i;
        EXPECT_EQ(std::memcmp(page.controls, model.controls, sizeof(UiControl) * std::max<int>(page.control_count, 0)), 0)
            << i;
      }
    }
    ContextRelease(context, kReleaseDestroy);
    opened_.pop_back();
  }
  SetCoreVariant(CoreVariant::Ui);
}

// Each allocation of the pages' copy fails in turn: the first use gets no pages or every page of
// the template (a page whose control array could not be had shows none), the next use after a
// failure without pages makes the copy whole, and releasing the context leaves no block behind.
TEST_F(ContextOpenTest, AFailedCopyOfThePagesLeavesNoPagesOrEveryPage) {
  const PageTable& t = *ModelGetTemplate()->pages;
  ContextRelease(ContextOpen(printer_, printer_, kClassSheets), kReleaseDestroy);  // the model image stays loaded
  const SIZE_T blocks = winsim::testing::LiveMemoryBlocks();
  for (int skip = 0;; ++skip) {
    DriverContext* context = ContextOpen(printer_, printer_, kClassSheets);
    ASSERT_NE(context, nullptr);
    winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1, skip);
    PageTable* pages = ContextPages(context);
    HGLOBAL probe = GlobalAlloc(GPTR, 1);
    winsim::testing::ClearFaults();
    GlobalFree(probe);
    if (!pages) pages = ContextPages(context);
    ASSERT_NE(pages, nullptr) << "allocation " << skip;
    ASSERT_EQ(pages->count, t.count) << "allocation " << skip;
    ASSERT_NE(pages->rows, nullptr) << "allocation " << skip;
    for (int i = 0; i < t.count; ++i) {
      const UiPage& page = pages->rows[i];
      if (!page.controls) {
        EXPECT_EQ(page.control_count, 0) << "allocation " << skip << " page " << i;
        continue;
      }
      ASSERT_EQ(page.control_count, t.rows[i].control_count) << "allocation " << skip << " page " << i;
      EXPECT_NE(page.controls, t.rows[i].controls) << "allocation " << skip << " page " << i;
    }
    ContextRelease(context, kReleaseDestroy);
    EXPECT_EQ(winsim::testing::LiveMemoryBlocks(), blocks) << "allocation " << skip;
    if (!probe) break;  // the fault is still pending: every allocation of the copy has failed once
  }
}

TEST_F(ContextOpenTest, AContextLeftOpenIsSeenInTheLiveBlocks) {
  const SIZE_T before = winsim::testing::LiveMemoryBlocks();
  DriverContext* leaked = ContextOpen(printer_, printer_, kClassSheets);
  ASSERT_NE(leaked, nullptr);
  EXPECT_GT(winsim::testing::LiveMemoryBlocks(), before);
  ContextRelease(leaked, kReleaseDestroy);
  EXPECT_EQ(winsim::testing::LiveMemoryBlocks(), before);
}

// What code does with a context: reads and writes items, undo, a snapshot of the item table.
void UseContext(DriverContext* context) {
  ItemSetValue(context, item::dmCopies, 3);
  ItemGetValue(context, item::dmPaperSize, nullptr);
  ItemGetSavedValue(context, item::dmCopies, nullptr);
  DevmodePushUndo(context);
  ItemSetValue(context, item::dmCopies, 4);
  DevmodePopUndo(context, true);
  DevmodePushUndo(context);
  DevmodePopUndo(context, false);
  ItemRestoreTable(context, ItemSnapshotTable(context));
  ContextGetPrinterName(context);
  ContextGetLanguageSectionName(context);
}

// Whether the context has every item of the template and a working devmode: what every caller
// of an open relies on without asking.
bool IsWhole(const DriverContext* context) {
  const ItemTable& t = *ModelGetTemplate()->items;
  if (!context->items || !context->items->rows || context->items->count != t.count || !context->working_devmode) return false;
  for (int i = 0; i < t.count; ++i)
    if (context->items->rows[i].id != t.rows[i].id || !context->items->rows[i].side) return false;
  return true;
}

// Each allocation of an open fails in turn (the later ones of the context's use too): the open
// gives no context, or one with its whole item table and working devmode whose other missing
// parts are null, which is used and released whole.
TEST_F(ContextOpenTest, EachFailedAllocationLeavesAUsableContextOrNone) {
  ContextRelease(ContextOpen(printer_, printer_, kClassSheets), kReleaseDestroy);  // the model image stays loaded
  for (int skip = 0;; ++skip) {
    winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1, skip);
    DriverContext* context = ContextOpen(printer_, printer_, kClassSheets);
    if (context) {
      EXPECT_TRUE(IsWhole(context)) << "allocation " << skip;
      UseContext(context);
    }
    ContextRelease(context, kReleaseDestroy);
    // A fault still pending after all that means every allocation has failed once.
    HGLOBAL probe = GlobalAlloc(GPTR, 1);
    winsim::testing::ClearFaults();
    GlobalFree(probe);
    EXPECT_EQ(winsim::testing::LiveMemoryBlocks(), start_blocks_) << "allocation " << skip;
    if (!probe) {
      EXPECT_NE(context, nullptr);
      break;
    }
  }
}

// A context is built whole or not at all: an item table short of any row (its rows, the side
// blocks' pool and then a row's own block failing) or no working devmode is a failed open, which
// leaves no block behind. A failed pool alone costs nothing: each row gets a block of its own.
TEST(ContextCreateFailures, AContextThatCannotBeBuiltWholeIsNoContext) {
  const struct {
    const char* what;
    int skip;   // allocations that succeed first: the context, the item header, its rows, ...
    int times;  // allocations that then fail
    bool opened;
  } cases[] = {
      {"the context itself", 0, 1, false},
      {"the item rows", 2, 1, false},
      {"the side pool, then the first row's block", 3, 2, false},
      {"the side pool alone", 3, 1, true},
  };
  for (const auto& c : cases) {
    const SIZE_T blocks = winsim::testing::LiveMemoryBlocks();
    winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, c.times, c.skip);
    DriverContext* context = ContextCreateFromTemplate();
    winsim::testing::ClearFaults();
    EXPECT_EQ(context != nullptr, c.opened) << c.what;
    if (context) {
      EXPECT_TRUE(IsWhole(context)) << c.what;
      EXPECT_FALSE(ItemSidesArePooled(context->items)) << c.what;
      ContextDestroyFromTemplate(context);
    }
    EXPECT_EQ(winsim::testing::LiveMemoryBlocks(), blocks) << c.what;
  }
}

struct TakeInfoCase {
  const char* what;
  const char16_t* server;
  const char16_t* printer;
  const char16_t* driver;
  std::uint32_t connection;
  const char16_t* printer_name;
  const char16_t* driver_name;
};

TEST(ContextTakePrinterInfo, FillsOnlyWhatIsStillUnknown) {
  const TakeInfoCase cases[] = {
      {"local", nullptr, u"P", u"D", 2, u"P", u"D"},
      {"connection", u"\\\\S", u"\\\\S\\P", u"D", 1, u"\\\\S\\P", u"D"},
      {"no driver name", nullptr, u"P", nullptr, 2, u"", u""},
      {"no printer name", u"\\\\S", nullptr, u"D", 1, u"", u""},
  };
  for (const auto& c : cases) {
    DriverContext* context = ContextCreateFromTemplate();
    ASSERT_NE(context, nullptr);
    PRINTER_INFO_2W info{};
    info.pServerName = const_cast<LPWSTR>(c.server);
    info.pPrinterName = const_cast<LPWSTR>(c.printer);
    info.pDriverName = const_cast<LPWSTR>(c.driver);
    info.Attributes = 0x800;
    ContextTakePrinterInfo(&info, context);
    EXPECT_EQ(context->work->connection_state, c.connection) << c.what;
    EXPECT_EQ(std::u16string(context->work->printer_name), c.printer_name) << c.what;
    EXPECT_EQ(std::u16string(context->work->driver_name), c.driver_name) << c.what;
    // A second record changes nothing that is known.
    PRINTER_INFO_2W other{};
    other.pPrinterName = const_cast<LPWSTR>(u"Other");
    other.pDriverName = const_cast<LPWSTR>(u"Other");
    ContextTakePrinterInfo(&other, context);
    EXPECT_EQ(context->work->connection_state, c.connection) << c.what;
    if (*c.printer_name) {
      EXPECT_EQ(std::u16string(context->work->printer_name), c.printer_name) << c.what;
    }
    EXPECT_EQ(context->work->attributes, *c.printer_name ? 0x800u : 0u) << c.what;
    ContextTakePrinterInfo(nullptr, context);
    ContextDestroyFromTemplate(context);
  }
}

using FlagSetter = void (*)(DriverContext*);
struct FlagCase {
  FlagSetter set;
  int byte;
  std::uint8_t value;
};

TEST(ContextFlags, EachSetterWritesItsByteOfTheWorkingDevmode) {
  const FlagCase cases[] = {
      {ContextSetPreviewInstalledOn, 1218, 1}, {ContextSetUserDefaultOn, 1219, 1},
      {ContextSetOsKindNt4, 1220, 1},          {ContextSetOsKindNt5, 1220, 2},
      {ContextSetBatchInstallDoneOn, 1221, 1}, {ContextSetInstallUserCodeOn, 1222, 1},
      {ContextSetBidiQueriedOn, 1223, 1},      {ContextSetNoPermissionOn, 1224, 1},
      {ContextSetUiModeChangeOn, 1225, 1},     {ContextSetBidiEnabledOn, 1226, 1},
      {ContextSetRemotePrinterOn, 1227, 1},    {ContextSetUserCodeFixOn, 1228, 1},
      {ContextSetProviderUserCodeOn, 1229, 1}, {ContextSetQuilletInstalledOn, 1230, 1},
      {ContextSetDeviceSheetOn, 1231, 1},      {ContextSetProviderUserCode2On, 1232, 1},
  };
  const FlagSetter offs[] = {ContextSetPreviewInstalledOff, ContextSetUserDefaultOff, ContextSetBatchInstallDoneOff,
                             ContextSetInstallUserCodeOff,  ContextSetBidiQueriedOff,  ContextSetNoPermissionOff,
                             ContextSetUiModeChangeOff,     ContextSetBidiEnabledOff,  ContextSetRemotePrinterOff,
                             ContextSetUserCodeFixOff,      ContextSetProviderUserCodeOff,
                             ContextSetQuilletInstalledOff, ContextSetDeviceSheetOff,  ContextSetProviderUserCode2Off};
  DriverContext* context = ContextCreateFromTemplate();
  ASSERT_NE(context, nullptr);
  for (const auto& c : cases) {
    std::vector<std::uint8_t> before(context->working_devmode, context->working_devmode + 1236);
    c.set(context);
    before[c.byte] = c.value;
    EXPECT_EQ(std::vector<std::uint8_t>(context->working_devmode, context->working_devmode + 1236), before) << c.byte;
  }
  for (FlagSetter off : offs) off(context);
  for (int byte = 1218; byte <= 1232; ++byte)
    EXPECT_EQ(context->working_devmode[byte], byte == 1220 ? 2 : 0) << byte;
  ContextDestroyFromTemplate(context);
}

class FirstInstallTest : public PrinterTest {
 protected:
  UINT ReadDrvInstSet() {
    return GetPrivateProfileIntW(testing::kSamplePrinter, u"DrvInstSet", 77,
                                 u"C:\\Windows\\System32\\ZEMA.ini");
  }
  void WriteDrvInstSet(const char16_t* value) {
    WritePrivateProfileStringW(testing::kSamplePrinter, u"DrvInstSet", value, u"C:\\Windows\\System32\\ZEMA.ini");
  }
};

TEST_F(FirstInstallTest, TheMarkIsClearedOnceByTheUserInterfaceLibrary) {
  struct Case {
    CoreVariant variant;
    UINT after;
  } cases[] = {{CoreVariant::Gr, 1}, {CoreVariant::Exc, 1}, {CoreVariant::Ui, 0}};
  WriteDrvInstSet(u"1");
  for (const auto& c : cases) {
    SetCoreVariant(c.variant);
    DriverContext* context = ContextOpen(printer_, printer_, kClassSheets);
    ASSERT_NE(context, nullptr);
    ContextRelease(context, kReleaseDestroy);
    EXPECT_EQ(ReadDrvInstSet(), c.after) << static_cast<int>(c.variant);
  }
  SetCoreVariant(CoreVariant::Ui);
  // Kinds other than 0 leave it alone.
  WriteDrvInstSet(u"1");
  DriverContext* other_kind = ContextOpenMode(printer_, printer_, 1, kClassSheets);
  ASSERT_NE(other_kind, nullptr);
  ContextRelease(other_kind, kReleaseDestroy);
  EXPECT_EQ(ReadDrvInstSet(), 1u);
}

TEST_F(FirstInstallTest, APrinterWithoutTheMarkIsNotTouched) {
  for (const char16_t* value : {u"0", static_cast<const char16_t*>(nullptr)}) {
    WriteDrvInstSet(value);
    DriverContext* ui = ContextOpen(printer_, printer_, kClassSheets);
    ASSERT_NE(ui, nullptr);
    ContextRelease(ui, kReleaseDestroy);
    EXPECT_EQ(ReadDrvInstSet(), value ? 0u : 77u);
  }
}

}  // namespace
}  // namespace zema
