// Where the device's answers are kept between sessions: the printer's own printer data (the
// primary store) and, for a user who may not write printer data on a local printer, one
// section per printer of the machine's shared bidirectional INI. Readers prefer the INI when it
// holds the printer and the printer is not a connection to a server printer.
#include "clients/bidi_client.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "devmode/private_devmode.h"
#include "items/item_ids.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "storage/settings_file.h"

namespace zema {
namespace {

constexpr char16_t kSharedIniName[] = u"orvbidi.ini";
// Read as the default of a key that is tested for presence.
constexpr INT kAbsent = 7;

bool PrinterDataBit(DriverContext* context, const char16_t* name) {
  DWORD value = 0;
  return context && PrnDataReadValue(context->printer, &value, sizeof value, name) && (value & 1);
}

bool IsRemote(DriverContext* context) { return ContextGetEnvFlag(context, EnvFlag::RemotePrinter) == 1; }

// The printer's section of the shared INI, or false when its path cannot be formed.
struct SharedSection {
  explicit SharedSection(DriverContext* context) : ok(BidiIniPath(context, path)) {
    section = ContextGetPrinterName(context);
    ok = ok && section && section[0];
  }
  UINT Read(const char16_t* key, INT fallback) const { return ok ? IniReadInt(section, key, fallback, path) : fallback; }
  void Write(const char16_t* key, unsigned value) const {
    if (!ok) return;
    char16_t text[16];
    wsprintfW(text, u"%u", value);
    IniWriteString(section, key, text, path);
  }
  char16_t path[MAX_PATH] = {};
  const char16_t* section = nullptr;
  bool ok;
};

const char16_t* FuncDataKey(int item) {
  if (item == item::zdmBidiFuncDataTwoColorPrint) return u"zdmBidiFuncDataTwoColorPrint";
  if (item == item::zdmBidiFuncDataMarking) return u"zdmBidiFuncDataMarking";
  return nullptr;
}

// The summary byte of the device's answers kept in the printer's section of an INI.
void LoadFuncFrom(DriverContext* context, const char16_t* ini) {
  const char16_t* section = ContextGetPrinterName(context);
  ContextSetBidiFunc(context, static_cast<std::uint8_t>(IniReadInt(section, u"BidiFunc", 0, ini)));
}

}  // namespace

bool BidiIsFlagOn(DriverContext* context) { return PrinterDataBit(context, u"BidiFlag"); }

// The byte is read into a four-byte buffer so that the four-byte value earlier versions stored
// still gives its low byte; an absent value gives 0.
std::uint8_t BidiGetFunc(DriverContext* context) {
  DWORD value = 0;
  if (!context || !PrnDataReadValue(context->printer, &value, sizeof value, u"BidiFunc")) return 0;
  return static_cast<std::uint8_t>(value & 0xFF);
}

bool BidiSetFlag(DriverContext* context, DWORD value) {
  return context && PrnDataWriteBinary(context->printer, &value, sizeof value, u"BidiFlag");
}
bool BidiSetFunc(DriverContext* context, std::uint8_t value) {
  return context && PrnDataWriteBinary(context->printer, &value, sizeof value, u"BidiFunc");
}
bool BidiSetExFlag(DriverContext* context, DWORD value) {
  return context && PrnDataWriteBinary(context->printer, &value, sizeof value, u"BidiExFlag");
}

// Reading "BidiFlag" and writing it back proves the printer data of this printer is writable.
int BidiCanWriteFlag(DriverContext* context) {
  if (!context) return 0;
  DWORD flag = 0;
  if (!PrnDataReadValue(context->printer, &flag, sizeof(flag), u"BidiFlag")) return 0;
  return PrnDataWriteBinary(context->printer, &flag, sizeof(flag), u"BidiFlag") ? 1 : 0;
}

bool BidiIniPath(DriverContext* context, char16_t* path) {
  if (!context || !path) return false;
  path[0] = 0;
  return PathJoinSettingsDir(path, MAX_PATH, kSharedIniName, context) && path[0];
}

bool BidiIniHasFlag(DriverContext* context) { return SharedSection(context).Read(u"BidiFlag", kAbsent) != kAbsent; }
bool BidiIniGetFlag(DriverContext* context) { return SharedSection(context).Read(u"BidiFlag", 0) != 0; }
void BidiIniSetFlag(DriverContext* context) { SharedSection(context).Write(u"BidiFlag", 1); }

void BidiMarkStale(DriverContext* context) {
  if (BidiIsFlagOn(context)) BidiSetFlag(context, 0);
  if (IsRemote(context)) return;
  // A user whose handle may not write printer data leaves the printer's flag on: the INI entry,
  // which readers prefer, then says the information is not current.
  if (BidiIniGetFlag(context) || BidiIsFlagOn(context)) SharedSection(context).Write(u"BidiFlag", 0);
}
bool BidiIsStateCurrent(DriverContext* context) {
  return !IsRemote(context) && BidiIniHasFlag(context) ? BidiIniGetFlag(context) : BidiIsFlagOn(context);
}
bool BidiIniHasExFlag(DriverContext* context) {
  return SharedSection(context).Read(u"BidiExFlag", kAbsent) != kAbsent;
}
bool BidiIniGetExFlag(DriverContext* context) { return SharedSection(context).Read(u"BidiExFlag", 0) != 0; }
void BidiIniSetExFlag(DriverContext* context) { SharedSection(context).Write(u"BidiExFlag", 1); }

void BidiIniLoadFunc(DriverContext* context) {
  const SharedSection shared(context);
  if (shared.ok) LoadFuncFrom(context, shared.path);
}

void BidiIniSetFunc(DriverContext* context, std::uint8_t value) { SharedSection(context).Write(u"BidiFunc", value); }

int BidiIniImportSection(DriverContext* context) {
  const SharedSection shared(context);
  if (!shared.ok) return 0;
  const int loaded = SettingsFileLoad(context->printer, shared.path, kZstPrinterOptions, context);
  BidiIniLoadFunc(context);
  return loaded;
}

int BidiIniImportFrom(const char16_t* ini, DriverContext* context) {
  if (!context || !ini || !ini[0]) return 0;
  const int loaded = SettingsFileLoad(context->printer, ini, kZstPrinterOptions, context);
  LoadFuncFrom(context, ini);
  return loaded;
}

int BidiIniSaveSection(DriverContext* context) {
  const SharedSection shared(context);
  if (!shared.ok) return 0;
  const int saved = SettingsFileSave(context->printer, shared.path, kZstPrinterOptions, context);
  BidiIniSetFlag(context);
  BidiIniSetFunc(context, ContextGetBidiFunc(context));
  BidiIniSetExFlag(context);
  return saved;
}

int BidiIniDeleteSection(DriverContext* context) {
  const SharedSection shared(context);
  if (shared.ok) IniWriteString(shared.section, nullptr, nullptr, shared.path);
  return 1;
}

void BidiIniCreateFile(DriverContext* context) {
  char16_t path[MAX_PATH] = {};
  if (!BidiIniPath(context, path)) return;
  PSECURITY_DESCRIPTOR descriptor = SysMakeEveryoneAccessSd();
  if (PathFileExists(path)) {
    if (descriptor) SetFileSecurityW(path, DACL_SECURITY_INFORMATION, descriptor);
  } else {
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, descriptor ? &attributes : nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(file, "\r\n", 2, &written, nullptr);
      CloseHandle(file);
    }
  }
  SysFreeEveryoneAccessSd(descriptor);
}

