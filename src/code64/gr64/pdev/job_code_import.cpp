// The job-code import of document start. The library is bound for the one import (by full path
// from the driver folder), both tables negotiated, a session opened on the printer's server-side
// name, the fields read in table order into their items, and everything closed and unbound
// again. Every buffer that held a value is wiped before it goes; no value is logged.
#include "pdev/job_code_import.h"

#include <cstring>

#include "clients/export_as.h"
#include "clients/job_code_client.h"
#include "clients/job_code_fields.h"
#include "clients/job_code_interface.h"
#include "clients/job_code_services.h"
#include "clients/wiped_buffer.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "library/switches.h"
#include "modules/build_features.h"
#include "storage/paths.h"
#include "system/memory.h"
#include "system/services.h"
#include "winsim/security.h"
#include "winsim/spooler.h"
#include "winsim/text.h"

namespace zema::gr {
namespace {

namespace jc = jobcode;

// The system option word has bit 1 in every build: the printer may log users in by card.
constexpr DWORD kSysOptionWord = 0x2;
constexpr DWORD kOptionCardLogin = 0x2;
// Session flag 2: the card login of the printer owns the authentication texts while it is set.
constexpr DWORD kSessionCardLogin = 2;
constexpr DWORD kFieldJobPassword = 3;
constexpr DWORD kFieldStoredPassword = 8;
constexpr DWORD kFieldAuthUser = 9;
constexpr DWORD kFieldAuthPassword = 10;
constexpr DWORD kFieldAuthKey = 11;
constexpr DWORD kStoredTextBytes = 512;
constexpr DWORD kCredentialChars = 129;
constexpr DWORD kPasswordBytes = 257;
// A card login takes texts of fewer bytes than this (the reported size less the terminator).
constexpr long kCardTextLimit = 258;
constexpr DWORD kUserNameChars = 257;
constexpr int kPrinterNameChars = 261;

// The wide buffer each imported field is read into; its ANSI text takes half of it.
struct ImportWidth {
  DWORD field;
  DWORD wide_bytes;
};
constexpr ImportWidth kWidths[] = {{1, 18},  {2, 34}, {3, 18},  {4, 18},   {5, 34},
                                   {8, 18},  {16, 66}, {9, 258}, {10, 386}, {11, 66}};

DWORD WideBytesOf(DWORD field) {
  for (const ImportWidth& row : kWidths)
    if (row.field == field) return row.wide_bytes;
  return 0;
}

bool IsPasswordField(DWORD field) { return field == kFieldJobPassword || field == kFieldStoredPassword; }

bool CipherIsSound(const jc::CipherInterface* table) {
  return table && table->size >= sizeof(jc::CipherInterface) && table->open && table->close && table->set_parameter &&
         table->transform;
}

// The library bound for one import: the job-code table, the cipher table and the session, given
// back in the reverse order when the import ends, however it ends.
class ImportBinding {
 public:
  ~ImportBinding() {
    if (client_.iface && session_) client_.iface->close_session(session_);
    if (cipher_ && client_.dispose_interface) ExportAs<jc::DisposeInterfaceFn>(client_.dispose_interface)(cipher_);
    JobCodeUnbind(&client_, nullptr);
  }
  // Loads, looks up and negotiates the job-code table; then the cipher table where the
  // passwords need it. Either refused ends the import.
  bool Bind(HANDLE printer) {
    char16_t path[MAX_PATH] = {};
    if (!PathDriverFileOf(printer, path, jc::kLibraryFileName) || !path[0]) return false;
    if (JobCodeBindFile(&client_, path) != 0 || !client_.iface) return false;
    if (client_.version < jc::kInterfaceVersion || !(IsFeatureLevel(0) || JobCodeWidePasswords())) return true;
    void* table = nullptr;
    const DWORD answer = ExportAs<jc::GetInterfaceFn>(client_.get_interface)(jc::kCipherInterfaceVersion, &table);
    if (answer != 0) return false;
    cipher_ = static_cast<jc::CipherInterface*>(table);
    return CipherIsSound(cipher_);
  }
  bool OpenSession(const char16_t* printer_name) {
    jc::Session session = 0;
    if (client_.iface->open_session(printer_name, &session) != 0 || !session) return false;
    session_ = session;
    return true;
  }
  const jc::Interface* table() const { return client_.iface; }
  const jc::CipherInterface* cipher() const { return cipher_; }
  jc::Session session() const { return session_; }
  WORD version() const { return client_.version; }

