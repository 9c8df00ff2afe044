// The device's answers turned into setting items: fitted trays and what they hold, the default
// trays for covers, reverse covers and the bypass tray, the chapter-separator trays, installed
// options, memory, the version blobs, two-colour and marking, and the custom paper types; and
// the device's default trays applied to the user's tray settings. Every count an answer gives
// is checked against the bytes the device reported before a value is taken.
#include <cstring>
#include <vector>

#include "clients/bidi_client.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/context_open.h"
#include "devmode/private_devmode.h"
#include "features/chapters/chapter_module.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "storage/admin_locks.h"
#include "storage/ini_access.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "tables/fixed_tables.h"
#include "system/memory.h"

namespace zema {
namespace {

// Each query asks through the shared convention, maps the device's ids through the model's tables
// and writes the result with ItemSetValue; an id without a row maps to 0, which leaves the item
// alone or selects a default. The full set saves the device area, clears what the device can
// report, runs the queries in order until one fails, then either saves the items or puts the area
// back. The quick set refreshes the version blobs alone. Applying the default trays is a separate,
// later step that reads the default-tray items the tray query stored.
constexpr int kKeepZeroMediaFeature = 13;
// Table values for an id that is known but has no usable setting. The mappers turn them into 0,
// yet in Lookup they still count as a hit, so they end the search.
constexpr std::uint32_t kNoPaper = 2048, kNoPaperEither = 2049, kNoMedia = 2048;
constexpr int kFirstLockItem = item::zdmTrayLock0;
// A custom paper name takes at most this many bytes.
constexpr std::size_t kCustomNameBytes = 256;
// Preference order of the default trays; 102 stands twice and the second never wins.
constexpr std::uint32_t kTrayPriority[] = {3,  4,  5,  6,  7,  8,  9,  11,  2,   1,  10,  12,
                                           51, 52, 53, 54, 60, 61, 101, 13, 70, 102, 103, 102};
// Used when no reported tray claims a default, or when none that does stands in kTrayPriority.
constexpr std::uint32_t kFallbackTray = 3;

// The first matching row wins and a row with value 0 ends the table, so 0 can safely mean "not
// found" and a null table finds nothing.
std::uint16_t Lookup(const BidiMapRow* rows, std::uint32_t key) {
  for (const BidiMapRow* row = rows; row && row->value != 0; ++row)
    if (row->printer_id == key) return row->value;
  return 0;
}

// The model's table when its first row is not empty, else the fallback.
const BidiMapRow* Pick(const BidiMapRow* model, const BidiMapRow* fallback) {
  // The choice is made for the whole table, not row by row: a tray missing from a non-empty model
  // table is not looked up in the fallback.
  return model && model->value != 0 ? model : fallback;
}

// Takes the table getters rather than the tables, so one call serves fields, paper, orientation,
// media, locks and bin codes alike. A result of 0 means the tray has no such item, and the tray
// query then skips that setting.
int TrayItem(const BidiMapRow* (*model)(), const BidiMapRow* (*fallback)(), std::uint32_t tray) {
  return Lookup(Pick(model(), fallback()), tray);
}

// The upright table is asked first and the rotated one only on a miss. An upright value of 2048 is
// a hit, so it gives paper 0 with rotated 0; the same value found in the rotated table gives paper
// 0 with rotated 1.
std::int32_t MapPaperSize(std::uint32_t id, int* rotated) {
  *rotated = 0;
  std::uint16_t paper = Lookup(ModelGetBidiPaperTable(), id);
  if (paper == 0) {
    paper = Lookup(ModelGetBidiPaperRotatedTable(), id);
    if (paper != 0) *rotated = 1;
  }
  return paper == kNoPaper || paper == kNoPaperEither ? 0 : paper;
}

std::int32_t MapMediaType(std::uint32_t id) {
  const std::uint16_t media = Lookup(ModelGetBidiMediaTable(), id);
  return media == kNoMedia ? 0 : media;
}

int MapOptionItem(std::uint32_t option) {
  for (const BidiOptionRow* row = ModelGetBidiOptionTable(0); row && row->item != 0; ++row)
    if (row->option_id == option) return row->item;
  return 0;
}

// Whether an answer of the device can set the item: an installed option of the option map or the
// field of a tray of the tray map. Only these start a full set at 0; the others (the duplex unit,
// the upper bin, a finisher the device does not report) keep the model's default or what the
// user set, which an answer can never correct.
bool DeviceCanReport(int item) {
  for (const BidiOptionRow* row = ModelGetBidiOptionTable(0); row && row->item != 0; ++row)
    if (row->item == item) return true;
  // Uses the same table choice as the tray query, so the fields cleared here are the ones an
  // answer can set back to 1.
  for (const BidiMapRow* row = Pick(ModelGetBidiTrayFieldTable(), ModelGetBidiTrayFieldFallback()); row && row->value != 0;
       ++row)
    if (row->value == item) return true;
  return false;
}

bool Listed(DriverContext* context, int item, std::int32_t value) {
  return ItemIsValueListed(context, ItemFind(context, item), value);
}

// A count the device gave for 32-bit values: no more than the bytes it reported hold.
bool CountFits(const BidiAnswer& answer, std::uint32_t count) { return count <= answer.reported / 4; }

// Puts one question about a tray's attribute bits to the modules. The answer starts at 0, so when
// no module replies it reads as "no"; just its low 16 bits are kept.
std::uint16_t AskChapter(DriverContext* context, std::uint32_t attributes, std::uint32_t question) {
  ChapterTrayTest ask{attributes, static_cast<std::int32_t>(question), 0};
  ModuleBroadcastEvent(context, kEventTrayTest, &ask);
  return static_cast<std::uint16_t>(ask.answer);
}

bool AnyTray(const std::vector<std::uint32_t>& trays) {
  for (std::uint32_t tray : trays)
    if (tray) return true;
  return false;
}

// Whether a batch-install package was applied to the printer: its defaults then stand.
bool HasBatchPackage(DriverContext* context) {
  // Four characters are enough, since a cut string still shows whether the entry is empty.
  char16_t package[4] = {};
  IniReadString(ContextGetPrinterSection(context), u"BatchInstZst", u"", package, 4, PathGetSettingsIni(context));
  return package[0] != 0;
}

// The list has one slot per reported tray, 0 where the tray does not claim the default. With {0,
// 5, 1} tray 5 is picked, because 5 stands before 1 in the priority list, and its bin code is
// returned.
std::int32_t DefaultTrayOf(const std::vector<std::uint32_t>& trays) {
  const std::uint32_t picked = BidiPickPreferredTray(trays.data(), static_cast<int>(trays.size()));
  return BidiMapTrayCode(picked ? picked : kFallbackTray);
}

}  // namespace

std::uint32_t BidiPickPreferredTray(const std::uint32_t* trays, int count) {
  if (!trays || count <= 0) return 0;
  // Preference is the outer loop, so the order in which the device lists its trays does not
  // matter: {1, 11} gives 11. A tray that is not in the priority list is never picked.
  for (std::uint32_t preferred : kTrayPriority)
    for (int i = 0; i < count; ++i)
      if (trays[i] != 0 && trays[i] == preferred) return preferred;
  return 0;
}

int BidiMapTrayCode(std::uint32_t tray) {
  return TrayItem(ModelGetBidiTrayBinTable, ModelGetBidiTrayBinFallback, tray);
}

// Asked both when the request flags are built and when the full set runs, so the request and the
// queries agree on custom paper. Keep the decision in this one place.
bool BidiUsesCustomPaper(DriverContext* context) {
  return IsFeatureLevel(5) && SysIsBuildFeatureOn(12) && SysIsBuildFeatureOn(11) && ModelHasOption(context, 1);
}

bool BidiQueryTrays(const bidi::FunctionTable& table, HANDLE request, DriverContext* context) {
  // Stays 0 unless a module raises it; then just the fitted-tray fields are set and paper, media,
  // locks and defaults are left alone.
  std::int32_t details = 0;
  ModuleBroadcastEvent(context, kEventBidiTrayDetails, &details);
  const bool batch = HasBatchPackage(context);
  BidiAnswer trays;
  if (!BidiAsk(table, request, bidi::kQueryTrays, 0, &trays)) return false;
  if (trays.nothing) return true;
  const std::uint32_t count = trays.result;
  // This bound also limits the vectors and the size product below: an answer of at most 0x10000
  // bytes holds no more than 16384 trays.
  if (!CountFits(trays, count)) return false;
  BidiAnswer papers, media, attributes;
  if (details) {
    // Room for one 32-bit value per tray even if the device asks for less. Value32 gives 0 for a
    // tray beyond what was reported.
    const DWORD minimum = count * 4;
    for (auto [id, answer] : {std::pair{bidi::kQueryTrayPaper, &papers}, std::pair{bidi::kQueryTrayMedia, &media},
                              std::pair{bidi::kQueryTrayAttributes, &attributes}}) {
      // The three detail answers are fetched before this function writes its first item, so a
      // failed or empty one cannot leave some trays updated and others not.
      if (!BidiAsk(table, request, id, minimum, answer)) return false;
      if (answer->nothing) return true;
    }
    if (!batch) {
      // The reset goes out before the loop, so the reports sent for single trays further down come
      // after it and are not undone by it.
      std::int32_t printer_default = BidiMapTrayCode(3);
      ModuleBroadcastEvent(context, kEventTrayReset, &printer_default);
    }
  }
  std::vector<std::uint32_t> cover(count), bypass(count), reverse(count);
  std::uint32_t masks[3] = {};
  std::uint8_t summary = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t tray = trays.Value32(i);
    // Fields are only ever raised to 1 here. A tray that has been removed goes to 0 because the
    // full set clears the fields beforehand.
    if (const int field = TrayItem(ModelGetBidiTrayFieldTable, ModelGetBidiTrayFieldFallback, tray))
      ItemSetValue(context, field, 1);
    if (!details) continue;
    int rotated = 0;
    std::int32_t paper = MapPaperSize(papers.Value32(i), &rotated);
    if (const int item = TrayItem(ModelGetBidiTrayPaperTable, ModelGetBidiTrayPaperFallback, tray)) {
      // A size the tray's own item does not offer is stored as 0 rather than as a value the item
      // does not list.
      if (!Listed(context, item, paper)) paper = 0;
      ItemSetValue(context, item, paper);
    }
    if (const int item = TrayItem(ModelGetBidiTrayOrientTable, ModelGetBidiTrayOrientFallback, tray))
      ItemSetValue(context, item, rotated);
    std::int32_t kind = MapMediaType(media.Value32(i));
    // Media is checked against the list of the general media item, not a per-tray list as for
    // paper.
    if (!Listed(context, item::zdmMediaType, kind)) kind = 0;
    if (const int item = TrayItem(ModelGetBidiTrayMediaTable, ModelGetBidiTrayMediaFallback, tray))
      ItemSetValue(context, item, kind == 0 && !SysIsBuildFeatureOn(kKeepZeroMediaFeature) ? 1 : kind);
    const std::uint32_t bits = attributes.Value32(i);
    const int lock = TrayItem(ModelGetBidiTrayLockTable, ModelGetBidiTrayLockFallback, tray);
    if (lock) ItemSetValue(context, lock, bits & bidi::kTrayLocked);
    // With a batch package the trays' contents and locks are still taken, but the defaults,
    // chapter masks and reports below are skipped.
    if (batch) continue;
    // The tray's bit is its lock item's distance from the first lock item, wrapped into 0 to 31 so
    // that the shift stays defined: distance 5 gives bit 5, 34 gives 2 and -1 gives 31. A tray
    // without a lock item uses bit 1.
    const int bit = lock ? ((lock - kFirstLockItem) % 32 + 32) % 32 : 1;
    // Questions 1 to 3 each fill one mask, which becomes the tray set of the chapter separator
    // with that number.
    for (std::uint32_t question = 1; question <= 3; ++question)
      if (AskChapter(context, bits, question)) masks[question - 1] |= 1u << bit;
    cover[i] = bits & bidi::kTrayCoverDefault ? tray : 0;
    bypass[i] = bits & bidi::kTrayBypassDefault ? tray : 0;
    reverse[i] = bits & bidi::kTrayReverseCoverDefault ? tray : 0;
    // Question 0 decides whether this tray is reported as a chosen one. The report carries a
    // pointer to the local summary, valid during the broadcast only; bits a module sets there
    // survive, because the code below adds to the summary with |=.
    if (AskChapter(context, bits, 0)) {
      ChapterTrayReport chosen{bits, BidiMapTrayCode(tray), &summary};
      ModuleBroadcastEvent(context, kEventTrayReport, &chosen);
    }
  }
  if (details && !batch) {
    // A default is stored even when no tray claims it, and is then the code of tray 3. The summary
    // bits tell the cases apart: if no slot of cover is set, the cover item gets that code but
    // kBidiFuncCover stays off.
    ItemSetValue(context, item::zdmCoverDefTray, DefaultTrayOf(cover));
    ItemSetValue(context, item::zdmMPDefTray, DefaultTrayOf(bypass));
    ItemSetValue(context, item::zdmReverseCoverDefTray, DefaultTrayOf(reverse));
    ItemSetValue(context, item::zdmTrayChapterSep1, masks[0]);
    ItemSetValue(context, item::zdmTrayChapterSep2, masks[1]);
    ItemSetValue(context, item::zdmTrayChapterSep3, masks[2]);
    if (AnyTray(cover)) summary |= kBidiFuncCover;
    if (AnyTray(bypass)) summary |= kBidiFuncBypass;
    if (masks[0]) summary |= kBidiFuncChapter1;
    if (masks[1]) summary |= kBidiFuncChapter2;
    if (masks[2]) summary |= kBidiFuncChapter3;
    if (AnyTray(reverse)) summary |= kBidiFuncReverseCover;
  }
  // With details on and a batch package present the summary is still written, as 0, which replaces
  // an earlier one.
  if (details) ContextSetBidiFunc(context, summary);
  return true;
}

