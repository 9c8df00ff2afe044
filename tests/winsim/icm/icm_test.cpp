// The colour management stand-in: profiles from memory and files with their header checked,
// transforms between colour spaces, and bitmap translation in every format.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "icc_profiles.h"
#include "winsim/icm.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim::testing::IccGammaProfile;
using winsim::testing::IccProfile;

// The PROFILE only points at the caller's bytes, so each test keeps its vector alive while the
// handle is open. The reference is non-const because the struct takes a writable pointer. A
// rejected profile comes back as null, which callers check for themselves.
HPROFILE OpenMemory(std::vector<BYTE>& data) {
  PROFILE p{PROFILE_MEMBUFFER, data.data(), static_cast<DWORD>(data.size())};
  return OpenColorProfileW(&p, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

// Each call gives a fresh value, so a test can spoil or change one field without affecting the
// others.
LOGCOLORSPACEW Srgb() { return winsim::testing::SrgbSpace(); }

TEST(ColorProfiles, HeaderIsChecked) {
  winsim::testing::TestMachine machine;
  auto good = IccProfile("RGB ");
  HPROFILE h = OpenMemory(good);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(CloseColorProfile(h));
  // Closing drops the handle, so a second close of the same value has to fail.
  EXPECT_FALSE(CloseColorProfile(h));
  // One fault at a time is patched into an accepted profile, except for the first entry, which is
  // shorter than the 128-byte header. Setting d[36] breaks the "acsp" signature. Setting d[2]
  // turns the big-endian size 0x84 (132) into 0x184 (388), more than the 132 bytes supplied.
  struct Case {
    const char* what;
    std::vector<BYTE> data;
  } bad[] = {
      {"too short", std::vector<BYTE>(100, 0)},
      {"no signature", [] { auto d = IccProfile("RGB "); d[36] = 'x'; return d; }()},
      {"size beyond the data", [] { auto d = IccProfile("RGB "); d[2] = 1; return d; }()},
  };
  for (auto& c : bad) {
    EXPECT_EQ(OpenMemory(c.data), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PROFILE)) << c.what;
  }
}

TEST(ColorProfiles, FilesByNameComeFromTheColourFolder) {
  winsim::testing::TestMachine machine;
  const auto folder = machine.root() / "drive/c/Windows/System32/spool/drivers/color";
  std::filesystem::create_directories(folder);
  const auto data = IccProfile("CMYK");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the profile is opened.
  std::ofstream(folder / "press.icm", std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  std::u16string name = u"press.icm";
  // The size counts bytes with the terminator: (9 + 1) * 2 = 20 for "press.icm".
  PROFILE p{PROFILE_FILENAME, name.data(), static_cast<DWORD>((name.size() + 1) * 2)};
  HPROFILE h = OpenColorProfileW(&p, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, nullptr);
  CloseColorProfile(h);
  std::u16string missing = u"C:\\nowhere\\none.icm";
  PROFILE q{PROFILE_FILENAME, missing.data(), 0};
  EXPECT_EQ(OpenColorProfileW(&q, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING), nullptr);
}

// The colour folder is answered with the two-call size protocol; a profile installed by its full
// path is copied there under its own name and opens by that name; a file that is no profile, a
// bare name or another machine is refused with nothing copied.
TEST(ColorProfiles, InstalledProfilesGoIntoTheColourFolder) {
  winsim::testing::TestMachine machine;
  DWORD size = 0;
  // With no buffer the call fails but stores the needed size, in bytes, for the second call.
  EXPECT_FALSE(GetColorDirectoryW(nullptr, nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Halving turns bytes into UTF-16 units.
  std::u16string folder(size / 2, u'\0');
  ASSERT_TRUE(GetColorDirectoryW(nullptr, folder.data(), &size));
  // Going through c_str() ends the string at its terminator, so spare units in the buffer do not
  // count in the comparison.
  EXPECT_EQ(std::u16string(folder.c_str()), u"C:\\Windows\\System32\\spool\\drivers\\color");
  EXPECT_FALSE(GetColorDirectoryW(u"\\\\server", folder.data(), &size));

  const auto users = machine.root() / "drive/c/Users/Public";
  std::filesystem::create_directories(users);
  const auto good = IccProfile("RGB ");
  std::ofstream(users / "office.icc", std::ios::binary).write(reinterpret_cast<const char*>(good.data()), good.size());
  std::ofstream(users / "notes.txt") << "not a profile";
  ASSERT_TRUE(InstallColorProfileW(nullptr, u"C:\\Users\\Public\\office.icc"));
  std::u16string name = u"office.icc";
  // Opening by bare name shows that the copy reached the colour folder, since the source lies in
  // Users\Public. The size is 0 here, so the name must be read up to its terminator.
  PROFILE p{PROFILE_FILENAME, name.data(), 0};
  HPROFILE h = OpenColorProfileW(&p, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, nullptr);
  CloseColorProfile(h);
  const struct {
    const char16_t* machine;
    const char16_t* path;
    DWORD error;
  } refused[] = {{nullptr, u"C:\\Users\\Public\\notes.txt", ERROR_INVALID_PROFILE},
                 {nullptr, u"office.icc", ERROR_INVALID_PARAMETER},
                 {u"\\\\server", u"C:\\Users\\Public\\office.icc", ERROR_NOT_SUPPORTED}};
  for (const auto& r : refused) {
    EXPECT_FALSE(InstallColorProfileW(r.machine, r.path));
    EXPECT_EQ(GetLastError(), r.error);
  }
  EXPECT_FALSE(std::filesystem::exists(machine.root() / "drive/c/Windows/System32/spool/drivers/color/notes.txt"));
}

TEST(ColorTransforms, TranslateBetweenSpacesAndFormats) {
  winsim::testing::TestMachine machine;
  auto rgb = IccProfile("RGB "), cmyk = IccProfile("CMYK"), gray = IccProfile("GRAY");
  HPROFILE to_rgb = OpenMemory(rgb), to_cmyk = OpenMemory(cmyk), to_gray = OpenMemory(gray);
  LOGCOLORSPACEW cs = Srgb();
  struct Case {
    HPROFILE target;
    BMFORMAT in_format;
    // The 16-bit pixels are stored low byte first: {0xFF, 0x7F} is 0x7FFF, white in 5-5-5, and
    // {0x00, 0xF8} is 0xF800, pure red in 5-6-5.
    std::vector<BYTE> in;
    BMFORMAT out_format;
    // For CMYK the part common to all three inks moves into black: grey 64 gives K = 255 - 64 =
    // 191 and no colour ink, while red gives K = 0 with M and Y at 255.
    std::vector<BYTE> expected;
  } cases[] = {
      // RGB triplets keep blue first, as RGBTRIPLE does; BGR triplets keep red first.
      {to_rgb, BM_RGBTRIPLETS, {10, 20, 30}, BM_BGRTRIPLETS, {30, 20, 10}},
      {to_rgb, BM_xRGBQUADS, {1, 2, 3, 99}, BM_xRGBQUADS, {1, 2, 3, 0}},
      {to_rgb, BM_x555RGB, {0xFF, 0x7F}, BM_BGRTRIPLETS, {255, 255, 255}},
      {to_rgb, BM_565RGB, {0x00, 0xF8}, BM_BGRTRIPLETS, {255, 0, 0}},
      {to_cmyk, BM_BGRTRIPLETS, {255, 0, 0}, BM_CMYKQUADS, {0, 255, 255, 0}},
      {to_cmyk, BM_BGRTRIPLETS, {64, 64, 64}, BM_CMYKQUADS, {0, 0, 0, 191}},
      {to_gray, BM_BGRTRIPLETS, {255, 255, 255}, BM_GRAY, {255}},
      {to_rgb, BM_CMYKQUADS, {0, 0, 0, 255}, BM_BGRTRIPLETS, {0, 0, 0}},
  };
  for (auto& c : cases) {
    // Without a target the output is in the destination's space, RGB. The CMYK and grey cases pass
    // their profile as the target, which then decides the output space.
    HTRANSFORM t = CreateColorTransformW(&cs, to_rgb, c.target == to_rgb ? nullptr : c.target, BEST_MODE);
    ASSERT_NE(t, nullptr);
    // No expected value contains 0xEE, so a byte the translation leaves unwritten shows up as a
    // mismatch, such as the unused fourth byte that must become 0.
    std::vector<BYTE> out(c.expected.size(), 0xEE);
    ASSERT_TRUE(TranslateBitmapBits(t, c.in.data(), c.in_format, 1, 1, 4, out.data(), c.out_format, 4, nullptr, 0))
        << c.in_format << "->" << c.out_format;
    EXPECT_EQ(out, c.expected) << c.in_format << "->" << c.out_format;
    EXPECT_TRUE(DeleteColorTransform(t));
  }
  // A transform into RGB does not write CMYK.
  HTRANSFORM t = CreateColorTransformW(&cs, to_rgb, nullptr, BEST_MODE);
  BYTE in[4] = {}, out[4];
  EXPECT_FALSE(TranslateBitmapBits(t, in, BM_BGRTRIPLETS, 1, 1, 0, out, BM_CMYKQUADS, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_COLORSPACE_MISMATCH));
  // The callback can stop the translation after a line.
  BYTE rows[8] = {}, rows_out[8];
  auto stop = [](ULONG, ULONG, LPARAM) -> BOOL { return FALSE; };
  // A stride of 0 means rows padded to four bytes, so two one-pixel rows of 3 bytes fill the
  // 8-byte buffers.
  EXPECT_FALSE(TranslateBitmapBits(t, rows, BM_BGRTRIPLETS, 1, 2, 0, rows_out, BM_BGRTRIPLETS, 0, stop, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
  DeleteColorTransform(t);
  EXPECT_FALSE(DeleteColorTransform(t));
  LOGCOLORSPACEW wrong = Srgb();
  wrong.lcsSignature = 0;
  EXPECT_EQ(CreateColorTransformW(&wrong, to_rgb, nullptr, 0), nullptr);
  // A handle that no open call returned must be refused, not followed as a pointer.
  EXPECT_EQ(CreateColorTransformW(&cs, reinterpret_cast<HPROFILE>(0x99), nullptr, 0), nullptr);
  for (HPROFILE h : {to_rgb, to_cmyk, to_gray}) CloseColorProfile(h);
}

}  // namespace

namespace {

// An RGB destination with tone curves: the source's curve (sRGB as a 2.2 power, a calibrated
// space's own gammas) is undone and the destination's applied; without curves nothing changes.
TEST(ColorTransforms, ToneCurvesOfTheDestinationApply) {
  winsim::testing::TestMachine machine;
  struct Case {
    const char* what;
    std::vector<BYTE> profile;
    LONG space_type;
    // 0x10000 is 1.0. The sRGB cases leave it at 0 and still expect the 2.2 curve, so the field
    // counts only for a calibrated space.
    DWORD source_gamma;  // 16.16
    // The result is 255 * (in / 255) ^ (source gamma / destination gamma), rounded. From sRGB to
    // linear, 128 gives 0.502 ^ 2.2 = 0.2195, or 56. From linear to gamma 2.0, 64 gives the square
    // root of 0.251, about 0.501, or 128. 255 stays put because 1 to any power is 1.
    BYTE in, out;
  } cases[] = {
      {"linear destination", IccGammaProfile(1.0), LCS_sRGB, 0, 128, 56},
      {"same curve", IccGammaProfile(2.2), LCS_sRGB, 0, 128, 128},
      {"no curves", IccProfile("RGB "), LCS_sRGB, 0, 128, 128},
      {"calibrated linear source", IccGammaProfile(2.0), LCS_CALIBRATED_RGB, 0x10000, 64, 128},
      {"ends stay", IccGammaProfile(1.0), LCS_sRGB, 0, 255, 255},
  };
  for (auto& c : cases) {
    HPROFILE dest = OpenMemory(c.profile);
    ASSERT_NE(dest, nullptr) << c.what;
    LOGCOLORSPACEW cs = Srgb();
    cs.lcsCSType = c.space_type;
    cs.lcsGammaRed = cs.lcsGammaGreen = cs.lcsGammaBlue = c.source_gamma;
    HTRANSFORM t = CreateColorTransformW(&cs, dest, nullptr, BEST_MODE);
    ASSERT_NE(t, nullptr) << c.what;
    // All three channels get the same input and the same curve, so channel order cannot affect the
    // result. The fourth byte is row padding.
    BYTE in[4] = {c.in, c.in, c.in, 0}, out[4] = {};
    ASSERT_TRUE(TranslateBitmapBits(t, in, BM_RGBTRIPLETS, 1, 1, 0, out, BM_RGBTRIPLETS, 0, nullptr, 0)) << c.what;
    EXPECT_EQ(out[0], c.out) << c.what;
    EXPECT_EQ(out[2], c.out) << c.what;
    DeleteColorTransform(t);
    CloseColorProfile(dest);
  }
}

}  // namespace
