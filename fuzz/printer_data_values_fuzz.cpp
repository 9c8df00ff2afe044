// Printer-data values the driver reads outside the stored items: the custom media-type table, the
// administrator-default copy of the settings ("LockDefaultData") and the small switches read at
// document start and by the capabilities (the lock information bytes, the authentication mode,
// the customize popup, the administrator's change mark), the administrator's locked tray and the
// print-server sync's connection state, the header and footer font the administrator locked and
// the help file the sheets open. Printer data is shared by every process
// and user of the printer, so what one of them stored is outside input to the others.
//
// Whatever a value holds, a read stays inside the value and its buffers, and:
// - a switch is taken exactly when the value fits the bytes the reader asks for (the change mark:
//   when it is exactly four bytes and not zero; the sync's state: when it is exactly four bytes),
//   and answers the stored bytes, zero-filled;
// - a locked tray is taken exactly when its value is four bytes, and reads back to the same
//   working image when the locks are written and read again;
// - a custom media table taken keeps no more slots than the model's table and the stored records
//   have, holds each record's type, character set and name, and reads back as it was taken when it
//   is written and read again;
// - a default copy taken is a whole devmode of this model that carries no secret, is the stored
//   image byte for byte but for its area offsets, pointer slots and secrets, and reads back byte
//   for byte when it is written and read again;
// - a locked header and footer font is taken exactly when its value fits the reader's buffer,
//   and gives the stored name up to its first zero as the machine's code page holds it, cut
//   without splitting a double-byte character to the font name's 32 bytes and to the item's room
//   less its end, and reads back to the same settings when the locks are written and read again;
// - a help file name is taken exactly when it fits the reader's buffer with its end, and answers
//   the stored name up to it;
// - the device answers' state (the current flag, the summary byte, the function bits): the flag
//   is on exactly when its value fits four bytes and its lowest bit is set, and proves the printer
//   data writable exactly when it fits; the summary byte is the value's first byte when it fits
//   four bytes, else 0; a function bit stored sets the lowest bit of the stored bits (zero-filled,
//   or none when they do not fit four bytes) and keeps the others;
// - a connection's name rebuilt from the spooler's texts of the printer (its server's short name,
//   the input, and its printer name) is "\\server\printer" exactly when the server's name
//   fits the reader's 259 characters and is not empty and the whole fits the caller's buffer,
//   else left as it was, and nothing is written past the buffer;
// - the tab-page plug-in is listed for the printer exactly when one of its listed identifiers (the
//   input the first of two) fits the reader's 130 characters and is the plug-in's identifier up
//   to its end.
//
// Input: byte 0 picks the value (modulo their number), byte 1 its type (bits 0-2: REG_BINARY,
// REG_DWORD, REG_SZ, REG_MULTI_SZ, REG_QWORD, REG_NONE, REG_EXPAND_SZ, a type no one writes) and,
// for the custom media table, the records the model's table holds (bits 3-7); the rest is the
// value's data, of the custom media table bytes 2-3 the stored count and the rest its records.
// Every input writes each value it reads, so nothing an earlier input stored is read; the working
// image and the default copy are put back after every input.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "context/devmode_sizes.h"
#include "context/context_open.h"
#include "devmode/private_devmode.h"
#include "devmode/public_layout.h"
#include "driver_fixture.h"
#include "features/admin_lock/lock_module.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/secret_items.h"
#include "clients/bidi_client.h"
#include "clients/outside_clients.h"
#include "clients/plugin_interface.h"
#include "clients/server_sync_record.h"
#include "storage/admin_defaults.h"
#include "storage/admin_locks.h"
#include "storage/printer_data.h"
#include "system/services.h"
#include "tables/fixed_tables.h"

using namespace zema;

namespace {

struct Fixture {
  fuzzing::FixedContext fixed;
  HANDLE printer = nullptr;
  std::vector<std::uint8_t> defaults;  // the default copy as the context was made with it
  Fixture() {
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(zema::testing::kSamplePrinter), &printer, &rights)) std::abort();
    std::uint8_t* copy = fixed.get()->work ? fixed.get()->work->lock_default_devmode : nullptr;
    if (!copy) std::abort();
    defaults.assign(copy, copy + DevmodeGetWorkSize());
  }
  std::uint8_t* DefaultCopy() { return fixed.get()->work->lock_default_devmode; }
  void Restore() {
    fixed.Restore();
    std::memcpy(DefaultCopy(), defaults.data(), defaults.size());
  }
};

