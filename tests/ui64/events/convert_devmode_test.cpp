// DrvConvertDevMode through the loaded library: every mode with an exact, a short and a null
// output buffer, and the two paths that bring the printer's stored settings along.
#include <cstddef>
#include <cstring>
#include <filesystem>

#include "../ui_library.h"
#include "storage/paths.h"

namespace zema::testing {
namespace {

// Both layouts carry the same 1016 private bytes behind a public part of different length: 220 +
// 1016 = 1236 for the current one and 188 + 1016 = 1204 for the 3.51 one.
constexpr LONG kDriverSize = 1236, kSize351 = 188 + 1016;
// Fills the output beforehand, so that a byte the driver wrote can be told from one it left alone.
constexpr BYTE kCanary = 0xCD;

// Exact passes the full size of the layout, Short the same buffer with a size one byte less, and
// Null no buffer but still the full size.
enum class Buffer { Exact, Short, Null };

struct ConvertCase {
  const char* name;
  DWORD mode;
  Buffer buffer;
  BOOL result;
  DWORD error;    // when the result is FALSE
  LONG size_out;  // *pcbNeeded afterwards
};

// A size that is too short comes back as the needed one, for example 1235 in and 1236 out.
// CDM_CONVERT with a null buffer fails with a different error from the other two modes, because it
// takes the layout from the header in the output buffer and here there is none.
const ConvertCase kConvertCases[] = {
    {"default exact", CDM_DRIVER_DEFAULT, Buffer::Exact, TRUE, 0, kDriverSize},
    {"default short", CDM_DRIVER_DEFAULT, Buffer::Short, FALSE, ERROR_INSUFFICIENT_BUFFER, kDriverSize},
    {"default null", CDM_DRIVER_DEFAULT, Buffer::Null, FALSE, ERROR_INSUFFICIENT_BUFFER, kDriverSize},
    {"convert exact", CDM_CONVERT, Buffer::Exact, TRUE, 0, kDriverSize},
    {"convert short", CDM_CONVERT, Buffer::Short, FALSE, ERROR_INSUFFICIENT_BUFFER, kDriverSize},
    {"convert null", CDM_CONVERT, Buffer::Null, FALSE, ERROR_INVALID_PARAMETER, kDriverSize},
    {"3.51 exact", CDM_CONVERT351, Buffer::Exact, TRUE, 0, kSize351},
    {"3.51 short", CDM_CONVERT351, Buffer::Short, FALSE, ERROR_INSUFFICIENT_BUFFER, kSize351},
    {"3.51 null", CDM_CONVERT351, Buffer::Null, FALSE, ERROR_INSUFFICIENT_BUFFER, kSize351},
};

WORD Word(const std::vector<BYTE>& d, size_t offset) {
  WORD value;
  // Copied because the offset into the byte vector need not suit a direct WORD access. The caller
  // keeps offset + 2 within the vector.
  std::memcpy(&value, d.data() + offset, sizeof value);
  return value;
}

class ConvertDevMode : public UiLibraryTest {
 protected:
  // A null input vector becomes a null devmode, which is how the default is asked for without
  // input. The size is both read and written by the call.
  BOOL Convert(const std::vector<BYTE>* in, BYTE* out, LONG* size, DWORD mode,
               const std::u16string& name = kSamplePrinter) {
    return ui_.convert(const_cast<LPWSTR>(name.c_str()),
                       in ? reinterpret_cast<PDEVMODEW>(const_cast<BYTE*>(in->data())) : nullptr,
                       reinterpret_cast<PDEVMODEW>(out), size, mode);
  }