 private:
  JobCodeClientState client_{};
  jc::CipherInterface* cipher_ = nullptr;
  jc::Session session_ = 0;
};

// The job's owner unless it is missing or "UNKNOWN", else the logged-on user. Only its being
// there matters: the name is not passed to the library.
bool HasUserName(HANDLE printer, DWORD job_id) {
  DWORD needed = 0;
  GetJobW(printer, job_id, 1, nullptr, 0, &needed);
  if (needed >= sizeof(JOB_INFO_1W)) {
    if (auto* job = static_cast<JOB_INFO_1W*>(MemAllocZero(needed))) {
      const bool owner = GetJobW(printer, job_id, 1, reinterpret_cast<LPBYTE>(job), needed, &needed) &&
                         job->pUserName && job->pUserName[0] &&
                         SysWideView(job->pUserName) != std::u16string_view(u"UNKNOWN");
      MemFree(job);
      if (owner) return true;
    }
  }
  char16_t user[kUserNameChars] = {};
  DWORD chars = kUserNameChars - 1;
  return GetUserNameW(user, &chars) && user[0];
}

// The two-call get of a text into `wide` (terminated at its last character); a longer value is
// read whole into a block of its own and cut. `reported` gets the size the library answered.
bool ReadWide(const ImportBinding& binding, DWORD field, WipedBuffer& wide, DWORD* reported) {
  const jc::Interface& table = *binding.table();
  DWORD needed = 0;
  const DWORD asked = table.get_field(binding.session(), field, jc::kValueText, nullptr, 0, &needed);
  *reported = needed;
  if (asked == jc::kNoValue || needed == 0 || (asked != 0 && asked != jc::kUnknownField)) return false;
  if (needed > jc::kLargestValueBytes || !wide.ok()) return false;
  WipedBuffer block(needed > wide.size() ? needed : 0);
  if (needed > wide.size() && !block.ok()) return false;
  WipedBuffer& target = block.ok() ? block : wide;
  DWORD written = 0;
  const DWORD got = table.get_field(binding.session(), field, jc::kValueText, target.bytes(), target.size(), &written);
  if ((got != 0 && got != jc::kUnknownField) || written > target.size()) return false;
  if (block.ok()) std::memcpy(wide.bytes(), block.bytes(), wide.size());
  wide.Terminate();
  return true;
}

// The field fetched and converted to ANSI into `ansi` (half the wide buffer's size, terminated).
bool FetchFieldAnsi(const ImportBinding& binding, DWORD field, DWORD wide_bytes, WipedBuffer& ansi, DWORD* reported) {
  WipedBuffer wide(wide_bytes);
  if (!ReadWide(binding, field, wide, reported) || !ansi.ok()) return false;
  SysWideToAnsi(ansi.ansi(), wide.text(), static_cast<int>(ansi.size() - 1));
  return true;
}

// A stored text read whole (the store's attribute says whether there is one), into 512 bytes.
bool ReadStoredText(const ImportBinding& binding, DWORD field, WipedBuffer& wide) {
  DWORD flags = 0;
  if (binding.table()->field_attributes(binding.session(), field, &flags) != 0 || !(flags & jc::kFieldHasValue))
    return false;
  DWORD reported = 0;
  return ReadWide(binding, field, wide, &reported);
}

// One cipher context of `mode`: the parameter where one is given, the two-call transform of
// `input` and the close. The result's bytes, at most `out`'s size, go into `out`; its length,
// or 0 when a call failed (then `out` stays zero).
DWORD CipherRun(const jc::CipherInterface& cipher, DWORD mode, const jc::CipherCredentials* credentials,
                const std::uint8_t* input, DWORD input_length, WipedBuffer& out) {
  jc::CipherContext context = 0;
  if (cipher.open(mode, &context) != 0) return 0;
  DWORD length = 0;
  bool ok = !credentials ||
            cipher.set_parameter(context, jc::kCipherParameterCredentials, credentials, sizeof *credentials) == 0;
  ok = ok && cipher.transform(context, input, input_length, nullptr, 0, &length) == 0 && length > 0 &&
       length <= jc::kLargestValueBytes;
  WipedBuffer result(ok ? length + 1 : 0);
  DWORD written = 0;
  ok = ok && result.ok() &&
       cipher.transform(context, input, input_length, result.bytes(), length + 1, &written) == 0 && written <= length;
  cipher.close(context);
  if (!ok || !out.ok()) return 0;
  const DWORD kept = written < out.size() ? written : out.size();
  std::memcpy(out.bytes(), result.bytes(), kept);
  return kept;
}

// The stored password's bytes through a store-form context and then a context of the item's
// form, into `out` (at most 256 bytes and a terminator). False when a step failed; `out` is
// then all zero.
bool DecodeStored(const ImportBinding& binding, DWORD field, DWORD mode, const jc::CipherCredentials* credentials,
                  WipedBuffer& out) {
  if (!binding.cipher() || !out.ok()) return false;
  WipedBuffer wide(kStoredTextBytes);
  WipedBuffer ansi(kStoredTextBytes);
  if (!wide.ok() || !ansi.ok()) return false;
  ReadStoredText(binding, field, wide);
  SysWideToAnsi(ansi.ansi(), wide.text(), static_cast<int>(ansi.size() - 1));
  const auto length = static_cast<DWORD>(std::strlen(ansi.ansi()));
  if (length == 0) return true;  // nothing stored: an empty password
  WipedBuffer exchange(kStoredTextBytes);
  const DWORD exchanged = CipherRun(*binding.cipher(), mode, credentials, ansi.bytes(), length, exchange);
  if (!exchanged) return false;
  WipedBuffer plain(kPasswordBytes - 1);
  if (!CipherRun(*binding.cipher(), jc::kCipherToItem, nullptr, exchange.bytes(), exchanged, plain)) return false;
  std::memcpy(out.bytes(), plain.bytes(), plain.size());
  return true;
}

// The authentication password: mode 2 (with the stored user name and network key) when the
// printer keeps it in the secure form, else mode 4.
void DecodeAuthPassword(const ImportBinding& binding, HANDLE printer, WipedBuffer& out) {
  DWORD secure = 0, type = 0, needed = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"AuthenticationSecureMode"), &type, reinterpret_cast<LPBYTE>(&secure),
                      sizeof secure, &needed) != ERROR_SUCCESS)
    secure = 0;
  if (!(secure & 1)) {
    DecodeStored(binding, kFieldAuthPassword, jc::kCipherStore, nullptr, out);
    return;
  }
  WipedBuffer user(kStoredTextBytes), key(kStoredTextBytes);
  if (!user.ok() || !key.ok()) return;
  ReadStoredText(binding, kFieldAuthUser, user);
  ReadStoredText(binding, kFieldAuthKey, key);
  user.text()[kCredentialChars - 1] = u'\0';
  key.text()[kCredentialChars - 1] = u'\0';
  const jc::CipherCredentials credentials{user.text(), key.text()};
  if (!DecodeStored(binding, kFieldAuthPassword, jc::kCipherSecureStore, &credentials, out))
    std::memset(out.bytes(), 0, out.size());
}