// The context's calls through the printer handle of the fixture, which may write printer data
// (the context's own is opened as a user's, which may not).
class WritingContext {
 public:
  explicit WritingContext(Fixture& fixture) : context_(fixture.fixed.get()), kept_(context_->printer) {
    context_->printer = fixture.printer;
  }
  ~WritingContext() { context_->printer = kept_; }
  WritingContext(const WritingContext&) = delete;
  WritingContext& operator=(const WritingContext&) = delete;
  DriverContext* get() const { return context_; }

 private:
  DriverContext* context_;
  HANDLE kept_;
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

constexpr DWORD kTypes[] = {REG_BINARY, REG_DWORD, REG_SZ, REG_MULTI_SZ, REG_QWORD, REG_NONE, REG_EXPAND_SZ, 77};

enum Value {
  kCustomMedia,
  kDefaultCopy,
  kInfoBitDefault,
  kInfoBitColor,
  kAuthentication,
  kPopup,
  kAdminChange,
  kTrayLock,
  kServerSyncState,
  kHeaderFooterFont,
  kHelpFileName,
  kBidiFlag,
  kBidiFunc,
  kBidiFuncData,
  kConnectionName,
  kTabPageListed,
  kCount
};

// The bytes of one stored custom media type: base type, character set and a 260-byte name.
constexpr std::size_t kCustomMediaRecord = 268;

bool Store(HANDLE printer, const char16_t* name, DWORD type, const std::uint8_t* data, std::size_t size) {
  return SetPrinterDataW(printer, const_cast<LPWSTR>(name), type, const_cast<std::uint8_t*>(data),
                         static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

// A switch of `width` bytes: taken when the stored value fits them, answering its bytes.
void CheckSwitch(bool taken, const std::uint8_t* answer, std::size_t width, const std::uint8_t* stored,
                 std::size_t size) {
  fuzzing::Check(taken == (size <= width), "a switch is taken exactly when its value fits");
  if (!taken) return;
  for (std::size_t i = 0; i < width; ++i)
    fuzzing::Check(answer[i] == (i < size ? stored[i] : 0), "a switch answers the stored bytes, zero-filled");
}

// The sample model keeps no custom media types; each input gives the context the table's size.
void CustomMedia(Fixture& fixture, DWORD type, std::int64_t records, const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  if (!Store(fixture.printer, u"CustomMediaDataNum", type, data, 2) ||
      !Store(fixture.printer, u"CustomMediaData", type, data + 2, size - 2))
    return;
  DriverContext* context = fixture.fixed.get();
  ItemSetValue(context, item::wdmCustomMediaMaxNum, records);
  if (!PrnDataReadCustomMedia(fixture.printer, context)) return;
  int table_slots = 0;
  for (const CustomMediaRow* row = ModelGetCustomMediaTable(); row->slot != 0; ++row) ++table_slots;
  const std::int64_t slots = ItemGetValue(context, item::wdmCustomMediaDataNum, nullptr);
  fuzzing::Check(slots >= 0 && slots <= table_slots && slots <= records &&
                     static_cast<std::size_t>(slots) * kCustomMediaRecord <= size - 2,
                 "a custom media table keeps no more slots than the table and the stored records have");
  const std::vector<std::uint8_t> taken(context->working_devmode, context->working_devmode + DevmodeGetWorkSize());
  // Each slot taken holds its record's fields: setting them again from the stored bytes (the name
  // up to its first zero, cut to the item less its end) changes nothing, so a field the reader
  // passes over shows here, where reading it twice would not.
  const CustomMediaRow* row = ModelGetCustomMediaTable();
  for (std::int64_t slot = 0; slot < slots; ++slot, ++row) {
    const std::uint8_t* record = data + 2 + slot * kCustomMediaRecord;
    std::int32_t base = 0, charset = 0;
    std::memcpy(&base, record, 4);
    std::memcpy(&charset, record + 4, 4);
    ItemSetUiValue(context, row->base_item, base);
    ItemSetUiValue(context, row->charset_item, charset);
    if (ModelItem* name = ItemFind(context, row->name_item); name && ItemSize(*name) > 0) {
      std::vector<std::uint8_t> text(ItemSize(*name), 0);
      const std::uint8_t* stored = record + 8;
      for (std::size_t i = 0; i + 1 < text.size() && i < kCustomMediaRecord - 8 && stored[i]; ++i) text[i] = stored[i];
      ItemDescSetValue(context, name, reinterpret_cast<ItemValue>(text.data()));
    }
  }
  fuzzing::Check(std::memcmp(context->working_devmode, taken.data(), taken.size()) == 0,
                 "a custom media table taken holds each record's type, character set and name");
  fuzzing::Check(PrnDataWriteCustomMedia(fixture.printer, context) == 1, "a custom media table taken is written");
  fixture.Restore();
  ItemSetValue(context, item::wdmCustomMediaMaxNum, records);
  fuzzing::Check(PrnDataReadCustomMedia(fixture.printer, context) == 1, "a written custom media table is read");
  fuzzing::Check(std::memcmp(context->working_devmode, taken.data(), taken.size()) == 0,
                 "a custom media table written and read again reads back as it was taken");
}

void DefaultCopy(Fixture& fixture, DWORD type, const std::uint8_t* data, std::size_t size) {
  if (!Store(fixture.printer, u"LockDefaultData", type, data, size)) return;
  DriverContext* context = fixture.fixed.get();
  if (!PrnDataReadLockDefaultData(fixture.printer, context)) {
    fuzzing::Check(std::memcmp(fixture.DefaultCopy(), fixture.defaults.data(), fixture.defaults.size()) == 0,
                   "a refused default copy leaves the copy as it was");
    return;
  }
  const std::uint8_t* copy = fixture.DefaultCopy();
  fuzzing::Check(DmSize(copy) == DevmodeGetPublicSize() && DmDriverExtra(copy) == DevmodeGetPrivateSize(),
                 "a default copy taken has this driver's sizes");
  fixture.fixed.CheckNoSecret(copy, DevmodeGetWorkSize());
  // The copy is the stored image byte for byte but for what a working devmode may not take from
  // outside: its area offsets stamped, its pointer slots and secrets emptied.
  std::vector<std::uint8_t> expected(data, data + size);
  DevmodeStampAreaOffsets(expected.data());
  for (int id : {10005, 10007, 10009, 10011})
    if (std::uint8_t* slot = DevmodeGetItemPointerSlot(expected.data(), id)) std::memset(slot, 0, 8);
  DevmodeClearSecrets(context, expected.data(), static_cast<std::uint32_t>(expected.size()));
  fuzzing::Check(expected.size() == DevmodeGetWorkSize() && std::memcmp(copy, expected.data(), expected.size()) == 0,
                 "a default copy taken is the stored image, every byte of it");
  const std::vector<std::uint8_t> taken(copy, copy + DevmodeGetWorkSize());
  fuzzing::Check(PrnDataWriteLockDefaultData(fixture.printer, context) == 1, "a default copy taken is written");
  fixture.Restore();
  fuzzing::Check(PrnDataReadLockDefaultData(fixture.printer, context) == 1, "a written default copy is read");
  fuzzing::Check(std::memcmp(fixture.DefaultCopy(), taken.data(), taken.size()) == 0,
                 "a default copy written and read again reads back byte for byte");
}

// The tray the administrator locked: the lock's bit set, the stored value forces the tray.
void TrayLock(Fixture& fixture, DWORD type, const std::uint8_t* data, std::size_t size) {
  if (!Store(fixture.printer, u"LockTrayData", type, data, size)) return;
  DriverContext* context = fixture.fixed.get();
  ItemSetValue(context, item::zdmLock000InfoBitTray, 1);
  const bool taken = PrnDataReadTrayLock(fixture.printer, context) == 1;
  fuzzing::Check(taken == (size == 4), "a locked tray is taken exactly when its value is four bytes");
  if (!taken) return;
  const std::vector<std::uint8_t> image(context->working_devmode, context->working_devmode + DevmodeGetWorkSize());
  fuzzing::Check(PrnDataWriteLocks(fixture.printer, context) == 1, "a locked tray taken is written");
  fixture.Restore();
  ItemSetValue(context, item::zdmLock000InfoBitTray, 1);
  fuzzing::Check(PrnDataReadTrayLock(fixture.printer, context) == 1, "a written locked tray is read");
  fuzzing::Check(std::memcmp(context->working_devmode, image.data(), image.size()) == 0,
                 "a locked tray written and read again gives the same settings");
}

// What the machine's ANSI code page makes of `name`: converted as the system converts it (a
// character it lacks as its best fit or '?'), cut to `room` bytes without splitting a double-byte
// character, and converted back.
std::u16string InCodePage(const std::u16string& name, std::size_t room) {
  if (name.empty()) return {};
  const auto* wide = reinterpret_cast<LPCWSTR>(name.c_str());
  const int length = static_cast<int>(name.size());
  const int needed = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(std::max(needed, 0)), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, length, bytes.data(), needed, nullptr, nullptr);
  std::size_t kept = 0;
  while (kept < bytes.size()) {
    const auto byte = static_cast<BYTE>(bytes[kept]);
    const std::size_t width = byte >= 0x80 && IsDBCSLeadByte(byte) && kept + 1 < bytes.size() ? 2 : 1;
    if (kept + width > room) break;
    kept += width;
  }
  bytes.resize(kept);
  if (bytes.empty()) return {};
  const int chars = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string back(static_cast<std::size_t>(std::max(chars, 0)), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), reinterpret_cast<LPWSTR>(back.data()),
                      chars);
  return back;
}

// The font name the administrator locked for the header and footer: the lock's bit set, the
// stored name forces the item.
void HeaderFooterFont(Fixture& fixture, DWORD type, const std::uint8_t* data, std::size_t size) {
  if (!Store(fixture.printer, u"LockHFChoiceFontDataName", type, data, size)) return;
  DriverContext* context = fixture.fixed.get();
  ItemSetValue(context, item::zdmLock001InfoBitHeaderFooter, 1);
  const bool taken = LockLoadHeaderFooterFont(context) == 1;
  // The lock writes the font name's item whole: 130 characters.
  fuzzing::Check(taken == (size <= 260), "a locked font is taken exactly when its value fits");
  if (!taken) return;
  const ModelItem* item = ItemFind(context, item::zdmHFFontName);
  if (!item) return;
  std::u16string stored;
  for (std::size_t i = 0; i + 1 < size + 1 && i < size; i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | (i + 1 < size ? data[i + 1] << 8 : 0));
    if (!c) break;
    stored.push_back(c);
  }
  std::u16string name(ItemSize(*item) + 1, u'\0');
  ItemDescGetString(context, item, name.data(), static_cast<int>(name.size()));
  name.resize(std::char_traits<char16_t>::length(name.c_str()));
  // The font name's 32 bytes, and one less than the item holds, which keeps one for the end.
  const std::size_t room = std::min<std::size_t>(32, ItemSize(*item) - 1);
  fuzzing::Check(name == InCodePage(stored, room),
                 "a locked font is its stored name as the code page holds it, cut to the font name and the item");
  const std::vector<std::uint8_t> image(context->working_devmode, context->working_devmode + DevmodeGetWorkSize());
  fuzzing::Check(PrnDataWriteLocks(fixture.printer, context) == 1, "a locked font taken is written");
  fixture.Restore();
  ItemSetValue(context, item::zdmLock001InfoBitHeaderFooter, 1);
  fuzzing::Check(LockLoadHeaderFooterFont(context) == 1, "a written locked font is read");
  fuzzing::Check(std::memcmp(context->working_devmode, image.data(), image.size()) == 0,
                 "a locked font written and read again gives the same settings");
}

