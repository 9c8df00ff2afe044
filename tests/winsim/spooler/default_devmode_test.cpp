// The printer's default devmode (GetPrinterW/SetPrinterW level 8) and the current user's own
// (level 9): stored, read back in two calls, removed, bad devmodes refused with what was stored
// kept, and each user's kept apart from every other user's and from other printers of the name.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "spooler_fixture.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim_tests::Spooler;

class DefaultDevmode : public Spooler {
 protected:
  // A devmode of the public part and `extra` private bytes, its copies `copies`.
  static std::vector<BYTE> Devmode(short copies, WORD extra = 8) {
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra, 0);
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmDriverExtra = extra;
    dm.dmFields = DM_COPIES;
    dm.dmCopies = copies;
    std::memcpy(bytes.data(), &dm, sizeof dm);
    for (WORD i = 0; i < extra; ++i) bytes[sizeof dm + i] = static_cast<BYTE>(0xA0 + i);
    return bytes;
  }

  static BOOL Store(HANDLE h, DWORD level, std::vector<BYTE>* devmode) {
    PRINTER_INFO_9W info{devmode ? reinterpret_cast<LPDEVMODEW>(devmode->data()) : nullptr};
    return SetPrinterW(h, level, reinterpret_cast<LPBYTE>(&info), 0);
  }

  // The devmode GetPrinterW `level` answers, read in two calls; empty when its pointer is null.
  static std::vector<BYTE> Read(HANDLE h, DWORD level) {
    auto block = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetPrinterW(h, level, b, cb, need); });
    if (block.size() < sizeof(PRINTER_INFO_9W)) return {};
    const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_9W*>(block.data())->pDevMode;
    if (!dm) return {};
    EXPECT_TRUE(Inside(dm, block));
    const auto* bytes = reinterpret_cast<const BYTE*>(dm);
    return std::vector<BYTE>(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
  }

  static void RenamePrinter(LPCWSTR from, LPCWSTR to) {
    HANDLE h = Open(from, PRINTER_ALL_ACCESS);
    ASSERT_NE(h, nullptr);
    auto block = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetPrinterW(h, 2, b, cb, need); });
    reinterpret_cast<PRINTER_INFO_2W*>(block.data())->pPrinterName = const_cast<LPWSTR>(to);
    EXPECT_TRUE(SetPrinterW(h, 2, block.data(), 0));
    ClosePrinter(h);
  }

  static void DeletePrinterNamed(LPCWSTR name) {
    HANDLE h = Open(name, PRINTER_ALL_ACCESS);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(DeletePrinter(h));
    ClosePrinter(h);
  }

  void SwitchUser(const char* name) {
    winsim::MachineProfile profile;
    profile.user_name = name;
    profile.administrator = true;
    machine_.SetProfile(profile);
  }
};

// A handle for printing is enough for the user's own: stored, read back whole, replaced, removed.
TEST_F(DefaultDevmode, TheUsersOwnIsStoredReadBackAndRemoved) {
  HANDLE h = Open(u"Office");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(Read(h, 9).empty()) << "nothing stored yet: a null devmode";
  auto first = Devmode(3);
  ASSERT_TRUE(Store(h, 9, &first));
  EXPECT_EQ(Read(h, 9), first);
  auto second = Devmode(4, 16);
  ASSERT_TRUE(Store(h, 9, &second));
  EXPECT_EQ(Read(h, 9), second);
  // The printer's own default is not the user's.
  EXPECT_NE(Read(h, 8), second);
  ASSERT_TRUE(Store(h, 9, nullptr));
  EXPECT_TRUE(Read(h, 9).empty());
  EXPECT_TRUE(Store(h, 9, nullptr)) << "removing what is not there";
  ClosePrinter(h);
}

// The printer's default needs the right to administer it, and is what level 2 answers too.
TEST_F(DefaultDevmode, ThePrintersDefaultNeedsTheAdministrator) {
  HANDLE use = Open(u"Office");
  auto devmode = Devmode(6);
  EXPECT_FALSE(Store(use, 8, &devmode));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(use);
  HANDLE admin = Open(u"Office", PRINTER_ALL_ACCESS);
  ASSERT_TRUE(Store(admin, 8, &devmode));
  EXPECT_EQ(Read(admin, 8), devmode);
  auto level2 = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetPrinterW(admin, 2, b, cb, need); });
  const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_2W*>(level2.data())->pDevMode;
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(dm->dmCopies, 6);
  EXPECT_TRUE(Read(admin, 9).empty()) << "the user stored nothing of their own";
  // The printer always has a default: a null one is no devmode.
  EXPECT_FALSE(Store(admin, 8, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Read(admin, 8), devmode);
  ClosePrinter(admin);
}

