// The machine's store change count: every write to a store a driver keeps readings of moves it,
// whichever process writes; a read moves nothing; and a write under way, or one whose writer died
// before it ended, leaves no count that vouches for anything.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "../../child_process.h"
#include "internal/store_changes.h"
#include "spooler_fixture.h"
#include "winsim/store_changes.h"
#include "winsim/win32.h"

namespace {

using winsim_tests::Spooler;
using zema_test::InAnotherProcess;

ULONGLONG Count() {
  ULONGLONG count = 0;
  EXPECT_TRUE(GetStoreChangeCount(&count));
  return count;
}

// A write, after what it needs in place was made (nothing when `prepare` is empty).
struct WriteCase {
  const char* store;
  std::function<bool(HANDLE printer)> write;
  std::function<bool()> prepare = {};
};

class StoreChanges : public Spooler {
 protected:
  void SetUp() override {
    Spooler::SetUp();
    printer_ = Open(u"Office", PRINTER_ALL_ACCESS);
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    ClosePrinter(printer_);
    Spooler::TearDown();
  }
  HANDLE printer_ = nullptr;
};

std::vector<WriteCase> Writes() {
  return {
      {"printer data", [](HANDLE printer) {
         DWORD value = 7;
         return SetPrinterDataW(printer, const_cast<LPWSTR>(u"Tray"), REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                                sizeof value) == ERROR_SUCCESS;
       }},
      {"registry value", [](HANDLE) {
         HKEY key = nullptr;
         if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Counted", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr) != ERROR_SUCCESS)
           return false;
         const char16_t text[] = u"C:\\settings";
         const bool set = RegSetValueExW(key, u"Folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text) ==
                          ERROR_SUCCESS;
         RegCloseKey(key);
         return set;
       }},
      {"profile value", [](HANDLE) {
         return WritePrivateProfileStringW(u"Settings", u"Method", u"2", u"C:\\counted.ini") != FALSE;
       }},
      {"file written", [](HANDLE) {
         HANDLE file = CreateFileW(u"C:\\counted.dat", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
         if (file == INVALID_HANDLE_VALUE) return false;
         DWORD put = 0;
         const bool written = WriteFile(file, "abc", 3, &put, nullptr) && put == 3;
         CloseHandle(file);
         return written;
       }},
      {"file replaced by a copy", [](HANDLE) { return CopyFileW(u"C:\\source.ini", u"C:\\counted.ini", FALSE) != FALSE; },
       [] { return WritePrivateProfileStringW(u"S", u"K", u"1", u"C:\\source.ini") != FALSE; }},
      {"file moved over another", [](HANDLE) {
         return MoveFileExW(u"C:\\moved.ini", u"C:\\counted.ini", MOVEFILE_REPLACE_EXISTING) != FALSE;
       },
       [] { return WritePrivateProfileStringW(u"S", u"K", u"2", u"C:\\moved.ini") != FALSE; }},
      {"file deleted", [](HANDLE) { return DeleteFileW(u"C:\\gone.ini") != FALSE; },
       [] { return WritePrivateProfileStringW(u"S", u"K", u"1", u"C:\\gone.ini") != FALSE; }},
      {"folder made", [](HANDLE) { return CreateDirectoryW(u"C:\\counted", nullptr) != FALSE; },
       [] { return RemoveDirectoryW(u"C:\\counted") || GetLastError() == ERROR_FILE_NOT_FOUND; }},
  };
}

TEST_F(StoreChanges, EveryStoreWriteMovesTheCountInThisProcessAndInAnother) {
  for (bool other_process : {false, true}) {
    for (const WriteCase& write : Writes()) {
      const std::string what = std::string(write.store) + (other_process ? " by another process" : " by this one");
      if (write.prepare) {
        ASSERT_TRUE(write.prepare()) << what;
      }
      const ULONGLONG before = Count();
      HANDLE printer = printer_;
      ASSERT_TRUE(other_process ? InAnotherProcess([&] { return write.write(printer); }) : write.write(printer)) << what;
      EXPECT_NE(Count(), before) << what;
    }
  }
}

TEST_F(StoreChanges, ReadsLeaveTheCount) {
  ASSERT_TRUE(Writes()[0].write(printer_));
  ASSERT_TRUE(Writes()[2].write(printer_));
  const ULONGLONG before = Count();
  DWORD type = 0, value = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Tray"), &type, reinterpret_cast<LPBYTE>(&value), sizeof value,
                            &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  char16_t text[8] = {};
  EXPECT_EQ(GetPrivateProfileStringW(u"Settings", u"Method", u"", text, 8, u"C:\\counted.ini"), 1u);
  EXPECT_NE(GetFileAttributesW(u"C:\\counted.ini"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Count(), before);
}

// A document's calls store the job's records and nothing a driver keeps readings of: they leave
// the count where it was, and every reader, in this process or another, still finds the job as
// the last call left it.
TEST_F(StoreChanges, ADocumentsCallsLeaveTheCountAndShowToEveryReader) {
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Counted"), nullptr, nullptr};
  DWORD job = 0;
  char bytes[] = "page";
  struct Step {
    const char* call;
    std::function<bool()> run;
    DWORD pages;
    DWORD size;
    DWORD status;  // the status bits the job shows after the call
  } steps[] = {
      {"StartDocPrinterW",
       [&] { return (job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc))) != 0; }, 0, 0,
       JOB_STATUS_SPOOLING},
      {"StartPagePrinter", [&] { return StartPagePrinter(printer_) != FALSE; }, 1, 0, JOB_STATUS_SPOOLING},
      {"WritePrinter", [&] {
         DWORD written = 0;
         return WritePrinter(printer_, bytes, 4, &written) && written == 4;
       }, 1, 4, JOB_STATUS_SPOOLING},
      {"EndPagePrinter", [&] { return EndPagePrinter(printer_) != FALSE; }, 1, 4, JOB_STATUS_SPOOLING},
      {"EndDocPrinter", [&] { return EndDocPrinter(printer_) != FALSE; }, 1, 4, JOB_STATUS_PRINTED},
  };
  // The job as a fresh handle reads it: its pages, size and status, or false when it has none.
  auto read = [](DWORD id, DWORD* pages, DWORD* size, DWORD* status) {
    HANDLE reader = Open(u"Office");
    if (!reader) return false;
    std::vector<BYTE> block(4096);
    DWORD needed = 0;
    const bool found = GetJobW(reader, id, 2, block.data(), static_cast<DWORD>(block.size()), &needed) != FALSE;
    ClosePrinter(reader);
    if (!found) return false;
    const auto* info = reinterpret_cast<const JOB_INFO_2W*>(block.data());
    *pages = info->TotalPages;
    *size = info->Size;
    *status = info->Status;
    return true;
  };
  for (const Step& step : steps) {
    const ULONGLONG before = Count();
    ASSERT_TRUE(step.run()) << step.call;
    EXPECT_EQ(Count(), before) << step.call;
    for (bool other_process : {false, true}) {
      const std::string what = std::string(step.call) + (other_process ? ", read by another process" : ", read here");
      const DWORD id = job;
      const auto matches = [&] {
        DWORD pages = 0, size = 0, status = 0;
        return read(id, &pages, &size, &status) && pages == step.pages && size == step.size &&
               (status & step.status) == step.status;
      };
      EXPECT_TRUE(other_process ? InAnotherProcess(matches) : matches()) << what;
    }
  }
}

// A write under way vouches for nothing; a writer killed before its write ended leaves the count
// unsettled for good, so no reader trusts a reading it took again.
TEST_F(StoreChanges, AWriteUnderWayOrCutOffLeavesNoSettledCount) {
  {
    const winsim::internal::StoreWrite under_way;
    ULONGLONG count = 0;
    EXPECT_FALSE(GetStoreChangeCount(&count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  }
  const ULONGLONG settled = Count();
  ASSERT_TRUE(InAnotherProcess([] {
    new winsim::internal::StoreWrite;  // never ended: the process dies inside its write
    return true;
  }));
  ULONGLONG count = 0;
  EXPECT_FALSE(GetStoreChangeCount(&count));
  EXPECT_NE(count, settled);
  EXPECT_FALSE(GetStoreChangeCount(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