// The help file the sheets open: taken exactly when the stored value fits the reader's buffer and
// holds its end there (the buffer zero-filled past the value), answering the name up to it.
void HelpFileName(Fixture& fixture, DWORD type, const std::uint8_t* data, std::size_t size) {
  if (!Store(fixture.printer, u"HelpFileName", type, data, size)) return;
  constexpr std::size_t kChars = 40;
  constexpr char16_t kGuard = u'\xA5A5';
  std::vector<char16_t> buffer(kChars + 8, kGuard);
  const bool taken = PrnDataReadHelpFileName(buffer.data(), kChars * sizeof(char16_t), fixture.printer);
  for (std::size_t i = kChars; i < buffer.size(); ++i)
    fuzzing::Check(buffer[i] == kGuard, "a help file name read writes nothing past its buffer");
  std::vector<std::uint8_t> held(data, data + std::min(size, kChars * 2));
  held.resize(kChars * 2, 0);
  std::u16string stored;
  bool ended = false;
  for (std::size_t i = 0; i < kChars && !ended; ++i) {
    const auto c = static_cast<char16_t>(held[2 * i] | held[2 * i + 1] << 8);
    ended = c == u'\0';
    if (!ended) stored.push_back(c);
  }
  fuzzing::Check(taken == (size <= kChars * 2 && ended), "a help file name is taken exactly when it fits with its end");
  if (taken) fuzzing::Check(std::u16string(buffer.data()) == stored, "a help file name taken is the stored name");
}

