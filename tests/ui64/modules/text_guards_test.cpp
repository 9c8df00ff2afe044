// The text guards of the job and option dialogs over tables of typed characters and pasted
// texts on a double-byte (code page 932) machine: admitted and refused characters per field,
// pastes refused for their characters, for a double-byte character that would be cut in two at
// the end of the field, and always for the password fields, whatever control carries them.
#include <gtest/gtest.h>

#include <string>

#include "items/item_ids.h"
#include "modules/text_guards.h"
#include "winsim/testing.h"

namespace zema::ui {
namespace {

using namespace zema::item;

class TextGuardsTest : public ::testing::Test {
 protected:
  static winsim::MachineProfile Japanese() {
    winsim::MachineProfile profile;
    profile.ansi_code_page = 932;
    return profile;
  }
  winsim::testing::TestMachine machine_{Japanese()};
};

constexpr unsigned kHiragana = 0x3042;
const std::string kDoubleByte = "\x82\xa0";  // one double-byte character

TEST_F(TextGuardsTest, TypedCharacters) {
  const struct {
    GuardedField field;
    unsigned character;
    bool refused;
  } rows[] = {
      // Owner, document and merge names: everything but the double quote.
      {{1019, 2423, 0}, '"', true},          {{1019, 2423, 0}, 'a', false},
      {{1019, 3107, 0}, kHiragana, false},   {{1019, 2243, 0}, '"', true},
      // The print-type billing code in this build: letters, digits, hyphen, backspace and 127.
      {{1019, 3235, 0}, 'Z', false},         {{1019, 3235, 0}, '-', false},
      {{1019, 3235, 0}, 8, false},           {{1019, 3235, 0}, 127, false},
      {{1019, 3235, 0}, '_', true},          {{1019, 3235, 0}, ' ', true},
      {{4042, 3367, 0}, '7', false},         {{4042, 3367, 0}, '_', true},
      // Network key and its confirmation: printable ASCII and backspace.
      {{4019, 2988, 0}, '~', false},         {{4019, 2988, 0}, 127, true},
      {{4021, 2999, 0}, kHiragana, true},
      // Authentication: no colon or quote in the user name; the password takes both.
      {{4022, 3003, 0}, ':', true},          {{4022, 3003, 0}, '"', true},
      {{4022, 3003, 0}, 'x', false},         {{4022, 3006, 0}, ':', false},
      {{4043, 3370, 0}, ':', true},          {{4043, 3373, 0}, ':', false},
      {{4043, 3373, 0}, kHiragana, true},
      // A password field known by its item, whatever its control id.
      {{4022, 4092, wdmAuthenticationPassword}, ':', false},
      {{4022, 4092, wdmAuthenticationPassword}, kHiragana, true},
      {{4020, 4085, wdmChkAuthenticationPassword}, kHiragana, true},
      // Fields that no row names are not guarded here.
      {{1019, 2241, 0}, '"', false},         {{1002, 2423, 0}, '"', false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(TextGuardRefusesChar(row.field, row.character), row.refused)
        << row.field.page << "/" << row.field.control << " char " << row.character;
}

TEST_F(TextGuardsTest, PastedTexts) {
  const struct {
    GuardedField field;
    std::string clip;
    int field_bytes;
    int item_size;
    bool refused;
  } rows[] = {
      // Pop-up billing code: letters, digits and hyphens.
      {{4042, 3367, 0}, "ab-12", 0, 33, false},
      {{4042, 3367, 0}, "ab_12", 0, 33, true},
      {{4042, 3367, 0}, kDoubleByte, 0, 33, true},
      {{1019, 3235, 0}, "AB-9", 0, 33, false},
      {{1019, 3235, 0}, "AB 9", 0, 33, true},
      // User IDs: letters and digits only.
      {{1019, 2241, 0}, "user01", 0, 9, false},
      {{1010, 2241, 0}, "user 01", 0, 9, true},
      {{1019, 2241, 0}, kDoubleByte, 0, 9, true},
      // Passwords, the network key and the disk limit never take a paste.
      {{1019, 2245, 0}, "secret", 0, 9, true},
      {{1019, 3108, 0}, "", 0, 9, true},
      {{4019, 2988, 0}, "key", 0, 33, true},
      {{4022, 4092, wdmAuthenticationPassword}, "pw", 0, 193, true},
      {{4029, 3110, 0}, "12", 0, 4, true},
      // Document names: no quote, and no double-byte character cut at the end of the field.
      {{1019, 2532, 0}, "ab\"c", 0, 17, true},
      {{1019, 2532, 0}, kDoubleByte + "\"", 0, 17, true},
      {{1019, 2532, 0}, kDoubleByte, 15, 17, true},
      {{1019, 2532, 0}, "a", 15, 17, false},
      {{1019, 2532, 0}, kDoubleByte, 14, 17, false},
      {{1019, 2243, 0}, kDoubleByte, 63, 65, true},
      // The owner: the same quote test and a lead byte refused after 15 bytes.
      {{1019, 2423, 0}, kDoubleByte, 15, 17, true},
      {{1019, 2423, 0}, "x", 15, 17, false},
      {{1019, 2423, 0}, "o\"k", 0, 17, true},
      // Authentication user names: text filter 1.
      {{4022, 3003, 0}, "john", 0, 129, false},
      {{4043, 3370, 0}, "jo:hn", 0, 129, true},
      {{4043, 3370, 0}, kDoubleByte, 0, 129, true},
      // Names and texts of the other dialogs: only the cut double-byte character.
      {{1007, 2452, 0}, kDoubleByte, 35, 37, true},
      {{1007, 2452, 0}, kDoubleByte + "\"", 10, 37, false},
      {{1039, 2600, 0}, kDoubleByte, 0, 0, false},  // a field without an item has no tail guard
      {{1044, 2776, 0}, kDoubleByte, 510, 512, true},
      {{4011, 2823, 0}, kDoubleByte, 31, 33, true},
      {{4012, 2824, 0}, kDoubleByte, 519, 521, true},
      // Fields that no row names are not guarded here.
      {{1002, 2245, 0}, "secret", 0, 9, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(TextGuardRefusesPaste(row.field, row.clip, row.field_bytes, row.item_size), row.refused)
        << row.field.page << "/" << row.field.control << " \"" << row.clip << "\" at " << row.field_bytes;
  }
}

TEST_F(TextGuardsTest, PasteLimits) {
  const struct {
    GuardedField field;
    bool guarded;
    int limit;
  } rows[] = {
      {{1019, 2423, 0}, true, 16},  {{1019, 2532, 0}, true, 17},  {{1019, 2243, 0}, true, 65},
      {{1019, 2245, 0}, true, 0},   {{4011, 2823, 0}, true, 33},  {{4011, 2830, 0}, true, 521},
      {{4043, 3370, 0}, true, 128}, {{1044, 2776, 0}, true, 512}, {{1001, 2000, 0}, false, -1},
  };
  for (const auto& row : rows) {
    int limit = -1;
    EXPECT_EQ(TextGuardPasteLimit(row.field, &limit), row.guarded) << row.field.page << "/" << row.field.control;
    EXPECT_EQ(limit, row.limit) << row.field.page << "/" << row.field.control;
  }
}

}  // namespace
}  // namespace zema::ui
