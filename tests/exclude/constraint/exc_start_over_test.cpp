// Starting over from the printer's stored settings: an object that has resolved before puts its
// context back as its last open made it, and must answer every command exactly as an object
// opened afresh does; a write to the stored settings by any other caller in between is seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "clients/bidi_client.h"
#include "constraint_fixture.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "pjl/pjl_command_table.h"
#include "resolve/constraint_object.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "storage/settings_stamp.h"

namespace zema::testing {
namespace {

// Everything a resolution leaves that a caller or a later call reads.
struct Outcome {
  std::int32_t result = 0;
  std::int32_t needed = 0;
  std::string base, change;
  std::vector<std::uint8_t> devmode;
  // Each item row's state word (its change marks), which the rules and the next clear read.
  std::vector<std::uint64_t> states;
};

// The items whose value is a list the context owns: their slots hold the context's own pointers.
constexpr int kPointerItems[] = {item::zdmFontTable, item::zdmDeviceFont, item::zdmOptionFont, item::zdmInstOptionFont};

class ExcStartOverTest : public ConstraintTest {
 protected:
  ConstraintObject* object(void* handle) { return static_cast<ConstraintObject*>(handle); }

  Outcome Resolve(void* handle, const std::string& text) {
    Outcome outcome;
    outcome.result = ExcSetCommandBase(handle, text.c_str(), &outcome.needed);
    void* kept = object_;
    object_ = handle;
    outcome.base = Base();
    outcome.change = Change();
    object_ = kept;
    const std::uint8_t* devmode = object(handle)->context->working_devmode;
    outcome.devmode.assign(devmode, devmode + DevmodeGetWorkSize());
    for (int id : kPointerItems)
      if (std::uint8_t* slot = DevmodeGetItemPointerSlot(outcome.devmode.data(), id))
        std::memset(slot, 0, sizeof(ItemValue));
    const ItemTable* items = object(handle)->context->items;
    for (int i = 0; i < items->count; ++i) outcome.states.push_back(items->rows[i].state);
    return outcome;
  }

  // A base of the required commands with one line of `keyword` for each value it takes.
  static std::vector<std::string> BasesOfEveryCommand() {
    std::vector<std::string> bases;
    for (const PjlCommand& row : PjlCommandTable()) {
      if (!(row.access & kPjlSettable)) continue;
      std::vector<std::string> values;
      for (const PjlValue& value : row.values) values.emplace_back(value.text);
      if (row.type == kPjlNumber) values = {"1", "2", "999"};
      if (row.type == kPjlString) values = {"\"CODE\""};
      if (values.empty()) values = {"1"};
      for (const std::string& value : values) bases.push_back(RequiredLines() + Line(row.keyword, value));
    }
    return bases;
  }

  // Another caller of the printer writes one stored item through a context of its own.
  void WriteStoredItem(int id, ItemValue value) {
    PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &printer, &administer));
    DriverContext* other = ContextOpen(printer, printer, kClassDriverApi);
    ASSERT_NE(other, nullptr);
    ModelItem* item = ItemFind(other, id);
    ASSERT_NE(item, nullptr);
    // The settings folder is made by the first write of an installed printer; this machine has none yet.
    std::u16string folder = PathGetSettingsIni(other);
    folder.resize(folder.rfind(u'\\'));
    CreateDirectoryW(folder.c_str(), nullptr);
    ItemSetValue(other, id, value);
    EXPECT_EQ(PrnDataSaveItem(printer, other, item, nullptr), 1);
    ContextRelease(other, kReleaseDestroy);
    ClosePrinter(printer);
  }
};

// Every settable command with each of its values, on an object that resolved the previous base
// (so it starts over from what that one left) against an object opened for this base alone.
TEST_F(ExcStartOverTest, StartingOverAnswersEveryCommandAsAFreshObjectDoes) {
  Open();
  ASSERT_GE(ExcSetCommandBase(object_, (RequiredLines() + Line("NUP", "4IN1P1") + Line("COPIES", "7")).c_str(), nullptr), 0);
  for (const std::string& base : BasesOfEveryCommand()) {
    // Nothing stored changed since the object's last open: it starts over without opening again.
    const SettingsStamp now = SettingsStampTake(object(object_)->context);
    const SettingsStamp& opened = object(object_)->opened;
    ASSERT_TRUE(now == opened) << base << " known " << opened.known << now.known << " change id " << opened.change_id
                               << " " << now.change_id << " settings INI " << (opened.settings_ini == now.settings_ini)
                               << " bidi INI " << (opened.bidi_ini == now.bidi_ini);
    const Outcome again = Resolve(object_, base);
    void* fresh = ExcGetExclusive(kSamplePrinterAnsi);
    ASSERT_NE(fresh, nullptr);
    const Outcome first = Resolve(fresh, base);
    ExcFreeExclusive(fresh);
    EXPECT_EQ(again.result, first.result) << base;
    EXPECT_EQ(again.needed, first.needed) << base;
    EXPECT_EQ(again.base, first.base) << base;
    EXPECT_EQ(again.change, first.change) << base;
    const auto differs = std::mismatch(again.devmode.begin(), again.devmode.end(), first.devmode.begin(), first.devmode.end());
    EXPECT_TRUE(differs.first == again.devmode.end()) << base << "working devmode differs from byte "
                                                      << (differs.first - again.devmode.begin());
    const auto row = std::mismatch(again.states.begin(), again.states.end(), first.states.begin(), first.states.end());
    EXPECT_TRUE(row.first == again.states.end()) << base << "the state of item row " << (row.first - again.states.begin())
                                                 << " differs";
  }
}