bool BidiQueryOptions(const bidi::FunctionTable& table, HANDLE request, DriverContext* context) {
  BidiAnswer options;
  if (!BidiAsk(table, request, bidi::kQueryOptions, 0, &options)) return false;
  if (options.nothing) return true;
  if (!CountFits(options, options.result)) return false;
  // Sets options and never clears them; an option that is gone reads 0 thanks to the clearing in
  // the full set. Ids without a row in the option table are passed over.
  for (std::uint32_t i = 0; i < options.result; ++i)
    if (const int item = MapOptionItem(options.Value32(i))) ItemSetValue(context, item, 1);
  return true;
}

bool BidiQueryMemory(const bidi::FunctionTable& table, HANDLE request, DriverContext* context) {
  BidiAnswer memory;
  if (!BidiAsk(table, request, bidi::kQueryMemory, 4, &memory)) return false;
  // Fewer than four bytes do not make a value, so the stored memory size stays and the query still
  // counts as done.
  if (memory.nothing || memory.reported < 4) return true;
  // Failure is told by the call's result, not by the value in the buffer. The value is stored
  // divided by 1024, so 131072 becomes 128.
  if (memory.result != bidi::kMemoryFailed) ItemSetValue(context, item::zdmPrinterMemory, memory.Value32(0) / 1024);
  return true;
}

