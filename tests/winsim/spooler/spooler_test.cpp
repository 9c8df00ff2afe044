// The spooler: printers, printer data, drivers, forms and jobs, with the two-call protocols.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "spooler_fixture.h"
#include "spooler/store.h"
#include "winsim/testing.h"
#include "winsim/testing_spooler.h"
#include "winsim/win32.h"

namespace {

using winsim::testing::TestMachine;
using winsim_tests::kDriver;
using winsim_tests::Spooler;

// Drives the simulated spooler through the public print API and checks what callers can observe:
// returned blocks, sizes, error codes and the files left on disk. The tests start from the
// fixture's installed driver and its printer "Office". Where a call has the usual two-step
// protocol, TwoCalls asks for the size, tries one byte less, and then reads the block. Some tests
// fork a child that changes the same store, to show that processes see each other's changes.
// Others replace the machine's profile or its store file to reach the refusals.
TEST_F(Spooler, GetPrinterLevelsAnswerSelfContainedBlocks) {
  HANDLE h = Open(u"office");
  ASSERT_NE(h, nullptr);
  auto block = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetPrinterW(h, 2, b, cb, need); });
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
  EXPECT_EQ(info->pServerName, nullptr);
  EXPECT_EQ(std::u16string(info->pPrinterName), u"Office");
  EXPECT_EQ(std::u16string(info->pDriverName), kDriver);
  EXPECT_EQ(std::u16string(info->pComment), u"second floor");
  EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_LOCAL);
  // Share name, location and several others were not given when the printer was added. They must
  // still point into the block, so unset strings come back as empty strings there and not as null
  // pointers.
  for (LPWSTR s : {info->pPrinterName, info->pShareName, info->pPortName, info->pDriverName, info->pComment,
                   info->pLocation, info->pSepFile, info->pPrintProcessor, info->pDatatype, info->pParameters})
    EXPECT_TRUE(Inside(s, block));

  auto level4 = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetPrinterW(h, 4, b, cb, need); });
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_4W*>(level4.data())->pPrinterName), u"Office");
  auto level1 = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetPrinterW(h, 1, b, cb, need); });
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_1W*>(level1.data())->pName), u"Office");

  DWORD needed = 0;
  // An unsupported level is told apart from a buffer that is too small, even though the call looks
  // like a size query.
  EXPECT_FALSE(GetPrinterW(h, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  ClosePrinter(h);
}

TEST_F(Spooler, OpenPrinterChecksNamesAndRights) {
  HANDLE h = nullptr;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Nobody"), &h, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  HANDLE local = Open(u"\\\\zemapc\\Office");  // the computer's own name is the local server
  EXPECT_NE(local, nullptr);
  ClosePrinter(local);

  winsim::MachineProfile user;
  // Taking administrator rights from the profile changes what later opens may ask for: full access
  // is refused, while plain use still works.
  user.administrator = false;
  machine_.SetProfile(user);
  EXPECT_EQ(Open(u"Office", PRINTER_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE use = Open(u"Office");
  ASSERT_NE(use, nullptr);
  DWORD one = 1;
  // The handle was opened for use, which is enough to print but not to write printer data.
  EXPECT_EQ(SetPrinterDataW(use, const_cast<LPWSTR>(u"X"), REG_DWORD, reinterpret_cast<LPBYTE>(&one), 4),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(use);
}

// One printer-data value with its type and raw bytes. The order of the table below is also the
// order in which enumeration is expected to return the values.
struct DataCase {
  const char16_t* name;
  DWORD type;
  std::vector<BYTE> data;
};

TEST_F(Spooler, PrinterDataKeepsTypesAndSizes) {
  HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
  ASSERT_NE(h, nullptr);
  // The sizes are 4, 7, 6, 0 and 1 bytes. Text is "ab" in UTF-16 with its terminator, Empty has a
  // type but no bytes, and Blob is the longest, which the enumeration below depends on.
  const DataCase cases[] = {
      {u"Number", REG_DWORD, {1, 2, 3, 4}},
      {u"Blob", REG_BINARY, {9, 8, 7, 6, 5, 4, 3}},
      {u"Text", REG_SZ, {'a', 0, 'b', 0, 0, 0}},
      {u"Empty", REG_BINARY, {}},
      {u"Byte", REG_BINARY, {0xFF}},
  };
  for (const auto& c : cases)
    ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(c.name), c.type, const_cast<BYTE*>(c.data.data()),
                              static_cast<DWORD>(c.data.size())),
              0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    DWORD type = 0, needed = 0;
    // Sixteen bytes hold the longest value, so the full read can pass the buffer's whole size.
    BYTE buffer[16] = {};
    DWORD size = static_cast<DWORD>(c.data.size());
    // An empty value has no shorter buffer to try, and size - 1 would wrap round to the largest
    // DWORD.
    if (size) {
      EXPECT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(c.name), &type, buffer, size - 1, &needed),
                static_cast<DWORD>(ERROR_MORE_DATA));
      EXPECT_EQ(needed, size);
    }
    EXPECT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(c.name), &type, buffer, sizeof buffer, &needed), 0u);
    EXPECT_EQ(type, c.type);
    // On success needed is the size of the value and not of the buffer, so it marks where the data
    // ends: 7 of 16 bytes for Blob.
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + needed), c.data);
  }
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(u"Missing"), nullptr, nullptr, 0, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Names are found without regard to case; a second write replaces the value in place.
  DWORD seven = 7;
  EXPECT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"NUMBER"), REG_DWORD, reinterpret_cast<LPBYTE>(&seven), 4), 0u);
  DWORD read = 0;
  // The keyed read finds what the plain call wrote, because calls without a key work on
  // PrinterDriverData. Key and value names both ignore case.
  EXPECT_EQ(GetPrinterDataExW(h, u"printerdriverdata", u"number", nullptr, reinterpret_cast<LPBYTE>(&read), 4, &needed), 0u);
  EXPECT_EQ(read, 7u);

  // Enumeration: the size query, then each value in order, then the end.
  DWORD name_max = 0, data_max = 0;
  // With no buffers the call gives the longest name and the longest data over all values. Both are
  // in bytes, and the name counts its terminator: "Number" takes 7 characters, so 14 bytes, and
  // Blob sets the data at 7.
  EXPECT_EQ(EnumPrinterDataW(h, 0, nullptr, 0, &name_max, nullptr, nullptr, 0, &data_max), 0u);
  EXPECT_EQ(name_max, sizeof(u"Number"));
  EXPECT_EQ(data_max, 7u);
  // The name size is in bytes and the vector counts characters, so 14 becomes 7.
  std::vector<WCHAR> name(name_max / 2);
  std::vector<BYTE> data(data_max);
  DWORD name_size = 0, data_size = 0, type = 0;
  // Index 1 is still Blob after NUMBER was rewritten, so the rewrite neither added a value nor
  // moved the old one to the end.
  EXPECT_EQ(EnumPrinterDataW(h, 1, name.data(), name_max, &name_size, &type, data.data(), data_max, &data_size), 0u);
  EXPECT_EQ(std::u16string(name.data()), u"Blob");
  // Five values have indexes 0 to 4, so 5 is the first one past the end.
  EXPECT_EQ(EnumPrinterDataW(h, 5, name.data(), name_max, &name_size, &type, data.data(), data_max, &data_size),
            static_cast<DWORD>(ERROR_NO_MORE_ITEMS));

  // The keyed enumeration is one self-contained block.
  DWORD bytes = 0, count = 0;
  // The printer-data calls return their error code directly and report a small buffer as
  // ERROR_MORE_DATA, so TwoCalls, which expects a BOOL and the last error, doesn't fit here.
  EXPECT_EQ(EnumPrinterDataExW(h, u"PrinterDriverData", nullptr, 0, &bytes, &count), static_cast<DWORD>(ERROR_MORE_DATA));
  std::vector<BYTE> block(bytes);
  EXPECT_EQ(EnumPrinterDataExW(h, u"PrinterDriverData", block.data(), bytes, &bytes, &count), 0u);
  ASSERT_EQ(count, 5u);
  auto* values = reinterpret_cast<PRINTER_ENUM_VALUESW*>(block.data());
  EXPECT_EQ(std::u16string(values[2].pValueName), u"Text");
  EXPECT_EQ(values[2].cbData, 6u);
  // The data pointers must lead into the block as well, so that the result stays usable after the
  // call with nothing else kept alive.
  EXPECT_TRUE(Inside(values[1].pData, block));

  EXPECT_EQ(DeletePrinterDataW(h, const_cast<LPWSTR>(u"blob")), 0u);
  // The second delete shows that the first one really removed the value.
  EXPECT_EQ(DeletePrinterDataW(h, const_cast<LPWSTR>(u"blob")), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ClosePrinter(h);
}

