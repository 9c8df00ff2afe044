// The job-code library of the driver package: hands out the function tables of interface versions
// 517 and 642 (the cipher, cipher.h), opens a session per printer and keeps each printer's fields in its store (field_store.h).
// Every call is noted in a log that tests and tools read through OrvJcCallLog; the log names
// fields and sizes, never a value.
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "../call_log.h"
#include "cipher.h"
#include "clients/job_code_interface.h"
#include "field_store.h"
#include "winsim/export.h"
#include "winsim/win32.h"

namespace {

namespace jc = zema::jobcode;

// What an out-of-contract library claims in the test switch "OversizedField".
constexpr DWORD kOversizedBytes = 0x100000;
// A mask of two bits. GetField compares the masked flags with the whole mask, so a session holding
// only 1 or only 2 starts no card login.
constexpr DWORD kFlagCardLogin = 3;

// The printer name is what the field store is keyed by, so two sessions on one printer see the
// same values; the flags belong to the single session and begin at 0.
struct Session {
  std::u16string printer;
  DWORD flags = 0;
};

// The lock guards the session map and the handle counter. The log brings its own lock, so it can
// be written and read without this one.
struct State {
  std::recursive_mutex lock;
  std::map<jc::Session, Session> sessions;
  // Counts up and never steps back, so the handle of a closed session is not handed out again and
  // later calls with it find nothing.
  jc::Session next_session = 0x4A43000000000001ull;
  standin::CallLog log;
};

// Lives with the process: the library is never unmapped (see its build file).
State& Shared() {
  static State state;
  return state;
}

void Note(State& state, const std::string& line) { state.log.Note(line); }

// Works per UTF-16 unit: u"Büro" becomes "B?ro", and a character stored as a surrogate pair
// becomes two question marks.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// The pointer leads into the map and holds until that session is erased, so callers use it only
// while they hold the state lock.
Session* Find(State& state, jc::Session handle) {
  auto it = state.sessions.find(handle);
  return it == state.sessions.end() ? nullptr : &it->second;
}

// Zeroes the caller's handle before the other checks, so a refused open leaves 0 there. The switch
// is read afresh at each open and its value is the answer itself: 5 in "RefuseSession" makes the
// call return 5.
DWORD WINAPI OpenSession(const char16_t* printer, jc::Session* session) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  if (!session) return ERROR_INVALID_PARAMETER;
  *session = 0;
  if (!printer || !*printer) return ERROR_INVALID_PRINTER_NAME;
  if (const DWORD refused = orvjc::Switch(u"RefuseSession")) {
    Note(state, "open refused");
    return refused;
  }
  const jc::Session handle = state.next_session++;
  state.sessions[handle].printer = printer;
  *session = handle;
  Note(state, "open printer=" + Narrow(printer));
  return 0;
}

// Drops the session with its flags. Stored fields stay, since they belong to the printer, and the
// log gets its line for an unknown handle too.
DWORD WINAPI CloseSession(jc::Session session) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  const bool known = state.sessions.erase(session) != 0;
  Note(state, "close");
  return known ? 0 : ERROR_INVALID_HANDLE;
}

// Meant for two calls: a null buffer yields the size, a second call the bytes. The text "ABC"
// needs (3 + 1) * 2 = 8 bytes; a buffer of 6 gets ERROR_MORE_DATA with 8 in `needed`.
DWORD WINAPI GetField(jc::Session handle, DWORD field, DWORD kind, void* buffer, DWORD size, DWORD* needed) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  if (needed) *needed = 0;
  Session* session = Find(state, handle);
  if (!session) return ERROR_INVALID_HANDLE;
  Note(state, "get field=" + std::to_string(field) + " size=" + std::to_string(size));
  // The size-only ask for the user name while flags 3 are set starts a card login.
  if (field == 9 && !buffer && (session->flags & kFlagCardLogin) == kFlagCardLogin) Note(state, "card login");
  const orvjc::FieldKind field_kind = orvjc::KindOf(field);
  if (field_kind == orvjc::FieldKind::Unknown) return orvjc::kUnknownField;
  std::optional<orvjc::Value> value;
  if (const DWORD failed = orvjc::Read(session->printer, field, &value)) return failed;
  // Read answers 0 both for a value and for none; only the empty optional tells them apart, and it
  // gets its own code here so that it differs from an empty result.
  if (!value) return jc::kNoValue;
  DWORD bytes = 0;
  const void* data = nullptr;
  // The type actually stored decides, not the field's declared kind: a text found under number
  // field 258 and asked for as a number is refused.
  if (kind == jc::kValueNumber) {
    if (!value->is_number) return ERROR_INVALID_DATATYPE;
    bytes = sizeof(DWORD);
    data = &value->number;
  } else if (kind == jc::kValueText) {
    if (value->is_number) return ERROR_INVALID_DATATYPE;
    bytes = static_cast<DWORD>((value->text.size() + 1) * sizeof(char16_t));
    data = value->text.c_str();
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  const DWORD oversized = orvjc::Switch(u"OversizedField");
  // Raised before `needed` is filled, so the size-only ask succeeds and reports 1048576 bytes.
  if (oversized == 1) bytes = kOversizedBytes;
  if (needed) *needed = bytes;
  if (!buffer) return 0;
  // With switch value 1 every buffer is refused, however large, because `data` holds fewer bytes
  // than `bytes` now claims and the copy would run past its end.
  if (oversized == 1 || size < bytes) return ERROR_MORE_DATA;
  std::memcpy(buffer, data, bytes);
  // Only the reported count is inflated; the copy above stayed within the buffer. A buffer of 8
  // bytes is reported as 10 written.
  if (oversized == 2 && needed) *needed = size + 2;
  return 0;
}

