// The print-server configuration sync against a simulated print server: what a sync takes and
// records, the order of the service's calls, the failures that leave the printer as it was, the
// server types and versions, and the apply step that writes the user's settings once.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "clients/bidi_client.h"
#include "context/devmode_sizes.h"
#include "server_sync_fixture.h"
#include "storage/folders.h"
#include "system/services.h"

namespace zema::testing {
namespace {

namespace ss = serversync;

// The export names of the log in the order they were called.
std::vector<std::string> Calls(const std::string& log) {
  std::vector<std::string> calls;
  std::istringstream lines(log);
  // A log line is the export name, a space, then arguments and result, so the cut at the first
  // space turns "ZMGetServerType 18 ..." into "ZMGetServerType". A line without a space is kept
  // whole, because substr takes npos as the rest of the string.
  for (std::string line; std::getline(lines, line);) calls.push_back(line.substr(0, line.find(' ')));
  return calls;
}

// Gives the index of the first call of that name. A name that was not called gives calls.size(),
// one past the last index, so it never compares as earlier than a call that was made.
size_t Position(const std::vector<std::string>& calls, const std::string& name) {
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i] == name) return i;
  return calls.size();
}

TEST_F(ServerSyncTest, AConnectionTakesTheServersConfigurationAndRecordsTheSync) {
  // State 2 means that a sync is due, 1 that it is done, and 0 that this machine does not
  // synchronise at all. The tests below use the same three answers.
  EXPECT_EQ(ServerSyncGetState(context_), 2);
  ASSERT_EQ(ServerSyncRunVariant7(context_), 1) << Log();

  // The copies land in the sync folder named by server and share run together.
  EXPECT_EQ(FileBytes(SyncFolder() / "orvbidi.ini"), FileBytes(server_.Zema() / "orvbidi.ini"));
  // The server keeps this file in its presets folder and the next one in qual, but both copies lie
  // directly in the sync folder. Only the file name survives the copy.
  EXPECT_EQ(FileBytes(SyncFolder() / "server1.zst"), FileBytes(server_.Zema() / "presets/server1.zst"));
  EXPECT_EQ(FileBytes(SyncFolder() / "q1.zst"), FileBytes(server_.Zema() / "qual/q1.zst"));
  EXPECT_EQ(GetPrivateProfileIntW(u"SHARE", u"Count", 0, SyncIni().c_str()), 1u);

  // The device items of the server's printer are the printer's now.
  ASSERT_FALSE(server_values_.empty());
  // (Items kept otherwise than as a value of their own are not asked for.)
  int taken = 0;
  // Goes by the log instead of a fixed list: an item counts only if the service was asked for it
  // and answered 0. The name is narrowed character by character, which suits plain ASCII value
  // names.
  for (const auto& name : server_values_) {
    const std::string asked = "ZMGetPrinterData 18 \"SHARE\" \"PrinterDriverData\" \"" +
                              std::string(name.begin(), name.end()) + "\" -> 0";
    if (Log().find(asked) == std::string::npos) continue;
    ++taken;
    EXPECT_EQ(PrinterDword(name.c_str()), 1u);
  }
  // Without this check the loop would also pass if every item had been skipped and nothing had
  // been compared.
  EXPECT_GT(taken, 0);
  EXPECT_EQ(PrinterDword(u"PresetRefresh"), 1u);
  // The refresh mark is expected twice, in the printer data and in the printer's section of the
  // user's settings INI, so a change to one store has to keep the other in step.
  EXPECT_EQ(GetPrivateProfileIntW(ContextGetPrinterSection(context_), u"PresetRefresh", 0, settings_ini_.c_str()), 1u);

  // DelvosConnection records the finished sync; other tests delete it to make the printer due
  // again. DelvosIni and the sync flag stand at 1 while the copied files wait for the apply step,
  // which raises both to 2.
  EXPECT_EQ(PrinterDword(u"DelvosConnection"), 1u);
  EXPECT_EQ(PrinterDword(u"DelvosIni"), 1u);
  EXPECT_EQ(SyncFlag(), 1u);

  // The calls come in the order the service expects them.
  const std::vector<std::string> calls = Calls(Log());
  const std::vector<std::string> order = {"ZMGetServerType", "ZMSaveInformationClear", "ZMPrintConfigConnectEx",
                                          "ZMClientOSType",  "ZMRegFileGetSize",       "ZMGetDataFile",
                                          "ZMGetPrinterDataSize", "ZMPrintConfigDisConnect", "ZMSetDevmode"};
  // Compares neighbours in the list by their first call. A name that was not called fails as the
  // earlier one of its pair. The last name is never the earlier one, so the search for its
  // complete log line below covers it.
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_LT(Position(calls, order[i - 1]), Position(calls, order[i])) << order[i - 1] << " before " << order[i];
  EXPECT_NE(Log().find("ZMSetDevmode 18 \"\\\\SRV\\SHARE\" \"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaui.dll\" "
                       "\"DrvConvertDevMode\" 0 0 -> 0"),
            std::string::npos)
      << Log();
  EXPECT_NE(Log().find("ZMRegFileGetSize 18 \"%SystemDrive%\\_zema\\orvbidi.ini\" 1 null"), std::string::npos) << Log();

  // A synchronised printer is not synchronised again.
  ClearLog();
  // The log is emptied first, so the empty log at the end shows that the second run answers 1 from
  // the recorded state and does not even ask for the server type.
  EXPECT_EQ(ServerSyncGetState(context_), 1);
  EXPECT_EQ(ServerSyncRunVariant7(context_), 1);
  EXPECT_EQ(Log(), "");
}

