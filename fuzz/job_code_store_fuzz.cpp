// The job-code library's field store and the rendering library's import of it at document start.
// The plain fields live in the user's registry, where any program of the user writes; the secret
// ones come through the library's set call from another program of the package. Whatever a value
// holds (any registry type, any length, any characters), the store reads back a text as it was
// written or as its registry value holds it, a set the library refuses leaves the field as it
// was, and the import puts each held text into its item (cut to the item, ended inside it) while
// a field the store does not hold as text keeps its item.
// The driver's own read side is held to the same store: the fields read through the client's
// session into their items (each held text its item, cut to it; any other keeps its item), the
// items' printer-data copies saved and loaded again (the same items back), and each field read
// once for a caller with only the printer (answered exactly when held, cut to the field's capacity
// and ended inside it, nothing written past it).
//
// Input: records of three bytes and a value: byte 0 the field (modulo the ten fields the import
// walks), byte 1 bits 0-2 the registry type (REG_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ,
// REG_EXPAND_SZ, REG_NONE, REG_QWORD, a type no one writes) and bit 7 a plain field written
// straight into the registry rather than through the library, byte 2 the value's length in
// bytes, then the value. The machine, the library's session and the context are made once; every
// field an input touched is deleted and the context put back after each input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "clients/job_code_client.h"
#include "clients/job_code_fields.h"
#include "clients/job_code_interface.h"
#include "clients/job_code_once.h"
#include "clients/outside_clients.h"
#include "driver_fixture.h"
#include "items/item_access.h"
#include "library/core_variant.h"
#include "pdev/job_code_import.h"