namespace {

// A blob item takes the whole answer, cut to the item's size.
bool AskBlob(const bidi::FunctionTable& table, HANDLE request, DWORD id, bool extended, int item,
             DriverContext* context, bool* asked_ok) {
  const ModelItem* found = ItemFind(context, item);
  // Asking for at least the item's size means the item can be filled from the buffer; a shorter
  // answer leaves zeros behind it.
  const DWORD minimum = found ? ItemSize(*found) : 0;
  BidiAnswer blob;
  const bool asked = extended ? BidiAskExtended(table, request, id, minimum, &blob)
                              : BidiAsk(table, request, id, minimum, &blob);
  // Tells the caller that the device gave something, which the return value does not: an empty
  // answer also returns true.
  if (asked_ok) *asked_ok = asked && !blob.nothing;
  if (!asked) return false;
  // The buffer is freed when blob goes out of scope on return, so the pointer passed here is good
  // for this call only.
  if (!blob.nothing && blob.result != 0) ItemSetValue(context, item, reinterpret_cast<ItemValue>(blob.bytes));
  return true;
}

bool AskFlag(const bidi::FunctionTable& table, HANDLE request, DWORD id, int item, DriverContext* context) {
  BidiAnswer flag;
  // A minimum of 4 guarantees that the byte read below exists, however small the reported size.
  if (!BidiAsk(table, request, id, 4, &flag)) return false;
  // A failed or empty answer leaves the item as it was. Otherwise just a first byte of exactly 1
  // turns it on; 2, for example, gives 0.
  if (!flag.nothing && flag.result != bidi::kFlagQueryFailed)
    ItemSetValue(context, item, flag.bytes[0] == 1 ? 1 : 0);
  return true;
}

}  // namespace