// All cases share one printer, so each must end with its refusal lifted and the state back at 2.
// Otherwise the next run would return 1 from the recorded sync and its own failure would never be
// reached.
TEST_F(ServerSyncTest, AFailedSyncLeavesThePrinterAsItWas) {
  struct Case {
    const char* what;
    const char16_t* refused;  // an export that answers an error, or none
    bool down;
  };
  const Case cases[] = {
      {"server down", nullptr, true},
      {"connection refused", u"ZMPrintConfigConnectEx", false},
      {"no server version", u"ZMClientOSType", false},
      {"a copy failed", u"ZMGetDataFile", false},
      {"disconnection failed", u"ZMPrintConfigDisConnect", false},
      {"devmode request refused", u"ZMSetDevmode", false},
      {"printer data unreadable", u"ZMGetPrinterData", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.refused) Refuse(c.refused, ERROR_ACCESS_DENIED);
    if (c.down) SetMachineDword(std::u16string(kServiceKey) + u"\\Servers\\SRV", u"Down", 1);
    // Taken after the fault has been set up, so that the preparation itself cannot show up as a
    // difference made by the sync.
    const Stored before = Snapshot();
    // The down case is split off first because its refused pointer is null, and the branch below
    // builds a string from that pointer. It is also the stricter case: with no connection not even
    // the sync folder may change.
    if (c.down) {
      EXPECT_EQ(ServerSyncRunVariant7(context_), 0);
      EXPECT_TRUE(Snapshot() == before) << "printer data and every file of the shared folder";
    } else {
      // The copies went into the sync folder; the printer's own settings are untouched.
      const int result = ServerSyncRunVariant7(context_);
      const Stored after = Snapshot();
      // Compared as a string, since comparing the two pointers would not compare the text of the
      // literals.
      if (std::u16string(c.refused) == u"ZMGetPrinterData") {
        // A value the server does not hand over is only not taken; the sync goes on.
        EXPECT_EQ(result, 1);
        // Compares presence, not content: a refused item must not appear in the printer data if it
        // was absent, nor vanish if it was there.
        for (const auto& name : server_values_) EXPECT_EQ(after.values.count(name), before.values.count(name));
        // This is the one case whose sync succeeds and is recorded. Deleting the record makes the
        // printer due again, which the state check at the end of the loop expects.
        DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"DelvosConnection"));
      } else {
        EXPECT_EQ(result, 0);
        // Only the printer data, the settings INI and the flag are compared here, not the whole
        // snapshot, because files copied before the failure may remain in the sync folder.
        EXPECT_EQ(after.values, before.values);
        EXPECT_EQ(after.files.at("settings INI"), before.files.at("settings INI"));
        EXPECT_EQ(SyncFlag(), 0u) << "no finished copy is recorded";
      }
    }
    // Error code 0 lifts the refusal, so that the next case meets only its own fault.
    if (c.refused) Refuse(c.refused, 0);
    if (c.down) SetMachineDword(std::u16string(kServiceKey) + u"\\Servers\\SRV", u"Down", 0);
    EXPECT_EQ(ServerSyncGetState(context_), 2) << "the next installation tries again";
  }
  // With the server back the sync runs through.
  EXPECT_EQ(ServerSyncRunVariant7(context_), 1) << Log();
}

