// Print-method and user status items: the print method of the job with the texts the method
// needs (10), and the user ID alone (26). The texts travel as zero-terminated ANSI strings in
// fixed fields; passwords are decimal digits. Texts the job-code library also keeps are handed
// to it after they are written. Passwords are secrets: a get never answers them, their fields
// stay empty and their field flags clear.
#include <cstring>
#include <string>
#include <string_view>

#include "api/api_errors.h"
#include "api/file_checks.h"
#include "api/job_code_bridge.h"
#include "api/setting_lookups.h"
#include "caps/caps_builders.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/field_checks.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_ids.h"
#include "model/model_values.h"
#include "status/status_items.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "system/services.h"
#include "winsim/win32.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace status_job {

// Field masks of the job-code library.
constexpr std::uint32_t kMaskOwner = 2, kMaskJobPassword = 4, kMaskUser = 8, kMaskDocument = 16,
                        kMaskStoredPassword = 128;
// The capability PasswordLimit asks for the longest password. An answer of 8 rules out version 1
// records in both SetJob and StatusJobGet.
constexpr std::uint32_t kCapsPasswordLength = 83;
constexpr int kMsgStoredCustomPaper = 10075;
// The record size answered for status 26, whatever version is asked. The last version 1 field ends
// at 130 + 260 = 390, rounded up here to a multiple of four.
constexpr std::int32_t kJobRecordV1 = 392;

// One text field of the record: offset, size, flag.
struct TextField {
  // The size counts the terminator, so a size of 9 holds at most 8 characters. The flag is the
  // field's bit in the mask at record offset 8.
  std::uint32_t offset, size, flag;
};
// The fields lie back to back without alignment: kUser ends at 12 + 9 = 21, where kJobShort
// starts, and kPassword10 ends at 468 + 9 = 477. Callers fill records by these offsets, so a
// changed size would break the layout.
constexpr TextField kUser{12, 9, 0x1}, kJobShort{21, 5, 0x2}, kStoredShort{26, 5, 0x4}, kOwner{31, 17, 0x8},
    kDocument{48, 17, 0x10}, kMerge{65, 65, 0x20}, kOverlay{130, 260, 0x40}, kJobLong{390, 9, 0x80},
    kStoredLong{399, 9, 0x100}, kDocument8{408, 17, 0x200}, kDocument9{425, 17, 0x400}, kPassword9{442, 9, 0x800},
    kDocument10{451, 17, 0x1000}, kPassword10{468, 9, 0x2000};
// The first multiple of four after 477, because this field is a uint32 and not text.
constexpr std::uint32_t kSharedOffset = 480, kSharedFlag = 0x4000;
// Field flags a get answers per version, before the secret fields are taken out.
constexpr std::uint32_t kGetFlags[4] = {0x7F, 0x7F, 0x1F9, 0x7FF9};
// The six password fields, 0x2986 together. Taking them out of the table above leaves 0x79 for
// versions 1 and 2 and 0x5679 for version 3. A new password field needs its bit here, or a get
// would flag it.
constexpr std::uint32_t kSecretFlags = 0x2 | 0x4 | 0x80 | 0x100 | 0x800 | 0x2000;

bool Text(const void* record, const TextField& f, std::string* out) { return StatusRecordText(record, f.offset, f.size, out); }
std::string Setting(DriverContext* context, int setting) { return StatusSettingText(context, setting); }

// A mask of 0 keeps the text out of the job-code library, as for the merge file name and the
// overlay path.
void Store(DriverContext* context, int setting, const std::string& text, std::uint32_t mask) {
  StatusSetSettingText(context, setting, text);
  if (mask != 0) DrvJobCodeExport(context, mask);
}

bool AllDigits(const std::string& s) { return SysIsAllDigits(s); }
bool Alnum(const std::string& s) { return SysIsAlphanumeric(s); }
// The length is exact here and does not depend on the printer's limit, unlike LongDigits.
bool FourDigits(const std::string& s) { return s.size() == 4 && AllDigits(s); }
// 4 to `limit` digits.
bool LongDigits(const std::string& s, std::size_t limit) { return s.size() >= 4 && s.size() <= limit && AllDigits(s); }