bool BidiQuerySystemVersion(const bidi::FunctionTable& table, HANDLE request, DriverContext* context) {
  return AskBlob(table, request, bidi::kQuerySystemVersion, false, item::zdmSystemVersion, context, nullptr);
}

bool BidiQueryTwoColour(const bidi::FunctionTable& table, HANDLE request, DriverContext* context) {
  return AskFlag(table, request, bidi::kQueryTwoColour, item::zdmBidiFuncDataTwoColorPrint, context);
}

bool BidiQueryMarking(const bidi::FunctionTable& table, HANDLE request, DriverContext* context) {
  return AskFlag(table, request, bidi::kQueryMarking, item::zdmBidiFuncDataMarking, context);
}

bool BidiQueryCustomPaper(const bidi::FunctionTable& table, HANDLE request, DriverContext* context) {
  // Done before the first question, so the returns below, with or without success, leave the
  // previous custom types reset.
  ItemResetCustomMedia(context);
  BidiAnswer counted;
  if (!BidiAsk(table, request, bidi::kQueryCustomCount, 0, &counted)) return false;
  // The number of types is the call's result; the buffer's contents are not used.
  const std::uint32_t count = counted.result;
  if (counted.nothing || count == 0) return true;
  // Ids and character sets are 32-bit values; a count beyond the largest answer is out of contract.
  if (count > bidi::kLargestAnswerBytes / 4) return false;
  const ModelItem* name_item = ItemFind(context, item::wdmCustomMedia1Name);
  const DWORD name_size = name_item ? ItemSize(*name_item) : kCustomNameBytes + 1;
  // The product is taken in 64 bits because it could wrap in 32: 16384 names of 262144 bytes make
  // exactly 2^32, which would read as 0 and pass.
  if (std::uint64_t{count} * name_size > bidi::kLargestAnswerBytes) return false;
  BidiAnswer types, names, charsets;
  // Types, names and character sets are parallel lists in the same order. They are fetched before
  // the count is stored, so the count is not set when one of them is missing.
  if (!BidiAsk(table, request, bidi::kQueryCustomTypes, count * 4, &types)) return false;
  if (types.nothing) return true;
  if (!BidiAsk(table, request, bidi::kQueryCustomNames, count * name_size, &names)) return false;
  if (names.nothing) return true;
  if (!BidiAsk(table, request, bidi::kQueryCustomCharsets, count * 4, &charsets)) return false;
  if (charsets.nothing) return true;
  ItemSetUiValue(context, item::wdmCustomMediaDataNum, static_cast<std::int32_t>(count));
  const CustomMediaRow* row = ModelGetCustomMediaTable();
  std::size_t offset = 0;
  // Ends at the device's count or at the model table's closing row, whichever comes first.
  for (std::uint32_t i = 0; i < count && row && row->base_item != 0; ++i, ++row) {
    std::int32_t kind = MapMediaType(types.Value32(i));
    // Here 1 stands in for a medium that is unknown, marked as none or not listed, whatever the
    // build feature used for trays says.
    if (kind == 0 || !Listed(context, item::zdmMediaType, kind)) kind = 1;
    ItemSetValue(context, row->base_item, kind);
    // The next name of the answer, bounded by the answer and by the item.
    char name[kCustomNameBytes + 1] = {};
    // Names lie end to end, each closed by a zero byte: for "Red", "Blue" the first starts at 0
    // with length 3, the next at 4 with length 4. Once the offset reaches the buffer's size the
    // remaining names come out empty.
    std::size_t length = 0;
    while (offset + length < names.size && names.bytes[offset + length] != 0) ++length;
    // At most 256 of the 257 zeroed bytes are filled, so the name stays terminated.
    std::memcpy(name, names.bytes + offset, std::min(length, kCustomNameBytes));
    // Moves on by the full length, not the cut one, so an overlong name does not spill into the
    // next. The limit matters for a last name without a zero byte, where the sum would pass the
    // end by one.
    offset = std::min<std::size_t>(names.size, offset + length + 1);
    ItemSetValue(context, row->name_item, reinterpret_cast<ItemValue>(name));
    ItemSetValue(context, row->charset_item, charsets.Value32(i));
  }
  return true;
}

