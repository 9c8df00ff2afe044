// The job-code library's field store and the rendering library's import of it at document start.
// The plain fields live in the user's registry, where any program of the user writes; the secret
// ones come through the library's set call from another program of the package. Whatever a value
// holds (any registry type, any length, any characters), the store reads back a text as it was
// written or as its registry value holds it, a set the library refuses leaves the field as it
// was, and the import puts each held text into its item (cut to the item, ended inside it) while
// a field the store does not hold as text keeps its item.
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
    printer = machine.OpenPrinter();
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

  for (DWORD field : touched) session.Delete(field);
  fixture.fixed->Restore();
  return 0;
}