// A text into its item: a zeroed buffer of the item's size, the text cut to leave its terminator.
void StoreText(DriverContext* context, int id, const char* text) {
  ModelItem* item = ItemFind(context, id);
  if (!item || ItemSize(*item) == 0) return;
  WipedBuffer bytes(ItemSize(*item));
  if (!bytes.ok()) return;
  const std::size_t length = strnlen(text, bytes.size() - 1);
  std::memcpy(bytes.bytes(), text, length);
  ItemDescSetValue(context, item, reinterpret_cast<ItemValue>(bytes.bytes()));
}

void ImportFields(DriverContext* context, HANDLE printer, const ImportBinding& binding, std::uint32_t mask,
                  bool card) {
  const bool wide_passwords = JobCodeWidePasswords();
  bool user_imported = false;
  for (const JobCodeField& row : kJobCodeFieldTable) {
    const DWORD field = row.field;
    const DWORD wide_bytes = WideBytesOf(field);
    if (!(mask & row.mask) || !wide_bytes) continue;
    const bool authentication = field == kFieldAuthUser || field == kFieldAuthPassword || field == kFieldAuthKey;
    if (authentication && !IsFeatureLevel(0)) continue;
    if (IsPasswordField(field) && wide_passwords) JobCodeClearItem(context, field);
    if (card && (field == kFieldAuthUser || field == kFieldAuthPassword)) {
      JobCodeClearItem(context, field);
      if (field == kFieldAuthPassword && !user_imported) continue;
    }
    WipedBuffer ansi(wide_bytes / 2);
    DWORD reported = 0;
    if (!FetchFieldAnsi(binding, field, wide_bytes, ansi, &reported)) continue;
    if (card && (field == kFieldAuthUser || field == kFieldAuthPassword) &&
        (!JobCodeTextAcceptable(ansi.ansi(), field) || static_cast<long>(reported) - 2 >= kCardTextLimit)) {
      if (field == kFieldAuthPassword) JobCodeClearItem(context, kFieldAuthUser);
      continue;
    }
    const int target = JobCodeFieldJobItem(field);
    if ((IsPasswordField(field) && wide_passwords) || field == kFieldAuthPassword) {
      WipedBuffer decoded(kPasswordBytes);
      if (!decoded.ok()) continue;
      if (field == kFieldAuthPassword)
        DecodeAuthPassword(binding, printer, decoded);
      else if (!DecodeStored(binding, field, jc::kCipherStore, nullptr, decoded))
        std::memset(decoded.bytes(), 0, decoded.size());
      decoded.bytes()[kPasswordBytes - 1] = 0;
      StoreText(context, target, decoded.ansi());
    } else {
      StoreText(context, target, ansi.ansi());
    }
    if (field == kFieldAuthUser && card) user_imported = true;
  }
}

}  // namespace

