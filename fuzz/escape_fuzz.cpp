// The escapes of the rendering library, with buffers as random as an application could pass:
// any escape number of the supported block and its neighbours, an input of any size (held in a
// buffer of exactly that size) and an output size with guard bytes behind it. Nothing is read
// past the input, nothing written past the output size, and the instance's settings context
// stays usable whatever the texts were.
//
// Input: escape pick (1 byte), output size (1 byte), binder mode (1 byte, bit 0), then the input
// buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "printer_machine.h"
#include "context/context_open.h"
#include "entry/gr_entries.h"
#include "library/core_variant.h"
#include "pdev/pdev.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Pdev* pdev = Instance();
  const ULONG escape = kEscapes[data[0] % std::size(kEscapes)];
  const std::size_t out_size = data[1];
  pdev->quillet_mode = static_cast<std::int16_t>(data[2] & 1);
  std::vector<std::uint8_t> in(data + 3, data + size);
  std::vector<std::uint8_t> out(out_size + kGuardBytes, kGuard);
  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
  surface.iType = STYPE_DEVICE;
  DrvEscape(&surface, escape, static_cast<ULONG>(in.size()), in.empty() ? nullptr : in.data(),
            static_cast<ULONG>(out_size), out_size ? out.data() : nullptr);
  for (std::size_t i = out_size; i < out.size(); ++i)
    if (out[i] != kGuard) __builtin_trap();
  pdev->flags &= ~kPdevWriteError;
  return 0;
}