TEST_F(Spooler, DsSpoolerNamesTheQueueAndItsServer) {
  // A server name makes this a printer on another machine, to be opened by its full path from here
  // on.
  HANDLE h = AddPrinter(u"\\\\SRV", u"Laser 5");
  ASSERT_NE(h, nullptr);
  ClosePrinter(h);
  HANDLE c = Open(u"\\\\srv\\laser 5");
  ASSERT_NE(c, nullptr);
  WCHAR text[64] = {};
  DWORD type = 0, needed = 0;
  // This test wrote neither of the two values, so the spooler has to supply them for the queue
  // itself.
  EXPECT_EQ(GetPrinterDataExW(c, u"DsSpooler", u"printerName", &type, reinterpret_cast<LPBYTE>(text), sizeof text, &needed), 0u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::u16string(text), u"Laser 5");
  // The short name has no leading backslashes and keeps the spelling used when the printer was
  // added, though the handle was opened in lower case.
  EXPECT_EQ(GetPrinterDataExW(c, u"DsSpooler", u"shortServerName", &type, reinterpret_cast<LPBYTE>(text), sizeof text, &needed), 0u);
  EXPECT_EQ(std::u16string(text), u"SRV");

  auto block = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetPrinterW(c, 2, b, cb, need); });
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
  EXPECT_EQ(std::u16string(info->pServerName), u"\\\\SRV");
  // The level 2 record gives the full path as the printer's name, where DsSpooler gave the bare
  // queue name.
  EXPECT_EQ(std::u16string(info->pPrinterName), u"\\\\SRV\\Laser 5");
  ClosePrinter(c);

  // Local and connection printers are enumerated apart.
  for (auto [flags, expected] : {std::pair{PRINTER_ENUM_LOCAL, u"Office"}, std::pair{PRINTER_ENUM_CONNECTIONS, u"\\\\SRV\\Laser 5"}}) {
    DWORD bytes = 0, count = 0;
    // Asks for the size alone; the check is on the second call, which has a block of that size.
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &bytes, &count);
    std::vector<BYTE> list(bytes);
    ASSERT_TRUE(EnumPrintersW(flags, nullptr, 4, list.data(), bytes, &bytes, &count));
    // The machine has both printers at this point, so a count of 1 for each flag shows that the
    // other kind was left out.
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_4W*>(list.data())->pPrinterName), expected);
  }
}

