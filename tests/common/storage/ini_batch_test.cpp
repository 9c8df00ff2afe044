// A write batch leaves each file byte for byte as the system's own key-by-key writes would have
// left it, answers reads as the system answers them, puts each changed file in place with one
// write, and on any failure leaves the file as it was.
#include "storage/ini_batch.h"

#include <gtest/gtest.h>
#include <winsim/testing.h>
#include <winsim/testing_files.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "storage/ini_access.h"

namespace zema {
namespace {

// Each case applies the same edits to these two files: key by key to the first, through a batch to
// the second. The first is the model the second must match.
constexpr char16_t kDirect[] = u"C:\\direct.ini";
constexpr char16_t kBatched[] = u"C:\\batched.ini";

// Gives each test a simulated machine of its own and reaches the files through the host's file
// system, past the ini calls. What is put there or read back this way is therefore the disk's
// content and not a batch's view of it.
class IniBatchTest : public ::testing::Test {
 protected:
  std::filesystem::path Host(const std::u16string& windows) const {
    return machine_.root() / "drive/c" / std::string(windows.begin() + 3, windows.end());
  }
  // Binary mode keeps CR and LF just as the test wrote them, which matters where line ends are
  // compared.
  void Put(const std::u16string& file, const std::string& bytes) {
    std::ofstream(Host(file), std::ios::binary | std::ios::trunc) << bytes;
  }
  // A missing file reads as empty text. That lets a case without a starting file compare equal to
  // its empty start before the commit.
  std::string Bytes(const std::u16string& file) const {
    std::ifstream in(Host(file), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  winsim::testing::TestMachine machine_;
};

using Edits = std::function<void(const char16_t* file)>;

std::string Utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// The expected bytes are not written down anywhere: they come from running the same edits without
// a batch, so a case needs only a start and its edits.
TEST_F(IniBatchTest, EditsLeaveTheBytesTheSystemsOwnWritesLeave) {
  struct Case {
    const char* name;
    std::string start;  // empty: no file
    Edits edits;
  };
  // A list of lines, each ended by a null, with the literal's own null closing the list. It holds
  // a key, a key with blanks around its parts and a line without an equals sign.
  const char16_t kLines[] = u"a=1\0b = two \0loose\0";
  const Case cases[] = {
      {"keys into a new file", "",
       [](const char16_t* f) {
         IniWriteString(u"us", u"ZstVersion", u"335", f);
         IniWriteString(u"us", u"dmCopies", u"5", f);
         IniWriteString(u"Other", u"k", u"v", f);
       }},
      {"a key changed in place keeps its spelling, blanks and line end",
       "; head\r\n[us]\r\n  DMCopies = 1\n\r\n[next]\r\nx=1",
       [](const char16_t* f) { IniWriteString(u"US", u"dmcopies", u"7", f); }},
      {"a new key follows the section's last line that is not blank", "[us]\r\na=1\r\n\r\n\r\n[b]\r\nc=2\r\n",
       [](const char16_t* f) { IniWriteString(u" us ", u" added ", u"x", f); }},
      {"a new section after a last line without its end, and after a lone CR", "[a]\r\nk=1\r",
       [](const char16_t* f) {
         // The first write has to deal with the lone CR at the file's end; the second then adds a
         // section after text the first one made.
         IniWriteString(u"b", u"k", u"2", f);
         IniWriteString(u"c", u"k", u"3", f);
       }},
      {"the first of two keys and two sections is the one changed", "[s]\r\nk=1\r\nK=2\r\n[S]\r\nk=3\r\n",
       [](const char16_t* f) {
         // The first write changes k=1, and the delete then takes that same line, so K=2 and the
         // k=3 of the second section are left.
         IniWriteString(u"s", u"k", u"9", f);
         IniWriteString(u"s", u"k", nullptr, f);
       }},
      {"a section deleted keeps its comments; a section replaced loses them",
       "[gone]\r\n; stays\r\nk=1\r\n[swap]\r\n; goes\r\nold=1\r\n\r\n[tail]\r\nt=1\r\n",
       [&](const char16_t* f) {
         // A null key deletes the section, as a null value deletes a key.
         IniWriteString(u"gone", nullptr, nullptr, f);
         IniWriteSection(u"swap", kLines, f);
         IniWriteSection(u"fresh", kLines, f);
         IniWriteSection(u"tail", nullptr, f);
       }},
      {"sections replaced by fewer and by more lines, the last one without its line end",
       "[s]\r\nk=1\r\nx=2\r\n; note\r\nz=4\r\n\r\n[last]\r\nq=1\r\nr=2",
       [&](const char16_t* f) {
         // Three lines replace five in [s], counting its note and blank line, and two in [last],
         // so the text after a section has to move both ways.
         IniWriteSection(u"s", kLines, f);
         IniWriteSection(u"last", kLines, f);
       }},
      {"a printer name's brackets and a value unchanged", "[a,b]\r\nk=same\r\n",
       [](const char16_t* f) {
         // Brackets are stored as commas, so a[b and a]b both mean the section [a,b]. The first
         // write sets the value already there, the second adds a key beside it.
         IniWriteString(u"a[b", u"k", u"same", f);
         IniWriteString(u"a]b", u"n", u"new", f);
       }},
      {"a UTF-16 file stays UTF-16", Utf16(u"[us]\r\nname=\u00e9t\u00e9\r\n"),
       [](const char16_t* f) {
         IniWriteString(u"us", u"name", u"\u65e5\u672c", f);
         IniWriteString(u"more", u"k", u"v", f);
       }},
      {"a key deleted twice over, as a person might have written it", "[s]\r\nk=1\r\nx=2\r\nk=3\r\n",
       [](const char16_t* f) { IniDeleteKeyAll(u"s", u"k", f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed for each case, since an empty start means no file and the one before has left its
    // own.
    std::filesystem::remove(Host(kDirect));
    std::filesystem::remove(Host(kBatched));
    if (!c.start.empty()) {
      Put(kDirect, c.start);
      Put(kBatched, c.start);
    }
    // Done before the batch exists, so these writes go straight to the file.
    c.edits(kDirect);
    IniWriteBatch batch;
    // The ini calls are not handed the batch: from here on they find it by the file's name, and
    // edits to this file wait in it until Commit.
    batch.Hold(kBatched);
    c.edits(kBatched);
    // Before the commit the file is as it was, and the batch's reads answer as the system's
    // reads of the file written key by key.
    EXPECT_EQ(Bytes(kBatched), c.start);
    // Most cases lack some of these sections and keys, so the answers for absent ones are compared
    // as well.
    for (const char16_t* section : {u"us", u"s", u"swap", u"fresh", u"a,b", u"more", u"gone"}) {
      char16_t direct[512] = {}, batched[512] = {};
      EXPECT_EQ(IniReadSection(section, batched, 512, kBatched), IniReadSection(section, direct, 512, kDirect));
      // All 512 characters are compared, since a section comes back as several texts with nulls
      // between them, and a plain string compare would stop at the first. Both buffers start
      // zeroed, so the unused rest is equal.
      EXPECT_EQ(std::u16string(batched, 512), std::u16string(direct, 512));
      for (const char16_t* key : {u"k", u"dmCopies", u"name", u"n", u"b", u"missing"}) {
        // The default ends in blanks so that any trimming of it must also be the same on both
        // sides.
        EXPECT_EQ(IniReadString(section, key, u"def  ", batched, 64, kBatched),
                  IniReadString(section, key, u"def  ", direct, 64, kDirect));
        EXPECT_EQ(std::u16string(batched), std::u16string(direct));
        EXPECT_EQ(IniReadInt(section, key, -4, kBatched), IniReadInt(section, key, -4, kDirect));
      }
    }
    ASSERT_TRUE(batch.Commit());
    EXPECT_EQ(Bytes(kBatched), Bytes(kDirect));
  }
}

TEST_F(IniBatchTest, EachChangedFileIsWrittenOnceAndNothingIsLeftBeside) {
  Put(kBatched, "[us]\r\nold=1\r\n");
  // Counting starts after Put, so the file's starting content is not among the writes counted.
  winsim::testing::CountFileWrites(true);
  {
    IniWriteBatch batch;
    batch.Hold(kBatched);
    // Held but only read below: holding a file must neither write nor create it.
    batch.Hold(u"C:\\untouched.ini");
    // The 200 writes go round 26 keys, keya to keyz, so most of them change a value that is
    // already waiting in the batch.
    for (int i = 0; i < 200; ++i)
      IniWriteString(u"us", (u"key" + std::u16string(1, u'a' + i % 26)).c_str(), u"v", kBatched);
    char16_t value[8] = {};
    IniReadString(u"us", u"old", u"", value, 8, u"C:\\untouched.ini");
    ASSERT_TRUE(batch.Commit());
  }
  const auto counts = winsim::testing::FileWriteCounts();
  winsim::testing::CountFileWrites(false);
  // Counts are kept under the path in capitals, whatever the spelling used in the call.
  EXPECT_EQ(counts.at(u"C:\\BATCHED.INI"), 1);
  EXPECT_EQ(counts.count(u"C:\\UNTOUCHED.INI"), 0u);
  for (const auto& [path, count] : counts) EXPECT_EQ(count, 1) << std::string(path.begin(), path.end());
  EXPECT_FALSE(std::filesystem::exists(Host(u"C:\\untouched.ini")));
  // A temporary file left behind would be known by the ~ in its name.
  for (const auto& entry : std::filesystem::directory_iterator(machine_.root() / "drive/c"))
    EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
}

TEST_F(IniBatchTest, AFailureOrNoCommitLeavesTheFileAsItWas) {
  const std::string start = "[us]\r\nk=1\r\n";
  Put(kBatched, start);
  {
    // The inner scope ends the batch without a commit, and its edit goes with it.
    IniWriteBatch batch;
    batch.Hold(kBatched);
    IniWriteString(u"us", u"k", u"2", kBatched);
  }
  EXPECT_EQ(Bytes(kBatched), start) << "a batch that ends without a commit";

  // A folder that is not there: the write is refused, as the system refuses it, and says why.
  const char16_t* nowhere = u"C:\\nowhere\\x.ini";
  IniWriteBatch batch;
  batch.Hold(nowhere);
  // Cleared first, so that the error read below is sure to come from the refused write.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(IniWriteString(u"us", u"k", u"1", nowhere));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // This file is not held, so the answer comes from the ordinary write: the batch's refusal above
  // matches it.
  EXPECT_EQ(IniWriteString(u"us", u"k", u"1", u"C:\\nowhere\\y.ini"), FALSE);

  // A value longer than the system keeps is refused and changes nothing.
  IniWriteBatch held;
  held.Hold(kBatched);
  EXPECT_FALSE(IniWriteString(u"us", u"k", std::u16string(40000, u'x').c_str(), kBatched));
  // The refused write left nothing waiting, and a commit with nothing to do succeeds.
  EXPECT_TRUE(held.Commit());
  EXPECT_EQ(Bytes(kBatched), start);
}

TEST_F(IniBatchTest, AKeyAnotherWriterPutInMeanwhileStays) {
  Put(kBatched, "[us]\r\nk=1\r\n");
  IniWriteBatch batch;
  batch.Hold(kBatched);
  IniWriteString(u"us", u"mine", u"1", kBatched);
  // Another process (here: a write the batch does not see) adds a key of its own.
  std::ofstream(Host(kBatched), std::ios::binary | std::ios::app) << "theirs=2\r\n";
  // The commit has to work from the file as it is now. Writing back the text read when the batch
  // began would lose the line added since.
  ASSERT_TRUE(batch.Commit());
  char16_t value[8] = {};
  // The result is the number of characters read, 1 for the value 2; a missing key would give 0
  // with this default.
  EXPECT_EQ(IniReadString(u"us", u"theirs", u"", value, 8, kBatched), 1u);
  EXPECT_EQ(IniReadString(u"us", u"mine", u"", value, 8, kBatched), 1u);
}

TEST_F(IniBatchTest, AFileWrittenAnewKeepsNothingOfWhatItHeld) {
  Put(kBatched, "[list]\r\nOtherFiles1=a\r\nOtherFiles2=b\r\n");
  IniWriteBatch batch;
  // Unlike Hold, this starts the batch from an empty file, whatever is on the disk.
  batch.HoldAnew(kBatched);
  char16_t value[8] = {};
  // Already gone for readers before the commit, while the disk still has both keys.
  EXPECT_EQ(IniReadString(u"list", u"OtherFiles2", u"", value, 8, kBatched), 0u);
  IniWriteString(u"list", u"OtherFiles1", u"c", kBatched);
  ASSERT_TRUE(batch.Commit());
  // Only what was written through the batch is left: OtherFiles1 has its new value and OtherFiles2
  // is gone without having been deleted by name.
  EXPECT_EQ(Bytes(kBatched), "[list]\r\nOtherFiles1=c\r\n");
}

}  // namespace
}  // namespace zema