DWORD WINAPI SetField(jc::Session handle, DWORD field, DWORD kind, const void* data, DWORD size) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  Session* session = Find(state, handle);
  if (!session) return ERROR_INVALID_HANDLE;
  Note(state, "set field=" + std::to_string(field) + " size=" + std::to_string(size));
  const orvjc::FieldKind field_kind = orvjc::KindOf(field);
  if (field_kind == orvjc::FieldKind::Unknown) return orvjc::kUnknownField;
  // Null data passes only with size 0. As a number that then fails the size check, so the copy
  // below never reads null; as a text it is empty and deletes the field.
  if ((!data && size) || size > jc::kLargestValueBytes) return ERROR_INVALID_PARAMETER;
  orvjc::Value value;
  if (kind == jc::kValueNumber) {
    if (field_kind != orvjc::FieldKind::Number || size != sizeof(DWORD)) return ERROR_INVALID_DATATYPE;
    std::memcpy(&value.number, data, sizeof(DWORD));
    value.is_number = true;
  } else if (kind == jc::kValueText) {
    if (field_kind != orvjc::FieldKind::Text) return ERROR_INVALID_DATATYPE;
    // The text ends at its first zero or at the end of the bytes given, whichever comes first.
    const DWORD chars = size / sizeof(char16_t);
    // Whole characters only: 7 bytes give 3 characters and the odd byte is ignored. Each is copied
    // out bytewise, so the caller's data needs no alignment.
    for (DWORD i = 0; i < chars; ++i) {
      char16_t c;
      std::memcpy(&c, static_cast<const BYTE*>(data) + i * sizeof(char16_t), sizeof c);
      if (!c) break;
      value.text.push_back(c);
    }
    // An empty text leaves nothing stored.
    if (value.text.empty()) return orvjc::Remove(session->printer, field);
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  const DWORD result = orvjc::Write(session->printer, field, value);
  // Has to follow Write, which still reads the text. The volatile pointer keeps the compiler from
  // dropping stores to a string that is about to be destroyed.
  volatile char16_t* wipe = value.text.data();
  for (std::size_t i = 0; i < value.text.size(); ++i) wipe[i] = 0;
  return result;
}

// Deleting a field that has no value answers 0, so a repeated delete succeeds; an unknown field
// gets the store's own code.
DWORD WINAPI DeleteField(jc::Session handle, DWORD field) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  Session* session = Find(state, handle);
  if (!session) return ERROR_INVALID_HANDLE;
  Note(state, "delete field=" + std::to_string(field));
  return orvjc::Remove(session->printer, field);
}

// The record is a 4-byte size, then two 16-bit language ids at offsets 4 and 6. The size is
// checked before the ids are read. The session keeps nothing of it; the log line is the only
// effect.
DWORD WINAPI SetProperty(jc::Session handle, DWORD property, const void* record) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  if (!Find(state, handle)) return ERROR_INVALID_HANDLE;
  if (property != jc::kPropertyLanguage || !record) return ERROR_INVALID_PARAMETER;
  DWORD size = 0;
  std::uint16_t primary = 0, sub_language = 0;
  std::memcpy(&size, record, 4);
  if (size != jc::kLanguageRecordSize) return ERROR_INVALID_PARAMETER;
  std::memcpy(&primary, static_cast<const BYTE*>(record) + 4, 2);
  std::memcpy(&sub_language, static_cast<const BYTE*>(record) + 6, 2);
  Note(state, "language primary=" + std::to_string(primary) + " sub=" + std::to_string(sub_language));
  return 0;
}

