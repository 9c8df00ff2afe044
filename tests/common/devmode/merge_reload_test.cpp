// A merge reads the printer's stored settings again only when a stamp of the stores says they
// changed since the context last read them; otherwise it writes what it read then into the items
// again. Either way the merge must give what a merge that reads the stores gives, and a write by
// any other caller (another handle, another process) must be read by the next merge.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "devmode/devmode_merge.h"
#include "devmode_fixture.h"
#include "items/builtin_items.h"
#include "items/item_ids.h"
#include "items/model_item.h"
#include "storage/admin_defaults.h"
#include "storage/item_persistence.h"
#include "storage/shared_loads.h"
#include "storage/paths.h"
#include "storage/printer_data.h"

namespace zema {
namespace {

constexpr std::uint32_t kMergeFlags = kMergeConversion | kMergeInBuffer;

// The items whose value is a list the context owns: their slots hold the context's own pointers.
constexpr int kPointerItems[] = {item::zdmFontTable, item::zdmDeviceFont, item::zdmOptionFont, item::zdmInstOptionFont};

std::vector<std::uint8_t> Comparable(const std::uint8_t* image) {
  std::vector<std::uint8_t> bytes(image, image + DevmodeGetWorkSize());
  for (int id : kPointerItems)
    if (std::uint8_t* slot = DevmodeGetItemPointerSlot(bytes.data(), id)) std::memset(slot, 0, sizeof(ItemValue));
  return bytes;
}

// A stored item written from another context's item.
bool SaveItem(HANDLE printer, DriverContext* other, int id, ItemValue value) {
  ModelItem* item = ItemFind(other, id);
  if (!item) return false;
  ItemSetValue(other, id, value);
  return PrnDataSaveItem(printer, other, item, nullptr) == 1;
}

struct StoreCase;
// A write of a value to a store, as the case's other caller makes it; true when it was made.
using StoreWrite = std::function<bool(std::int32_t)>;

class MergeReloadTest : public testing::DevmodeTest {
 protected:
  void SetUp() override {
    DevmodeTest::SetUp();
    // The settings folder is made by the first write of an installed printer; this machine has
    // none yet.
    std::u16string folder = PathGetSettingsIni(context_);
    folder.resize(folder.rfind(u'\\'));
    CreateDirectoryW(folder.c_str(), nullptr);
  }

  // Another caller of the printer: its own handle and context, given to `write`.
  static bool AsAnotherCaller(const std::function<bool(HANDLE, DriverContext*)>& write) {
    PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(testing::kSamplePrinter), &printer, &administer)) return false;
    DriverContext* other = ContextOpen(printer, printer, kClassDriverApi);
    const bool written = other && write(printer, other);
    if (other) ContextRelease(other, kReleaseDestroy);
    ClosePrinter(printer);
    return written;
  }

