// The job-code fields: the per-field read and write on the client's session, the clearing of
// the items and their copies in printer data. Every buffer that held a field's value is wiped
// before it is freed: the values include passwords.
#include "clients/job_code_fields.h"

#include <cstdio>
#include <cstring>

#include "clients/job_code_client.h"
#include "clients/job_code_interface.h"
#include "clients/job_code_services.h"
#include "clients/wiped_buffer.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/secret_items.h"
#include "library/switches.h"
#include "model/model_lookup.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "texts/languages.h"
#include "storage/item_persistence.h"
#include "system/memory.h"

namespace zema {
namespace {

constexpr DWORD kFieldTelLine = 7;
constexpr DWORD kFieldJobPassword = 3;
constexpr DWORD kFieldStoredPassword = 8;
constexpr DWORD kFieldPdl = 256;
constexpr DWORD kFieldDriverVersion = 257;
constexpr DWORD kFieldLanguage = 258;
// Buffer of the number and driver-information texts.
constexpr DWORD kShortBufferBytes = 32;
// Build feature: the wide companions of the two passwords.
constexpr int kFeatureWidePasswords = 14;
// Module event that may rewrite the driver version before it is published.
constexpr int kEventDriverVersion = 57;

struct FieldItem {
  DWORD field;
  int item;
};

// Fields 256, 257 and 258 have no row because JobCodeWriteField makes up their values itself when
// it sends them.
constexpr FieldItem kFieldItems[] = {
    {1, item::zdmUserCode},
    {2, item::zdmOwnerName},
    {3, item::zdmJOBPassword},
    {4, item::zdmUserID},
    {5, item::zdmDocumentName},
    {6, item::zdmTelNo},
    {kFieldTelLine, item::zdmTelLine},
    {8, item::zdmStoredPassword},
    {16, item::wdmBillingCode},
    {9, item::wdmAuthenticationUserName},
    {10, item::wdmAuthenticationPassword},
    {11, item::wdmAuthenticationNetworkKey},
};

bool IsAuthenticationField(DWORD field) { return field >= 9 && field <= 11; }

// Fields 9 to 11 take part only at feature level 0.
bool FieldTakesPart(DWORD field) { return !IsAuthenticationField(field) || IsFeatureLevel(0); }

using FieldBuffer = WipedBuffer;

// Gives the size in bytes of the text buffer for a field and its item through `found`. 0 means
// that the field has no item or the context lacks it, which callers report as an unknown field.
DWORD BufferBytesOf(DriverContext* context, DWORD field, ModelItem** found) {
  *found = nullptr;
  const int id = JobCodeFieldItem(field);
  if (!id) return 0;
  *found = ItemFind(context, id);
  if (!*found) return 0;
  // ItemSize counts bytes, and doubling it gives every byte of a narrow text a 16-bit character:
  // an item of 16 bytes gets a buffer of 32. The telephone line is a number, so its text gets the
  // fixed short buffer instead.
  return field == kFieldTelLine ? kShortBufferBytes : ItemSize(**found) * 2;
}

// Decimal text as the library keeps a number: leading blanks and a sign, digits up to the first
// other character.
std::int32_t ParseDecimal(const char16_t* text) {
  while (*text == u' ' || *text == u'\t') ++text;
  bool negative = false;
  // The sign is stepped over whether it is plus or minus; only a minus sets the flag.
  if (*text == u'+' || *text == u'-') negative = *text++ == u'-';
  std::int64_t value = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    value = value * 10 + (*text - u'0');
    // Clamping after each digit keeps the 64-bit value from overflowing however long the text is.
    // "99999999999" gives 2147483647, and with a minus sign -2147483647.
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

void FormatDecimal(std::int32_t value, char16_t* out, int chars) {
  char text[16] = {};
  // The longest result, "-2147483648", has 11 characters and fits the 16 with its terminator.
  // `out` must have room for at least one character, because the terminator is written in any
  // case.
  std::snprintf(text, sizeof text, "%d", value);
  int i = 0;
  for (; text[i] && i < chars - 1; ++i) out[i] = static_cast<char16_t>(text[i]);
  out[i] = u'\0';
}

void CopyText(char16_t* out, int chars, const char16_t* text) {
  int i = 0;
  for (; text[i] && i < chars - 1; ++i) out[i] = text[i];
  out[i] = u'\0';
}

// Every byte of a text item, so no tail of an older value stays behind.
void EmptyItem(DriverContext* context, int id) {
  ModelItem* item = ItemFind(context, id);
  if (!item) return;
  if (std::uint8_t* bytes = ItemDescGetValuePtr(context, item)) std::memset(bytes, 0, ItemSize(*item));
}

}  // namespace

int JobCodeFieldItem(DWORD field) {
  for (const FieldItem& row : kFieldItems)
    if (row.field == field) return row.item;
  return 0;
}

bool JobCodeWidePasswords() { return SysIsBuildFeatureOn(kFeatureWidePasswords) != 0; }

int JobCodeFieldJobItem(DWORD field) {
  if (JobCodeWidePasswords()) {
    if (field == kFieldJobPassword) return item::wdmJOBPassword;
    if (field == kFieldStoredPassword) return item::wdmStoredPassword;
  }
  return JobCodeFieldItem(field);
}

bool JobCodeFieldIsSecret(DWORD field) {
  const int id = JobCodeFieldItem(field);
  // Fields without an item give id 0 and count as not secret.
  return id && ItemIsSecret(id);
}

// The user code's item is secret and the owner name's is not, so mask 0x3 comes back as 0x2.
std::uint32_t JobCodePlainFields(std::uint32_t mask) {
  for (const JobCodeField& row : kJobCodeFieldTable)
    if (JobCodeFieldIsSecret(row.field)) mask &= ~row.mask;
  return mask;
}

// Asks the library in three steps: whether the field has a value, how many bytes it needs, and
// then the value itself. The item is changed only at the very end, so a missing, empty or failed
// value leaves it as it was.
DWORD JobCodeReadField(DriverContext* context, DWORD field) {
  JobCodeClientState* client = JobCodeClientOf(context);
  if (!JobCodeHasSession(client) || !FieldTakesPart(field)) return 0;
  ModelItem* item = nullptr;
  const DWORD bytes = BufferBytesOf(context, field, &item);
  if (!bytes) return jobcode::kUnknownField;
  FieldBuffer buffer(bytes);
  if (!buffer.ok()) return 0;
  const jobcode::Interface& table = *client->iface;
  DWORD flags = 0;
  DWORD result = table.field_attributes(client->session, field, &flags);
  if (result != 0) return result;
  if (!(flags & jobcode::kFieldHasValue)) return 0;
  DWORD needed = 0;
  result = table.get_field(client->session, field, jobcode::kValueText, nullptr, 0, &needed);
  // kUnknownField together with a size is not a failure here: the read goes on, and that result is
  // returned at the end.
  if ((result != 0 && result != jobcode::kUnknownField) || needed == 0) return result;
  // The size comes from the library, so it is checked against the limit before any memory is
  // requested for it.
  if (needed > jobcode::kLargestValueBytes) return JobCodeDropLibrary(context);
  // A longer value is read whole into a block of its own and cut to the item's buffer.
  FieldBuffer block(needed > buffer.size() ? needed : 0);
  // A block that is not ok means two things: it was not needed, or it could not be allocated. Only
  // the second ends the read. With a 32-byte buffer, a value of 40 bytes needs the block and one
  // of 20 does not.
  if (needed > buffer.size() && !block.ok()) return 0;
  FieldBuffer& target = block.ok() ? block : buffer;
  DWORD written = 0;
  result = table.get_field(client->session, field, jobcode::kValueText, target.bytes(), target.size(), &written);
  // More bytes reported than the target holds breaks the contract, so the content is not used.
  if (written > target.size()) return JobCodeDropLibrary(context);
  if (result != 0 && result != jobcode::kUnknownField) return result;
  // The block exists only when it is larger than the buffer, so copying the full buffer size stays
  // inside it. The cut may fall in the middle of the text, which is why the buffer is terminated
  // next.
  if (block.ok()) std::memcpy(buffer.bytes(), block.bytes(), buffer.size());
  buffer.Terminate();
  if (buffer.text()[0] == u'\0') return result;
  if (field == kFieldTelLine)
    ItemDescSetValue(context, item, ParseDecimal(buffer.text()));
  else
    ItemDescSetString(context, item, buffer.text());
  return result;
}

// Sends one field to the library as text, except the language, which goes as a number. Write and
// store modes behave alike; erase resets the item first, and the item's new content is then what
// is sent.
DWORD JobCodeWriteField(DriverContext* context, DWORD field, std::uint32_t mode) {
  JobCodeClientState* client = JobCodeClientOf(context);
  if (!JobCodeHasSession(client) || !FieldTakesPart(field)) return 0;
  ModelItem* item = nullptr;
  DWORD bytes = 0;
  if (field == kFieldPdl || field == kFieldDriverVersion) {
    bytes = kShortBufferBytes;
  } else if (field != kFieldLanguage) {
    bytes = BufferBytesOf(context, field, &item);
    if (!bytes) return jobcode::kUnknownField;
  }
  // The language field needs no buffer and keeps `bytes` at 0, so a buffer that is not ok counts
  // as a failure only when one was asked for.
  FieldBuffer buffer(bytes);
  if (bytes && !buffer.ok()) return 0;
  // This comes before the card check below, so erasing field 9 or 10 empties the item even when
  // nothing is sent to the library.
  if (mode == kJobCodeErase && item) {
    // The telephone line is a number and returns to the model's default, while a text item becomes
    // empty.
    if (field == kFieldTelLine)
      ItemDescSetValue(context, item, ModelGetItemDefault(item->id, context));
    else {
      EmptyItem(context, item->id);
      ItemDescSetString(context, item, u"");
    }
  }
  // A printer that authenticates by card owns the user name and password.
  if ((field == 9 || field == 10) && IsFeatureLevel(0) && client->version >= jobcode::kInterfaceVersion &&
      (JobCodeGetAuthFlags(client->iface, client->session) & jobcode::kCardAuthentication))
    return 0;
  const jobcode::Interface& table = *client->iface;
  if (field == kFieldLanguage) {
    const DWORD language = JobCodeLanguageId(context);
    return table.set_field(client->session, field, jobcode::kValueNumber, &language, sizeof language);
  }
  if (field == kFieldPdl) {
    CopyText(buffer.text(), static_cast<int>(buffer.chars()), u"ZEMA");
  } else if (field == kFieldDriverVersion) {
    if (ModelItem* version = ItemFind(context, item::wdmDriverVersion))
      ItemDescGetString(context, version, buffer.text(), static_cast<int>(buffer.chars()));
    // The modules get the buffer and its capacity in characters. 16 is kShortBufferBytes / 2, so
    // the two must change together.
    struct {
      char16_t* buffer;
      std::int32_t capacity;
    } record{buffer.text(), 16};
    // The item's version is already in the buffer, so it is what gets sent if no module replaces
    // it. The buffer is terminated afterwards because a module may have filled it to the end.
    ModuleBroadcastEvent(context, kEventDriverVersion, &record);
    buffer.Terminate();
  } else if (field == kFieldTelLine) {
    FormatDecimal(static_cast<std::int32_t>(ItemDescGetValue(context, item)), buffer.text(),
                  static_cast<int>(buffer.chars()));
  } else {
    ItemDescGetString(context, item, buffer.text(), static_cast<int>(buffer.chars()));
  }
  // The whole buffer travels, not only the text.
  return table.set_field(client->session, field, jobcode::kValueText, buffer.bytes(), buffer.size());
}

// Removes the value from the library only; the context's item keeps its content.
DWORD JobCodeDeleteField(DriverContext* context, DWORD field) {
  JobCodeClientState* client = JobCodeClientOf(context);
  if (!JobCodeHasSession(client)) return 0;
  return client->iface->delete_field(client->session, field);
}

// Bytes 0 to 3 hold the record size, 4 and 5 the primary language, 6 and 7 the sub-language. The
// parts are copied with memcpy because a byte array has no guaranteed alignment for wider types.
void JobCodeLanguageRecord(DriverContext* context, std::uint8_t (&record)[8]) {
  int sub_language = 0;
  const int primary = ResGetLanguageLangIdEx(ItemGetUiValue(context, item::zdmLanguageID, nullptr), &sub_language);
  const std::uint32_t size = jobcode::kLanguageRecordSize;
  const std::uint16_t parts[2] = {static_cast<std::uint16_t>(primary & 0xFF), static_cast<std::uint16_t>(sub_language)};
  std::memcpy(record, &size, 4);
  std::memcpy(record + 4, &parts[0], 2);
  std::memcpy(record + 6, &parts[1], 2);
}

DWORD JobCodeLanguageId(DriverContext* context) {
  std::uint8_t record[8] = {};
  JobCodeLanguageRecord(context, record);
  std::uint16_t primary = 0, sub_language = 0;
  std::memcpy(&primary, record + 4, 2);
  std::memcpy(&sub_language, record + 6, 2);
  // US English, primary 9 and sub-language 1, gives 1 << 10 | 9 = 0x409. The values are taken from
  // the record, so both forms of the language agree.
  return static_cast<DWORD>(sub_language) << 10 | primary;
}

DWORD JobCodeSendLanguage(DriverContext* context) {
  JobCodeClientState* client = JobCodeClientOf(context);
  // The model is tested here because this call does not pass through RunJobCode.
  if (!ModelUsesCommonFeatures() || !JobCodeHasSession(client)) return 0;
  std::uint8_t record[8] = {};
  JobCodeLanguageRecord(context, record);
  return client->iface->set_property(client->session, jobcode::kPropertyLanguage, record);
}

namespace {

// The rows of fields 1 to 11 in the mask that have an item: the ones with a printer-data copy.
template <class F>
void ForEachCopiedField(std::uint32_t mask, F&& each) {
  // Loading and saving items bypass JobCodeDispatch, so the authentication fields are masked out
  // here again.
  if (!IsFeatureLevel(0)) mask &= ~kJobCodeAuthenticationFields;
  for (const JobCodeField& row : kJobCodeFieldTable) {
    // Mask 0x4001 visits only the user code: bit 0x4000 is field 16, which has no printer-data
    // copy.
    if (!(mask & row.mask) || row.field > 11) continue;
    if (const int id = JobCodeFieldItem(row.field)) each(id);
  }
}

}  // namespace

int JobCodeLoadItems(DriverContext* context, std::uint32_t mask) {
  ForEachCopiedField(mask, [&](int id) { PrnDataLoadItemAlt(context, id); });
  return 0;
}

int JobCodeSaveItems(DriverContext* context, std::uint32_t mask) {
  if (!context) return 0;
  // Secret items never reach printer data: the item writer passes over them.
  ForEachCopiedField(mask, [&](int id) {
    if (const ModelItem* item = ItemFind(context, id)) PrnDataWriteItemAlt(context->printer, context, item);
  });
  return 0;
}

DWORD JobCodeClearItem(DriverContext* context, DWORD field) {
  if (IsAuthenticationField(field) && !IsFeatureLevel(0)) return 0;
  if (field == kFieldTelLine) {
    // Clearing sets the line to 0, unlike an erase, which restores the model's default.
    ItemSetValue(context, item::zdmTelLine, 0);
    return 0;
  }
  const int id = JobCodeFieldItem(field);
  if (!id) return jobcode::kUnknownField;
  EmptyItem(context, id);
  // Where the build has wide password items, the password stands in two places, and clearing only
  // the first would leave it in the item that is printed from. For other fields both ids are the
  // same and nothing is left to do.
  if (const int job_item = JobCodeFieldJobItem(field); job_item != id) EmptyItem(context, job_item);
  return 0;
}

int JobCodeClearItems(DriverContext* context, std::uint32_t mask) {
  // Every secret goes with any field, whether or not a job-code field stands for it.
  ItemClearSecrets(context);
  // The test comes after the secrets are cleared, so they go even for a model without the common
  // features.
  if (!ModelUsesCommonFeatures()) return 0;
  // With mask 0x2 the owner name is cleared along with the secret fields, including the wide
  // password items that JobCodeClearItem reaches. Rows without an item only answer kUnknownField,
  // which is ignored.
  for (const JobCodeField& row : kJobCodeFieldTable)
    if ((mask & row.mask) || JobCodeFieldIsSecret(row.field)) JobCodeClearItem(context, row.field);
  return 0;
}

}  // namespace zema