// One set request. SetJob cuts the flags down to the record's version before CheckMethod and
// StoreMethod read them, so both agree on which fields count. The record stays the caller's
// memory.
struct JobRequest {
  std::uint32_t version, method, flags;
  std::size_t limit;  // longest password the printer takes
  const void* record;
  // Tells that the caller marked the field as filled in, not that its text is well formed; Text
  // still has to find the terminator.
  bool Has(const TextField& f) const { return (flags & f.flag) != 0; }
};

// The user ID of the rules U (`strict` false) and S: given, letters and digits; not given, the one
// the job-code store or the settings hold must not be empty.
bool UserRule(DriverContext* context, const JobRequest& r, bool strict) {
  if (r.Has(kUser)) {
    std::string user;
    // A user that is flagged but empty is refused here and does not fall back to the stored one.
    if (!Text(r.record, kUser, &user) || user.empty()) return false;
    if (Alnum(user)) return true;
    if (strict) StatusSetError(context, kApiErrorBadCharacter);
    return false;
  }
  // The import comes before the read, so that a user ID held by the job-code store counts too.
  DrvJobCodeImport(context, kMaskUser);
  return !Setting(context, item::zdmUserID).empty();
}

// The user rule of methods 0 and 3. An empty user passes and StoreMethod then writes it, which
// clears the stored ID.
bool OptionalUser(const JobRequest& r) {
  if (!r.Has(kUser)) return true;
  std::string user;
  return Text(r.record, kUser, &user) && (user.empty() || Alnum(user));
}

// An absent field passes and an unterminated one fails without an error code. Method 3 passes
// `error` as false, so a quote is refused there without the precise code that methods 8 to 10
// give.
bool NoQuote(const JobRequest& r, const TextField& f, DriverContext* context, bool error) {
  if (!r.Has(f)) return true;
  std::string text;
  if (!Text(r.record, f, &text)) return false;
  if (!DrvApiHasChar(text.c_str(), '"')) return true;
  if (error) StatusSetError(context, kApiErrorBadCharacter);
  return false;
}

// Methods 9 and 10: a password that is empty or 4 to 8 characters, all digits.
bool MethodPassword(DriverContext* context, const JobRequest& r, const TextField& f) {
  if (!r.Has(f)) return true;
  std::string text;
  if (!Text(r.record, f, &text)) return false;
  if (text.empty()) return true;
  if (text.size() < 4 || text.size() > 8) return false;
  // A wrong length fails without a code of its own; the bad-character code is kept for a password
  // of valid length with a non-digit in it.
  if (!AllDigits(text)) return StatusSetError(context, kApiErrorBadCharacter), false;
  return true;
}

bool SharedOffered(DriverContext* context) {
  return DrvApiIsOptionOffered(context, item::zdmSharedPrnData, 0, kOfferedVisible | kOfferedEnabled) != 0;
}

// A value for a setting that is not offered passes unchecked, because StoreMethod skips it under
// the same test. The two conditions have to stay alike, or an unchecked value could be stored.
bool SharedPasses(DriverContext* context, const JobRequest& r) {
  return !(r.flags & kSharedFlag) || !SharedOffered(context) ||
         !StatusValueRefused(context, item::zdmSharedPrnData, static_cast<std::int32_t>(StatusRecordU32(r.record, kSharedOffset)));
}