// A stored item written by another caller between two resolutions: in printer data (a device
// option) and in the settings INI (the print method). The second resolution reads it.
TEST_F(ExcStartOverTest, AStoredWriteOfAnotherCallerIsReadByTheNextStartOver) {
  const struct {
    const char* what;
    int id;
    ItemValue value;
  } kWrites[] = {{"printer data", item::zdmSourceOptionTypeSingle, 1}, {"settings INI", item::zdmPrnMethod, 2}};
  Open();
  const std::string base = RequiredLines() + Line("COPIES", "2");
  for (const auto& write : kWrites) {
    ASSERT_GE(ExcSetCommandBase(object_, base.c_str(), nullptr), 0) << write.what;
    ASSERT_GE(ExcSetCommandBase(object_, base.c_str(), nullptr), 0) << write.what;
    ASSERT_NE(ItemGetValue(object(object_)->context, write.id, nullptr), write.value) << write.what;
    WriteStoredItem(write.id, write.value);
    ASSERT_GE(ExcSetCommandBase(object_, base.c_str(), nullptr), 0) << write.what;
    EXPECT_EQ(ItemGetValue(object(object_)->context, write.id, nullptr), write.value) << write.what;
    // What the resolution set on the reopened context is its own again on the next start-over.
    ASSERT_GE(ExcSetCommandBase(object_, base.c_str(), nullptr), 0) << write.what;
    EXPECT_EQ(ItemGetValue(object(object_)->context, write.id, nullptr), write.value) << write.what;
  }
}

// The printer's bidirectional flag is read with the stored settings: a restored context keeps
// the answer its open read only while nothing stored changed.
TEST_F(ExcStartOverTest, TheBidirectionalFlagFollowsThePrinterData) {
  Open();
  const std::string base = RequiredLines();
  auto queried = [&] { return DevmodeGetEnvFlag(object(object_)->context->working_devmode, EnvFlag::BidiQueried); };
  ASSERT_GE(ExcSetCommandBase(object_, base.c_str(), nullptr), 0);
  ASSERT_GE(ExcSetCommandBase(object_, base.c_str(), nullptr), 0);
  EXPECT_EQ(queried(), 0);
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &printer, &administer));
  DWORD on = 1;
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"BidiFlag"), REG_DWORD, reinterpret_cast<LPBYTE>(&on), sizeof on), 0u);
  for (int start = 0; start < 2; ++start) {
    ASSERT_GE(ExcSetCommandBase(object_, base.c_str(), nullptr), 0);
    EXPECT_EQ(queried(), 1) << start;
  }
  DWORD off = 0;
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"BidiFlag"), REG_DWORD, reinterpret_cast<LPBYTE>(&off), sizeof off), 0u);
  ASSERT_GE(ExcSetCommandBase(object_, base.c_str(), nullptr), 0);
  EXPECT_EQ(queried(), 0);
  ClosePrinter(printer);
}

// The shared INI's entry, where the printer has one, is read before the printer data: an entry
// of 0 marks the kept answers stale although the printer data still says they are current.
TEST_F(ExcStartOverTest, AStaleMarkInTheSharedIniOutweighsThePrinterData) {
  Open();
  const std::string base = RequiredLines();
  auto queried = [&] { return DevmodeGetEnvFlag(object(object_)->context->working_devmode, EnvFlag::BidiQueried); };
  char16_t shared[MAX_PATH] = {};
  ASSERT_TRUE(BidiIniPath(object(object_)->context, shared));
  // The shared INI's folder, made as the first user who keeps answers there makes it.
  std::u16string folder(shared);
  for (size_t at = folder.find(u'\\', 3); at != std::u16string::npos; at = folder.find(u'\\', at + 1))
    CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &printer, &administer));
  const struct {
    const char16_t* ini_flag;  // null: no entry
    int queried;
  } cases[] = {{u"0", 0}, {u"1", 1}, {nullptr, 1}};
  DWORD flag = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(WritePrivateProfileStringW(kSamplePrinter, u"BidiFlag", c.ini_flag, shared));
    // The printer data says current, written anew so that the next start-over reads it.
    flag = flag == 1 ? 3 : 1;
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"BidiFlag"), REG_DWORD, reinterpret_cast<LPBYTE>(&flag),
                              sizeof flag),
              0u);
    ASSERT_GE(ExcSetCommandBase(object_, base.c_str(), nullptr), 0);
    EXPECT_EQ(queried(), c.queried) << (c.ini_flag ? "entry" : "no entry");
  }
  ClosePrinter(printer);
}

}  // namespace
}  // namespace zema::testing