TEST_F(ServerSyncTest, AWriteThatFailsWhileTheServersItemsAreStoredPutsBackWhatWasWritten) {
  // With 0 the first write fails and nothing has been stored yet. With 3 the fourth write fails,
  // so three values are already in the printer data and have to be put back.
  for (const int skip : {0, 3}) {
    SCOPED_TRACE(skip);
    const Stored before = Snapshot();
    winsim::testing::InjectFault("SetPrinterDataExW", ERROR_DISK_FULL, 1, skip);
    EXPECT_EQ(ServerSyncRunVariant7(context_), 0);
    // The fault is cleared before the results are read, and the sync after the loop needs working
    // writes to show that the rollback left nothing in its way.
    winsim::testing::ClearFaults();
    const Stored after = Snapshot();
    EXPECT_EQ(after.values, before.values);
    EXPECT_EQ(after.files.at("settings INI"), before.files.at("settings INI"));
    EXPECT_EQ(SyncFlag(), 0u);
  }
  EXPECT_EQ(ServerSyncRunVariant7(context_), 1);
}

TEST_F(ServerSyncTest, ServerTypeNineteenIsRefusedAfterTheServiceClearedItsInformation) {
  // The simulated service looks up its answer under the Types key by printer name, so this one
  // value decides which type the server reports.
  SetMachineDword(std::u16string(kServiceKey) + u"\\Types", kSyncPrinter, ss::kTypeRefused);
  const Stored before = Snapshot();
  EXPECT_EQ(ServerSyncRunVariant7(context_), 0);
  const std::vector<std::string> calls = Calls(Log());
  // The whole list is compared, so any further call, such as a connection attempt, fails the test.
  // The clearing still comes after the type query although the type is then refused.
  EXPECT_EQ(calls, (std::vector<std::string>{"ZMGetServerType", "ZMSaveInformationClear"}));
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_FALSE(ServerSyncClearSavedInfo(context_));
  std::uint8_t type = 0;
  // Asking for the type still succeeds: the refusal lies in what the sync does with the answer,
  // not in the query.
  EXPECT_TRUE(ServerSyncGetServerType(printer_, kSyncPrinter, &type));
  EXPECT_EQ(type, ss::kTypeRefused);

  SetMachineDword(std::u16string(kServiceKey) + u"\\Types", kSyncPrinter, ss::kTypeMirror);
  // The same printer with another type shows that the false answer above came from the type alone.
  EXPECT_TRUE(ServerSyncClearSavedInfo(context_));
  EXPECT_EQ(ServerSyncIsServerType17(printer_, kSyncPrinter), 1);
}

TEST_F(ServerSyncTest, AnOldServerIsAskedForItsFilesInItsWindowsFolder) {
  struct Case {
    DWORD major, platform;
    const char* remote;
  };
  // Major version 4 is asked in %SystemRoot% on either platform, version 5 in %SystemDrive%\_zema.
  // The two rows for version 4 show that the platform does not change the folder.
  const Case cases[] = {
      {4, VER_PLATFORM_WIN32_NT, "%SystemRoot%\\orvbidi.ini"},
      {4, VER_PLATFORM_WIN32_WINDOWS, "%SystemRoot%\\orvbidi.ini"},
      {5, VER_PLATFORM_WIN32_NT, "%SystemDrive%\\_zema\\orvbidi.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.major);
    server_.SetVersion(c.major, c.platform);
    // Gives the version 4 cases something to copy in the Windows folder. Count=0 in the settings
    // INI below keeps the preset list empty, so no preset file has to exist there.
    WriteFile(server_.root() / "drive/c/Windows/orvbidi.ini", "[SHARE]\nBidiFlag=1\n");
    WriteFile(server_.root() / "drive/c/Windows" / SettingsNameA(), "[SHARE]\nCount=0\n");
    ClearLog();
    ASSERT_EQ(ServerSyncRunVariant7(context_), 1) << Log();
    EXPECT_NE(Log().find(std::string("ZMRegFileGetSize 18 \"") + c.remote + "\""), std::string::npos) << Log();
    // A printer recorded as synchronised would answer 1 without any call in the next pass, and the
    // search for the remote path would then find nothing in the cleared log.
    ASSERT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"DelvosConnection")), ERROR_SUCCESS);
  }
}

