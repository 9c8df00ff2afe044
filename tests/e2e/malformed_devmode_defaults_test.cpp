// A malformed devmode an application hands in is refused or repaired for that caller only: the
// driver's default with a private part of the wrong size (dmDriverExtra 4), handed to
// DocumentPropertiesW to be merged and then to DrvConvertDevMode to be converted, leaves what
// DocumentPropertiesW without an input answers every later caller byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
namespace {

using Bytes = std::vector<BYTE>;
using ConvertFn = BOOL(WINAPI*)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);

constexpr char16_t kUiLibrary[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaui.dll";

PDEVMODEW Devmode(Bytes& buffer) { return reinterpret_cast<PDEVMODEW>(buffer.data()); }

class MalformedDevmode : public testing::SheetPrinter {
 protected:
  static LPWSTR Name() { return const_cast<LPWSTR>(testing::kSamplePrinter); }

  // What DocumentPropertiesW answers a caller that hands in nothing.
  Bytes Defaults() {
    Bytes out(testing::kSheetDevmodeSize, 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, Name(), Devmode(out), nullptr, DM_OUT_BUFFER), IDOK);
    return out;
  }

  // The driver's default with its private part declared 4 bytes long.
  Bytes Malformed() {
    Bytes bad = Defaults();
    DEVMODEW header{};
    std::memcpy(&header, bad.data(), sizeof header);
    header.dmDriverExtra = 4;
    std::memcpy(bad.data(), &header, sizeof header);
    return bad;
  }

  static void ExpectSame(const Bytes& before, const Bytes& after, const char* step) {
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i] == after[i]) continue;
      ADD_FAILURE() << step << ": byte " << i << " was " << int(before[i]) << ", now " << int(after[i]);
      return;
    }
  }
};

TEST_F(MalformedDevmode, MergingAndConvertingItLeavesTheDefaultsOthersGet) {
  const Bytes before = Defaults();

  Bytes bad = Malformed();
  Bytes merged(testing::kSheetDevmodeSize, 0);
  DocumentPropertiesW(nullptr, printer_, Name(), Devmode(merged), Devmode(bad), DM_IN_BUFFER | DM_OUT_BUFFER);
  ExpectSame(before, Defaults(), "after DocumentPropertiesW");

  HMODULE ui = LoadLibraryW(kUiLibrary);
  ASSERT_NE(ui, nullptr);
  auto convert = reinterpret_cast<ConvertFn>(reinterpret_cast<void (*)()>(GetProcAddress(ui, "DrvConvertDevMode")));
  ASSERT_NE(convert, nullptr);
  bad = Malformed();
  // The output's header names the layout the caller wants: the driver's own.
  Bytes converted = before;
  LONG size = static_cast<LONG>(converted.size());
  convert(Name(), Devmode(bad), Devmode(converted), &size, CDM_CONVERT);
  FreeLibrary(ui);
  ExpectSame(before, Defaults(), "after DrvConvertDevMode");
}

}  // namespace
}  // namespace zema
