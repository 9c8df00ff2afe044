// Devmodes applications and the spooler hand the configuration library with a question rather
// than for the sheets: DeviceCapabilities (DrvDeviceCapabilities) for the codes that merge the
// document's devmode, and the spooler's form check before a job prints (DevQueryPrintEx) with
// its form match. Whatever the devmode:
// - nothing is read outside its declared size, nor written outside the caller's buffers: a list
//   gets exactly the entries its count told, the error text the characters its buffer has;
// - a list filled answers its count, the same devmode asked twice answers the same, and the
//   caller's devmode is not written;
// - a refused job's error text is ended inside its buffer; a matched form's name is ended inside
//   its field, and the record names it.
//
// Input: byte 0 the call (modulo the codes below and two more: the form check, its error buffer
// of byte 1 characters, and the form match), byte 1 the error buffer, then the devmode, padded to
// the size its header names.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "caps/device_caps.h"
#include "devmode/public_layout.h"
#include "driver_fixture.h"
#include "forms/form_check.h"
#include "winsim/testing.h"

namespace {

using namespace zema;

HANDLE Printer() {
  static HANDLE printer = [] {
    winsim::testing::FreezeClock(1000);
    return fuzzing::PrinterMachine().OpenPrinter();
  }();
  return printer;
}

// The codes answered from the document's devmode, with the bytes of one entry of their list (0:
// the answer is the value itself).
struct Code {
  WORD code;
  std::size_t entry;
};
constexpr Code kCodes[] = {{DC_FIELDS, 0},   {DC_PAPERS, 2},       {DC_PAPERSIZE, 8},  {DC_BINS, 2},
                           {DC_BINNAMES, 48}, {DC_ENUMRESOLUTIONS, 8}, {DC_PAPERNAMES, 128}, {DC_BINADJUST, 0},
                           {DC_EMF_COMPLIANT, 0}, {DC_COLLATE, 0},  {DC_MEDIAREADY, 128}, {DC_STAPLE, 0}};
constexpr std::size_t kCalls = std::size(kCodes) + 2;

void Capability(HANDLE printer, const Code& code, const std::vector<std::uint8_t>& devmode) {
  std::vector<std::uint8_t> in(devmode);
  const auto* input = reinterpret_cast<const DEVMODEW*>(in.data());
  const DWORD count = ui::UiDeviceCapabilities(printer, code.code, nullptr, input);
  // Past the life of a cached context: the second call gets the context the first got.
  winsim::testing::AdvanceClock(1000);
  if (code.entry == 0 || count == GDI_ERROR || count == 0) {
    fuzzing::Check(ui::UiDeviceCapabilities(printer, code.code, nullptr, input) == count,
                   "the same devmode asked twice answers the same");
  } else {
    // Exactly the entries told: a fill that writes past them runs into the sanitizer.
    std::vector<std::uint8_t> list(static_cast<std::size_t>(count) * code.entry);
    fuzzing::Check(ui::UiDeviceCapabilities(printer, code.code, list.data(), input) == count,
                   "a list filled answers its count");
  }
  fuzzing::Check(in == devmode, "the caller's devmode is not written");
}

void FormCheck(HANDLE printer, std::size_t chars, std::vector<std::uint8_t>& devmode) {
  constexpr char16_t kGuard = u'\xA5A5';
  std::vector<char16_t> text(chars + 8, kGuard);
  DEVQUERYPRINT_INFO info{};
  info.cbSize = sizeof info;
  info.Level = 1;
  info.hPrinter = printer;
  info.pDevMode = reinterpret_cast<PDEVMODEW>(devmode.data());
  info.pszErrorStr = text.data();
  info.cchErrorStr = static_cast<DWORD>(chars);
  const BOOL printable = ui::UiDevQueryPrintEx(&info);
  for (std::size_t i = chars; i < text.size(); ++i)
    fuzzing::Check(text[i] == kGuard, "the form check writes nothing past its error buffer");
  if (!printable && chars > 0 && text[0] != kGuard) {
    fuzzing::Check(std::find(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(chars), u'\0') !=
                       text.begin() + static_cast<std::ptrdiff_t>(chars),
                   "a refused job's error text is ended inside its buffer");
  }
}

void FormMatch(HANDLE printer, std::vector<std::uint8_t>& devmode) {
  ui::FormMatch match;
  std::memset(match.name, 0xA5, sizeof match.name);
  const int found = ui::FormMatchDevmode(printer, devmode.data(), &match);
  if (found != ui::kFormFound) return;
  fuzzing::Check(std::find(std::begin(match.name), std::end(match.name), u'\0') != std::end(match.name),
                 "a matched form's name is ended inside its field");
  fuzzing::Check(match.form.pName == match.name, "a matched form's record names it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  HANDLE printer = Printer();
  winsim::testing::AdvanceClock(1000);
  std::vector<std::uint8_t> devmode(data + 2, data + size);
  // The caller's contract: a devmode has its header fields and is as long as they say.
  if (devmode.size() < dm::kHeaderBytes) devmode.resize(dm::kHeaderBytes, 0);
  const std::size_t declared = static_cast<std::size_t>(DmSize(devmode.data())) + DmDriverExtra(devmode.data());
  if (declared > devmode.size()) devmode.resize(declared, 0);
  devmode.shrink_to_fit();
  const std::size_t call = data[0] % kCalls;
  if (call < std::size(kCodes)) {
    Capability(printer, kCodes[call], devmode);
  } else if (call == std::size(kCodes)) {
    FormCheck(printer, data[1], devmode);
  } else {
    FormMatch(printer, devmode);
  }
  return 0;
}
