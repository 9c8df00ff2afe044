#include "devmode/devmode_convert.h"

#include <algorithm>

#include "devmode_fixture.h"
#include "items/item_ids.h"
#include "items/secret_items.h"
#include "winsim/printer_ui.h"

namespace zema {
namespace {

using testing::DevmodeTest;

TEST(DevmodeSpecVersion, FollowsThePublicSizeElseTheDevmodesOwn) {
  std::uint8_t d[220] = {};
  const struct {
    std::uint16_t size, own, expected;
  } cases[] = {{188, 0x0400, 0x0320}, {212, 0x0100, 0x0400}, {220, 0, 0x0401}, {200, 0x0777, 0x0777}};
  for (const auto& c : cases) {
    WriteU16(d, dm::kSize, c.size);
    WriteU16(d, dm::kSpecVersion, c.own);
    EXPECT_EQ(DevmodeGetSpecVersion(d), c.expected) << c.size;
  }
  EXPECT_EQ(DevmodeGetSpecVersion(nullptr), 0u);
}

TEST_F(DevmodeTest, ConvertTakesAForeignPublicPartAndRefusesItsPrivatePart) {
  auto copy = Own();
  auto foreign = Foreign(220, 300, DM_COPIES);
  EXPECT_EQ(DevmodeConvert(foreign.data(), copy.data()), -1);
  EXPECT_EQ(std::memcmp(copy.data() + 72, foreign.data() + 72, 220 - 72), 0);
  EXPECT_EQ(std::memcmp(copy.data() + 220, Working() + 220, 1016), 0);
  EXPECT_EQ(DmSize(copy.data()), 220);
  EXPECT_EQ(DmDriverExtra(copy.data()), 1016);
  // This driver's devmode of another driver version: public part only.
  auto other = Own();
  WriteU16(other.data(), dm::kDriverVersion, 0x0999);
  other[900] ^= 0xFF;
  EXPECT_EQ(DevmodeConvert(other.data(), copy.data()), -1);
  EXPECT_EQ(copy[900], Working()[900]);
  EXPECT_EQ(DevmodeConvert(Own().data(), copy.data()), 1236);
}

TEST_F(DevmodeTest, ACopyNeverTakesTheAreaBasesOfItsSource) {
  // A private part of this driver too short to be whole, and one whole: both carry bases that
  // would put the work areas past the working image.
  for (std::uint16_t extra : {std::uint16_t{200}, std::uint16_t{1016}}) {
    SCOPED_TRACE(extra);
    auto source = Own();
    WriteU16(source.data(), dm::kDriverExtra, extra);
    for (std::uint32_t base : {361u, 363u, 365u}) WriteU16(source.data(), base, 0xCBD4);
    auto target = Own();
    EXPECT_EQ(DevmodeCopy(source.data(), target.data()), 220 + extra);
    EXPECT_EQ(std::memcmp(target.data() + 361, Working() + 361, 6), 0);
  }
}

TEST_F(DevmodeTest, ConvertModesAnswerTheExactSizes) {
  const auto in = Own();
  std::vector<std::uint8_t> out(1300, 0xEE);
  DWORD size = 1203;
  SetLastError(0);
  EXPECT_EQ(DevmodeConvertCore(u"P", in.data(), out.data(), &size, CDM_CONVERT351), 0);
  EXPECT_EQ(size, 1204u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(DevmodeConvertCore(u"P", in.data(), out.data(), &size, CDM_CONVERT351), 1);
  EXPECT_EQ(size, 1204u);
  EXPECT_EQ(DmSize(out.data()), 188);
  EXPECT_EQ(DmDriverExtra(out.data()), 1016);
  EXPECT_EQ(DmDriverVersion(out.data()), 0x0350);
  EXPECT_EQ(ReadU16(out.data(), dm::kSpecVersion), 0x0320);
  // The private part starts at 188; its area bases sit in its own header, and the bytes at the
  // 220-byte layout's offsets (items of the private part here) are the input's, untouched.
  EXPECT_EQ(std::memcmp(out.data() + 188, in.data() + 220, 1016), 0);
  EXPECT_EQ(out[1204], 0xEE);
  // Back into the current layout it is the same devmode.
  auto back = Own();
  EXPECT_EQ(DevmodeCopy(out.data(), back.data()), 188 + 1016);
  EXPECT_EQ(std::memcmp(back.data() + 220, in.data() + 220, 1016), 0);

  size = 1235;
  EXPECT_EQ(DevmodeConvertCore(u"P", in.data(), out.data(), &size, CDM_DRIVER_DEFAULT), 0);
  EXPECT_EQ(size, 1236u);
  EXPECT_EQ(DevmodeConvertCore(u"P", in.data(), out.data(), &size, CDM_DRIVER_DEFAULT), 2);
  size = 10;
  EXPECT_EQ(DevmodeConvertCore(u"P", in.data(), out.data(), &size, 8), 2);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(DevmodeConvertCore(u"P", in.data(), out.data(), nullptr, 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // CDM_CONVERT into a header the caller filled: only with room for it.
  auto target = Own();
  size = 1235;
  EXPECT_EQ(DevmodeConvertCore(u"P", in.data(), target.data(), &size, CDM_CONVERT), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 1236u);
  size = 40;  // not even the header the caller filled is inside the buffer
  EXPECT_EQ(DevmodeConvertCore(u"P", in.data(), target.data(), &size, CDM_CONVERT), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  size = 1236;
  EXPECT_EQ(DevmodeConvertCore(u"P", in.data(), target.data(), &size, CDM_CONVERT), 1);
  EXPECT_EQ(size, 1236u);
}

// The result handed to a caller is this driver's whole devmode, whatever layout the caller's
// input had: an older public layout, another driver's smaller private part, none at all.
TEST_F(DevmodeTest, MergeIntoTheCallersOutputWritesTheWholeDevmode) {
  std::vector<std::uint8_t> out(1236, 0);
  EXPECT_EQ(DevmodeMerge(Working(), nullptr, nullptr, context_), -1);
  const struct {
    const char* what;
    std::vector<std::uint8_t> input;
  } cases[] = {
      {"no input", {}},
      {"the 212-byte layout without a private part", Foreign(212, 0, 0)},
      {"another driver's private part of 768 bytes", Foreign(220, 768, DM_COPIES)},
      {"another driver's larger private part", Foreign(220, 2000, DM_COPIES)},
      {"this driver's own devmode", Own()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(out.begin(), out.end(), 0);
    EXPECT_EQ(DevmodeMerge(Working(), c.input.empty() ? nullptr : c.input.data(), out.data(), context_), 1);
    EXPECT_EQ(DmSize(out.data()), 220);
    EXPECT_EQ(DmDriverExtra(out.data()), 1016);
    EXPECT_EQ(DmDriverVersion(out.data()), DmDriverVersion(Working()));
    EXPECT_EQ(std::memcmp(out.data(), Working(), 1236), 0);
  }
}

// The buffer of the driver's default becomes the printer's stored default: whatever the caller
// left in it, the core hands it on without a secret item.
TEST_F(DevmodeTest, TheDriverDefaultsBufferHoldsNoSecret) {
  for (int id : ItemSecretIds()) ItemDescSetString(context_, ItemFind(context_, id), u"Zq7mark");
  const ModelItem* password = ItemFind(context_, item::zdmJOBPassword);
  ASSERT_NE(password, nullptr);
  const auto offset = static_cast<std::size_t>(ItemDescGetValuePtr(context_, password) - Working());
  ASSERT_LT(offset, DevmodeGetSize());
  ASSERT_NE(Working()[offset], 0);
  auto out = Own();
  DWORD size = static_cast<DWORD>(out.size());
  EXPECT_EQ(DevmodeConvertCore(u"P", Own().data(), out.data(), &size, CDM_DRIVER_DEFAULT), 2);
  for (int id : ItemSecretIds()) {
    const ModelItem* secret = ItemFind(context_, id);
    const std::uint8_t* at = ItemDescGetValuePtr(context_, secret);
    if (!at || at < Working() || at >= Working() + DevmodeGetSize()) continue;
    const std::size_t from = static_cast<std::size_t>(at - Working());
    EXPECT_EQ(std::count(out.begin() + from, out.begin() + from + ItemSize(*secret), 0),
              static_cast<std::ptrdiff_t>(ItemSize(*secret))) << id;
  }
}

}  // namespace
}  // namespace zema