// Sizes that are no devmode's are refused at either level, and what was stored stays.
TEST_F(DefaultDevmode, ADevmodeWhoseSizesDoNotFitIsRefusedAndTheOldOneKept) {
  HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
  auto kept = Devmode(2);
  ASSERT_TRUE(Store(h, 8, &kept));
  ASSERT_TRUE(Store(h, 9, &kept));
  struct Case {
    const char* what;
    WORD size;
    WORD extra;
  };
  const Case cases[] = {
      {"no public part", 0, 8},
      {"a public part without its fields", static_cast<WORD>(offsetof(DEVMODEW, dmFields)), 0},
      {"a public part larger than the devmode", sizeof(DEVMODEW) + 4, 0},
      {"a private part past the largest devmode", sizeof(DEVMODEW), 0xFFFF},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> bad(sizeof(DEVMODEW) + 0xFFFF + 8, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(bad.data());
    dm->dmSize = c.size;
    dm->dmDriverExtra = c.extra;
    dm->dmCopies = 9;
    for (DWORD level : {8u, 9u}) {
      SCOPED_TRACE(std::string(c.what) + ", level " + std::to_string(level));
      EXPECT_FALSE(Store(h, level, &bad));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
      EXPECT_EQ(Read(h, level), kept);
    }
  }
  EXPECT_FALSE(SetPrinterW(h, 9, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Read(h, 9), kept);
  ClosePrinter(h);
}

// Each user sees only their own; the printer's default is everyone's.
TEST_F(DefaultDevmode, AnotherUserDoesNotSeeIt) {
  SwitchUser("alice");
  HANDLE h = Open(u"Office");
  auto alices = Devmode(5);
  ASSERT_TRUE(Store(h, 9, &alices));
  ClosePrinter(h);
  SwitchUser("bob");
  h = Open(u"Office");
  EXPECT_TRUE(Read(h, 9).empty());
  auto bobs = Devmode(7);
  ASSERT_TRUE(Store(h, 9, &bobs));
  ClosePrinter(h);
  SwitchUser("alice");
  h = Open(u"Office");
  EXPECT_EQ(Read(h, 9), alices);
  ClosePrinter(h);
}

// A value stays with the printer it was stored for: through a rename (for every user, whether or
// not they are the one who renamed it), and never for a later printer that takes a name it had.
TEST_F(DefaultDevmode, ItFollowsItsPrinterAndNeverAnswersForAnother) {
  SwitchUser("alice");
  HANDLE h = Open(u"Office");
  auto alices = Devmode(5);
  ASSERT_TRUE(Store(h, 9, &alices));
  ClosePrinter(h);
  SwitchUser("bob");
  h = Open(u"Office");
  auto bobs = Devmode(7);
  ASSERT_TRUE(Store(h, 9, &bobs));
  ClosePrinter(h);

  RenamePrinter(u"Office", u"Front Desk");
  h = Open(u"Front Desk");
  EXPECT_EQ(Read(h, 9), bobs);
  ClosePrinter(h);
  SwitchUser("alice");
  h = Open(u"Front Desk");
  EXPECT_EQ(Read(h, 9), alices);
  ClosePrinter(h);
  SwitchUser("bob");
  ClosePrinter(AddPrinter(nullptr, u"Office"));  // a new printer under the freed name
  h = Open(u"Office");
  EXPECT_TRUE(Read(h, 9).empty());
  ClosePrinter(h);

  // Bob deletes the renamed printer and adds another under its name: neither Bob's value (gone
  // with the printer) nor Alice's (stored for the deleted one) answers for the new printer.
  DeletePrinterNamed(u"Front Desk");
  ClosePrinter(AddPrinter(nullptr, u"Front Desk"));
  h = Open(u"Front Desk");
  EXPECT_TRUE(Read(h, 9).empty());
  ClosePrinter(h);
  SwitchUser("alice");
  h = Open(u"Front Desk");
  EXPECT_TRUE(Read(h, 9).empty());
  ClosePrinter(h);
}

}  // namespace
