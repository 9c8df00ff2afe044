// The simulated printer behind a printer queue: its device profile shown, a key of it set, or
// the device switched off and on. A printer without a profile gets a new device of its model
// (the model name its driver expects) on the first change. After a device sheet, the device
// information the driver took from the printer is printed from the printer's stored settings.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "device_profile.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "library/attach.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "tables/fixed_tables.h"
#include "winsim/win32.h"

namespace zemahost {
namespace {

constexpr char kUsage[] = "usage: zemahost device PRINTER [show | set KEY VALUE | offline | online]\n";

// The device model name the printer's driver expects, from the driver INI of its driver folder.
std::string ExpectedModel(const std::u16string& name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, nullptr)) return "";
  DWORD bytes = 0;
  GetPrinterW(printer, 2, nullptr, 0, &bytes);
  std::vector<BYTE> block(bytes);
  char16_t ini[MAX_PATH] = {};
  std::u16string model;
  if (bytes && GetPrinterW(printer, 2, block.data(), bytes, &bytes) &&
      zema::PathDriverFileOf(printer, ini, u"zemacfg2.ini")) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(block.data());
    char16_t text[64] = {};
    GetPrivateProfileStringW(u"Models", info->pDriverName, u"", text, 64, ini);
    model = text;
  }
  ClosePrinter(printer);
  return Narrow(model);
}

// A printer with a device behind its port talks both ways: its queue gets bidirectional support.
bool EnableBidi(const std::u16string& name) {
  PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, &rights)) return false;
  DWORD bytes = 0;
  GetPrinterW(printer, 2, nullptr, 0, &bytes);
  std::vector<BYTE> block(bytes);
  bool done = false;
  if (bytes && GetPrinterW(printer, 2, block.data(), bytes, &bytes)) {
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
    done = (info->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI) != 0;
    if (!done) {
      info->Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
      done = SetPrinterW(printer, 2, block.data(), 0) != FALSE;
    }
  }
  ClosePrinter(printer);
  return done;
}

int Show(const std::string& printer) {
  const auto profile = device::Load(printer);
  if (!profile) {
    std::printf("printer \"%s\" has no device: its port does not open\n", printer.c_str());
    return 0;
  }
  std::printf("device of \"%s\" (%s):\n", printer.c_str(), device::ProfilePath(printer).c_str());
  for (const auto& [key, value] : *profile) std::printf("  %-18s %s\n", key.c_str(), value.c_str());
  return 0;
}

}  // namespace

int Device(const Args& args) {
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& printer = args[0];
  const std::string verb = args.size() > 1 ? args[1] : "show";
  HANDLE handle = nullptr;
  const std::u16string wide = Wide(printer);
  if (!OpenPrinterW(const_cast<LPWSTR>(wide.c_str()), &handle, nullptr)) {
    std::fprintf(stderr, "zemahost: printer \"%s\" not found (%s)\n", printer.c_str(), ErrorText(GetLastError()).c_str());
    return 1;
  }
  ClosePrinter(handle);
  if (verb == "show" && args.size() <= 2) return Show(printer);
  device::Profile profile = device::Load(printer).value_or(device::SampleDevice(ExpectedModel(wide)));
  if (verb == "offline" && args.size() == 2) {
    profile["state"] = "off";
  } else if (verb == "online" && args.size() == 2) {
    profile["state"] = "on";
  } else if (verb == "set" && args.size() == 4) {
    const std::string& key = args[2];
    const std::string& value = args[3];
    if (!device::IsKnownKey(key) || value.find_first_of("\r\n") != std::string::npos) {
      std::fprintf(stderr, "zemahost: the device has no key \"%s\" (or the value is not one line)\n", key.c_str());
      return 2;
    }
    if (value.empty())
      profile.erase(key);
    else
      profile[key] = value;
  } else {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!EnableBidi(wide)) std::fprintf(stderr, "zemahost: bidirectional support of \"%s\" not switched on\n", printer.c_str());
  if (!device::Save(printer, profile)) {
    std::fprintf(stderr, "zemahost: cannot write the device profile %s\n", device::ProfilePath(printer).c_str());
    return 1;
  }
  return Show(printer);
}

// The device items of the printer's stored settings (trays, options, memory), as a new context of the printer reads them.
void PrintDeviceInformation(const std::u16string& name) {
  zema::CoreProcessAttach(zema::CoreVariant::Ui);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, nullptr)) return;
  zema::DriverContext* context =
      zema::ContextOpenMode(printer, printer, zema::kModeNoAdminCheck, zema::kClassSheets);
  if (context) {
    DWORD flag = 0;
    const bool current = zema::PrnDataReadValue(printer, &flag, sizeof flag, u"BidiFlag") && (flag & 1);
    std::printf("device information from the printer: %s\n", current ? "current" : "not read");
    const zema::BidiMapRow* fields = zema::ModelGetBidiTrayFieldTable();
    const zema::BidiMapRow* papers = zema::ModelGetBidiTrayPaperTable();
    const zema::BidiMapRow* media = zema::ModelGetBidiTrayMediaTable();
    for (int i = 0; fields[i].value != 0; ++i) {
      const zema::ItemValue fitted = zema::ItemGetValue(context, fields[i].value, nullptr);
      std::printf("  tray %-4u %-16s %s", fields[i].printer_id, Narrow(zema::ItemGetName(context, fields[i].value)).c_str(),
                  fitted ? "fitted" : "not fitted");
      if (fitted)
        std::printf(", paper %d, media %d", static_cast<int>(zema::ItemGetValue(context, papers[i].value, nullptr)),
                    static_cast<int>(zema::ItemGetValue(context, media[i].value, nullptr)));
      std::printf("\n");
    }
    for (const zema::BidiOptionRow* row = zema::ModelGetBidiOptionTable(0); row->item != 0; ++row)
      std::printf("  option %-32s %s\n", Narrow(zema::ItemGetName(context, row->item)).c_str(),
                  zema::ItemGetValue(context, row->item, nullptr) ? "installed" : "not installed");
    std::printf("  memory           %d MB\n", static_cast<int>(zema::ItemGetValue(context, zema::item::zdmPrinterMemory, nullptr)));
    zema::ContextRelease(context, zema::kReleaseDestroy);
  }
  ClosePrinter(printer);
  zema::CoreProcessDetach();
}

}  // namespace zemahost
