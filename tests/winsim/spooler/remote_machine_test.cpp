// Another machine read from its root: Windows paths resolved under that root only, and its shared
// printer's devmode and printer data, with the errors a caller tells apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "spooler/store.h"
#include "winsim/errors.h"
#include "winsim/machine.h"
#include "winsim/registry.h"
#include "winsim/remote_machine.h"

namespace {

// Builds a machine's directory tree in a temporary folder and reads it the way another computer
// would, given nothing but the root. The fixture makes a fresh root for each test and removes it
// afterwards, and WriteStore puts chosen bytes where the printer store is looked for. One test
// maps Windows paths onto host paths below the root. The other asks for a shared printer before a
// store exists, then with a sound store, then with one changed after it was serialized.
class RemoteMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("winsim-remote-" + std::to_string(::getpid()));
    // The process id keeps test processes running side by side apart, but tests in one process
    // share the path, so what an aborted run left must go before the machine is made.
    std::filesystem::remove_all(root_);
    ASSERT_TRUE(winsim::CreateMachine(root_, winsim::MachineProfile{}));
    std::filesystem::create_directories(root_ / "drive/c/_Zema/Sub");
    std::ofstream(root_ / "drive/c/_Zema/Sub/File.ini") << "x";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void WriteStore(const std::string& text) {
    std::filesystem::create_directories(root_ / "spooler");
    std::ofstream(root_ / "spooler/spooler.db", std::ios::binary) << text;
  }

  std::filesystem::path root_;
};

TEST_F(RemoteMachineTest, PathsResolveUnderTheRootOnlyWithoutRegardToCase) {
  struct Case {
    const char16_t* path;
    DWORD error;
    const char* host;  // below the root, when resolved
  };
  // The folder takes its spelling from the disk, while a last part that doesn't exist yet, such as
  // new.zst, keeps the caller's.
  const Case cases[] = {
      {u"%SystemDrive%\\_zema\\sub\\file.INI", 0, "drive/c/_Zema/Sub/File.ini"},
      {u"%systemroot%\\orvbidi.ini", 0, "drive/c/Windows/orvbidi.ini"},
      {u"C:\\_ZEMA\\new.zst", 0, "drive/c/_Zema/new.zst"},
      {u"C:\\_zema\\..\\..\\..\\etc\\passwd", ERROR_INVALID_NAME, nullptr},
      {u"C:\\_zema\\.\\file.ini", ERROR_INVALID_NAME, nullptr},
      {u"\\\\other\\share\\file", ERROR_INVALID_NAME, nullptr},
      {u"relative\\file", ERROR_INVALID_NAME, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
    std::filesystem::path host;
    EXPECT_EQ(winsim::RemoteHostPath(root_, c.path, host), c.error);
    if (c.host) {
      EXPECT_EQ(host, root_ / c.host);
    }
  }
}

TEST_F(RemoteMachineTest, TheSharedPrinterIsFoundByShareNameAndEveryFailureIsTold) {
  winsim::RemotePrinter printer;
  EXPECT_EQ(winsim::ReadRemotePrinter(root_, u"SHARE", u"PrinterDriverData", printer), ERROR_INVALID_PRINTER_NAME)
      << "a machine without a store shares no printer";
  EXPECT_EQ(winsim::ReadRemotePrinter(root_ / "none", u"SHARE", u"PrinterDriverData", printer), ERROR_BAD_NETPATH);

  winsim::spooler::State state;
  winsim::spooler::PrinterRecord record;
  record.id = 1;
  record.name = u"Server Printer";
  record.share = u"Share";
  record.devmode = {1, 2, 3};
  record.keys.push_back({u"PrinterDriverData", {{u"Duplex", winsim::spooler::Value{REG_BINARY, {1, 0, 0, 0}}}}});
  // A second key with its own value, so that returning all keys would give two values instead of
  // one.
  record.keys.push_back({u"Other", {{u"Hidden", winsim::spooler::Value{REG_DWORD, {9, 0, 0, 0}}}}});
  state.printers.push_back(record);
  state.next_printer_id = 2;
  WriteStore(winsim::spooler::SerializeState(state));

  ASSERT_EQ(winsim::ReadRemotePrinter(root_, u"share", u"printerdriverdata", printer), ERROR_SUCCESS);
  EXPECT_EQ(printer.name, u"Server Printer");
  EXPECT_EQ(printer.devmode, (std::vector<BYTE>{1, 2, 3}));
  ASSERT_EQ(printer.values.size(), 1u) << "only the key asked for";
  EXPECT_EQ(printer.values[0].name, u"Duplex");
  EXPECT_EQ(winsim::ReadRemotePrinter(root_, u"Server Printer", u"PrinterDriverData", printer), ERROR_SUCCESS)
      << "by its name when no share has it";
  EXPECT_EQ(winsim::ReadRemotePrinter(root_, u"Other", u"PrinterDriverData", printer), ERROR_INVALID_PRINTER_NAME);

  std::string damaged = winsim::spooler::SerializeState(state);
  // Flipping one bit leaves the length as it was, so the refusal has to come from the content.
  damaged[damaged.size() / 2] ^= 1;
  WriteStore(damaged);
  EXPECT_EQ(winsim::ReadRemotePrinter(root_, u"Share", u"PrinterDriverData", printer), ERROR_INVALID_DATA);
}

}  // namespace
