// Devmodes handed to DrvEnablePDEV, as GDI hands on an application's devmode when a printer
// device context is made: whatever the devmode, the device instance is made from this driver's
// checks of it or refused, nothing is read outside the devmode's own sizes, and what GDI is told
// of the device (its resolution and page) is sane. The instance is disabled again after each input.
//
// Input: the devmode, padded to the size its header names (the caller's contract).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "devmode/public_layout.h"
#include "entry/gr_entries.h"
#include "entry/gr_globals.h"
#include "printer_machine.h"
#include "winsim/testing.h"

namespace {

HANDLE Printer() {
  static HANDLE printer = [] {
    zema::testing::DriverMachine& machine = zema::fuzzing::PrinterMachine(zema::CoreVariant::Gr);
    // The library's own handle, as its entry point records it.
    zema::gr::GrSetModuleHandle(reinterpret_cast<HMODULE>(1));
    winsim::testing::FreezeClock(1000);
    return machine.OpenPrinter();
  }();
  return printer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HANDLE printer = Printer();
  // Past the life of a cached context: each input gets the context a first call gets, so what an
  // input finds does not depend on the inputs before it.
  winsim::testing::AdvanceClock(1000);
  std::vector<std::uint8_t> in(data, data + size);
  if (in.size() < zema::dm::kHeaderBytes) in.resize(zema::dm::kHeaderBytes, 0);
  const std::size_t declared = static_cast<std::size_t>(zema::DmSize(in.data())) + zema::DmDriverExtra(in.data());
  if (declared > in.size()) in.resize(declared, 0);
  GDIINFO gdi{};
  DEVINFO dev{};
  HSURF patterns[6] = {};  // the six standard hatch patterns
  const DHPDEV pdev = zema::gr::DrvEnablePDEV(reinterpret_cast<DEVMODEW*>(in.data()), nullptr, 6, patterns,
                                              sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, nullptr,
                                              const_cast<LPWSTR>(zema::testing::kSamplePrinter), printer);
  if (!pdev) return 0;
  if (gdi.ulLogPixelsX == 0 || gdi.ulLogPixelsY == 0 || gdi.ulHorzRes == 0 || gdi.ulVertRes == 0) {
    std::fprintf(stderr, "fuzz check failed: a device instance with no resolution or page (%lu x %lu dpi, %ld x %ld)\n",
                 static_cast<unsigned long>(gdi.ulLogPixelsX), static_cast<unsigned long>(gdi.ulLogPixelsY),
                 static_cast<long>(gdi.ulHorzRes), static_cast<long>(gdi.ulVertRes));
    __builtin_trap();
  }
  zema::gr::DrvDisablePDEV(pdev);
  return 0;
}
