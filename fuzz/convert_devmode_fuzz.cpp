// DrvConvertDevMode in every mode with devmodes from outside: any bytes, and the printer's own
// devmode with fields, sizes and the private part overwritten (a devmode corruptor), into output
// buffers of every size and layout. Nothing is read or written outside the buffers, a refused
// conversion leaves the output as it was, and an output the driver hands back is one it accepts:
// its sizes are those it reported, it holds no secret item, and merged into a context it gives a
// valid working devmode.
//
// Input: byte 0 picks the mode (bits 0-1: CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT or an
// unknown mode; bit 2: no output buffer) and the form of the devmode (bit 3: bytes as they are, or
// patches of the printer's devmode; bit 4: the printer with settings of its own); bytes 1-2 give the output size up to 4 kB; byte 3 the layout
// the caller names in its output header for CDM_CONVERT (the driver's, 3.51, public only, or the
// input's own header). The rest is the devmode, or patches {offset (2 bytes), value}.
//
// With byte 0 bit 5 the devmode is instead stored as a printer's default (where the spooler takes
// it) and read back by the capabilities' reader of the printer's devmode, which must answer
// exactly the bytes the stored devmode declares, cut to the reader's buffer, and write nothing
// past that buffer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_fixture.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/devmode_merge.h"
#include "devmode/private_devmode.h"
#include "devmode/public_layout.h"
#include "events/printer_events.h"
#include "storage/paths.h"
#include "caps/printer_caps.h"

namespace {

using namespace zema;

// The sample printer, which has no settings of its own, and a second printer with settings: a
// conversion for that one also brings its settings up to the driver, which costs a context of
// its own, so only inputs that ask for it (byte 0 bit 4) take that path.
struct Machine {
  fuzzing::FixedContext fixed;
  DriverContext* context = fixed.get();
  std::vector<std::uint8_t> own = fixed.OwnDevmode();
};

constexpr char16_t kWithSettings[] = u"Zema Settings";

Machine& Setup() {
  static Machine* m = [] {
    auto* made = new Machine();
    HANDLE printer = fuzzing::PrinterMachine().AddPrinter(kWithSettings);
    char16_t ini[MAX_PATH] = {};
    if (printer && PathGetSettingsIniOf(ini, MAX_PATH, 0, printer)) {
      std::u16string folder(ini);
      folder.resize(folder.rfind(u'\\'));
      CreateDirectoryW(folder.c_str(), nullptr);
      WritePrivateProfileStringW(u"COMMON", u"Fuzz", u"1", ini);
    }
    return made;
  }();
  return *m;
}

using fuzzing::Check;

// An output the driver handed back merges into a context as a valid devmode of this model. The
// driver's default, which the spooler keeps as the printer's, holds no secret item; a converted
// devmode keeps what its job needs.
void CheckAccepted(Machine& m, const std::vector<std::uint8_t>& out, std::uint32_t size, DWORD mode) {
  Check(size <= out.size(), "size within the buffer");
  Check(static_cast<std::uint32_t>(DmSize(out.data())) + DmDriverExtra(out.data()) == size, "sizes as reported");
  if (mode == CDM_DRIVER_DEFAULT) m.fixed.CheckNoSecret(out.data(), size);
  m.fixed.Restore();
  Check(DevmodeValidateAndMerge(m.context, out.data(), kMergeConversion | kMergeInBuffer, size) == 1, "merges");
  const std::uint8_t* w = m.context->working_devmode;
  Check(DmSize(w) == DevmodeGetPublicSize(), "public size");
  Check(DmDriverExtra(w) == DevmodeGetPrivateSize(), "private size");
  Check(DevmodeIsSameModelAndSize(w), "same model and size");
  Check(DevmodeIsPrivateValid(w, m.context), "valid private part");
  m.fixed.Restore();
}

void WriteHeader(std::vector<std::uint8_t>& out, std::uint16_t size, std::uint16_t extra, const Machine& m) {
  if (out.size() < dm::kHeaderBytes) return;
  std::memcpy(out.data(), m.own.data(), dm::kHeaderBytes);
  WriteU16(out.data(), dm::kSize, size);
  WriteU16(out.data(), dm::kDriverExtra, extra);
  WriteU16(out.data(), dm::kSpecVersion, size == 188 ? 0x0320 : size == 212 ? 0x0400 : 0x0401);
}

// The sample printer's stored default devmode, as the spooler answers it.
std::vector<std::uint8_t> StoredDevmode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<std::uint8_t> info(needed);
  if (needed == 0 || !GetPrinterW(printer, 2, info.data(), needed, &needed)) return {};
  const auto* devmode = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  if (!devmode) return {};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(devmode);
  return {bytes, bytes + DmSize(bytes) + DmDriverExtra(bytes)};
}

