// A devmode the driver hands an application comes back byte for byte when the application hands
// it in again, as a print dialog does with the driver's own output: whatever the first devmode
// held, one merge settles it. The inputs are devmodes the fuzz targets found unsettled, kept in
// their seed corpora (the first byte there picks the target's call; the rest is the devmode).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace handed_back_devmode_test {

using Bytes = std::vector<BYTE>;
using ConvertFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);

constexpr char16_t kUiLibrary[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaui.dll";

PDEVMODEW Devmode(Bytes& buffer) { return reinterpret_cast<PDEVMODEW>(buffer.data()); }

// The devmode of a seed kept for a fuzz target, as long as its header says, as a caller hands it.
Bytes KeptDevmode(const std::string& seed) {
  std::ifstream file(std::string(ZEMA_SOURCE_DIR_PATH) + "/fuzz/corpus/" + seed, std::ios::binary);
  Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_GT(bytes.size(), sizeof(DEVMODEW)) << seed;
  if (bytes.size() <= sizeof(DEVMODEW)) return {};
  bytes.erase(bytes.begin());
  DEVMODEW header{};
  std::memcpy(&header, bytes.data(), sizeof header);
  bytes.resize(std::max<size_t>(bytes.size(), size_t{header.dmSize} + header.dmDriverExtra), 0);
  return bytes;
}

class HandedBackDevmode : public testing::SheetPrinter {
 protected:
  static LPWSTR Name() { return const_cast<LPWSTR>(testing::kSamplePrinter); }

  // What DocumentPropertiesW answers an application that hands in `in`.
  Bytes Properties(Bytes in) {
    Bytes out(testing::kSheetDevmodeSize, 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, Name(), Devmode(out), Devmode(in), DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    return out;
  }

  // `in` converted to the driver's layout by DrvConvertDevMode.
  Bytes Converted(Bytes in) {
    HMODULE ui = LoadLibraryW(kUiLibrary);
    EXPECT_NE(ui, nullptr);
    if (!ui) return {};
    auto convert = reinterpret_cast<ConvertFn>(reinterpret_cast<void (*)()>(GetProcAddress(ui, "DrvConvertDevMode")));
    Bytes out(testing::kSheetDevmodeSize, 0);
    Bytes layout(testing::kSheetDevmodeSize, 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, Name(), Devmode(layout), nullptr, DM_OUT_BUFFER), IDOK);
    std::memcpy(out.data(), layout.data(), sizeof(DEVMODEW));
    LONG size = static_cast<LONG>(out.size());
    EXPECT_TRUE(convert && convert(Name(), Devmode(in), Devmode(out), &size, CDM_CONVERT));
    FreeLibrary(ui);
    return out;
  }
};

// Each kept devmode, handed to DocumentPropertiesW directly or after DrvConvertDevMode, comes
// back; that answer handed in again comes back unchanged.
TEST_F(HandedBackDevmode, WhatTheDriverHandsOutComesBackUnchanged) {
  const char* seeds[] = {"document_properties_fuzz/docprops-unstable", "devmode_merge_fuzz/devmode-unstable-536"};
  for (const char* seed : seeds) {
    const Bytes kept = KeptDevmode(seed);
    ASSERT_FALSE(kept.empty()) << seed;
    const struct {
      const char* what;
      Bytes first;
    } paths[] = {{"handed in", Properties(kept)}, {"converted, then handed in", Properties(Converted(kept))}};
    for (const auto& path : paths) {
      SCOPED_TRACE(std::string(seed) + ", " + path.what);
      const Bytes again = Properties(path.first);
      ASSERT_EQ(again.size(), path.first.size());
      for (size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(int(again[i]), int(path.first[i])) << "byte " << i << " changed when handed in again";
    }
  }
}

}  // namespace handed_back_devmode_test
}  // namespace zema