  // `write` as another caller of this process, or of a second process.
  static bool Write(bool other_process, const std::function<bool(HANDLE, DriverContext*)>& write) {
    if (!other_process) return AsAnotherCaller(write);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(AsAnotherCaller(write) ? 0 : 1);
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Runs `check` for each store as another handle and then another process writes it, with the
  // case's name and its write, once what the writes need is in place.
  static void ForEachWriter(const std::function<void(const StoreCase&, const std::string&, const StoreWrite&)>& check);

  int Merge(const std::vector<std::uint8_t>& in) {
    return DevmodeValidateAndMerge(context_, in.data(), kMergeFlags, static_cast<std::uint32_t>(in.size()));
  }
};

// One store of the printer's settings a merge reads, what another caller writes there, and what
// the context shows of it after a merge.
struct StoreCase {
  const char* store;
  std::function<bool(HANDLE, DriverContext*, std::int32_t)> write;
  std::function<std::int32_t(DriverContext*)> read;
  std::int32_t first, second;
  // What the writes need in place, made before the first merge (none when empty): between two
  // merges the write alone then changes the stores.
  std::function<bool(HANDLE, DriverContext*)> prepare = {};
};

// The settings INI with the print method set to `v`, put beside it under its name and ".v".
std::u16string ReplacementIni(DriverContext* other, std::int32_t v) {
  return std::u16string(PathGetSettingsIni(other)) + u"." + std::u16string(1, static_cast<char16_t>(u'0' + v));
}

std::vector<StoreCase> Stores() {
  auto item_value = [](int id) {
    return [id](DriverContext* context) { return static_cast<std::int32_t>(ItemGetValue(context, id, nullptr)); };
  };
  return {
      {"settings INI item", [](HANDLE printer, DriverContext* other, std::int32_t v) {
         return SaveItem(printer, other, item::zdmPrnMethod, v);
       },
       item_value(item::zdmPrnMethod), 1, 2},
      // The action items are one stored value of the settings INI, written into them all at once.
      {"settings INI group", [](HANDLE printer, DriverContext* other, std::int32_t v) {
         ModelItem* first = ItemFind(other, item::zdmActionSecurity);
         if (!first) return false;
         ItemSetValue(other, item::zdmActionSecurity, v & 1);
         ItemSetValue(other, item::zdmActionProof, (v >> 1) & 1);
         return PrnDataSaveItemAs(printer, other, first, kKindUInt16, u"zdmAction") == 1;
       },
       [](DriverContext* context) {
         return static_cast<std::int32_t>(ItemGetValue(context, item::zdmActionSecurity, nullptr) |
                                          ItemGetValue(context, item::zdmActionProof, nullptr) << 1);
       },
       1, 2},
      {"printer data lock value", [](HANDLE printer, DriverContext*, std::int32_t v) {
         return SetPrinterDataW(printer, const_cast<LPWSTR>(u"LockTrayData"), REG_BINARY, reinterpret_cast<BYTE*>(&v),
                                sizeof v) == ERROR_SUCCESS;
       },
       item_value(item::dmDefaultSource), 7, 4},
      {"administrator default copy", [](HANDLE printer, DriverContext* other, std::int32_t v) {
         if (!other->work || !other->work->lock_default_devmode) return false;
         std::memcpy(other->work->lock_default_devmode, other->working_devmode, DevmodeGetWorkSize());
         DmSetShort(other->work->lock_default_devmode, dm::kCopies, v);
         return PrnDataWriteLockDefaultData(printer, other) == 1;
       },
       [](DriverContext* context) {
         return context->work->lock_default_devmode ? DmShort(context->work->lock_default_devmode, dm::kCopies) : -1;
       },
       3, 5},
      // A settings INI put in place through the file functions (a copy moved over it), not the
      // profile functions.
      {"settings INI replaced by a file move", [](HANDLE, DriverContext* other, std::int32_t v) {
         return MoveFileExW(ReplacementIni(other, v).c_str(), PathGetSettingsIni(other), MOVEFILE_REPLACE_EXISTING) !=
                FALSE;
       },
       item_value(item::zdmPrnMethod), 1, 2, [](HANDLE printer, DriverContext* other) {
         ModelItem* item = ItemFind(other, item::zdmPrnMethod);
         if (!item) return false;
         for (std::int32_t v : {1, 2}) {
           const std::u16string replacement = ReplacementIni(other, v);
           CopyFileW(PathGetSettingsIni(other), replacement.c_str(), FALSE);
           ItemSetValue(other, item::zdmPrnMethod, v);
           if (!IniWriteItem(printer, other, item, replacement.c_str(), nullptr)) return false;
         }
         return true;
       }},
      // The settings folder is a machine value: moved, the settings INI of the new folder counts,
      // though neither the printer's data nor the old INI changed.
      {"settings folder of the driver key", [](HANDLE printer, DriverContext* other, std::int32_t v) {
         const std::u16string folder = u"C:\\zemamoved" + std::u16string(1, static_cast<char16_t>(u'0' + v));
         CreateDirectoryW(folder.c_str(), nullptr);
         return PrnDataWriteDriverKey(u"_ZEMADirectory", folder.c_str(),
                                      static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t))) &&
                std::u16string(PathGetSettingsIni(other)).starts_with(folder + u"\\") &&
                SaveItem(printer, other, item::zdmPrnMethod, v);
       },
       item_value(item::zdmPrnMethod), 1, 2},
  };
}

void MergeReloadTest::ForEachWriter(
    const std::function<void(const StoreCase&, const std::string&, const StoreWrite&)>& check) {
  for (bool other_process : {false, true}) {
    for (const StoreCase& store : Stores()) {
      const std::string what = std::string(store.store) + (other_process ? " by another process" : " by another handle");
      if (store.prepare) {
        ASSERT_TRUE(Write(other_process, store.prepare)) << what;
      }
      check(store, what, [&](std::int32_t v) {
        return Write(other_process, [&](HANDLE printer, DriverContext* other) { return store.write(printer, other, v); });
      });
    }
  }
}