  std::filesystem::path SettingsIni() {
    char16_t path[MAX_PATH] = {};
    // An empty path stands for failure, so a caller has to check it before removing or creating
    // anything.
    if (!PathGetSettingsIniOfInfo(path, MAX_PATH, 0, printer_, nullptr)) return {};
    std::string text;
    // Narrowing character by character keeps the path right only while it is plain ASCII.
    for (const char16_t* c = path; *c; ++c) text += static_cast<char>(*c);
    // C:\... lives under the machine's drive folder.
    std::string relative = text.substr(3);
    for (auto& c : relative)
      if (c == '\\') c = '/';
    // With the drive prefix gone, a path such as C:\a\b.ini ends up as drive/c/a/b.ini below the
    // machine's root.
    return machine_.root() / "drive/c" / relative;
  }
};

TEST_F(ConvertDevMode, EveryModeChecksTheOutputSizeBeforeWritingAByte) {
  const std::vector<BYTE> in = DefaultDevmode();
  ASSERT_EQ(in.size(), static_cast<size_t>(kDriverSize));
  for (const ConvertCase& c : kConvertCases) {
    SCOPED_TRACE(c.name);
    const LONG full = c.mode == CDM_CONVERT351 ? kSize351 : kDriverSize;
    // The buffer is 16 bytes longer than the largest layout, which leaves 16 canaries behind a
    // current devmode and 1252 - 1204 = 48 behind a 3.51 one.
    std::vector<BYTE> out(kDriverSize + 16, kCanary);
    if (c.mode == CDM_CONVERT) std::memcpy(out.data(), in.data(), 220);  // the caller's header names the layout
    // Taken after the header was copied in, since a refused conversion must leave that header
    // unchanged as well.
    const std::vector<BYTE> before = out;
    LONG size = c.buffer == Buffer::Short ? full - 1 : full;
    // Cleared so that an error left by an earlier case cannot satisfy the check below.
    SetLastError(0);
    const BOOL result = Convert(&in, c.buffer == Buffer::Null ? nullptr : out.data(), &size, c.mode);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(size, c.size_out);
    if (!c.result) {
      EXPECT_EQ(GetLastError(), c.error);
      EXPECT_EQ(out, before) << "a refused conversion wrote into the caller's buffer";
      continue;
    }
    EXPECT_TRUE(std::all_of(out.begin() + full, out.end(), [](BYTE b) { return b == kCanary; }))
        << "written past the size the caller gave";
    // Offsets 68 and 70 hold dmSize and dmDriverExtra. Their sum must be the full size of the
    // layout, 220 + 1016 or 188 + 1016, and dmSize is also where the private part starts.
    const size_t public_size = Word(out, 68);
    EXPECT_EQ(public_size + Word(out, 70), static_cast<size_t>(full));
    EXPECT_EQ(std::memcmp(out.data() + public_size, "ZEMA", 4), 0) << "the private part begins with its signature";
    EXPECT_EQ(Word(out, 86), Word(in, 86)) << "dmCopies";
  }
}

TEST_F(ConvertDevMode, AnUnknownModeOrANegativeSizeConvertsNothing) {
  const std::vector<BYTE> in = DefaultDevmode();
  std::vector<BYTE> out(kDriverSize, kCanary);
  LONG size = kDriverSize;
  // 8 is none of the three conversion modes, while the buffer and the size are good, so the mode
  // alone causes the refusal.
  EXPECT_FALSE(Convert(&in, out.data(), &size, 8));
  size = -1;
  SetLastError(0);
  EXPECT_FALSE(Convert(&in, out.data(), &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Both refused calls shared this buffer, so one look at the canaries covers them.
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](BYTE b) { return b == kCanary; }));
}

TEST_F(ConvertDevMode, TheDefaultOfAPrinterThatCannotBeOpenedFails) {
  std::vector<BYTE> out(kDriverSize);
  // The size is exact, so the failure comes from the printer name and not from the buffer.
  LONG size = kDriverSize;
  EXPECT_FALSE(Convert(nullptr, out.data(), &size, CDM_DRIVER_DEFAULT, u"No Such Printer"));
}

TEST_F(ConvertDevMode, TheFirstDefaultInitialisesTheStoredSettingsAndALaterOneDoesNot) {
  // Serves as a marker: with the value deleted, finding it again shows that the initialisation
  // ran.
  DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"ZEMAPrinterName"));
  ASSERT_EQ(DefaultDevmode().size(), static_cast<size_t>(kDriverSize));
  EXPECT_EQ(PrinterText(u"ZEMAPrinterName"), kSamplePrinter) << "a printer not yet set up is initialised";

  // Set up by a batch install, with a default devmode of its own: the model defaults only.
  DWORD done = 1;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"BatchInstallDone"), REG_DWORD,
                            reinterpret_cast<BYTE*>(&done), sizeof done),
            static_cast<DWORD>(ERROR_SUCCESS));
  // The first half wrote the marker again, so it has to go before the second call can show that
  // nothing was initialised.
  DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"ZEMAPrinterName"));
  const std::vector<BYTE> defaults = DefaultDevmode();
  ASSERT_EQ(defaults.size(), static_cast<size_t>(kDriverSize));
  EXPECT_EQ(std::memcmp(defaults.data() + 220, "ZEMA", 4), 0);
  EXPECT_EQ(PrinterText(u"ZEMAPrinterName"), u"");
}

