// DrvConvertDevMode in every mode with devmodes from outside: any bytes, and the printer's own
// devmode with fields, sizes and the private part overwritten (a devmode corruptor), into output
// buffers of every size and layout. Nothing is read or written outside the buffers, a refused
// conversion leaves the output as it was, and an output the driver hands back is one it accepts:
// its sizes are those it reported, and merged into a context it gives a valid working devmode.
//
// Input: byte 0 picks the mode (bits 0-1: CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT or an
// unknown mode; bit 2: no output buffer) and the form of the devmode (bit 3: bytes as they are, or
// patches of the printer's devmode); bytes 1-2 give the output size up to 4 kB; byte 3 the layout
// the caller names in its output header for CDM_CONVERT (the driver's, 3.51, public only, or the
// input's own header). The rest is the devmode, or patches {offset (2 bytes), value}.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../tests/common/driver_machine.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/devmode_merge.h"
#include "devmode/private_devmode.h"
#include "devmode/public_layout.h"
#include "events/printer_events.h"
#include "storage/paths.h"

namespace {

using namespace zema;

struct Machine {
  zema::testing::DriverMachine machine;
  DriverContext* context = nullptr;
  std::vector<std::uint8_t> own;
};

Machine& Setup() {
  static Machine* m = [] {
    auto* made = new Machine();
    if (!made->machine.InstallDriver() || !made->machine.AddPrinter()) std::abort();
    HANDLE printer = made->machine.OpenPrinter();
    made->context = printer ? ContextOpen(printer, printer, kClassSheets) : nullptr;
    if (!made->context || !made->context->working_devmode) std::abort();
    made->own.assign(made->context->working_devmode, made->context->working_devmode + DevmodeGetSize());
    // With settings of its own, a conversion also brings them up to the driver.
    char16_t ini[MAX_PATH] = {};
    if (PathGetSettingsIniOf(ini, MAX_PATH, 0, printer)) {
      std::u16string folder(ini);
      folder.resize(folder.rfind(u'\\'));
      CreateDirectoryW(folder.c_str(), nullptr);
      WritePrivateProfileStringW(u"COMMON", u"Fuzz", u"1", ini);
    }
    return made;
  }();
  return *m;
}

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// An output the driver handed back merges into a context as a valid devmode of this model.
void CheckAccepted(Machine& m, const std::vector<std::uint8_t>& out, std::uint32_t size) {
  Check(size <= out.size());
  Check(static_cast<std::uint32_t>(DmSize(out.data())) + DmDriverExtra(out.data()) == size);
  Check(DevmodeValidateAndMerge(m.context, out.data(), kMergeConversion | kMergeInBuffer, size) == 1);
  const std::uint8_t* w = m.context->working_devmode;
  Check(DmSize(w) == DevmodeGetPublicSize());
  Check(DmDriverExtra(w) == DevmodeGetPrivateSize());
  Check(DevmodeIsSameModelAndSize(w));
  Check(DevmodeIsPrivateValid(w, m.context));
}

void WriteHeader(std::vector<std::uint8_t>& out, std::uint16_t size, std::uint16_t extra, const Machine& m) {
  if (out.size() < dm::kHeaderBytes) return;
  std::memcpy(out.data(), m.own.data(), dm::kHeaderBytes);
  WriteU16(out.data(), dm::kSize, size);
  WriteU16(out.data(), dm::kDriverExtra, extra);
  WriteU16(out.data(), dm::kSpecVersion, size == 188 ? 0x0320 : size == 212 ? 0x0400 : 0x0401);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  Machine& m = Setup();
  const DWORD modes[] = {CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT, 8};
  const DWORD mode = modes[data[0] & 3];
  const bool no_output = data[0] & 4;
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
      const_cast<LPWSTR>(zema::testing::kSamplePrinter),
      in.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(in.data()),
      no_output || out.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(out.data()), &reported, mode);
  if (!converted) {
    const DWORD error = GetLastError();
    if (error == ERROR_INSUFFICIENT_BUFFER) {
      Check(reported > static_cast<LONG>(out_size) || no_output || out.empty());
      Check(out == before);
    }
    return 0;
  }
  Check(!no_output && reported > 0 && static_cast<std::uint32_t>(reported) <= out_size);
  if (mode == CDM_DRIVER_DEFAULT) Check(static_cast<std::uint32_t>(reported) == DevmodeGetSize());
  // Only this driver's own layouts carry a private part it can take back.
  if (DmDriverExtra(out.data()) == DevmodeGetPrivateSize() || DmDriverExtra(out.data()) == 0)
    CheckAccepted(m, out, static_cast<std::uint32_t>(reported));
  return 0;
}
