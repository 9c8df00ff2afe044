// The events the spooler and GDI hand the user-interface library with what their caller chose: a
// document event (DrvDocumentEvent) with its code and the application's in and out buffers, a
// printer event (DrvPrinterEvent) with a printer's name, its code, flags and record, and the
// driver upgrade (DrvUpgradePrinter) with its level and record. Whatever they hold:
// - a document event answers success exactly for the events the driver handles (by the code's low
//   16 bits: the two around CreateDC, STARTDOC, STARTPAGE and the one after STARTDOC) and
//   "unsupported" for every other, and writes into neither buffer of the caller;
// - a printer event for a name no printer has answers as for a printer it could not open (adding a
//   connection or initialising fails, a deletion is done) and writes nothing the machine stores;
// - an event of the sample printer that changes nothing of its life (one the driver does not
//   handle) succeeds and writes nothing stored; its initialisation succeeds;
// - an upgrade of another level, without its record or for a name no printer has fails with
//   ERROR_INVALID_PARAMETER and writes nothing stored; one of the sample printer succeeds.
//
// Input: byte 0 the call (bits 0-1 modulo 3: document event, printer event, upgrade) and bit 2 the sample
// printer's own name (else the name the input gives), bytes 1-4 the event code or level, byte 5
// the size of the out buffer, then the text: the name (UTF-16, little-endian, up to a NUL) and the
// rest, which is the document event's in buffer, or the printer event's record and the upgrade's
// old driver folder.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "docevents/document_events.h"
#include "events/printer_events.h"
#include "fuzz_check.h"
#include "printer_machine.h"
#include "winsim/printer_ui.h"
#include "winsim/spooler.h"

namespace {

using namespace zema;
using fuzzing::Check;

HANDLE Printer() {
  static HANDLE printer = [] {
    HANDLE opened = fuzzing::PrinterMachine().OpenPrinter();
    // The first document of the process brings the user's settings up to date; later ones find
    // them so and store nothing.
    ui::UiDocumentEvent(opened, nullptr, ui::kEventStartDoc, 0, nullptr, 0, nullptr);
    return opened;
  }();
  return printer;
}

// Whether the spooler knows a printer of that name (its own check, not the driver's): the name
// opens, and not as the print server (an empty name or the server's own), which has no record.
bool IsPrinter(std::u16string name) {
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name.data(), &handle, nullptr)) return false;
  DWORD needed = 0;
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  ClosePrinter(handle);
  return needed > 0;
}

bool Handled(INT event) {
  switch (event & 0xFFFF) {
    case ui::kEventCreateDcPre:
    case ui::kEventCreateDcPost:
    case ui::kEventStartDoc:
    case ui::kEventStartPage:
    case ui::kEventStartDocPost:
      return true;
    default:
      return false;
  }
}

void DocumentEvent(INT event, std::vector<std::uint8_t> in, std::size_t out_size) {
  const std::vector<std::uint8_t> in_before(in);
  std::vector<std::uint8_t> out(out_size, 0xA5);
  const ULONGLONG changes = fuzzing::StoreChangeCount();
  const INT answer = ui::UiDocumentEvent(Printer(), nullptr, event, static_cast<ULONG>(in.size()),
                                         in.empty() ? nullptr : in.data(), static_cast<ULONG>(out.size()),
                                         out.empty() ? nullptr : out.data());
  Check(answer == (Handled(event) ? DOCUMENTEVENT_SUCCESS : DOCUMENTEVENT_UNSUPPORTED),
        "a document event is answered by whether the driver handles its code");
  Check(in == in_before, "a document event leaves the caller's in buffer as it was");
  Check(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0xA5; }),
        "a document event writes nothing into the caller's out buffer");
  Check(fuzzing::StoreChangeCount() == changes, "a document event of a printer set up stores nothing");
}

void PrinterEvent(std::u16string name, INT event, DWORD flags, std::vector<std::uint8_t> record) {
  const bool known = IsPrinter(name);
  // Deleting the sample printer or its connection, or adding one, changes what is stored of it.
  if (known && (event == PRINTER_EVENT_ADD_CONNECTION || event == PRINTER_EVENT_DELETE_CONNECTION ||
                event == PRINTER_EVENT_DELETE))
    return;
  record.resize(std::max<std::size_t>(record.size(), 64));
  const ULONGLONG changes = fuzzing::StoreChangeCount();
  const BOOL answer = ui::UiPrinterEvent(name.data(), event, flags, reinterpret_cast<LPARAM>(record.data()));
  const bool fails = !known && (event == PRINTER_EVENT_ADD_CONNECTION || event == PRINTER_EVENT_INITIALIZE);
  if (answer != (fails ? FALSE : TRUE)) {
    std::fprintf(stderr, "fuzz check failed: printer event %d for %s printer answered %d\n", event,
                 known ? "a known" : "no", answer);
    __builtin_trap();
  }
  // A printer no package marked as set up is set up again by every initialisation.
  if (!known || event != PRINTER_EVENT_INITIALIZE)
    Check(fuzzing::StoreChangeCount() == changes, "a printer event that changes no printer's life stores nothing");
}

void Upgrade(std::u16string name, DWORD level, bool with_record, std::u16string old_folder) {
  DRIVER_UPGRADE_INFO_1W info{name.data(), old_folder.data()};
  const bool known = IsPrinter(name);
  const ULONGLONG changes = fuzzing::StoreChangeCount();
  SetLastError(0);
  const BOOL answer = ui::UiUpgradePrinter(level, with_record ? reinterpret_cast<LPBYTE>(&info) : nullptr);
  if (level == 1 && with_record && known) {
    Check(answer == TRUE, "the upgrade of the sample printer succeeds");
    return;
  }
  Check(answer == FALSE && GetLastError() == ERROR_INVALID_PARAMETER,
        "an upgrade of another level, without record or printer fails as an invalid parameter");
  Check(fuzzing::StoreChangeCount() == changes, "an upgrade refused stores nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  Printer();
  std::int32_t code = 0;
  std::memcpy(&code, data + 1, sizeof code);
  const std::size_t out_size = data[5];
  std::size_t at = 6;
  std::u16string name;
  for (; at + 1 < size; at += 2) {
    const auto c = static_cast<char16_t>(data[at] | (data[at + 1] << 8));
    if (c == u'\0') {
      at += 2;
      break;
    }
    name.push_back(c);
  }
  if (data[0] & 4) name = zema::testing::kSamplePrinter;
  const std::vector<std::uint8_t> rest(data + std::min(at, size), data + size);
  switch ((data[0] & 3) % 3) {
    case 0:
      DocumentEvent(code, rest, out_size);
      break;
    case 1:
      PrinterEvent(name, code, out_size, rest);
      break;
    default: {
      std::u16string folder;
      for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
        folder.push_back(static_cast<char16_t>(rest[i] | (rest[i + 1] << 8)));
      Upgrade(name, static_cast<DWORD>(code), (out_size & 1) == 0, folder.c_str());
      break;
    }
  }
  return 0;
}