bool StoreDevmode(HANDLE printer, std::vector<std::uint8_t> devmode) {
  PRINTER_INFO_8W info{devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data())};
  return SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
}

// The input stored as the devmode of a printer of its own (no other input reads it) and read by
// the capabilities' reader.
void ReadStoredDevmode(const std::vector<std::uint8_t>& in) {
  static HANDLE printer = fuzzing::PrinterMachine().AddPrinter(u"Zema Stored");
  Check(printer != nullptr, "the printer of the stored devmode is added");
  if (!StoreDevmode(printer, in)) return;
  const std::vector<std::uint8_t> stored = StoredDevmode(printer);
  // Exactly the reader's buffer on the heap, so a write past it shows.
  std::vector<std::uint8_t> buffer(ui::kPrinterDevmodeBytes, 0xA5);
  const int read = ui::CapsReadPrinterDevmode(printer, buffer.data());
  Check(read == (stored.empty() ? 0 : 1), "a stored devmode is read");
  const std::size_t taken = std::min<std::size_t>(stored.size(), buffer.size());
  Check(std::equal(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(taken), buffer.begin()),
        "the reader answers the stored devmode's bytes");
  Check(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(taken), buffer.end(), [](std::uint8_t b) { return b == 0xA5; }),
        "the reader writes no byte beyond those the devmode declares");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  Machine& m = Setup();
  const DWORD modes[] = {CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT, 8};
  const DWORD mode = modes[data[0] & 3];
  const bool no_output = data[0] & 4;
  const char16_t* printer = (data[0] & 16) ? kWithSettings : zema::testing::kSamplePrinter;
  const std::uint32_t out_size = ReadU16(data + 1, 0) % 4096;
  const std::uint8_t layout = data[3] % 4;
  const std::uint8_t* rest = data + 4;
  const std::size_t rest_size = size - 4;

  std::vector<std::uint8_t> in;
  if (data[0] & 8) {
    in.assign(rest, rest + rest_size);
  } else {
    in = m.own;
    for (std::size_t i = 0; i + 3 <= rest_size; i += 3) in[ReadU16(rest + i, 0) % in.size()] = rest[i + 2];
  }
  // The caller's contract: an input devmode has its header fields and is as long as they say.
  if (!in.empty()) {
    if (in.size() < dm::kHeaderBytes) in.resize(dm::kHeaderBytes, 0);
    const std::size_t declared = static_cast<std::size_t>(DmSize(in.data())) + DmDriverExtra(in.data());
    if (declared > in.size()) in.resize(declared, 0);
  }

  if (data[0] & 32) {
    ReadStoredDevmode(in);
    return 0;
  }
  std::vector<std::uint8_t> out(out_size, 0xA5);
  if (mode == CDM_CONVERT) {
    switch (layout) {
      case 0: WriteHeader(out, 220, static_cast<std::uint16_t>(DevmodeGetPrivateSize()), m); break;
      case 1: WriteHeader(out, 188, static_cast<std::uint16_t>(DevmodeGetPrivateSize()), m); break;
      case 2: WriteHeader(out, 212, 0, m); break;
      default:
        if (!in.empty() && !out.empty())
          std::memcpy(out.data(), in.data(), std::min(out.size(), std::min<std::size_t>(in.size(), dm::kHeaderBytes)));
        break;
    }
  }
  const std::vector<std::uint8_t> before = out;
  LONG reported = static_cast<LONG>(out_size);
  SetLastError(0);
  const BOOL converted = ui::UiConvertDevMode(
      const_cast<LPWSTR>(printer),
      in.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(in.data()),
      no_output || out.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(out.data()), &reported, mode);
  if (!converted) {
    const DWORD error = GetLastError();
    if (error == ERROR_INSUFFICIENT_BUFFER) {
      Check(reported > static_cast<LONG>(out_size) || no_output || out.empty(), "a larger size reported");
      Check(out == before, "a refused conversion leaves the output as it was");
    }
    return 0;
  }
  Check(!no_output && reported > 0 && static_cast<std::uint32_t>(reported) <= out_size, "size within the buffer");
  if (mode == CDM_DRIVER_DEFAULT) Check(static_cast<std::uint32_t>(reported) == DevmodeGetSize(), "the driver's size");
  // Only this driver's own layouts carry a private part it can take back.
  if (DmDriverExtra(out.data()) == DevmodeGetPrivateSize() || DmDriverExtra(out.data()) == 0)
    CheckAccepted(m, out, static_cast<std::uint32_t>(reported), mode);
  return 0;
}