TEST_F(Spooler, RenameKeepsOpenHandles) {
  HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
  auto block = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetPrinterW(h, 2, b, cb, need); });
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
  // The record just read is handed back with one pointer changed, so the other settings are set to
  // what they already were. The new name may lie outside the block, since this is input.
  info->pPrinterName = const_cast<LPWSTR>(u"Office 2");
  ASSERT_TRUE(SetPrinterW(h, 2, block.data(), 0));
  auto after = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetPrinterW(h, 2, b, cb, need); });
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(after.data())->pPrinterName), u"Office 2");
  // The old name is gone at once, while the handle opened under it goes on working.
  EXPECT_EQ(Open(u"Office"), nullptr);

  // Level 7 carries the directory publishing action. The test checks that the action set is the
  // one read back.
  PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
  ASSERT_TRUE(SetPrinterW(h, 7, reinterpret_cast<LPBYTE>(&publish), 0));
  auto level7 = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetPrinterW(h, 7, b, cb, need); });
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_7W*>(level7.data())->dwAction, static_cast<DWORD>(DSPRINT_UPDATE));
  ClosePrinter(h);
}

TEST_F(Spooler, DriversNeedTheirFilesAndAnswerFullPaths) {
  HANDLE h = Open(u"Office");
  auto block = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetPrinterDriverW(h, nullptr, 3, b, cb, need); });
  auto* info = reinterpret_cast<DRIVER_INFO_3W*>(block.data());
  EXPECT_EQ(std::u16string(info->pConfigFile), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaui.dll");
  // The fixture gave bare file names. The answer has full Windows paths in the driver folder, for
  // dependent files too.
  EXPECT_EQ(std::u16string(info->pDependentFiles), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\a.ini");
  // Dependent files are a run of strings, each with its own terminator, so the next one begins one
  // character past the end of the first.
  LPCWSTR second = info->pDependentFiles + std::char_traits<char16_t>::length(info->pDependentFiles) + 1;
  EXPECT_EQ(std::u16string(second), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\b.ini");
  ClosePrinter(h);

  // The other two files exist from the fixture, so nothing but nothere.dll can cause the refusal.
  DRIVER_INFO_2W missing{3, const_cast<LPWSTR>(u"Other"), nullptr, const_cast<LPWSTR>(u"nothere.dll"),
                         const_cast<LPWSTR>(u"model.zcd"), const_cast<LPWSTR>(u"zemaui.dll")};
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&missing)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(AddPrinter(nullptr, u"Office"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));

  DWORD needed = 0;
  WCHAR folder[MAX_PATH];
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
  // The answer stops at the x64 folder; the subfolder named 3, where the fixture put the files,
  // isn't part of it.
  EXPECT_EQ(std::u16string(folder), u"C:\\Windows\\System32\\spool\\drivers\\x64");
}

TEST_F(Spooler, FormsAreTheBuiltInListPlusUserForms) {
  HANDLE h = Open(u"Office");
  DWORD bytes = 0, count = 0;
  EnumFormsW(h, 1, nullptr, 0, &bytes, &count);
  std::vector<BYTE> block(bytes);
  ASSERT_TRUE(EnumFormsW(h, 1, block.data(), bytes, &bytes, &count));
  auto* forms = reinterpret_cast<FORM_INFO_1W*>(block.data());
  ASSERT_GT(count, 80u);
  // DMPAPER numbers start at 1 and the array at 0, so A4, which is number 9, sits at index 8.
  EXPECT_EQ(std::u16string(forms[DMPAPER_A4 - 1].pName), u"A4");  // built-in forms follow DMPAPER order
  // Form sizes are in thousandths of a millimetre, so 210000 is the 210 mm width of A4.
  EXPECT_EQ(forms[DMPAPER_A4 - 1].Size.cx, 210000);
  EXPECT_EQ(forms[DMPAPER_A4 - 1].Flags, static_cast<DWORD>(FORM_BUILTIN));

  FORM_INFO_1W user{FORM_USER, const_cast<LPWSTR>(u"Banner"), {210000, 900000}, {0, 0, 210000, 900000}};
  ASSERT_TRUE(AddFormW(h, 1, reinterpret_cast<LPBYTE>(&user)));
  // The same form again is refused by its name, so a form has to be deleted before it can be added
  // anew.
  EXPECT_FALSE(AddFormW(h, 1, reinterpret_cast<LPBYTE>(&user)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  auto one = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetFormW(h, const_cast<LPWSTR>(u"banner"), 1, b, cb, need); });
  EXPECT_EQ(reinterpret_cast<FORM_INFO_1W*>(one.data())->Size.cy, 900000);
  EXPECT_TRUE(DeleteFormW(h, const_cast<LPWSTR>(u"Banner")));
  // Built-in forms can't be deleted, so the list that is indexed by paper number keeps its order.
  EXPECT_FALSE(DeleteFormW(h, const_cast<LPWSTR>(u"A4")));
  ClosePrinter(h);
}

TEST_F(Spooler, JobsSpoolTheirBytes) {
  HANDLE h = Open(u"Office");
  DWORD written = 0;
  // Without a started document there is no job to hold the bytes, and the write is refused with an
  // error of its own.
  EXPECT_FALSE(WritePrinter(h, const_cast<char*>("x"), 1, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  // The null output file sends the bytes to the spooler's own job file, which is read back below.
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Report.doc"), nullptr, nullptr};
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  ASSERT_TRUE(StartPagePrinter(h));
  ASSERT_TRUE(WritePrinter(h, const_cast<char*>("hello "), 6, &written));
  ASSERT_TRUE(WritePrinter(h, const_cast<char*>("world"), 5, &written));
  ASSERT_TRUE(EndPagePrinter(h));
  ASSERT_TRUE(EndDocPrinter(h));

  // The job can still be queried after the document has ended, and its status then says it was
  // printed.
  auto block = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetJobW(h, job, 2, b, cb, need); });
  auto* info = reinterpret_cast<JOB_INFO_2W*>(block.data());
  EXPECT_EQ(std::u16string(info->pDocument), u"Report.doc");
  EXPECT_EQ(std::u16string(info->pUserName), u"zemauser");
  // 6 and 5 bytes from two writes add up to 11, so the size counts the whole job and not the last
  // write.
  EXPECT_EQ(info->Size, 11u);
  // One pair of StartPagePrinter and EndPagePrinter makes one page.
  EXPECT_EQ(info->TotalPages, 1u);
  EXPECT_TRUE(info->Status & JOB_STATUS_PRINTED);
  std::ifstream spooled(winsim::spooler::JobDataPath(job));
  std::string text((std::istreambuf_iterator<char>(spooled)), {});
  EXPECT_EQ(text, "hello world");
  ClosePrinter(h);
}

// A document printed to a file leaves there exactly what it wrote, an empty file when it wrote
// nothing, and the job's size says the same.
TEST_F(Spooler, ADocumentPrintedToAFileLandsThereWhateverItWrote) {
  const struct {
    const char* name;
    std::vector<std::string> writes;
  } cases[] = {{"nothing written", {}}, {"one write", {"hello"}}, {"two writes", {"hello ", "world"}}};
  HANDLE h = Open(u"Office");
  // The host file behind C:\Windows\out.prn, the path the document is given below.
  const auto host = machine_.root() / "drive/c/Windows/out.prn";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Older content is put there first. It shows that the file is replaced: for the document
    // without writes it must end up empty, which an untouched file wouldn't be.
    std::ofstream(host, std::ios::binary) << "left from before";
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Report.doc"), const_cast<LPWSTR>(u"C:\\Windows\\out.prn"), nullptr};
    const DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(job, 0u);
    std::string expected;
    DWORD written = 0;
    for (const auto& bytes : c.writes) {
      ASSERT_TRUE(WritePrinter(h, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written));
      expected += bytes;
    }
    ASSERT_TRUE(EndDocPrinter(h));
    std::ifstream out(host, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(out)), {}), expected);
    auto block = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetJobW(h, job, 2, b, cb, need); });
    // The job's size must agree with the file even at 0 bytes.
    EXPECT_EQ(reinterpret_cast<JOB_INFO_2W*>(block.data())->Size, expected.size());
  }
  ClosePrinter(h);
}