DWORD WINAPI ChangeFlags(jc::Session handle, DWORD set, DWORD clear) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  Session* session = Find(state, handle);
  if (!session) return ERROR_INVALID_HANDLE;
  // Clearing comes last, so a bit named in both arguments ends up off: flags 1 with set 2 and
  // clear 1 become 2.
  session->flags = (session->flags | set) & ~clear;
  Note(state, "flags set=" + std::to_string(set) + " clear=" + std::to_string(clear));
  return 0;
}

DWORD WINAPI QueryAttribute(jc::Session handle, DWORD attribute, DWORD count, DWORD width, void* buffer, DWORD size,
                            DWORD* written) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  if (written) *written = 0;
  if (!Find(state, handle)) return ERROR_INVALID_HANDLE;
  Note(state, "attribute " + std::to_string(attribute));
  if (attribute != jc::kAttributeAuthentication) return orvjc::kUnknownField;
  // Only a single element of four bytes is answered, matching the fixed copy below.
  if (count != 1 || width != 4 || !buffer || size < 4) return ERROR_INVALID_PARAMETER;
  const DWORD value = orvjc::Switch(u"CardAuthentication") ? jc::kCardAuthentication : 0;
  std::memcpy(buffer, &value, 4);
  if (written) *written = 4;
  return 0;
}

// Finds out whether a value exists by really reading it, so a sealed value that does not open
// counts as none, and a failed read is returned with the flags left at 0.
DWORD WINAPI FieldAttributes(jc::Session handle, DWORD field, DWORD* flags) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  if (!flags) return ERROR_INVALID_PARAMETER;
  *flags = 0;
  Session* session = Find(state, handle);
  if (!session) return ERROR_INVALID_HANDLE;
  if (orvjc::KindOf(field) == orvjc::FieldKind::Unknown) return orvjc::kUnknownField;
  std::optional<orvjc::Value> value;
  if (const DWORD failed = orvjc::Read(session->printer, field, &value)) return failed;
  if (value) *flags = jc::kFieldHasValue;
  return 0;
}

}  // namespace

// Takes the log's lock but not the state lock; the cipher calls it while holding a lock of their
// own, and the two never nest this way.
void orvjc::NoteCall(const std::string& line) { Note(Shared(), line); }

// The table's type follows the version asked for; both open with their size and version.
extern "C" WINSIM_API DWORD WINAPI JCGetInterface(WORD version, void** table) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  if (!table) return ERROR_INVALID_PARAMETER;
  *table = nullptr;
  Note(state, "JCGetInterface version=" + std::to_string(version));
  // Checked before the version, so it refuses both tables, while "RefuseCipher" below touches only
  // the cipher's.
  if (const DWORD refused = orvjc::Switch(u"Refuse")) return refused;
  if (version == jc::kCipherInterfaceVersion) {
    if (const DWORD refused = orvjc::Switch(u"RefuseCipher")) return refused;
    *table = orvjc::MakeCipherTable();
    return 0;
  }
  if (version != jc::kInterfaceVersion) return ERROR_NOT_SUPPORTED;
  // Each call allocates a new table, which the caller owns until passing it to JCDisposeInterface.
  auto* made =
      new jc::Interface{sizeof(jc::Interface), version,     OpenSession, CloseSession,   GetField,       SetField,
                        DeleteField,           SetProperty, ChangeFlags, QueryAttribute, FieldAttributes};
  // A table of an older layout: shorter, its last slots missing.
  if (orvjc::Switch(u"ShortTable")) {
    // The size now ends just before the first missing slot. The allocation and the version stay as
    // they were, so disposing of the table works unchanged.
    made->size = offsetof(jc::Interface, query_attribute);
    made->query_attribute = nullptr;
    made->field_attributes = nullptr;
  }
  *table = made;
  return 0;
}

// Reads the version from the second DWORD, which both layouts share, to delete the table as the
// type it was made as; a caller must therefore leave that field alone.
extern "C" WINSIM_API void WINAPI JCDisposeInterface(void* table) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  if (!table) return;
  DWORD version = 0;
  std::memcpy(&version, static_cast<const BYTE*>(table) + sizeof(DWORD), sizeof version);
  Note(state, "JCDisposeInterface version=" + std::to_string(version));
  if (version == jc::kCipherInterfaceVersion)
    delete static_cast<jc::CipherInterface*>(table);
  else
    delete static_cast<jc::Interface*>(table);
}

// The calls made so far, one line each; a null buffer or a buffer too small gets the size.
extern "C" WINSIM_API DWORD WINAPI OrvJcCallLog(char* buffer, DWORD size) { return Shared().log.Copy(buffer, size); }

// Empties only the log; sessions, flags and stored fields remain.
extern "C" WINSIM_API void WINAPI OrvJcClearLog() { Shared().log.Clear(); }