TEST_F(ConvertDevMode, AConversionForAPrinterWithoutSettingsOnlyConverts) {
  // Fetched before the INI and the marker are removed, because asking for the default can itself
  // initialise the printer and bring the marker back.
  const std::vector<BYTE> in = DefaultDevmode();
  const auto ini = SettingsIni();
  ASSERT_FALSE(ini.empty());
  std::error_code error;
  // The error_code form does not throw, and an INI that was not there to begin with suits the test
  // just as well.
  std::filesystem::remove(ini, error);
  DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"ZEMAPrinterName"));
  std::vector<BYTE> out(in);
  LONG size = kDriverSize;
  EXPECT_TRUE(Convert(&in, out.data(), &size, CDM_CONVERT));
  EXPECT_EQ(PrinterText(u"ZEMAPrinterName"), u"");

  // With settings, the conversion brings them up to the installed driver.
  std::filesystem::create_directories(ini.parent_path());
  // The temporary stream is closed at the end of this statement, so the file is on disk before the
  // conversion looks for it. An empty section is enough to count as settings.
  std::ofstream(ini) << "[COMMON]\n";
  EXPECT_TRUE(Convert(&in, out.data(), &size, CDM_CONVERT));
  EXPECT_EQ(PrinterText(u"ZEMAPrinterName"), kSamplePrinter);
  EXPECT_EQ(out, in) << "a devmode of this driver converts to itself";
}

// A malformed devmode (the driver's own with a private part cut to 4 bytes) handed to
// DocumentPropertiesW and then converted is refused or repaired for that caller alone: what the
// printer answers every later caller without input stays as it was.
TEST_F(ConvertDevMode, AMalformedInputNeverChangesTheDefaultsOthersGet) {
  LPWSTR name = const_cast<LPWSTR>(kSamplePrinter);
  // Asks as a later caller would, with no input devmode, and starts from zeros so that two answers
  // can be compared byte for byte.
  const auto defaults = [&] {
    std::vector<BYTE> d(kDriverSize, 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name, reinterpret_cast<PDEVMODEW>(d.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    return d;
  };
  const std::vector<BYTE> before = defaults();
  std::vector<BYTE> malformed = before;
  const WORD extra = 4;
  // Only the header changes: it now declares 220 + 4 = 224 bytes while the buffer keeps all 1236.
  std::memcpy(malformed.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, sizeof extra);

  std::vector<BYTE> out(kDriverSize, 0);
  // The result is not checked, since refusing and repairing are both allowed; what counts is the
  // answer to the next caller.
  DocumentPropertiesW(nullptr, printer_, name, reinterpret_cast<PDEVMODEW>(out.data()),
                      reinterpret_cast<PDEVMODEW>(malformed.data()), DM_IN_BUFFER | DM_OUT_BUFFER);
  EXPECT_EQ(defaults(), before) << "after DocumentPropertiesW";
  // Starts as a good devmode because CDM_CONVERT reads the wanted layout from the output header.
  std::vector<BYTE> converted = before;
  LONG size = kDriverSize;
  Convert(&malformed, converted.data(), &size, CDM_CONVERT);
  const std::vector<BYTE> after = defaults();
  ASSERT_EQ(after.size(), before.size());
  // Compared one by one so that a failure names the offset that changed; the size check above
  // keeps the index in range.
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << "byte " << i;
}

}  // namespace
}  // namespace zema::testing