bool BidiQueryExtended(const bidi::FunctionTable& table, HANDLE port, HANDLE* request, DriverContext* context) {
  // Extended information is optional: when it cannot be started the items keep their values and
  // the query still reports success.
  if (!table.begin_extended(port, request, bidi::kExtendedCategory, 1)) return true;
  DWORD needed = 0;
  std::uint8_t value[4] = {};
  SetLastError(0);
  // Asked directly into four bytes, without the sizing call. If it fails, the memory type is left
  // alone and the version query still follows.
  if (table.extended_query(*request, bidi::kExtendedCategory, bidi::kExtendedMemoryType, value, sizeof value, &needed)) {
    // Nothing to report counts as type 1 and also ends the extended queries here.
    if (needed == 0) {
      ItemSetValue(context, item::zdmMemoryType, 1);
      return true;
    }
    std::uint32_t type = 0;
    std::memcpy(&type, value, 4);
    // Device type 2 is stored as 0 and every other type as 1.
    ItemSetValue(context, item::zdmMemoryType, type == 2 ? 0 : 1);
  }
  bool answered = false;
  AskBlob(table, *request, bidi::kExtendedEmulationVersion, true, item::zdmEmulationVersion, context, &answered);
  // The last blob is requested only from a device that gave an emulation version.
  if (!answered) return true;
  AskBlob(table, *request, bidi::kExtendedOther, true, item::zdmOther, context, nullptr);
  return true;
}