TEST_F(MergeReloadTest, AStoredWriteOfAnotherCallerIsReadByTheNextMerge) {
  // The locks whose values the merge reads from printer data.
  ItemSetValue(context_, item::zdmLock000InfoBitTray, 1);
  ItemSetValue(context_, item::zdmLock000InfoBitDefault, 1);
  const std::vector<std::uint8_t> in = Own();
  ForEachWriter([&](const StoreCase& store, const std::string& what, const StoreWrite& write) {
    ASSERT_TRUE(write(store.first)) << what;
    ASSERT_EQ(Merge(in), 1) << what;
    ASSERT_EQ(store.read(context_), store.first) << what;
    // Nothing changed: the merge gives what it read before.
    ASSERT_EQ(Merge(in), 1) << what;
    EXPECT_EQ(store.read(context_), store.first) << what;
    ASSERT_TRUE(write(store.second)) << what;
    ASSERT_EQ(Merge(in), 1) << what;
    EXPECT_EQ(store.read(context_), store.second) << what;
    ASSERT_EQ(Merge(in), 1) << what;
    EXPECT_EQ(store.read(context_), store.second) << what;
  });
}

// A context's first merge may take what another context of the printer read under the same stamp
// of the stores: a write between two contexts' first merges, by another handle or another process,
// is read by the later one, and a context after it takes what the write left.
TEST_F(MergeReloadTest, AStoredWriteBetweenTwoContextsFirstMergesIsReadByTheLater) {
  const std::vector<std::uint8_t> in = Own();
  // A fresh context of the printer, with the locks whose values the merge reads, merged into once.
  auto first_merge = [&](const StoreCase& store, std::int32_t* value) {
    DriverContext* fresh = ContextOpen(printer_, printer_, kClassSheets);
    if (!fresh || fresh == context_) return false;
    ItemSetValue(fresh, item::zdmLock000InfoBitTray, 1);
    ItemSetValue(fresh, item::zdmLock000InfoBitDefault, 1);
    const bool merged = DevmodeValidateAndMerge(fresh, in.data(), kMergeFlags, static_cast<std::uint32_t>(in.size())) == 1;
    *value = store.read(fresh);
    ContextRelease(fresh, kReleaseDestroy);
    return merged;
  };
  ForEachWriter([&](const StoreCase& store, const std::string& what, const StoreWrite& write) {
    for (std::int32_t stored : {store.first, store.second}) {
      ASSERT_TRUE(write(stored)) << what;
      // The first context reads the stores; the second finds them as the first read them.
      for (const char* context : {"first", "second"}) {
        std::int32_t value = -1;
        ASSERT_TRUE(first_merge(store, &value)) << what << ", " << context << " context";
        EXPECT_EQ(value, stored) << what << ", " << context << " context";
      }
    }
  });
}

// Two contexts of the printer merge the same devmodes, one of them reading the stores at every
// merge: the working devmodes and the change state of their items stay the same.
TEST_F(MergeReloadTest, AMergeThatDoesNotReadTheStoresGivesWhatAReadingMergeGives) {
  ASSERT_TRUE(AsAnotherCaller([](HANDLE printer, DriverContext* other) {
    ModelItem* first = ItemFind(other, item::zdmActionSecurity);
    ItemSetValue(other, item::zdmActionProof, 1);
    return SaveItem(printer, other, item::zdmPrnMethod, 2) && SaveItem(printer, other, item::zdmFrontFunc, 6) && first &&
           PrnDataSaveItemAs(printer, other, first, kKindUInt16, u"zdmAction") == 1;
  }));
  DriverContext* reading = ContextOpen(printer_, printer_, kClassSheets);
  ASSERT_NE(reading, nullptr);
  ASSERT_NE(reading, context_);
  auto caller = Own();
  const struct {
    const char* input;
    std::function<void(std::vector<std::uint8_t>&)> change;
    bool none;
  } kInputs[] = {
      {"its own devmode", [](std::vector<std::uint8_t>&) {}, false},
      {"landscape, two copies", [](std::vector<std::uint8_t>& d) {
         DmSetShort(d.data(), dm::kOrientation, 2);
         DmSetShort(d.data(), dm::kCopies, 2);
         DmAddFields(d.data(), DM_ORIENTATION | DM_COPIES);
       }, false},
      {"no devmode", [](std::vector<std::uint8_t>&) {}, true},
      {"stored items of the private part changed", [&](std::vector<std::uint8_t>& d) {
         // The print method is a byte, the proof print a bit of the action word.
         if (std::uint8_t* method = ItemDescGetValuePtrIn(d.data(), ItemFind(context_, item::zdmPrnMethod))) *method = 0;
         if (std::uint8_t* action = ItemDescGetValuePtrIn(d.data(), ItemFind(context_, item::zdmActionProof)))
           *action = static_cast<std::uint8_t>(*action & ~2u);
       }, false},
  };
  for (const auto& input : kInputs) {
    std::vector<std::uint8_t> in = caller;
    input.change(in);
    for (DriverContext* context : {context_, reading}) {
      if (context == reading) {
        PrnDataForgetLoad(reading);
        SharedLoadsFreeAll();
      }
      ASSERT_EQ(DevmodeValidateAndMerge(context, input.none ? nullptr : in.data(), kMergeFlags,
                                        input.none ? 0 : static_cast<std::uint32_t>(in.size())),
                1)
          << input.input;
    }
    const auto kept = Comparable(Working()), read = Comparable(reading->working_devmode);
    const auto differs = std::mismatch(kept.begin(), kept.end(), read.begin(), read.end());
    EXPECT_TRUE(differs.first == kept.end()) << input.input << ": the working devmodes differ from byte "
                                             << (differs.first - kept.begin());
    EXPECT_EQ(context_->work->changed, reading->work->changed) << input.input;
    EXPECT_EQ(context_->work->change_mask, reading->work->change_mask) << input.input;
    EXPECT_EQ(ItemGetValue(context_, item::zdmPrnMethod, nullptr), 2) << input.input;
    EXPECT_EQ(ItemGetValue(context_, item::zdmActionProof, nullptr), 1) << input.input;
  }
  ContextRelease(reading, kReleaseDestroy);
}

