// The capability answers read through the printer handle: duplex from the printer's data and the
// administrator's forced duplex, the colour device from the default devmode and the colour lock,
// and the N-up choices a locked N-up leaves, each list counted as it is written.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../../common/driver_machine.h"
#include "caps/printer_caps.h"
#include "library/core_variant.h"
#include "winsim/spooler.h"

namespace zema::ui {
namespace {

using zema::testing::PrinterTest;

class PrinterCaps : public PrinterTest {
 protected:
  void SetUp() override {
    SetCoreVariant(CoreVariant::Ui);
    PrinterTest::SetUp();
  }
  void SetData(const char16_t* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), type,
                              static_cast<LPBYTE>(const_cast<void*>(data)), size),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  void SetLock(const char16_t* name, std::uint8_t byte) { SetData(name, REG_BINARY, &byte, 1); }
  // The printer's default devmode: the driver's sizes with an N-up kind and a machine type.
  void SetDefaultDevmode(std::uint8_t nup_kind, std::uint8_t machine_type) {
    std::vector<BYTE> devmode(kPrinterDevmodeBytes, 0);
    auto* d = reinterpret_cast<DEVMODEW*>(devmode.data());
    d->dmSpecVersion = 0x401;
    d->dmSize = 220;
    d->dmDriverExtra = 1016;
    devmode[446] = nup_kind;
    devmode[810] = machine_type;
    DWORD needed = 0;
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(printer_, 2, info.data(), needed, &needed));
    reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode = d;
    ASSERT_TRUE(SetPrinterW(printer_, 2, info.data(), 0));
  }
};

TEST_F(PrinterCaps, DuplexFollowsThePrinterDataOrTheAdministratorsForcedDuplex) {
  EXPECT_EQ(CapsDuplex(printer_), -1);  // no "Duplex" value at all
  struct Case {
    DWORD duplex;
    std::uint8_t lock;
    std::int32_t answer;
  } cases[] = {{1, 0, 1}, {0, 0, 0}, {0, 0x20, 1}, {0, 0xDF, 0}, {2, 0, 1}};
  for (const Case& c : cases) {
    SetData(u"Duplex", REG_DWORD, &c.duplex, sizeof c.duplex);
    SetLock(u"zdmLock000InfoBit", c.lock);
    EXPECT_EQ(CapsDuplex(printer_), c.answer) << c.duplex << " lock " << int{c.lock};
  }
}

TEST_F(PrinterCaps, TheColourDeviceNeedsTheDefaultDevmodeAndAnUnlockedColourMachine) {
  SetDefaultDevmode(0, 1);
  EXPECT_EQ(CapsColorDevice(printer_), 1);
  SetDefaultDevmode(0, 0);
  EXPECT_EQ(CapsColorDevice(printer_), 0);
}

TEST_F(PrinterCaps, ALockedNupListsOnePageAndThePrintersOwnChoiceAndCountsWhatItWrites) {
  struct Case {
    std::uint8_t lock;
    std::uint8_t kind;  // of the default devmode
    std::vector<std::int32_t> pages;
  } cases[] = {
      {0x00, 2, {1, 2, 4, 9, 16}},  // not locked
      {0x18, 2, {1, 2, 4, 9, 16}},  // locked and released again
      {0x08, 2, {1, 4}},
      {0x08, 4, {1, 16}},
      {0x08, 0, {1}},  // the printer's own choice is one page: one entry, not two
  };
  for (const Case& c : cases) {
    SetDefaultDevmode(c.kind, 1);
    const auto count = static_cast<std::size_t>(CapsNup(printer_, c.lock, nullptr));
    ASSERT_EQ(count, c.pages.size()) << int{c.lock} << " kind " << int{c.kind};
    std::vector<std::int32_t> out(count + 1, -7);
    EXPECT_EQ(CapsNup(printer_, c.lock, out.data()), static_cast<std::int32_t>(count));
    EXPECT_EQ(std::vector<std::int32_t>(out.begin(), out.end() - 1), c.pages);
    EXPECT_EQ(out.back(), -7);
  }
}

TEST_F(PrinterCaps, ALockedNupWithoutADefaultDevmodeOffersNothing) {
  EXPECT_EQ(CapsNup(printer_, 0x08, nullptr), 0);
  std::int32_t out[2] = {-7, -7};
  EXPECT_EQ(CapsNup(printer_, 0x08, out), 0);
  EXPECT_EQ(out[0], -7);
}

TEST(Personality, IsOneNameOfThirtyTwoCharacters) {
  EXPECT_EQ(CapsPersonality(nullptr), 1);
  char16_t name[33];
  std::fill(name, name + 33, u'#');
  EXPECT_EQ(CapsPersonality(name), 1);
  EXPECT_EQ(std::u16string(name), u"ZEMA");
  EXPECT_EQ(name[31], u'\0');
  EXPECT_EQ(name[32], u'#');
}

}  // namespace
}  // namespace zema::ui