bool BidiIsExFlagOn(DriverContext* context) {
  const bool on = !IsRemote(context) && BidiIniHasExFlag(context) ? BidiIniGetExFlag(context)
                                                                  : PrinterDataBit(context, u"BidiExFlag");
  // A user who may not write printer data could never record the confirmation.
  return on || !BidiCanWriteFlag(context);
}

void BidiStoreExFlagOn(DriverContext* context) {
  if (!IsRemote(context) && BidiIniHasExFlag(context))
    BidiIniSetExFlag(context);
  else
    BidiSetExFlag(context, 1);
}

void BidiStoreFuncData(DriverContext* context, int item, bool on) {
  const char16_t* key = FuncDataKey(item);
  if (!context || !key) return;
  const SharedSection shared(context);
  if (!IsRemote(context) && shared.Read(key, 0) != 0) {
    shared.Write(key, on ? 1 : 0);
    return;
  }
  if (item == item::zdmBidiFuncDataTwoColorPrint) {
    DWORD bits = 0;
    PrnDataReadValue(context->printer, &bits, sizeof bits, u"BidiFuncData");
    bits = on ? (bits | 1u) : (bits & ~1u);
    PrnDataWriteBinary(context->printer, &bits, sizeof bits, u"BidiFuncData");
  } else {
    const DWORD value = on ? 1 : 0;
    PrnDataWriteBinary(context->printer, &value, sizeof value, u"BidiFuncDataMarking");
  }
}

}  // namespace zema