namespace {

using namespace zema;
using fuzzing::Check;

constexpr char16_t kLibrary[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ORVJC64.DLL";
constexpr const char16_t* kPrinter = zema::testing::kSamplePrinter;
// The fields the import walks, in the table's order.
constexpr DWORD kFields[] = {1, 2, 3, 4, 5, 8, 16, 9, 10, 11};
constexpr DWORD kTypes[] = {REG_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_EXPAND_SZ, REG_NONE, REG_QWORD, 77};
// The registry keys of the plain fields among them, under the user's job-code key.
const char16_t* PlainKey(DWORD field) {
  switch (field) {
    case 2: return u"SOFTWARE\\ORVEN\\JOBCODE\\JCOwnerID";
    case 4: return u"SOFTWARE\\ORVEN\\JOBCODE\\JCUserID";
    case 5: return u"SOFTWARE\\ORVEN\\JOBCODE\\JCJobID";
    case 16: return u"SOFTWARE\\ORVEN\\JOBCODE\\JCBillingCode";
    default: return nullptr;
  }
}
// The fields whose item takes the text as it is stored (the passwords go through the cipher, the
// authentication texts only at one feature level).
bool ImportedAsStored(DWORD field) { return field == 1 || field == 2 || field == 4 || field == 5 || field == 16; }

// A session of the fuzzer's own on the library of the driver folder.
class Session {
 public:
  Session() {
    if (JobCodeBindFile(&client_, kLibrary) != 0 || !client_.iface) std::abort();
    if (client_.iface->open_session(kPrinter, &session_) != 0) std::abort();
  }
  ~Session() {
    client_.iface->close_session(session_);
    JobCodeUnbind(&client_, nullptr);
  }
  DWORD Set(DWORD field, const std::uint8_t* bytes, DWORD size) {
    return client_.iface->set_field(session_, field, jobcode::kValueText, bytes, size);
  }
  void Delete(DWORD field) { client_.iface->delete_field(session_, field); }
  // The text the store holds for the field; nullopt when it holds none or no text.
  std::optional<std::u16string> Text(DWORD field) {
    DWORD needed = 0;
    if (client_.iface->get_field(session_, field, jobcode::kValueText, nullptr, 0, &needed) != 0 || needed < 2)
      return std::nullopt;
    std::u16string text(needed / 2 + 1, u'\0');
    DWORD written = 0;
    if (client_.iface->get_field(session_, field, jobcode::kValueText, text.data(), needed, &written) != 0)
      return std::nullopt;
    Check(text[needed / 2 - 1] == u'\0', "a text the store answers is ended inside the size it named");
    return std::u16string(text.c_str());
  }

 private:
  JobCodeClientState client_{};
  jobcode::Session session_ = 0;
};

struct Fixture {
  HANDLE printer = nullptr;
  fuzzing::FixedContext* fixed = nullptr;
  Session* session = nullptr;
  Fixture() {
    zema::testing::DriverMachine& machine = fuzzing::PrinterMachine(CoreVariant::Gr);
    setenv("ZEMA_BIN_DIR", ZEMA_BIN_DIR_PATH, 0);
    if (!machine.InstallStandIn("ORVJC64.DLL")) std::abort();
    // With the rights of the printer's administrator, who keeps the fields' copies in printer data.
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &rights)) std::abort();
    fixed = new fuzzing::FixedContext(ContextOpen(printer, printer, kClassRenderingAsPassed));
    session = new Session();
  }
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

std::string ItemText(DriverContext* context, int id) {
  const ModelItem* item = ItemFind(context, id);
  const auto* bytes = reinterpret_cast<const char*>(ItemGetValue(context, id, nullptr));
  if (!item || !bytes) return {};
  const std::size_t length = strnlen(bytes, ItemSize(*item));
  Check(length < ItemSize(*item), "an imported text is ended inside its item");
  return std::string(bytes, length);
}

// The text a registry value of `type` holding `bytes` reads as: a REG_SZ up to its first zero
// character (a last odd byte is read as a character of its own, the registry ending it with zeros), a four-byte REG_DWORD is a number (no text), anything else an empty text.
std::optional<std::u16string> AsStored(DWORD type, const std::uint8_t* bytes, std::size_t size) {
  if (type == REG_DWORD && size == sizeof(DWORD)) return std::nullopt;
  std::u16string text;
  if (type != REG_SZ) return text;
  for (std::size_t i = 0; i < size; i += 2) {
    const char16_t c = static_cast<char16_t>(bytes[i] | (i + 1 < size ? bytes[i + 1] << 8 : 0));
    if (!c) break;
    text.push_back(c);
  }
  return text;
}

// The mask bits of the fields the import takes as stored.
std::uint32_t StoredMask() {
  std::uint32_t mask = 0;
  for (const JobCodeField& row : kJobCodeFieldTable)
    if (ImportedAsStored(row.field)) mask |= row.mask;
  return mask;
}

std::u16string ItemWide(DriverContext* context, int id) {
  const ModelItem* item = ItemFind(context, id);
  if (!item) return {};
  std::u16string text(ItemSize(*item) + 1, u'\0');
  ItemDescGetString(context, item, text.data(), static_cast<int>(text.size()));
  return std::u16string(text.c_str());
}

bool Printable(const std::u16string& text) {
  for (char16_t c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = Fixed();
  fixture.fixed->Restore();
  DriverContext* context = fixture.fixed->get();
  Session& session = *fixture.session;
  std::map<DWORD, std::optional<std::u16string>> held;
  std::set<DWORD> touched;
  for (std::size_t at = 0; at + 3 <= size;) {
    const DWORD field = kFields[data[at] % std::size(kFields)];
    const DWORD type = kTypes[data[at + 1] & 7];
    const bool straight = (data[at + 1] & 0x80) && PlainKey(field);
    const std::size_t length = std::min<std::size_t>(data[at + 2], size - at - 3);
    const std::uint8_t* value = data + at + 3;
    at += 3 + length;
    touched.insert(field);
    const std::optional<std::u16string> before = session.Text(field);
    if (straight) {
      HKEY key = nullptr;
      if (RegCreateKeyExW(HKEY_CURRENT_USER, PlainKey(field), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        continue;
      const LSTATUS status = RegSetValueExW(key, kPrinter, 0, type, value, static_cast<DWORD>(length));
      RegCloseKey(key);
      if (status != ERROR_SUCCESS) continue;
      held[field] = AsStored(type, value, length);
    } else if (session.Set(field, value, static_cast<DWORD>(length)) == 0) {
      // The library takes whole characters; a last odd byte is not one.
      const std::optional<std::u16string> text = AsStored(REG_SZ, value, length & ~std::size_t{1});
      held[field] = text->empty() ? std::nullopt : text;
    } else {
      Check(session.Text(field) == before, "a value the library refuses leaves the field as it was");
      continue;
    }
    Check(session.Text(field) == held[field], "the store reads a field back as it was written");
  }

  // Every item the import may fill starts with a mark, so that one it leaves alone shows.
  for (DWORD field : kFields)
    if (ImportedAsStored(field)) {
      const ModelItem* item = ItemFind(context, JobCodeFieldJobItem(field));
      if (!item || ItemSize(*item) < 2) continue;
      std::string mark(ItemSize(*item), '\0');
      mark[0] = '#';
      ItemSetValue(context, item->id, reinterpret_cast<ItemValue>(mark.data()));
    }
  gr::JobCodeImport(context, fixture.printer, 0, gr::kJobCodeImportFields);
  for (DWORD field : kFields) {
    const int id = JobCodeFieldJobItem(field);
    if (!id || !ItemFind(context, id)) continue;
    const std::string text = ItemText(context, id);
    if (!ImportedAsStored(field)) continue;
    const auto it = held.find(field);
    if (it == held.end() || !it->second) {
      Check(text == "#", "a field the store does not hold as text keeps its item");
    } else if (Printable(*it->second)) {
      // Cut to the item or to the import's buffer, never below 8 characters (the smallest).
      const std::string stored(it->second->begin(), it->second->end());
      Check(stored.compare(0, text.size(), text) == 0, "an imported text is the stored text's beginning");
      Check(text.size() >= std::min<std::size_t>(stored.size(), 8), "an imported text is not cut short");
    }
  }

  // The driver's own read of the fields into their items (the user code before a document, the
  // fields of the sheets): a field held as text is its item, cut to it; any other keeps its item.
  for (DWORD field : kFields)
    if (ImportedAsStored(field))
      if (ModelItem* item = ItemFind(context, JobCodeFieldItem(field))) ItemDescSetString(context, item, u"#");
  if (JobCodeOpen(context) == 0) JobCodeReadFields(context, StoredMask());
  JobCodeClose(context);
  for (DWORD field : kFields) {
    const ModelItem* item = ItemFind(context, JobCodeFieldItem(field));
    if (!ImportedAsStored(field) || !item) continue;
    const std::u16string text = ItemWide(context, item->id);
    const auto it = held.find(field);
    if (it == held.end() || !it->second || it->second->empty()) {
      Check(text == u"#", "a field the store does not hold as text keeps its item when read");
    } else if (Printable(*it->second)) {
      Check(text == it->second->substr(0, ItemSize(*item) - 1), "a field read is its stored text, cut to its item");
    }
  }
  // The copies in printer data of the plain ones (fields 1 to 11 keep one) read back to the items
  // they were saved from.
  const std::uint32_t plain = JobCodePlainFields(StoredMask());
  std::map<int, std::u16string> saved;
  for (const JobCodeField& row : kJobCodeFieldTable)
    if ((plain & row.mask) && row.field <= 11 && ItemFind(context, JobCodeFieldItem(row.field)))
      saved[JobCodeFieldItem(row.field)] = ItemWide(context, JobCodeFieldItem(row.field));
  JobCodeSaveItems(context, plain);
  for (const auto& [id, text] : saved) ItemDescSetString(context, ItemFind(context, id), u"#");
  JobCodeLoadItems(context, plain);
  for (const auto& [id, text] : saved)
    Check(ItemWide(context, id) == text, "an item's printer-data copy reads back to the item it was saved from");

  // One field read for a caller with only the printer: answered exactly when the store holds a
  // value, cut to the field's capacity and ended inside it, nothing written past it.
  for (DWORD field : touched) {
    const DWORD capacity = JobCodeFieldCapacity(field);
    std::u16string buffer(capacity / 2 + 8, u'\xA5A5');
    const std::optional<std::u16string> stored = session.Text(field);
    const int answered = JobCodeReadFieldOnce(fixture.printer, field, jobcode::kValueText, buffer.data());
    if (stored && !stored->empty()) Check(answered == 1, "a field the store holds is answered once");
    for (std::size_t i = capacity / 2; i < buffer.size(); ++i)
      Check(buffer[i] == u'\xA5A5', "a field read once writes nothing past its capacity");
    if (!answered) {
      Check(buffer[0] == u'\xA5A5', "a field not answered leaves the buffer untouched");
      continue;
    }
    Check(buffer[capacity / 2 - 1] == u'\0', "a field read once is ended inside its capacity");
    Check(std::u16string(buffer.c_str()) == stored.value_or(u"").substr(0, capacity / 2 - 1),
          "a field read once is its stored text, cut to the capacity");
  }

  for (DWORD field : touched) session.Delete(field);
  fixture.fixed->Restore();
  return 0;
}