// Judges the fields the method uses before StoreMethod writes the request. A field that belongs to
// another method is not looked at, even when its flag is set.
bool CheckMethod(DriverContext* context, const JobRequest& r) {
  std::string text;
  switch (r.method) {
    case 0: return OptionalUser(r);
    case 1:
      if (!UserRule(context, r, false)) return false;
      // The short field wins when both password flags are set, and StoreMethod chooses in the same
      // order, so the field stored is the one checked.
      if (r.Has(kJobShort)) return Text(r.record, kJobShort, &text) && FourDigits(text);
      if (r.Has(kJobLong)) return Text(r.record, kJobLong, &text) && LongDigits(text, r.limit);
      DrvJobCodeImport(context, kMaskJobPassword);
      // With neither field given, the password already held must have at least four characters;
      // its digits are not checked again.
      return Setting(context, item::zdmJOBPassword).size() > 3;
    case 2: return UserRule(context, r, false);
    case 3:
      if (!OptionalUser(r)) return false;
      // Here an empty password is accepted, unlike in method 1, and replaces the stored one when
      // it is written.
      if (r.Has(kStoredShort)) {
        if (!Text(r.record, kStoredShort, &text) || !(text.empty() || FourDigits(text))) return false;
      } else if (r.Has(kStoredLong)) {
        if (!Text(r.record, kStoredLong, &text) || !(text.empty() || LongDigits(text, r.limit))) return false;
      }
      return NoQuote(r, kOwner, context, false) && NoQuote(r, kDocument, context, false);
    case 5:
      return !r.Has(kMerge) || (Text(r.record, kMerge, &text) && DrvApiIsValidFileName(text.c_str()));
    case 7:
      // An overlay cannot be chosen while the watermark function is on.
      if (StatusValue(context, item::zdmFuncSelectWaterMark) != 0) return false;
      if (r.Has(kOverlay)) return Text(r.record, kOverlay, &text) && DrvApiIsOptionFilePath(text.c_str());
      // Without a path in the record, the method can still be chosen if an overlay path was stored
      // earlier.
      return !Setting(context, item::wdmOvlPath).empty();
    case 8: return UserRule(context, r, true) && NoQuote(r, kDocument8, context, true);
    case 9:
      return UserRule(context, r, true) && NoQuote(r, kDocument9, context, true) && MethodPassword(context, r, kPassword9) &&
             SharedPasses(context, r);
    case 10:
      return UserRule(context, r, true) && NoQuote(r, kDocument10, context, true) &&
             MethodPassword(context, r, kPassword10) && SharedPasses(context, r);
    // Methods 4, 6 and those above 10 end here, even if the model accepted the value.
    default: return false;
  }
}

// An absent field leaves the setting as it was. The text is not judged again, so CheckMethod must
// cover each field that is passed in here.
void StoreField(DriverContext* context, const JobRequest& r, const TextField& f, int setting, std::uint32_t mask) {
  std::string text;
  if (r.Has(f) && Text(r.record, f, &text)) Store(context, setting, text, mask);
}

// Runs after the checks in SetJob have passed. `overlay` is the path made ready by
// DrvApiPrepareWritablePath, and it is stored in place of the record's own text.
void StoreMethod(DriverContext* context, const JobRequest& r, const char* overlay) {
  const HANDLE printer = context->printer;
  const char16_t* ini = PathGetSettingsIni(context);
  ItemSetValue(context, item::zdmPrnMethod, static_cast<std::int32_t>(r.method));
  PrnDataSaveItem(printer, context, ItemFind(context, item::zdmPrnMethod), ini);
  // Methods 5 and 7 are left out because CheckMethod does not look at their user field.
  const bool user_method = r.method <= 3 || (r.method >= 8 && r.method <= 10);
  if (user_method) StoreField(context, r, kUser, item::zdmUserID, kMaskUser);
  switch (r.method) {
    case 1:
      if (r.Has(kJobShort)) StoreField(context, r, kJobShort, item::zdmJOBPassword, kMaskJobPassword);
      else StoreField(context, r, kJobLong, item::zdmJOBPassword, kMaskJobPassword);
      break;
    case 3:
      if (r.Has(kStoredShort)) StoreField(context, r, kStoredShort, item::zdmStoredPassword, kMaskStoredPassword);
      else StoreField(context, r, kStoredLong, item::zdmStoredPassword, kMaskStoredPassword);
      StoreField(context, r, kOwner, item::zdmOwnerName, kMaskOwner);
      StoreField(context, r, kDocument, item::zdmDocumentName, kMaskDocument);
      break;
    case 5: StoreField(context, r, kMerge, item::zdmMergeFileName, 0); break;
    case 7:
      if (r.Has(kOverlay)) {
        Store(context, item::wdmOvlPath, overlay, 0);
        PrnDataSaveItem(printer, context, ItemFind(context, item::wdmOvlPath), ini);
      }
      break;
    case 8: StoreField(context, r, kDocument8, item::zdmDocumentName, kMaskDocument); break;
    case 9:
    case 10: {
      const bool ten = r.method == 10;
      StoreField(context, r, ten ? kDocument10 : kDocument9, item::zdmDocumentName, kMaskDocument);
      StoreField(context, r, ten ? kPassword10 : kPassword9, item::zdmStoredPassword, kMaskStoredPassword);
      if ((r.flags & kSharedFlag) && SharedOffered(context)) {
        ItemSetValue(context, item::zdmSharedPrnData, static_cast<std::int32_t>(StatusRecordU32(r.record, kSharedOffset)));
        PrnDataSaveItem(printer, context, ItemFind(context, item::zdmSharedPrnData), ini);
      }
      break;
    }
    default: break;
  }
}