// On every number and bit item of the fallback pass holding `odd`, the pass over `planned` by its
// plan leaves what the pass over every item leaves over `every`.
void ExpectPlannedPassAsEveryItem(DriverContext* planned, DriverContext* every, int pass, std::int32_t odd) {
  for (DriverContext* context : {planned, every}) {
    for (int id = kFallbackPassFirst; id <= kFallbackPassLast; ++id) {
      const ModelItem* row = ItemFind(context, id);
      const std::uint32_t kind = row ? ItemKind(*row) : kKindNone;
      if ((kind >= kKindInt8 && kind <= kKindUInt32) || ItemIsBitKind(kind)) ItemSetValue(context, id, odd);
    }
  }
  DevmodeFallbackPass(planned, pass);
  for (int id = kFallbackPassFirst; id <= kFallbackPassLast; ++id) DevmodeFallbackPassItem(every, id, pass);
  const auto by_plan = Comparable(planned->working_devmode), whole = Comparable(every->working_devmode);
  const auto differs = std::mismatch(by_plan.begin(), by_plan.end(), whole.begin(), whole.end());
  EXPECT_TRUE(differs.first == by_plan.end()) << "mode " << pass << " value " << odd << ": differs from byte "
                                              << (differs.first - by_plan.begin());
}

constexpr std::int32_t kOddValues[] = {0, -1, 0x7FFF, 12345};

// The fallback pass takes only the items that can act in the context: on every number and bit
// item holding a value out of every range, it leaves what the pass over every item leaves, in both modes.
TEST_F(MergeReloadTest, TheFallbackPassLeavesWhatThePassOverEveryItemLeaves) {
  DriverContext* every = ContextOpen(printer_, printer_, kClassSheets);
  ASSERT_NE(every, nullptr);
  for (int pass : {kPassModelDefaults, kPassCallerDevmode})
    for (std::int32_t odd : kOddValues) ExpectPlannedPassAsEveryItem(context_, every, pass, odd);
  ContextRelease(every, kReleaseDestroy);
}

// A context takes the plan of the fallback pass that another context of the same model image
// worked out: the pass then acts on the context's own items, after the other context is gone too.
TEST_F(MergeReloadTest, AFallbackPlanTakenFromAnotherContextActsOnTheContextsOwnItems) {
  DriverContext* maker = ContextOpen(printer_, printer_, kClassSheets);
  ASSERT_NE(maker, nullptr);
  // The plans the contexts share are the ones this context works out, one for each mode.
  BuiltinFreeSharedPassPlans();
  BuiltinFreePassPlans(maker);
  for (int pass : {kPassModelDefaults, kPassCallerDevmode}) DevmodeFallbackPass(maker, pass);
  ContextRelease(maker, kReleaseDestroy);
  for (int pass : {kPassCallerDevmode, kPassModelDefaults}) {
    DriverContext* taker = ContextOpen(printer_, printer_, kClassSheets);
    DriverContext* every = ContextOpen(printer_, printer_, kClassSheets);
    ASSERT_NE(taker, nullptr);
    ASSERT_NE(every, nullptr);
    BuiltinFreePassPlans(taker);
    for (std::int32_t odd : kOddValues) ExpectPlannedPassAsEveryItem(taker, every, pass, odd);
    ContextRelease(every, kReleaseDestroy);
    ContextRelease(taker, kReleaseDestroy);
  }
}

}  // namespace
}  // namespace zema
