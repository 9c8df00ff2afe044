#include "resolve/constraint_object.h"

#include <cstring>
#include <new>

#include "clients/bidi_client.h"
#include "clients/job_code_once.h"
#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/context_parts.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "system/memory.h"
#include "winsim/spooler.h"

namespace zema {
namespace {

constexpr DWORD kUserCodeField = 1, kJobCodeText = 1;
constexpr int kUserCodeChars = 9;

// Whether the device's answers kept for the printer are current: the shared INI's entry whenever
// it holds one (an entry of 0 marks them stale even where the printer data still says 1), else
// the printer data.
bool BidiFlagOn(ConstraintObject* object) { return BidiIsStateCurrent(object->context); }

// A copy of `from` with its NUL in `*copy`; none for an empty text. False when memory runs out.
bool CopyText(std::string_view from, char** copy) {
  *copy = nullptr;
  if (from.empty()) return true;
  *copy = static_cast<char*>(MemAllocZero(from.size() + 1));
  if (*copy == nullptr) return false;
  std::memcpy(*copy, from.data(), from.size());
  return true;
}

void TakeText(char** text, uint32_t* length, char* copy, std::string_view from) {
  MemFree(*text);
  *text = copy;
  *length = copy != nullptr ? static_cast<uint32_t>(from.size() + 1) : 0;
}

// Replaces `*text` by a copy of `from` with its NUL; an empty `from` leaves no text.
int ReplaceText(char** text, uint32_t* length, std::string_view from) {
  char* copy = nullptr;
  if (!CopyText(from, &copy)) return -1;
  TakeText(text, length, copy, from);
  return 0;
}

// What every open of the object's context does after the context is there: the bidirectional
// state and the job-code library's file (found again by a cold open; a restored context's stored
// settings and printer records are still those they were read from) and the user code, which the
// job-code store keeps apart from them, read every time.
int FinishOpen(ConstraintObject* object, bool query, bool restored) {
  if (!restored) {
    object->opened_bidi = BidiFlagOn(object);
    JobCodeLibraryOf(object->printer, object->job_code_library);
  }
  if (object->opened_bidi) {
    ContextSetBidiQueriedOn(object->context);
  } else if (query) {
    BidiUpdateSilent(object->context);
  } else {
    ContextSetBidiQueriedOff(object->context);
  }
  // The printer's user code from the job-code store, kept in the context's memory only.
  char16_t code[kUserCodeChars] = {};
  if (JobCodeReadFieldFrom(object->printer, object->job_code_library, kUserCodeField, kJobCodeText, code) != 0) {
    if (ModelItem* item = ItemFind(object->context, item::zdmUserCode)) ItemDescSetString(object->context, item, code);
  }
  for (volatile char16_t& c : code) c = u'\0';
  return 0;
}

// Puts the object's context back as its last cold open made it, when the stored settings still
// stand as that open read them; false (nothing changed) otherwise.
bool RestoreOpenedContext(ConstraintObject* object) {
  if (object->context == nullptr || !object->opened.known) return false;
  if (!(SettingsStampTake(object->context) == object->opened)) return false;
  return ContextRestoreFreshState(object->context) != 0;
}

}  // namespace

ConstraintObject* ConstraintObjectCreate(const char16_t* printer_name) {
  if (printer_name == nullptr) return nullptr;
  void* block = MemAllocZero(sizeof(ConstraintObject));
  if (block == nullptr) return nullptr;
  auto* object = new (block) ConstraintObject{};
  if (!OpenPrinterW(const_cast<LPWSTR>(printer_name), &object->printer, nullptr) || object->printer == nullptr ||
      ConstraintObjectOpenContext(object, true) != 0) {
    ConstraintObjectDestroy(object);
    return nullptr;
  }
  object->setting_count = kPjlRecordedCount;
  object->recorded_flags = static_cast<uint8_t*>(MemAllocZero(kPjlRecordedCount));
  object->recorded_values = static_cast<int32_t*>(MemAllocZero(kPjlRecordedCount * sizeof(int32_t)));
  if (object->recorded_flags == nullptr || object->recorded_values == nullptr) {
    ConstraintObjectDestroy(object);
    return nullptr;
  }
  return object;
}

void ConstraintObjectDestroy(ConstraintObject* object) {
  if (object == nullptr) return;
  ConstraintObjectReset(object, false);
  MemFree(object->recorded_flags);
  MemFree(object->recorded_values);
  if (object->context != nullptr) {
    ContextClose(object->context);
    ContextCachePurge(1);
  }
  if (object->printer != nullptr) ClosePrinter(object->printer);
  MemFree(object);
}

int ConstraintObjectOpenContext(ConstraintObject* object, bool query) {
  if (object == nullptr) return -1;
  if (!query && RestoreOpenedContext(object)) return FinishOpen(object, query, true);
  // The stamp is taken before the settings are read, so a write that meets the open is seen as
  // a change by the next call. The first open has no context to take it with, and leaves none:
  // the object's next start-over opens cold once more.
  SettingsStamp before;
  if (object->context != nullptr) {
    before = SettingsStampTake(object->context);
    ContextClose(object->context);
    object->context = nullptr;
    ContextCachePurge(1);
  }
  object->opened = SettingsStamp{};
  // The caller kind keeps this API's contexts apart from the others' in the context cache.
  object->context = ContextOpen(object->printer, object->printer, kClassConstraintApi);
  if (object->context == nullptr) return -1;
  object->opened = before;
  return FinishOpen(object, query, false);
}

int ConstraintObjectReset(ConstraintObject* object, bool reopen) {
  if (object == nullptr) return -1;
  if (object->recorded_flags != nullptr) std::memset(object->recorded_flags, 0, kPjlRecordedCount);
  if (object->recorded_values != nullptr) std::memset(object->recorded_values, 0, kPjlRecordedCount * sizeof(int32_t));
  ReplaceText(&object->change, &object->change_length, {});
  ReplaceText(&object->base, &object->base_length, {});
  return reopen ? ConstraintObjectOpenContext(object, false) : 0;
}

int ConstraintObjectSetTexts(ConstraintObject* object, std::string_view base, std::string_view change) {
  char *base_copy = nullptr, *change_copy = nullptr;
  if (!CopyText(base, &base_copy) || !CopyText(change, &change_copy)) {
    MemFree(base_copy);
    return -1;
  }
  TakeText(&object->base, &object->base_length, base_copy, base);
  TakeText(&object->change, &object->change_length, change_copy, change);
  return 0;
}

void ConstraintObjectDropChange(ConstraintObject* object) { ReplaceText(&object->change, &object->change_length, {}); }

}  // namespace zema