// A printer that gives no answer gets a limit of 4, which makes LongDigits accept exactly four
// digits.
std::size_t PasswordLimit(DriverContext* context) {
  const std::int32_t limit = StatusCaps(context, kCapsPasswordLength);
  return limit == -1 || limit == 0 ? 4 : static_cast<std::size_t>(limit);
}

// Checks first and stores last: the version against the password length, the method against the
// model, the paper, the method's fields and the overlay path. A refusal at one of these steps
// returns before StoreMethod runs.
std::int32_t SetJob(DriverContext* context, void* record, std::uint32_t version) {
  JobRequest r{version, StatusRecordU32(record, 4), StatusRecordU32(record, 8), PasswordLimit(context), record};
  // Version 1 has room for four-digit passwords only, so a printer that takes eight digits needs
  // version 2 or later.
  if (r.limit == 8 && version < 2) return -1;
  // Flags of fields the record's version does not have are ignored.
  if (version < 2) r.flags &= ~0x7F80u;
  else if (version < 3) r.flags &= ~0x7E00u;
  const auto method = static_cast<std::int32_t>(r.method);
  if (StatusValueRefused(context, item::zdmPrnMethod, method)) return -1;
  if (method == 3) {
    std::int32_t paper = StatusValue(context, item::zdmOutPaperSize);
    // An output paper that follows the input has no size of its own, so the input paper is the one
    // tested for a custom code.
    if (paper == kStatusSameAsInput) paper = StatusValue(context, item::dmPaperSize);
    if (ItemIsCustomPaperCode(paper) && DrvApiAlertShows(context, item::zdmPrnMethod, kMsgStoredCustomPaper, 3, 1))
      return -1;
  }
  if (!CheckMethod(context, r)) return -1;
  // Stays empty unless method 7 brings a path, which is also the one case in which StoreMethod
  // reads it.
  char overlay[MAX_PATH] = {};
  if (method == 7 && r.Has(kOverlay)) {
    std::string path;
    if (!Text(record, kOverlay, &path) || !DrvApiPrepareWritablePath(path.c_str(), overlay)) return -1;
  }
  StoreMethod(context, r, overlay);
  return 1;
}

// Copies a setting's text into a field when it is non-empty and fits (at most `chars`).
void PutText(void* record, const TextField& f, const std::string& text, std::size_t chars) {
  // A text that is too long is left out whole, not cut short, and its field stays zeroed.
  if (!text.empty() && text.size() <= chars) StatusRecordPutText(record, f.offset, f.size, text);
}