TEST_F(ServerSyncTest, APresetPathOfTheServerGivesOnlyItsFileNameToTheLocalPath) {
  struct Case {
    const char* path;
    int result;
    const char* local;  // the copy in the sync folder, or none
  };
  // The local name is what follows the last backslash. A rest of ".." or an empty rest fails the
  // sync with 0, while a path without a backslash is not fetched but still lets the sync finish
  // with 1.
  const Case cases[] = {
      {"C:\\_zema\\presets\\server1.zst", 1, "server1.zst"},
      {"C:\\_zema\\presets\\..", 0, nullptr},
      {"C:\\_zema\\presets\\", 0, nullptr},
      {"server1.zst", 1, nullptr},  // no backslash: the fetching ends there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Removes the copy of the previous case, so that a file found afterwards was written by this
    // pass.
    std::filesystem::remove_all(SyncFolder());
    WriteServerFiles(c.path);
    EXPECT_EQ(ServerSyncRunVariant7(context_), c.result) << Log();
    if (c.local) {
      EXPECT_TRUE(std::filesystem::exists(SyncFolder() / c.local));
    }
    // Nothing was written next to the sync folder or above it.
    for (const auto& entry : std::filesystem::directory_iterator(ClientZema()))
      EXPECT_TRUE(entry.is_directory() || entry.path().filename() != "server1.zst") << entry.path();
    // The result is not checked here, because after a sync that returned 0 the value may not
    // exist.
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"DelvosConnection"));
  }
}

TEST_F(ServerSyncTest, CountsAndSizesFromTheServerAreBounded) {
  // Each of the two settings files has a single value out of range, 99 in the first and -1 in the
  // second. The second sets Count to 0, so its refusal comes from QualityCount.
  WriteFile(server_.Zema() / SettingsNameA(), "[SHARE]\nCount=99\n");
  EXPECT_EQ(ServerSyncRunVariant7(context_), 0);
  WriteFile(server_.Zema() / SettingsNameA(), "[SHARE]\nCount=0\nQualityCount=-1\n");
  EXPECT_EQ(ServerSyncRunVariant7(context_), 0);
  WriteServerFiles();
  // One byte past 16 MiB, 16777217 bytes. The valid server files are written again first, so the
  // size is the only thing left to refuse, and resizing grows the file without a large literal in
  // the test.
  std::filesystem::resize_file(server_.Zema() / "presets/server1.zst", 16u * 1024 * 1024 + 1);
  const Stored before = Snapshot();
  EXPECT_EQ(ServerSyncRunVariant7(context_), 0);
  EXPECT_FALSE(std::filesystem::exists(SyncFolder() / "server1.zst"));
  EXPECT_EQ(Snapshot().values, before.values);
}

