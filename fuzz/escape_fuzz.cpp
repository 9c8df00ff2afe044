// The escapes of the rendering library, with buffers as random as an application could pass:
// any escape number of the supported block and its neighbours, an input of any size (held in a
// buffer of exactly that size) and an output size with guard bytes behind it. Nothing is read
// past the input, nothing written past the output size, and the instance's settings context
// stays usable whatever the texts were: its working devmode keeps its sizes and a valid private
// part, the settings INI it works with stays a plain local file in an existing folder (a refused
// name leaves the one it had), and the settings queries still answer what they answered before.
// The context is put back after each input, so a finding reproduces on its own.
//
// Input: escape pick (1 byte), output size (1 byte), binder mode (1 byte, bit 0), then the input
// buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "fuzz_check.h"
#include "printer_machine.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "devmode/private_devmode.h"
#include "devmode/public_layout.h"
#include "entry/gr_entries.h"
#include "library/core_variant.h"
#include "pdev/pdev.h"
#include "storage/paths.h"
#include "storage/path_text.h"

namespace {

using namespace zema;
using namespace zema::gr;

constexpr ULONG kEscapes[] = {8, 17, 19, 20, 42, 110, 111, 112, 113, 114, 115, 116, 117, 118,
                              119, 120, 121, 122, 123, 124, 125, 126, 127, 140, 141, 4096};
constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 16;

BOOL WINAPI KeepNothing(ULONG_PTR, const void*, DWORD count, DWORD* written) {
  *written = count;
  return TRUE;
}

// The machine and the instance live as long as the process (reachable, so no leak is reported).
Pdev* Instance() {
  static Pdev* pdev = [] {
    SetCoreVariant(CoreVariant::Gr);
    HANDLE printer = zema::fuzzing::PrinterMachine().OpenPrinter();
    Pdev* p = PdevCreate();
    if (!p || !printer) std::abort();
    p->context = ContextOpen(printer, printer, kClassRenderingAsPassed);
    if (!p->context) std::abort();
    p->channel.library = reinterpret_cast<HMODULE>(1);
    p->channel.write = KeepNothing;
    return p;
  }();
  return pdev;
}

ULONG Escape(Pdev* pdev, ULONG escape, std::size_t in_size, void* in, std::size_t out_size, void* out) {
  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
  surface.iType = STYPE_DEVICE;
  return DrvEscape(&surface, escape, static_cast<ULONG>(in_size), in, static_cast<ULONG>(out_size), out);
}

// What the queries of the instance answer: the escapes of its settings and its device units.
std::vector<std::uint8_t> Answers(Pdev* pdev) {
  std::vector<std::uint8_t> answers;
  for (ULONG escape : {119u, 120u, 126u, 42u}) {
    std::uint8_t out[64] = {};
    const ULONG result = Escape(pdev, escape, 0, nullptr, sizeof out, out);
    answers.insert(answers.end(), reinterpret_cast<const std::uint8_t*>(&result),
                   reinterpret_cast<const std::uint8_t*>(&result) + sizeof result);
    answers.insert(answers.end(), out, out + sizeof out);
  }
  return answers;
}

struct Fixture {
  Pdev* pdev = Instance();
  fuzzing::FixedContext fixed{pdev->context};
  std::u16string ini = PathGetSettingsIni(pdev->context);
  std::vector<std::uint8_t> answers = Answers(pdev);
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Fixture& fixture = Fixed();
  Pdev* pdev = fixture.pdev;
  DriverContext* context = pdev->context;
  const ULONG escape = kEscapes[data[0] % std::size(kEscapes)];
  const std::size_t out_size = data[1];
  pdev->quillet_mode = static_cast<std::int16_t>(data[2] & 1);
  std::vector<std::uint8_t> in(data + 3, data + size);
  std::vector<std::uint8_t> out(out_size + kGuardBytes, kGuard);
  const std::u16string ini_before = PathGetSettingsIni(context);
  const ULONG answer = Escape(pdev, escape, in.size(), in.empty() ? nullptr : in.data(), out_size,
                              out_size ? out.data() : nullptr);
  for (std::size_t i = out_size; i < out.size(); ++i) fuzzing::Check(out[i] == kGuard, "nothing is written past the output");
  pdev->flags &= ~kPdevWriteError;

  const std::uint8_t* w = context->working_devmode;
  fuzzing::Check(w && DmSize(w) == DevmodeGetPublicSize() && DmDriverExtra(w) == DevmodeGetPrivateSize(),
                 "the working devmode keeps its sizes");
  fuzzing::Check(DevmodeIsPrivateValid(w, context), "the working devmode keeps a valid private part");
  const char16_t* ini = PathGetSettingsIni(context);
  fuzzing::Check(ini && PathIsPlainLocalFile(ini), "the settings INI stays a plain local file");
  if (escape == 121 && answer == 0) fuzzing::Check(ini_before == ini, "a refused settings INI name changes nothing");
  fuzzing::Check(Answers(pdev) == fixture.answers || escape == 121, "the settings queries answer as before");
  PathForgetNamedSettingsIni(context);
  fuzzing::Check(fixture.ini == PathGetSettingsIni(context), "a forgotten name gives back the printer's own INI");
  fixture.fixed.Restore();
  return 0;
}
