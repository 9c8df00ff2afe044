// Devmodes handed to the sheet-starting exports without a prompt, as applications and the spooler
// hand them: DrvDocumentProperties (input to output, the size query, and the call without
// DM_IN_BUFFER, which must not read the input) and DrvDocumentPropertySheets called without a
// sheet. Whatever the input, nothing is read or written outside the buffers; a call that answers
// IDOK (or a size) wrote a whole devmode of this driver, which holds no secret item and which the
// same call, handed it again, gives back byte for byte.
//
// Input: byte 0 bits 0-1 pick the call (0 and 3 DrvDocumentProperties with DM_IN_BUFFER |
// DM_OUT_BUFFER, 1 the same without DM_IN_BUFFER, 2 DrvDocumentPropertySheets without a sheet);
// the rest is the input devmode, padded to the size its header names.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "devmode/public_layout.h"
#include "driver_fixture.h"
#include "sheets/sheet_entries.h"
#include "winsim/printer_ui.h"
#include "winsim/testing.h"

namespace {

using namespace zema;

fuzzing::FixedContext& Fixed() {
  static auto* fixed = new fuzzing::FixedContext();
  return *fixed;
}

HANDLE Printer() {
  static HANDLE printer = [] {
    winsim::testing::FreezeClock(1000);
    return fuzzing::PrinterMachine().OpenPrinter();
  }();
  return printer;
}

// Past the life of a cached context: every call gets the context a first call gets, so what a
// call answers depends on its own input alone, and a finding reproduces on its own.
void ExpireCachedContexts() { winsim::testing::AdvanceClock(1000); }

// Hands `in` to the call the input picked, with DM_IN_BUFFER, and answers whether it wrote a
// devmode to `out`.
using Call = bool (*)(HANDLE printer, std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out);

bool DocumentProperties(HANDLE printer, std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
  return ui::UiDocumentProperties(nullptr, printer, const_cast<LPWSTR>(zema::testing::kSamplePrinter),
                                  reinterpret_cast<PDEVMODEW>(out.data()), reinterpret_cast<PDEVMODEW>(in.data()),
                                  DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK;
}

bool DocumentPropertySheets(HANDLE printer, std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer;
  header.pszPrinterName = const_cast<LPWSTR>(zema::testing::kSamplePrinter);
  header.pdmIn = reinterpret_cast<PDEVMODEW>(in.data());
  header.pdmOut = reinterpret_cast<PDEVMODEW>(out.data());
  header.cbOut = static_cast<DWORD>(out.size());
  header.fMode = DM_IN_BUFFER | DM_OUT_BUFFER;
  return ui::UiDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)) > 0;
}

// The output of a call that answered success: a whole devmode of this driver, with no secret,
// that the same call hands back unchanged. The call is made again, not a bare merge: the bytes
// that say who called (a per-user default or not, a connection) are the calling context's,
// which a merge never takes from a devmode.
void CheckOutput(fuzzing::FixedContext& fixed, HANDLE printer, const std::vector<std::uint8_t>& out, Call call) {
  fuzzing::Check(DmSize(out.data()) == DevmodeGetPublicSize(), "public size of the output");
  fuzzing::Check(DmDriverExtra(out.data()) == DevmodeGetPrivateSize(), "private size of the output");
  fixed.CheckNoSecret(out.data(), out.size());
  std::vector<std::uint8_t> in(out);
  std::vector<std::uint8_t> again(out.size(), 0x5A);
  ExpireCachedContexts();
  fuzzing::Check(call(printer, in, again), "a devmode handed out is taken again");
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (again[i] != out[i]) {
      std::fprintf(stderr, "fuzz check failed: handed in again, byte %zu changed: %02x -> %02x\n", i, out[i], again[i]);
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzzing::FixedContext& fixed = Fixed();
  HANDLE printer = Printer();
  ExpireCachedContexts();
  std::vector<std::uint8_t> in(data + 1, data + size);
  // The caller's contract: an input devmode has its header fields and is as long as they say.
  if (in.size() < dm::kHeaderBytes) in.resize(dm::kHeaderBytes, 0);
  const std::size_t declared = static_cast<std::size_t>(DmSize(in.data())) + DmDriverExtra(in.data());
  if (declared > in.size()) in.resize(declared, 0);
  std::vector<std::uint8_t> out(DevmodeGetSize(), 0xA5);
  auto* input = reinterpret_cast<PDEVMODEW>(in.data());
  auto* output = reinterpret_cast<PDEVMODEW>(out.data());
  auto* name = const_cast<LPWSTR>(zema::testing::kSamplePrinter);

  switch (data[0] & 3) {
    case 1: {
      // Without DM_IN_BUFFER the input is not the caller's to give: a copy that differs in every
      // byte must give the same answer.
      std::vector<std::uint8_t> other(in.size());
      for (std::size_t i = 0; i < in.size(); ++i) other[i] = static_cast<std::uint8_t>(~in[i]);
      std::vector<std::uint8_t> out_other(out);
      const LONG first = ui::UiDocumentProperties(nullptr, printer, name, output, input, DM_OUT_BUFFER);
      ExpireCachedContexts();
      const LONG second = ui::UiDocumentProperties(nullptr, printer, name,
                                                   reinterpret_cast<PDEVMODEW>(out_other.data()),
                                                   reinterpret_cast<PDEVMODEW>(other.data()), DM_OUT_BUFFER);
      fuzzing::Check(first == second && out == out_other, "the input is read without DM_IN_BUFFER");
      if (first == IDOK) CheckOutput(fixed, printer, out, DocumentProperties);
      break;
    }
    case 2: {
      if (DocumentPropertySheets(printer, in, out)) CheckOutput(fixed, printer, out, DocumentPropertySheets);
      break;
    }
    default: {
      fuzzing::Check(ui::UiDocumentProperties(nullptr, printer, name, nullptr, input, 0) ==
                         static_cast<LONG>(DevmodeGetSize()),
                     "the size query answers the driver's size");
      if (DocumentProperties(printer, in, out)) CheckOutput(fixed, printer, out, DocumentProperties);
      break;
    }
  }
  fixed.Restore();
  return 0;
}