TEST_F(ServerSyncTest, WithoutTerminalServerFlagOrLibraryThereIsNoSync) {
  const std::filesystem::path library = machine_.root() / "drive/c/Windows/System32/ZMBIDISS.dll";
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"flag off", [] { SetMachineDword(ss::kFlagKey, ss::kFlag7, 0); }},
      {"library missing", [&] { std::filesystem::rename(library, library.string() + ".off"); }},
      {"not a terminal server", [&] { machine_.SetProfile(winsim::MachineProfile{}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    // Answers about the system are cached in the process, so without this the change just made
    // could go unnoticed.
    SysForgetCachedAnswers();
    EXPECT_EQ(ServerSyncGetState(context_), 0);
    EXPECT_EQ(ServerSyncRunVariant7(context_), 0);
    std::vector<std::uint8_t> devmode(DevmodeGetSize());
    // The buffer has the full driver size, so the refusal cannot come from its length. The null
    // last argument shows that a caller may leave out the server type.
    EXPECT_FALSE(ServerSyncGetServerDevmode(context_, devmode.data(), nullptr));
    // The exports of the service share the prefix ZM, so one search covers them all.
    EXPECT_EQ(Log().find("ZM"), std::string::npos) << "the service was not called";
  }
}

TEST_F(ServerSyncTest, TheServersDevmodeIsTakenOnlyAtTheFullDriverSize) {
  for (const std::uint32_t size : {DevmodeGetSize(), DevmodeGetSize() - 1}) {
    SCOPED_TRACE(size);
    std::vector<BYTE> server(size);
    // The bytes step by 7 and wrap at 256: index 36 gives 252 and index 37 gives 3. A shifted or
    // shortened copy therefore differs from the original, which a constant fill would hide.
    for (std::uint32_t i = 0; i < size; ++i) server[i] = static_cast<BYTE>(i * 7);
    server_.SharePrinter({}, server);
    std::vector<std::uint8_t> devmode(DevmodeGetSize());
    int type = 0;
    const bool taken = ServerSyncGetServerDevmode(context_, devmode.data(), &type);
    // The type is reported in both passes, even when the devmode is one byte short and is not
    // taken.
    EXPECT_EQ(type, ss::kTypeServer);
    EXPECT_EQ(taken, size == DevmodeGetSize());
    if (taken) {
      EXPECT_EQ(std::vector<BYTE>(devmode.begin(), devmode.end()), server);
    }
    EXPECT_NE(Log().find("ZMPrintConfigDisConnect"), std::string::npos) << "the connection is closed";
    // Keeps the disconnect of the first pass from satisfying the check in the second.
    ClearLog();
  }
}

// The apply step at the user's next document properties.
class ServerSyncApplyTest : public ServerSyncTest {
 protected:
  // Every test of this class starts with a finished copy that waits for its apply step. The fatal
  // assertion keeps a test body from running on a printer that was never synchronised.
  void SetUp() override {
    ServerSyncTest::SetUp();
    ASSERT_EQ(ServerSyncRunVariant7(context_), 1) << Log();
  }
  std::u16string SharedIni() const { return u"C:\\_zema\\" + SettingsName(); }
};

TEST_F(ServerSyncApplyTest, TheCopiedListsAreMergedOnceUnlessTheUserIniIsTheSharedOne) {
  const char16_t* section = ContextGetPrinterSection(context_);
  // Precondition of the merge, compared without regard to case as Windows paths are. If both were
  // the same file the merge would be refused, as the next test shows.
  ASSERT_NE(lstrcmpiW(settings_ini_.c_str(), SharedIni().c_str()), 0) << "the user's settings INI is the user's own";
  ServerSyncApplyCopied(context_);
  EXPECT_EQ(PrinterDword(u"DelvosIni"), 2u);
  EXPECT_EQ(SyncFlag(), 2u);
  char16_t value[MAX_PATH] = {};
  GetPrivateProfileStringW(section, u"PresetList0", u"", value, MAX_PATH, settings_ini_.c_str());
  // The merged entry names the local file in the shared folder, not the server's path: presets
  // drops out and only server1.zst remains.
  EXPECT_EQ(std::u16string(value), u"C:\\_zema\\server1.zst");
  GetPrivateProfileStringW(section, u"PresetList0Name", u"", value, MAX_PATH, settings_ini_.c_str());
  EXPECT_EQ(std::u16string(value), u"Server preset");
  GetPrivateProfileStringW(section, u"QualityList0", u"", value, MAX_PATH, settings_ini_.c_str());
  EXPECT_EQ(std::u16string(value), u"C:\\_zema\\q1.zst");
  EXPECT_TRUE(std::filesystem::exists(ClientZema() / "server1.zst"));

  // Applied once: a second start of the sheets changes nothing.
  const Stored applied = Snapshot();
  ServerSyncApplyCopied(context_);
  EXPECT_TRUE(Snapshot() == applied);
}

TEST_F(ServerSyncApplyTest, TheMergeIntoTheSharedFoldersOwnIniFailsAndTheFlagsStay) {
  // An installing context keeps its settings INI in the shared folder itself: that INI is every
  // user's source, so the merge refuses it and the copy waits.
  DriverContext* installing = ContextOpenMode(printer_, printer_, kModeNoAdminCheck, kClassInstalling);
  ASSERT_NE(installing, nullptr);
  const std::u16string ini = PathGetSettingsIni(installing);
  EXPECT_EQ(lstrcmpiW(ini.c_str(), SharedIni().c_str()), 0) << std::string(ini.begin(), ini.end());
  // Writing a profile string creates a missing file but not its folder, so the folder has to be
  // there first.
  MakeFolderOf(ini);
  WritePrivateProfileStringW(u"SHARE", u"Count", u"0", ini.c_str());
  const std::string shared_before = FileBytes(ClientZema() / SettingsNameA());
  const Stored before = Snapshot();
  ServerSyncApplyCopied(installing);
  ContextRelease(installing, kReleaseDestroy);
  // Both flags stay at 1, not 2, so the copy still counts as unapplied and a context with a
  // settings INI of its own can merge it later.
  EXPECT_EQ(PrinterDword(u"DelvosIni"), 1u);
  EXPECT_EQ(SyncFlag(), 1u);
  EXPECT_EQ(FileBytes(ClientZema() / SettingsNameA()), shared_before);
  EXPECT_TRUE(Snapshot() == before) << "no after-copy action ran";
}

TEST_F(ServerSyncApplyTest, ACopiedBidiIniWithoutTheFlagDeletesTheLocalSection) {
  char16_t bidi[MAX_PATH] = {};
  ASSERT_TRUE(BidiIniPath(context_, bidi));
  // The local section bears the printer's name, while the copied file uses the server's share name
  // SHARE. The apply step has to map one to the other.
  const std::u16string local_section = ContextGetPrinterName(context_);
  ASSERT_TRUE(WritePrivateProfileStringW(local_section.c_str(), u"BidiFlag", u"1", bidi));
  // Replaces the copy that the sync in SetUp fetched, as if the server's INI had no BidiFlag.
  WriteFile(SyncFolder() / "orvbidi.ini", "[SHARE]\nOther=1\n");
  ServerSyncApplyCopied(context_);
  // The default 99 is a value that is not stored here, so reading it back proves that the key is
  // gone and not merely set to 0.
  EXPECT_EQ(GetPrivateProfileIntW(local_section.c_str(), u"BidiFlag", 99, bidi), 99u);
}

TEST_F(ServerSyncTest, VariantZeroCopiesTheBidiIniAndAppliesItAtOnce) {
  SetMachineDword(ss::kFlagKey, ss::kFlag0, 1);
  char16_t bidi[MAX_PATH] = {};
  ASSERT_TRUE(BidiIniPath(context_, bidi));
  const std::u16string local_section = ContextGetPrinterName(context_);
  ASSERT_TRUE(WritePrivateProfileStringW(local_section.c_str(), u"BidiFlag", u"1", bidi));
  WriteFile(server_.Zema() / "orvbidi.ini", "[SHARE]\nOther=1\n");
  ASSERT_EQ(ServerSyncRunVariant0(context_), 1);
  // Variant 0 puts its copy into a zema folder below the shared one, not into the sync folder of
  // variant 7. No separate apply call follows, so the deleted flag below is the work of this one
  // run.
  EXPECT_EQ(FileBytes(ClientZema() / "zema/orvbidi.ini"), "[SHARE]\nOther=1\n");
  EXPECT_EQ(GetPrivateProfileIntW(local_section.c_str(), u"BidiFlag", 99, bidi), 99u);
  EXPECT_EQ(PrinterDword(u"DelvosConnection"), 1u);
  EXPECT_EQ(PrinterDword(u"DelvosIni"), 0xFFFFFFFFu) << "variant 0 keeps no copy state";
}

TEST(ServerSyncNames, TheSyncFolderNameDropsTheCharactersNoFileNameHolds) {
  // The characters are dropped, not replaced, and spaces stay: both the leading backslashes and
  // the inner one vanish from the first name, and only the quotes, brackets and signs from the
  // second.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"\\\\SRV\\SHARE", u"SRVSHARE"},
      {u"Laser \"A\" <1>|*?/", u"Laser A 1"},
      {u"plain", u"plain"},
  };
  for (const auto& [name, folder] : cases) {
    char16_t out[MAX_PATH] = {};
    ServerSyncSanitiseName(name, out, MAX_PATH);
    EXPECT_EQ(std::u16string(out), folder);
  }
}

}  // namespace
}  // namespace zema::testing