TEST_F(Spooler, TwoProcessesShareOneSpooler) {
  constexpr int kPerProcess = 60;
  // The child inherits the fixture's machine, so both processes write to the same store at the
  // same time.
  pid_t child = fork();
  if (child == 0) {
    HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
    int failures = 0;
    for (DWORD i = 0; i < kPerProcess; ++i) {
      // A letter and a digit make 60 different names: i = 27 gives childB1 and i = 59 gives
      // childH2. The prefix keeps them apart from the parent's, so no write replaces another.
      std::u16string name = u"child" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + static_cast<char16_t>(u'0' + i / 26);
      failures += SetPrinterDataW(h, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&i), 4) != 0;
    }
    // A failed check in the child wouldn't reach the parent's test result, so failures are counted
    // and returned as the exit status, where 60 still fits. _exit leaves without the cleanup that
    // belongs to the parent.
    _exit(failures);
  }
  HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
  for (DWORD i = 0; i < kPerProcess; ++i) {
    std::u16string name = u"parent" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + static_cast<char16_t>(u'0' + i / 26);
    ASSERT_EQ(SetPrinterDataW(h, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&i), 4), 0u);
  }
  int status = 0;
  // The child must be done before the values are counted, or its last writes could be missing.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  DWORD name_max = 0, data_max = 0, count = 0, bytes = 0;
  EXPECT_EQ(EnumPrinterDataW(h, 0, nullptr, 0, &name_max, nullptr, nullptr, 0, &data_max), 0u);
  EXPECT_EQ(EnumPrinterDataExW(h, u"PrinterDriverData", nullptr, 0, &bytes, &count), static_cast<DWORD>(ERROR_MORE_DATA));
  std::vector<BYTE> block(bytes);
  EXPECT_EQ(EnumPrinterDataExW(h, u"PrinterDriverData", block.data(), bytes, &bytes, &count), 0u);
  // All 120 values must be there. If one process wrote the store back from a view older than the
  // other's last change, some would be lost.
  EXPECT_EQ(count, 2u * kPerProcess);
  ClosePrinter(h);
}