// Leaves out the memory type and the last blob. Its result is true even when the blob could not be
// read, so it cannot fail the quick set.
bool BidiQueryExtendedQuick(const bidi::FunctionTable& table, HANDLE port, HANDLE* request, DriverContext* context) {
  if (!table.begin_extended(port, request, bidi::kExtendedCategory, 1)) return true;
  AskBlob(table, *request, bidi::kExtendedEmulationVersion, true, item::zdmEmulationVersion, context, nullptr);
  return true;
}

bool BidiQueryFullSet(const bidi::FunctionTable& table, HANDLE port, HANDLE* request, DriverContext* context) {
  std::uint8_t* area = ContextGetDevmodeArea2(context);
  const std::uint32_t size = DevmodeGetArea2Size();
  if (!area || size == 0) return false;
  // The copy has to be taken before the clearing below; without it a failed set could not be
  // undone, so running out of memory ends the set before anything is changed.
  std::uint8_t* kept = static_cast<std::uint8_t*>(MemAllocZero(size));
  if (!kept) return false;
  std::memcpy(kept, area, size);
  // Clears what the device can report in fixed lists 6 to 8, since the answers only switch such
  // items on. Skipping this would leave removed trays and options marked as fitted.
  for (int list = 6; list <= 8; ++list) {
    const BuiltinValueRow* row = ModelGetFixedList(list);
    for (std::uint32_t i = 0; row && row->values && i < row->count; ++i)
      if (DeviceCanReport(row->values[i])) ItemSetValue(context, row->values[i], 0);
  }
  // The chain stops at the first failure, and each later step checks done, so one failed query
  // discards the whole set.
  bool done = BidiQueryTrays(table, *request, context) && BidiQueryOptions(table, *request, context) &&
              BidiQueryMemory(table, *request, context) && BidiQuerySystemVersion(table, *request, context);
  if (done && SysIsBuildFeatureOn(kTwoColourFeature)) done = BidiQueryTwoColour(table, *request, context);
  if (done) done = BidiQueryMarking(table, *request, context);
  if (done && BidiUsesCustomPaper(context)) done = BidiQueryCustomPaper(table, *request, context);
  if (done) {
    ModuleBroadcastEvent(context, kEventBidiQueried, nullptr);
    // Comes after the ordinary queries because begin_extended is given the address of the request
    // handle they use. Its result is ignored: missing extended data does not undo the set.
    BidiQueryExtended(table, port, request, context);
    // Saved only once the set has succeeded, so values that are about to be rolled back do not
    // reach the stored settings.
    PrnDataSaveItems(context->printer, context, 2, kSavePrinterItems);
  } else {
    // No half-written answer survives: the device area is as it was before the set.
    std::memcpy(area, kept, size);
  }
  MemFree(kept);
  return done;
}

