// LoadString on the English resource library: truncation, the read-only pointer form, the
// blocks of sixteen and the ids that do not exist.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "standins.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim_test::UsLibrary;

struct TruncationCase {
  const char* name;
  int buffer_size;
  const char16_t* expected;
};

class LoadStringWTruncation : public ::testing::TestWithParam<TruncationCase> {};

TEST_P(LoadStringWTruncation, KeepsRoomForTheTerminator) {
  WCHAR buffer[64];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  int length = LoadStringW(UsLibrary(), 1, buffer, GetParam().buffer_size);
  std::u16string expected = GetParam().expected;
  EXPECT_EQ(length, static_cast<int>(expected.size()));
  EXPECT_EQ(std::u16string(buffer), expected);
  EXPECT_EQ(buffer[GetParam().buffer_size], u'#') << "wrote past the buffer";
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoadStringWTruncation,
                         ::testing::Values(TruncationCase{"OneUnit", 1, u""},
                                           TruncationCase{"Five", 5, u"Auto"},
                                           TruncationCase{"ExactWithTerminator", 17, u"Auto tray select"},
                                           TruncationCase{"OneShort", 16, u"Auto tray selec"},
                                           TruncationCase{"Larger", 40, u"Auto tray select"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadStringW, BufferSizeZeroGivesAReadOnlyPointerToTheText) {
  LPCWSTR text = nullptr;
  int length = LoadStringW(UsLibrary(), 100, reinterpret_cast<LPWSTR>(&text), 0);
  ASSERT_NE(text, nullptr);
  std::u16string expected = u"The settings could not be saved.\nCheck that you have permission to change this printer.";
  EXPECT_EQ(length, static_cast<int>(expected.size()));
  EXPECT_EQ(std::u16string(text, length), expected);
}

// Ids 15 and 16 sit in neighbouring blocks; 14 shares 15's block but is not defined.
TEST(LoadStringW, FindsEachIdInItsBlockOfSixteen) {
  struct Case {
    UINT id;
    const char16_t* text;
  };
  for (const Case& c : {Case{1, u"Auto tray select"}, Case{2, u"Tray 1"}, Case{15, u"Thick paper"},
                        Case{16, u"Layout"}, Case{17, u"Letterhead"}, Case{101, u"Restore the default settings?"}}) {
    WCHAR buffer[128];
    EXPECT_EQ(LoadStringW(UsLibrary(), c.id, buffer, 128), static_cast<int>(std::u16string_view(c.text).size()))
        << c.id;
    EXPECT_EQ(std::u16string(buffer), c.text) << c.id;
  }
  HRSRC second_block = FindResourceW(UsLibrary(), MAKEINTRESOURCEW(2), RT_STRING);
  ASSERT_NE(second_block, nullptr);
  // Sixteen lengths, then "Layout" and "Letterhead" as the block's first two strings, "Printer
  // default" and "Upper tray" (24 and 28), and "Output Tray 1" to "Output Tray 3" as its last three.
  EXPECT_EQ(SizeofResource(UsLibrary(), second_block), (16u + 6u + 10u + 15u + 10u + 3u * 13u) * 2u);
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(UsLibrary(), second_block)));
  WORD first_length;
  std::memcpy(&first_length, bytes, 2);
  EXPECT_EQ(first_length, 6);
}