bool JobCodeTextAcceptable(const char* text, DWORD field) {
  if (!text) return true;
  for (const auto* at = reinterpret_cast<const unsigned char*>(text); *at; ++at) {
    if (field == kFieldAuthUser && IsDBCSLeadByte(*at)) return false;
    if (!ItemIsTextCharAllowed(*at, field == kFieldAuthUser ? 1 : 2)) return false;
  }
  return true;
}

int JobCodeImport(DriverContext* context, HANDLE printer, DWORD job_id, std::uint32_t mask) {
  if (!context || !printer) return 0;
  auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  if (!info) return 0;
  char16_t name[kPrinterNameChars] = {};
  PathGetInfoServerPrinterName(printer, name, kPrinterNameChars, info);
  MemFree(info);
  ImportBinding binding;
  if (!binding.Bind(printer) || !HasUserName(printer, job_id)) return 0;
  if (!name[0] || !binding.OpenSession(name)) return 0;
  const bool card = (kSysOptionWord & kOptionCardLogin) && IsFeatureLevel(0) &&
                    ItemGetValue(context, item::zdmPrnFuncAuthenticationMode, nullptr) != 0 &&
                    binding.version() >= jc::kInterfaceVersion &&
                    (JobCodeGetAuthFlags(binding.table(), binding.session()) & jc::kCardAuthentication);
  if (card) JobCodeSetSessionFlags(binding.table(), binding.session(), kSessionCardLogin, 0);
  ImportFields(context, printer, binding, mask, card);
  if (card) JobCodeSetSessionFlags(binding.table(), binding.session(), 0, kSessionCardLogin);
  return 1;
}

int JobCodeImportAtStartDoc(DriverContext* context, HANDLE printer, DWORD job_id) {
  if (ModelUsesCommonFeatures()) JobCodeImport(context, printer, job_id, kJobCodeImportFields);
  return 1;
}

}  // namespace zema::gr