// The system version alone decides the outcome. Nothing is cleared, copied or saved here, unlike
// in the full set.
bool BidiQueryQuickSet(const bidi::FunctionTable& table, HANDLE port, HANDLE* request, DriverContext* context) {
  const bool done = BidiQuerySystemVersion(table, *request, context);
  if (done) BidiQueryExtendedQuick(table, port, request, context);
  return done;
}

void BidiApplyDefaultTrays(DriverContext* context) {
  // The user's trays are left alone once the extra flag is on, or when a batch package has set the
  // defaults.
  if (!context || BidiIsExFlagOn(context) || HasBatchPackage(context)) return;
  // The low 16 bits of one cover default serve both the front and the back cover.
  const ItemValue cover = ItemGetValue(context, item::zdmCoverDefTray, nullptr) & 0xFFFF;
  ItemSetValue(context, item::zdmCoverInputTray, cover);
  ItemSetValue(context, item::zdmBackCoverInputTray, cover);
  ItemSetValue(context, item::zdmMPInputTray, ItemGetValue(context, item::zdmMPDefTray, nullptr));
  ItemSetValue(context, item::zdmReverseCoverInputTray, ItemGetValue(context, item::zdmReverseCoverDefTray, nullptr));
  const ItemValue chapter = ItemGetValue(context, item::zdmChapterDefTray1, nullptr);
  ItemSetValue(context, item::wdmChapterTray, chapter);
  // The chapter tray is also written to the printer's section of the settings INI, under the
  // item's own name; an item without a name is set in the context only.
  if (const char16_t* name = ItemGetName(context, item::wdmChapterTray); name && name[0]) {
    // Sixteen characters hold any 32-bit number: the longest, -2147483648, takes 11 and the
    // closing zero.
    char16_t text[16];
    wsprintfW(text, u"%d", static_cast<int>(chapter));
    IniWriteString(ContextGetPrinterSection(context), name, text, PathGetSettingsIni(context));
  }
}

}  // namespace zema