TEST(LoadStringW, MissingIdsAnswerZeroAndAnEmptyBuffer) {
  struct Case {
    HMODULE module;
    UINT id;
    DWORD error;
  };
  for (const Case& c : {Case{UsLibrary(), 14, ERROR_RESOURCE_NAME_NOT_FOUND},  // empty slot of a present block
                        Case{UsLibrary(), 70, ERROR_RESOURCE_NAME_NOT_FOUND},  // block not present
                        Case{UsLibrary(), 0xFFFF, ERROR_RESOURCE_NAME_NOT_FOUND},
                        Case{UsLibrary(), 0x10001, ERROR_RESOURCE_NAME_NOT_FOUND},
                        Case{winsim_test::LibraryWithoutTable(), 1, ERROR_RESOURCE_DATA_NOT_FOUND},
                        Case{nullptr, 1, ERROR_RESOURCE_DATA_NOT_FOUND}}) {
    WCHAR buffer[16] = u"unchanged";
    SetLastError(0);
    EXPECT_EQ(LoadStringW(c.module, c.id, buffer, 16), 0) << c.id;
    EXPECT_EQ(buffer[0], u'\0') << c.id;
    EXPECT_EQ(GetLastError(), c.error) << c.id;
    LPCWSTR pointer = u"x";
    EXPECT_EQ(LoadStringW(c.module, c.id, reinterpret_cast<LPWSTR>(&pointer), 0), 0) << c.id;
  }
}

TEST(LoadStringA, ConvertsAndTruncatesInBytes) {
  winsim::testing::TestMachine machine;
  char buffer[32];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(LoadStringA(UsLibrary(), 17, buffer, 6), 5);
  EXPECT_STREQ(buffer, "Lette");
  EXPECT_EQ(buffer[6], '#');
  EXPECT_EQ(LoadStringA(UsLibrary(), 17, buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, "Letterhead");
  EXPECT_EQ(LoadStringA(UsLibrary(), 14, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST(LoadStringW, InjectedFailureAnswersZero) {
  winsim::testing::TestMachine machine;
  winsim::testing::InjectFault("LoadStringW", ERROR_NOT_ENOUGH_MEMORY);
  WCHAR buffer[8];
  EXPECT_EQ(LoadStringW(UsLibrary(), 1, buffer, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

}  // namespace

namespace {

// A library's table is read once and kept while it stays loaded, and a freed resource library
// may stay mapped; the next load of its path must still read the file as it is now, whether it
// was replaced by a new file or overwritten where it stands, before the library was freed or
// while it was still loaded.
TEST(LoadStringW, AReplacedLibraryIsReadAfresh) {
  winsim::testing::TestMachine machine;
  const auto folder = machine.root() / "drive/c/res";
  std::filesystem::create_directories(folder);
  const char* bin = std::getenv("ZEMA_BIN_DIR");
  const auto us = std::filesystem::path(bin ? bin : ".") / "ZEMA32us.DLL";
  const std::filesystem::path fixture = WINSIM_RESOURCE_FIXTURE;
  struct Step {
    std::filesystem::path from;
    bool in_place;         // overwrite the file where it stands instead of putting a new one
    bool while_loaded;     // put it before the previous step's library is freed
    const char16_t* text;  // string 1 of that library
  };
  HMODULE previous = nullptr;
  auto free_previous = [&] {
    if (!previous) return;
    EXPECT_TRUE(FreeLibrary(previous));
    EXPECT_EQ(GetModuleHandleW(u"C:\\res\\texts.dll"), nullptr) << "a freed library still counts as loaded";
    previous = nullptr;
  };
  for (const Step& step : {Step{us, false, false, u"Auto tray select"}, Step{us, false, false, u"Auto tray select"},
                           Step{fixture, false, false, u"English"}, Step{us, true, false, u"Auto tray select"},
                           Step{fixture, true, false, u"English"}, Step{us, false, true, u"Auto tray select"},
                           Step{fixture, false, true, u"English"}}) {
    if (!step.while_loaded) free_previous();
    if (!step.in_place) std::filesystem::remove(folder / "texts.dll");
    std::filesystem::copy_file(step.from, folder / "texts.dll", std::filesystem::copy_options::overwrite_existing);
    free_previous();
    HMODULE library = LoadLibraryW(u"C:\\res\\texts.dll");
    ASSERT_NE(library, nullptr) << step.from;
    previous = library;
    WCHAR buffer[64];
    int length = LoadStringW(library, 1, buffer, 64);
    EXPECT_EQ(std::u16string(buffer, length), step.text)
        << step.from << (step.in_place ? " in place" : "") << (step.while_loaded ? " while loaded" : "");
  }
  free_previous();
}

}  // namespace