// The connection's name rebuilt from the stored server name `value` and a printer name the
// harness stores, into a buffer of `room` characters.
void ConnectionName(Fixture& fixture, DWORD type, std::size_t room, const std::uint8_t* value, std::size_t length) {
  constexpr char16_t kPrinterName[] = u"Fuzz Printer";
  constexpr std::size_t kPartChars = 260;  // the reader's buffer, its last character kept for the end
  HANDLE printer = fixture.printer;
  if (SetPrinterDataExW(printer, u"DsSpooler", u"shortServerName", type, const_cast<std::uint8_t*>(value),
                        static_cast<DWORD>(length)) != ERROR_SUCCESS ||
      SetPrinterDataExW(printer, u"DsSpooler", u"printerName", REG_SZ,
                        reinterpret_cast<BYTE*>(const_cast<char16_t*>(kPrinterName)), sizeof kPrinterName) != ERROR_SUCCESS)
    return;
  std::u16string server;
  for (std::size_t i = 0; i < length; i += 2) {
    const auto c = static_cast<char16_t>(value[i] | (i + 1 < length ? value[i + 1] << 8 : 0));
    if (!c) break;
    server.push_back(c);
  }
  const std::u16string before = u"\\\\old\\name";
  std::vector<char16_t> name(room + 8, u'\xA5A5');
  std::copy(before.begin(), before.end(), name.begin());
  name[before.size()] = u'\0';
  PathRebuildConnectionName(printer, name.data(), static_cast<int>(room));
  const std::u16string rebuilt = u"\\\\" + server + u"\\" + kPrinterName;
  const bool taken = length <= (kPartChars - 1) * 2 && !server.empty() && rebuilt.size() < room;
  fuzzing::Check(std::u16string(name.data()) == (taken ? rebuilt : before),
                 "a connection's name is rebuilt exactly when its parts fit, from the spooler's texts");
  fuzzing::Check(std::all_of(name.begin() + static_cast<std::ptrdiff_t>(room), name.end(),
                             [](char16_t c) { return c == u'\xA5A5'; }),
                 "a connection's name is rebuilt inside its buffer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Fixture& fixture = Fixed();
  fixture.Restore();
  const DWORD type = kTypes[data[1] & 7];
  const std::uint8_t* value = data + 2;
  const std::size_t length = size - 2;
  HANDLE printer = fixture.printer;
  switch (data[0] % kCount) {
    case kCustomMedia:
      CustomMedia(fixture, type, data[1] >> 3, value, length);
      break;
    case kDefaultCopy:
      DefaultCopy(fixture, type, value, length);
      break;
    case kInfoBitDefault:
    case kInfoBitColor: {
      const bool color = data[0] % kCount == kInfoBitColor;
      if (!Store(printer, color ? u"zdmLock001InfoBit" : u"zdmLock000InfoBit", type, value, length)) break;
      std::uint8_t bit = 0xA5;
      const int taken =
          PrnDataReadLockInfoBit(printer, &bit, color ? item::zdmLock001InfoBitColor : item::zdmLock000InfoBitDefault);
      CheckSwitch(taken == 1, &bit, 1, value, length);
      break;
    }
    case kAuthentication:
    case kPopup: {
      const bool popup = data[0] % kCount == kPopup;
      if (!Store(printer, popup ? u"UserCustomizePopup" : u"AuthenticationMode", type, value, length)) break;
      std::uint32_t answer = 0xA5A5A5A5;
      const int taken =
          popup ? PrnDataReadUserCustomizePopup(printer, &answer) : PrnDataReadAuthenticationMode(printer, &answer);
      std::uint8_t bytes[4];
      std::memcpy(bytes, &answer, 4);
      CheckSwitch(taken == 1, bytes, 4, value, length);
      break;
    }
    case kAdminChange: {
      if (!Store(printer, u"AdminChange", type, value, length)) break;
      std::uint32_t answer = 0xA5A5A5A5;
      const int marked = PrnDataReadAdminChange(printer, &answer);
      std::uint32_t stored = 0;
      if (length == 4) std::memcpy(&stored, value, 4);
      fuzzing::Check(marked == (length == 4 && stored != 0 ? 1 : 0),
                     "the change mark is set exactly by four bytes that are not zero");
      if (length == 4) fuzzing::Check(answer == stored, "the change mark answers its stored value");
      break;
    }
    case kTrayLock:
      TrayLock(fixture, type, value, length);
      break;
    case kHeaderFooterFont:
      HeaderFooterFont(fixture, type, value, length);
      break;
    case kHelpFileName:
      HelpFileName(fixture, type, value, length);
      break;
    case kBidiFlag: {
      if (!Store(printer, u"BidiFlag", type, value, length)) break;
      const bool fits = length <= 4;
      const WritingContext context(fixture);
      fuzzing::Check(BidiIsFlagOn(context.get()) == (fits && length > 0 && (value[0] & 1)),
                     "the device answers' flag is on exactly when it fits and its lowest bit is set");
      fuzzing::Check(BidiCanWriteFlag(context.get()) == (fits ? 1 : 0),
                     "the device answers' flag proves the data writable exactly when it fits");
      break;
    }
    case kBidiFunc: {
      if (!Store(printer, u"BidiFunc", type, value, length)) break;
      fuzzing::Check(BidiGetFunc(fixture.fixed.get()) == (length <= 4 && length > 0 ? value[0] : 0),
                     "the device answers' summary is the first byte of a value that fits");
      break;
    }
    case kBidiFuncData: {
      if (!Store(printer, u"BidiFuncData", type, value, length)) break;
      BidiStoreFuncData(WritingContext(fixture).get(), item::zdmBidiFuncDataTwoColorPrint, true);
      std::uint32_t kept = 0;
      if (length <= 4) std::memcpy(&kept, value, length);
      std::uint32_t stored = 0;
      DWORD stored_type = 0, needed = 0;
      fuzzing::Check(GetPrinterDataW(printer, const_cast<LPWSTR>(u"BidiFuncData"), &stored_type,
                                     reinterpret_cast<BYTE*>(&stored), sizeof stored, &needed) == ERROR_SUCCESS &&
                         needed == 4 && stored == (kept | 1u),
                     "a function bit stored sets its bit of the stored bits and keeps the others");
      break;
    }
    case kConnectionName:
      // The caller's buffer: 16 to 527 characters, as bits 3-7 of byte 1 say.
      ConnectionName(fixture, type, 16 + (data[1] >> 3) * 16, value, length);
      break;
    case kTabPageListed: {
      const DWORD two = 2;
      constexpr char16_t kOther[] = u"com.example.other";
      if (!Store(printer, u"PluginIDCount", REG_DWORD, reinterpret_cast<const std::uint8_t*>(&two), sizeof two) ||
          !Store(printer, u"PluginID0", type, value, length) ||
          !Store(printer, u"PluginID1", REG_SZ, reinterpret_cast<const std::uint8_t*>(kOther), sizeof kOther))
        break;
      constexpr std::size_t kIdBytes = sizeof plugin::kTabPagePluginIdWide;  // with its end
      std::vector<std::uint8_t> held(std::max(length, kIdBytes), 0);
      std::copy(value, value + length, held.begin());
      const bool listed = length <= 130 * sizeof(char16_t) &&
                          std::memcmp(held.data(), plugin::kTabPagePluginIdWide, kIdBytes) == 0;
      fuzzing::Check(PluginIsTabPageListed(WritingContext(fixture).get()) == listed,
                     "the tab-page plug-in is listed exactly when an identifier stored is its own");
      break;
    }
    case kServerSyncState: {
      if (!Store(printer, u"DelvosConnection", type, value, length)) break;
      DWORD answer = 0xA5A5A5A5;
      const bool taken = ServerSyncReadState(printer, u"DelvosConnection", &answer);
      fuzzing::Check(taken == (length == 4), "the sync's state is taken exactly when it is four bytes");
      std::uint32_t stored = 0;
      if (taken) std::memcpy(&stored, value, 4);
      if (taken) fuzzing::Check(answer == stored, "the sync's state answers its stored value");
      break;
    }
  }
  fixture.Restore();
  return 0;
}
