// The print-notification client against the notification library of the system folder, and the
// printer's address from the port monitor's library turned into the web page the button opens:
// only an http or https address of a host name or an IP address is ever opened.
#include <gtest/gtest.h>

#include <string>

#include "bidi_fixture.h"
#include "winsim/testing_shell.h"

namespace zema::testing {
namespace {

// The device is described by a profile the tests edit, and results are read from the context's
// items. SetUp must install the model before it opens the context.
class PrintNotification : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine_.Install(kSampleModels[0])) << "set ZEMA_BIN_DIR to the built libraries";
    context_ = machine_.Open();
    ASSERT_NE(context_, nullptr);
  }
  // The log of opened addresses outlives a test, so it is emptied to keep one test's pages out of
  // the next.
  void TearDown() override { winsim::testing::ResetShellLog(); }
  // The order is fixed and the expected lists rely on it: completion supported, error supported,
  // completion chosen, error chosen.
  std::vector<ItemValue> Notification() {
    std::vector<ItemValue> values;
    for (int id : {item::zdmSupportFunc2SelectJobComplete, item::zdmSupportFunc2SelectJobErr,
                   item::zdmFunc2SelectJobComplete, item::zdmFunc2SelectJobErr})
      values.push_back(ItemGetValue(context_, id, nullptr));
    return values;
  }
  void PresetValues(ItemValue complete, ItemValue error) {
    ItemSetValue(context_, item::zdmFunc2SelectJobComplete, complete);
    ItemSetValue(context_, item::zdmFunc2SelectJobErr, error);
  }

  BidiMachine machine_;
  DriverContext* context_ = nullptr;
};

TEST_F(PrintNotification, TheLibrarysAnswersBecomeTheFourItems) {
  struct Case {
    const char* name;
    const char* capability;  // null: the device has none, so the capability call fails
    const char* value;
    int flags;
    std::vector<ItemValue> expected;  // after values 1, 0 were preset
  };
  // Bit 1 stands for completion and bit 2 for errors, in the capability and in the value alike.
  // Capability 3 with value 2 gives 1, 1, 0, 1. With flag 1 the value is not taken over and the
  // preset 1, 0 stays. Capability 1 with value 3 still sets both choices, so the value is not cut
  // to the capability. A failed capability call clears both supports and keeps the presets.
  const Case cases[] = {
      {"capability 3, value 2", "3", "2", 0, {1, 1, 0, 1}},
      {"capability only", "3", "2", 1, {1, 1, 1, 0}},
      {"capability 1", "1", "3", 0, {1, 0, 1, 1}},
      {"capability call fails", nullptr, "3", 0, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device::Profile profile = machine_.NewDevice();
    if (c.capability)
      profile["notify"] = c.capability;
    else
      profile.erase("notify");
    profile["notify-value"] = c.value;
    machine_.SetDevice(profile);
    PresetValues(1, 0);
    BidiGetPrintNotification(context_, c.flags);
    EXPECT_EQ(Notification(), c.expected);
  }
}

TEST_F(PrintNotification, WithoutTheLibraryBothCapabilitiesAreOff) {
  machine_.SetDevice(machine_.NewDevice());
  BidiGetPrintNotification(context_, 0);
  // The capability must be 1 while the library exists; otherwise the zeros after its removal would
  // show nothing.
  ASSERT_EQ(ItemGetValue(context_, item::zdmSupportFunc2SelectJobComplete, nullptr), 1);
  std::filesystem::remove(machine_.machine().root() / "drive/c/Windows/System32/ZMPNInf.dll");
  PresetValues(1, 1);
  BidiGetPrintNotification(context_, 0);
  EXPECT_EQ(Notification(), (std::vector<ItemValue>{0, 0, 1, 1}));
}

TEST(PrinterAddress, OnlyAWebAddressOfAHostBecomesThePrintersPage) {
  struct Case {
    const char* address;
    const char16_t* page;  // null: refused
  };
  const Case cases[] = {
      {"192.168.10.20", u"http://192.168.10.20/"},
      {"printer-7.example.com", u"http://printer-7.example.com/"},
      {"printer.example.com:8080/", u"http://printer.example.com:8080/"},
      {"HTTPS://secure.example.com", u"https://secure.example.com/"},
      {"[fe80::1]", u"http://[fe80::1]/"},
      {"[fe80::1]:631", u"http://[fe80::1]:631/"},
      {"", nullptr},
      {"javascript:alert(1)", nullptr},
      {"file://C:/Windows/System32/cmd.exe", nullptr},
      {"C:\\Windows\\System32\\calc.exe", nullptr},
      {"host/../../etc", nullptr},
      {"host name", nullptr},
      {"host\" & calc", nullptr},
      {"-host.example.com", nullptr},
      {"host.example.com:0", nullptr},
      {"host.example.com:99999", nullptr},
      {"user@host.example.com", nullptr},
      {"256.1.1.1.1", nullptr},
      {"http://", nullptr},
      {"[fe80::1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    char16_t page[96] = {};
    const bool made = BidiMakeWebPageAddress(c.address, page, 96);
    EXPECT_EQ(made, c.page != nullptr);
    if (c.page) {
      EXPECT_EQ(std::u16string(page), c.page);
    }
  }
  // The page needs 21 characters and a closing zero, so 8 are too few and the call must fail
  // rather than give a shortened address.
  char16_t small[8] = {};
  EXPECT_FALSE(BidiMakeWebPageAddress("192.168.10.20", small, 8)) << "does not fit";
}

TEST_F(PrintNotification, TheWebPageButtonOpensTheAddressTheDeviceGaveOrNothing) {
  struct Case {
    const char* address;
    const char16_t* opened;  // null: nothing opened
  };
  // The last host name has 77 characters. It must lead to no page at all, since a cut name could
  // point to a different host.
  const Case cases[] = {
      {"192.168.10.20", u"http://192.168.10.20/"},
      {"https://printer.example.com:8443", u"https://printer.example.com:8443/"},
      {"\\\\server\\share\\run.exe", nullptr},
      {"a-very-long-host-name-that-the-sixty-four-byte-buffer-cannot-hold.example.com", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    device::Profile profile = machine_.NewDevice();
    profile["address"] = c.address;
    machine_.SetDevice(profile);
    // Emptied for each case, so that the size checked below counts this call's openings alone.
    winsim::testing::ResetShellLog();
    EXPECT_EQ(BidiOpenPrinterWebPage(context_, nullptr), c.opened != nullptr);
    const auto log = winsim::testing::ShellLog();
    ASSERT_EQ(log.size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(log[0].file, c.opened);
    }
  }
}

}  // namespace
}  // namespace zema::testing