// Needs a record as large as its version demands and a version from 1 to 3, because the version
// indexes kGetFlags.
void GetJob(DriverContext* context, void* record, std::uint32_t version) {
  const char16_t* ini = PathGetSettingsIni(context);
  // The stored method and sharing value are read in first, so the answer follows the settings
  // file.
  IniReadItem(context, ItemFind(context, item::zdmPrnMethod), ini, nullptr, nullptr);
  IniReadItem(context, ItemFind(context, item::zdmSharedPrnData), ini, nullptr, nullptr);
  const std::uint32_t flags = kGetFlags[version] & ~kSecretFlags;
  StatusRecordSetU32(record, 4, static_cast<std::uint32_t>(StatusValue(context, item::zdmPrnMethod)));
  // The flags name the fields this version answers, not those that hold text: a flagged field can
  // still be empty.
  StatusRecordSetU32(record, 8, flags);
  const std::uint32_t size = DrvStatusVersion(10, version).size;
  // Clears from the first text field to the end of this version's record and keeps the 12 bytes of
  // version, method and flags. PutText relies on the zeroes, and the password fields are left with
  // nothing in them.
  std::memset(static_cast<char*>(record) + kUser.offset, 0, size - kUser.offset);
  DrvJobCodeImport(context, kMaskUser);
  PutText(record, kUser, Setting(context, item::zdmUserID), 8);
  DrvJobCodeImport(context, kMaskOwner);
  PutText(record, kOwner, Setting(context, item::zdmOwnerName), 16);
  DrvJobCodeImport(context, kMaskDocument);
  const std::string document = Setting(context, item::zdmDocumentName);
  PutText(record, kDocument, document, 16);
  PutText(record, kMerge, Setting(context, item::zdmMergeFileName), 64);
  PutText(record, kOverlay, Setting(context, item::wdmOvlPath), 259);
  // These fields lie beyond the end of smaller records, so writing them for version 1 or 2 would
  // overrun the caller's buffer.
  if (version >= 3) {
    for (const TextField& f : {kDocument8, kDocument9, kDocument10}) PutText(record, f, document, 16);
    if (flags & kSharedFlag)
      StatusRecordSetU32(record, kSharedOffset,
                         static_cast<std::uint32_t>(StatusValue(context, item::zdmSharedPrnData)));
  }
}

}  // namespace status_job

std::int32_t StatusJobSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_job;
  if (number == 26) {
    std::string user;
    // Status 26 reads the user field without looking at the flags, and an empty text clears the
    // user ID.
    if (!Text(record, kUser, &user) || !(user.empty() || Alnum(user))) return -1;
    const std::int32_t method = StatusValue(context, item::zdmPrnMethod);
    // Methods 1 and 2 cannot do without a user, so the ID may not be cleared while one of them is
    // active.
    if (user.empty() && (method == 1 || method == 2)) return -1;
    Store(context, item::zdmUserID, user, kMaskUser);
    return 1;
  }
  const std::uint32_t version = StatusSetVersion(number, record);
  if (!StatusVersionAllowed(number, version)) return -1;
  return SetJob(context, record, version);
}

std::int32_t StatusJobVerify(DriverContext* context, std::uint32_t, void* record, void*, std::int32_t) {
  // Only the method is compared; texts that were stored are not read back.
  return StatusValue(context, item::zdmPrnMethod) == static_cast<std::int32_t>(StatusRecordU32(record, 4)) ? 1 : -1;
}

std::int32_t StatusJobGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t version) {
  using namespace status_job;
  if (number == 26) {
    if (!record) return kJobRecordV1;
    StatusRecordSetU32(record, 8, 0);
    std::memset(static_cast<char*>(record) + kUser.offset, 0, kUser.size);
    DrvJobCodeImport(context, kMaskUser);
    const std::string user = Setting(context, item::zdmUserID);
    // A user ID longer than 8 characters is answered like none at all, with the field empty and
    // its flag clear.
    if (!user.empty() && user.size() <= 8) {
      PutText(record, kUser, user, 8);
      StatusRecordSetU32(record, 8, kUser.flag);
    }
    return kJobRecordV1;
  }
  // Version 0 is refused by name, and version 1 is refused where passwords have eight digits, just
  // as SetJob does.
  if (!StatusVersionAllowed(number, version) || version == 0 || (PasswordLimit(context) == 8 && version < 2))
    return StatusSetError(context, kApiErrorRecordLevel), -1;
  // Without a record the call only asks how large a buffer this version needs.
  if (record) GetJob(context, record, version);
  return static_cast<std::int32_t>(DrvStatusVersion(number, version).size);
}

}  // namespace zema