// The change identifier stays while nothing changes and moves with every change of the printer,
// made in this process or another, so a client can tell a stale view of it with one read.
TEST_F(Spooler, TheChangeIdMovesWithEveryChangeOfThePrinter) {
  HANDLE h = Open(u"Office", PRINTER_ALL_ACCESS);
  ASSERT_NE(h, nullptr);
  auto change_id = [&] {
    DWORD type = 0, id = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(u"changeid"), &type, reinterpret_cast<LPBYTE>(&id), sizeof id, &needed), 0u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(needed, sizeof id);
    return id;
  };
  const DWORD first = change_id();
  EXPECT_EQ(change_id(), first) << "nothing changed";
  DWORD needed = 0, small = 0;
  // Two bytes can't hold the DWORD, so the call reports the 4 it needs, as it does for a stored
  // value.
  EXPECT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(u"ChangeID"), nullptr, reinterpret_cast<LPBYTE>(&small), 2, &needed),
            static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(needed, 4u);
  // The identifier belongs to a printer, so a null handle is refused even with a buffer of the
  // right size.
  EXPECT_EQ(GetPrinterDataW(nullptr, const_cast<LPWSTR>(u"ChangeID"), nullptr, reinterpret_cast<LPBYTE>(&small), 4, &needed),
            static_cast<DWORD>(ERROR_INVALID_HANDLE));

  std::vector<DWORD> seen{first};
  const DWORD value = 7;
  // The same value written twice is still two changes.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"Mark"), REG_DWORD, (LPBYTE)&value, 4), 0u);
    seen.push_back(change_id());
  }
  pid_t child = fork();
  if (child == 0) {
    HANDLE other = Open(u"Office", PRINTER_ALL_ACCESS);
    // The child reports through its exit status, 0 when both the open and the write worked. It
    // writes the same value once more, so the identifier has to move for a write from another
    // process too.
    _exit(other && SetPrinterDataW(other, const_cast<LPWSTR>(u"Mark"), REG_DWORD, (LPBYTE)&value, 4) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  seen.push_back(change_id());
  // The list holds four identifiers: the first, two after writes here and one after the child's.
  // All pairs are compared and not just neighbours, so an identifier that went back to an earlier
  // value is caught.
  for (size_t i = 1; i < seen.size(); ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_NE(seen[i], seen[j]) << i << " " << j;
  ClosePrinter(h);
}

// Reads serve the store as this process last loaded it, with its printers indexed by id and name:
// a handle keeps finding its own printer when printers before it go, a name is found in any case,
// and what another process changes is there at the next call.
TEST_F(Spooler, PrintersAreFoundAsOthersComeAndGo) {
  auto name_of = [](HANDLE h) {
    auto block = TwoCalls([&](LPBYTE b, DWORD cb, LPDWORD need) { return GetPrinterW(h, 4, b, cb, need); });
    return std::u16string(reinterpret_cast<PRINTER_INFO_4W*>(block.data())->pPrinterName);
  };
  HANDLE first = AddPrinter(nullptr, u"First"), second = AddPrinter(nullptr, u"Second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // First was added before Second, so removing it shifts whatever position Second had. The handle
  // of Second must still find its own printer.
  ASSERT_TRUE(DeletePrinter(first));
  EXPECT_EQ(name_of(second), u"Second");
  DWORD value = 0, type = 0, needed = 0;
  // The handle stays open after its printer is deleted. Using it gives an error about the printer,
  // not about the handle, and it still has to be closed.
  EXPECT_EQ(GetPrinterDataW(first, const_cast<LPWSTR>(u"Any"), &type, (LPBYTE)&value, 4, &needed),
            static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  ClosePrinter(first);
  HANDLE again = Open(u"SECOND");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(name_of(again), u"Second");
  EXPECT_EQ(Open(u"First"), nullptr);

  // The parent has already read the store when the child changes it, so the checks below would
  // fail on a view that isn't loaded again.
  pid_t child = fork();
  if (child == 0) {
    HANDLE office = Open(u"Office", PRINTER_ALL_ACCESS);
    DWORD mark = 42;
    bool done = office && SetPrinterDataW(office, const_cast<LPWSTR>(u"Mark"), REG_DWORD, (LPBYTE)&mark, 4) == 0 &&
                AddPrinter(nullptr, u"Third") != nullptr;
    _exit(done ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  HANDLE office = Open(u"office");
  ASSERT_NE(office, nullptr);
  // The child set a value on an existing printer and added a new one, so both a change inside a
  // record and a new name must reach this process.
  EXPECT_EQ(GetPrinterDataW(office, const_cast<LPWSTR>(u"Mark"), &type, (LPBYTE)&value, 4, &needed), 0u);
  EXPECT_EQ(value, 42u);
  HANDLE third = Open(u"third");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(name_of(third), u"Third");
  for (HANDLE h : {second, again, office, third}) ClosePrinter(h);
}

TEST_F(Spooler, ADamagedStoreIsRefusedNotTrusted) {
  // The fixture's store is replaced by a header line and a printer record that can't be read.
  std::ofstream(machine_.root() / "spooler/spooler.db", std::ios::trunc) << "zemaspool 1\nP\t1\tbroken\n";
  HANDLE h = nullptr;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, nullptr));
  // The error speaks of bad data and not of an unknown printer, so a damaged store isn't taken for
  // an empty one.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST_F(Spooler, IdentitySwitchIsRecorded) {
  EXPECT_FALSE(winsim::testing::ThreadRunsAsSpooler());
  // Reverting hands out a token that stands for the client's identity, and it is what leads back
  // to it.
  HANDLE token = RevertToPrinterSelf();
  EXPECT_TRUE(winsim::testing::ThreadRunsAsSpooler());
  EXPECT_TRUE(ImpersonatePrinterClient(token));
  EXPECT_FALSE(winsim::testing::ThreadRunsAsSpooler());
  // A token works once: the switch back above used it up, so a second use must fail.
  EXPECT_FALSE(ImpersonatePrinterClient(token));  // the token was consumed
}

}  // namespace
