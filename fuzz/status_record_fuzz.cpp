// Status value records handed in by other applications, through the status exports for every
// status number: whatever the bytes, the version asked and the mode, nothing is read or written
// outside the record of the size the row answers, a get writes no more than it answers, and a
// refused set leaves the handle's working settings byte for byte as they were. A set reads back
// by a get: what a get answers after the input's set, set again, is answered again unchanged when
// taken, and after a taken input's set it changes no setting (but the passwords a get never
// answers).
//
// A print-method get never answers a password, and an authentication get never answers the user
// name, password or network key, whatever was set before it. The handle's settings are put back
// before every input, so that an input's answer does not depend on the sets before it.
//
// The settings-file status (1) names a settings file in its record: its set loads the file, its get
// reads the preset name and comment the file holds and leaves the settings as they were. Its
// record names a file of the fuzzer's, which holds the rest of the input: the name and comment a
// get answers are ended inside their fields, and the file's own texts (cut to the fields) where
// they are plain.
//
// Two picks read other stored data of the API instead of a status record. The saved copy of the
// quality settings (0xFFF0): the handle's settings as saved, patched by the input, are restored,
// and each setting's value read from a fresh save of them must be the value the setting holds
// (nothing read outside the copy, whatever area offsets it claims). The API function bits of the
// driver INI (0xFFF1): the rest of the input is the driver's INI in the driver's folder, whose bits
// must be the number under the API section and must decide each function the API offers.
//
// Input: bytes 0-1 pick the status row (or one of the two picks above), byte 2 the set mode and,
// in its high bit, whether the record's version field is made one the row has; byte 3 the version
// a get asks for; the rest is the record, cut or padded with zeros to the row's size, or for the
// settings-file status the file.
// For the saved copy the rest is patches of three bytes (a little-endian offset into the copy and
// the byte put there); for the function bits, the INI.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "api_handle.h"
#include "driver_fixture.h"
#include "host_file.h"
#include "api/api_exports.h"
#include "api/api_handles.h"
#include "api/api_levels.h"
#include "api/api_printer.h"
#include "api/quality_data.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/model_item.h"
#include "status/status_items.h"
#include "status/status_table.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "winsim/profile.h"

namespace {

using namespace zema;

std::uint32_t Handle() {
  static std::uint32_t handle = [] {
    const std::uint32_t h = fuzzing::ApiHandle();
    // Room in the chapter list, so that added entries are merged and stored for real.
    DriverContext* context = DrvApiFindHandle(h);
    IniWriteString(ContextGetPrinterSection(context), u"ChapterMax", u"4", PathGetSettingsIni(context));
    IniWriteString(ContextGetPrinterSection(context), u"ChapterTrayMax", u"2", PathGetSettingsIni(context));
    return h;
  }();
  return handle;
}

// The handle's settings as they were when the handle was made.
fuzzing::FixedContext& Fixed() {
  static auto* fixed = new fuzzing::FixedContext(DrvApiFindHandle(Handle()));
  return *fixed;
}

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

std::vector<std::uint8_t> Settings(std::uint32_t handle) {
  const std::uint8_t* work = ContextGetDevmode(DrvApiFindHandle(handle));
  return std::vector<std::uint8_t>(work, work + DevmodeGetWorkSize());
}

// The largest record any status takes.
constexpr std::int32_t kLargestRecord = 824;

// The password fields of a print-method record (offset, size) and their field flags.
constexpr std::size_t kPasswordFields[][2] = {{21, 5}, {26, 5}, {390, 9}, {399, 9}, {442, 9}, {468, 9}};
constexpr std::uint32_t kPasswordFlags = 0x2 | 0x4 | 0x80 | 0x100 | 0x800 | 0x2000;

void CheckNoPassword(const std::vector<std::uint8_t>& got, std::int32_t answer) {
  if (answer < 12) return;
  std::uint32_t flags = 0;
  std::memcpy(&flags, got.data() + 8, 4);
  Check((flags & kPasswordFlags) == 0);
  for (const auto& field : kPasswordFields)
    for (std::size_t i = 0; i < field[1] && field[0] + i < static_cast<std::size_t>(answer); ++i) Check(got[field[0] + i] == 0);
}

// The settings file the settings-file status names, as the record's ANSI path and on the host.
constexpr char kStatusFile[] = "C:\\fuzz-status.zst";
constexpr char16_t kStatusFileWide[] = u"C:\\fuzz-status.zst";

// A plain text of an INI key of the status file, cut to `chars`; none when it is not plain.
std::optional<std::string> PlainText(const char16_t* section, const char16_t* key, std::size_t chars) {
  char16_t wide[1024] = {};
  GetPrivateProfileStringW(section, key, u"", wide, 1024, kStatusFileWide);
  std::string text;
  for (const char16_t* c = wide; *c; ++c) {
    if (*c < 0x20 || *c > 0x7E || *c == u'\\') return std::nullopt;
    text.push_back(static_cast<char>(*c));
  }
  return text.substr(0, chars);
}

// What the get of the settings-file status answered: the settings as they were, the texts ended
// inside their fields and the file's plain texts.
void CheckFileGet(std::uint32_t handle, const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& got,
                  std::int32_t answer) {
  fuzzing::Check(Settings(handle) == before, "a settings-file get leaves the settings as they were");
  if (answer < 0) return;
  const char* name = reinterpret_cast<const char*>(got.data()) + kNameOffset;
  const char* comment = reinterpret_cast<const char*>(got.data()) + kCommentOffset;
  fuzzing::Check(strnlen(name, kNameChars + 1) <= kNameChars && strnlen(comment, kCommentChars + 1) <= kCommentChars,
                 "a settings file's preset name and comment are ended inside their fields");
  // A file saved at model level (a version under the driver's name) keeps its texts there; any
  // other under the printer's name.
  DriverContext* context = DrvApiFindHandle(handle);
  ContextGetDriverName(context);
  char16_t version[16] = {};
  GetPrivateProfileStringW(context->work->driver_name, u"ZstVersion", u"*", version, 16, kStatusFileWide);
  const bool model_level = version[0] != u'\0' && std::u16string_view(version) != u"*";
  const char16_t* section = model_level ? context->work->driver_name : ContextGetPrinterName(context);
  if (const auto text = PlainText(section, u"wdmPresetName", kNameChars))
    fuzzing::Check(*text == name, "a settings file's plain preset name is answered");
  if (const auto text = PlainText(section, u"wdmPresetComment", kCommentChars))
    fuzzing::Check(*text == comment, "a settings file's plain preset comment is answered");
}

// The picks of the two stored readers beside the status rows.
constexpr unsigned kPickSavedCopy = 0xFFF0, kPickFunctionBits = 0xFFF1;
// Where a saved copy holds the offsets of areas 1 to 3 (two bytes each).
constexpr std::size_t kAreaOffsetAt[4] = {0, 361, 363, 365};

bool IsValueKind(std::uint32_t kind) { return (kind >= kKindInt8 && kind <= kKindUInt32) || ItemIsBitKind(kind); }

// What a value of all one bits reads as, by its kind.
std::uint32_t AllOnes(std::uint32_t kind) {
  switch (kind) {
    case kKindUInt8: return 0xFF;
    case kKindUInt16: return 0xFFFF;
    case kKindInt8:
    case kKindInt16:
    case kKindInt32:
    case kKindUInt32: return 0xFFFFFFFF;
    default: return 1;  // a bit
  }
}

// The saved quality settings, patched by the input, restored and read back from a fresh save.
void SavedCopy(std::uint32_t handle, const std::uint8_t* data, std::size_t size) {
  DriverContext* context = DrvApiFindHandle(handle);
  DrvApiState* state = DrvApiGetState(context);
  const std::size_t work = DevmodeGetWorkSize();
  fuzzing::Check(state != nullptr && state->saved_settings != nullptr && ZEMADrvSaveQualityData(handle) == 1,
                 "the handle saves its quality settings");
  // Exactly the copy's size on the heap, so a read past it shows.
  std::vector<std::uint8_t> copy(state->saved_settings, state->saved_settings + work);
  for (std::size_t at = 0; at + 3 <= size; at += 3) copy[(data[at] | (data[at + 1] << 8)) % work] = data[at + 2];
  for (std::int16_t row = 0; row < context->items->count; ++row) DrvApiReadSavedValue(context, &context->items->rows[row], copy.data());
  // Each value moved to the copy's last bytes (all ones) by its area's offset, and past them: read
  // inside the copy, and located whenever its four bytes at most lie inside, where it reads as
  // all ones of its kind (8- and 16-bit kinds sign- or zero-extended, a bit 1).
  std::vector<std::uint8_t> edge = copy;
  std::fill(edge.end() - 8, edge.end(), 0xFF);
  for (std::int16_t row = 0; row < context->items->count; ++row) {
    const ModelItem* item = &context->items->rows[row];
    if (!IsValueKind(ItemKind(*item)) || ItemArea(*item) == 0) continue;
    std::uint8_t* area_offset = edge.data() + kAreaOffsetAt[ItemArea(*item)];
    for (std::size_t left = 0; left <= 8; ++left) {
      if (work < left + item->offset || work - left - item->offset > 0xFFFF) continue;
      const auto offset = static_cast<std::uint16_t>(work - left - item->offset);
      std::memcpy(area_offset, &offset, 2);
      DrvApiReadSavedValue(context, item, edge.data());
      if (left < 4) continue;
      if (!ItemIsBitKind(ItemKind(*item)))
        fuzzing::Check(DrvApiLocateSavedValue(item, edge.data()) == edge.data() + work - left,
                       "a value inside the copy is located where its area puts it");
      fuzzing::Check(DrvApiReadSavedValue(context, item, edge.data()) == AllOnes(ItemKind(*item)),
                     "a value of all ones reads as its kind extends it");
    }
    std::memcpy(area_offset, copy.data() + kAreaOffsetAt[ItemArea(*item)], 2);
  }
  std::memcpy(state->saved_settings, copy.data(), work);
  fuzzing::Check(ZEMADrvRestoreQualityData(handle) == 1, "a saved copy is restored");
  fuzzing::Check(ZEMADrvSaveQualityData(handle) == 1, "the restored settings are saved");
  std::vector<std::uint8_t> saved(state->saved_settings, state->saved_settings + work);
  for (std::int16_t row = 0; row < context->items->count; ++row) {
    const ModelItem* item = &context->items->rows[row];
    if (!IsValueKind(ItemKind(*item)) || DrvApiLocateSavedValue(item, saved.data()) == nullptr) continue;
    fuzzing::Check(DrvApiReadSavedValue(context, item, saved.data()) ==
                       static_cast<std::uint32_t>(ItemDescGetValue(context, item)),
                   "a saved setting reads back as the value the setting holds");
  }
}

// The API function bits of the driver INI the input is.
void FunctionBits(std::uint32_t handle, const std::uint8_t* data, std::size_t size) {
  DriverContext* context = DrvApiFindHandle(handle);
  // The driver INI the fixture wrote, in the driver's folder.
  static const std::u16string path = std::u16string(zema::testing::kDriverFolder) + u"zemacfg2.ini";
  static const std::filesystem::path file = fuzzing::PrinterMachine().DriverFolder() / "zemacfg2.ini";
  const std::optional<std::string> before = fuzzing::ReadHostFile(file);
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const auto bits = static_cast<std::uint32_t>(DrvApiReadFunctionBits(context->printer, kApiSection, kApiFunctionKey));
  fuzzing::Check(bits == GetPrivateProfileIntW(kApiSection, kApiFunctionKey, 0, path.c_str()),
                 "the function bits are the API section's number");
  for (std::uint32_t bit = 0; bit < 32; ++bit)
    fuzzing::Check(DrvApiHasFunction(context, 1u << bit) == ((bits >> bit) & 1u), "each function bit decides its function");
  fuzzing::PutBackHostFile(file, before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint32_t handle = Handle();
  Fixed().Restore();
  const unsigned pick = data[0] | (data[1] << 8);
  if (pick == kPickSavedCopy || pick == kPickFunctionBits) {
    (pick == kPickSavedCopy ? SavedCopy : FunctionBits)(handle, data + 4, size - 4);
    Fixed().Restore();
    return 0;
  }
  const int row = (data[0] | (data[1] << 8)) % kStatusRows;
  const std::uint32_t number = row < 84 ? static_cast<std::uint32_t>(row + 1) : 257u + static_cast<std::uint32_t>(row - 84);
  const std::int32_t mode = data[2] % 4;
  const bool usable_version = (data[2] & 0x80) != 0;
  const std::uint32_t version = data[3] % 5;
  std::int32_t record_size = ZEMADrvGetStatus(handle, number, nullptr, 0);
  Check(record_size == -1 || (record_size >= 4 && record_size <= kLargestRecord));
  // A row whose get is closed now still takes records of its own version's size.
  if (record_size <= 0) {
    const StatusRecord* row = DrvStatusRowOf(number);
    record_size = std::max<std::int32_t>(32, static_cast<std::int32_t>(DrvStatusVersion(number, row ? row->record_version : 1).size));
  }

  // Exactly the row's size on the heap, so a read or write past it shows.
  std::vector<std::uint8_t> record(static_cast<std::size_t>(record_size), 0);
  if (number == 1) {
    static const std::filesystem::path file = fuzzing::PrinterMachineFileOnDriveC(kStatusFileWide);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 4), static_cast<std::streamsize>(size - 4));
    std::memcpy(record.data() + 4, kStatusFile, sizeof kStatusFile);
  } else {
    std::memcpy(record.data(), data + 4, std::min(size - 4, record.size()));
  }
  if (usable_version) {
    const StatusRecord* row = DrvStatusRowOf(number);
    const std::uint32_t own = 1 + data[3] % (row ? row->record_version : 1);
    std::memcpy(record.data(), &own, 4);
  }
  std::vector<std::uint8_t> changed(64, 0);
  const std::vector<std::uint8_t> before = Settings(handle);
  const std::int32_t result = ZEMADrvSetStatus(handle, number, record.data(), changed.data(), mode);
  if (result == -1) {
    Check(Settings(handle) == before);
    for (std::uint8_t bits : changed) Check(bits == 0);
  }
  std::vector<std::uint8_t> got(static_cast<std::size_t>(record_size), 0);
  if (number == 1) std::memcpy(got.data() + 4, kStatusFile, sizeof kStatusFile);
  const std::vector<std::uint8_t> before_get = Settings(handle);
  const std::int32_t answer = ZEMADrvGetStatus(handle, number, got.data(), version);
  if (number == 1) CheckFileGet(handle, before_get, got, answer);
  Check(answer == -1 || answer <= record_size);
  if (number == 10) CheckNoPassword(got, answer);
  if (number == 59 || number == 60)
    for (std::size_t i = 8; i < got.size(); ++i) Check(got[i] == 0);
  // Whether the input's set was taken or not, what a get answers now goes back in unchanged.
  std::vector<std::uint8_t> first(static_cast<std::size_t>(record_size), 0);
  if (number == 1) std::memcpy(first.data() + 4, kStatusFile, sizeof kStatusFile);
  const std::int32_t first_answer = ZEMADrvGetStatus(handle, number, first.data(), 0);
  const StatusRecord* own_row = DrvStatusRowOf(number);
  if (first_answer <= 0 || !own_row || !own_row->set) return 0;
  std::vector<std::uint8_t> again_record = first;
  std::fill(changed.begin(), changed.end(), 0);
  const std::vector<std::uint8_t> set = Settings(handle);
  // A row whose set is closed now (a capability gates it) still answers a get.
  const bool taken = ZEMADrvSetStatus(handle, number, again_record.data(), changed.data(), 0) != -1;
  // A probe of a newer version (mode 2) answers without setting anything.
  const bool input_taken = result != -1 && mode == 0;
  if (input_taken) fuzzing::Check(taken, "after a taken set, what a get answered is taken by a set");
  // A taken set marks the settings as no longer a preset's, which a refused input's set did not;
  // the passwords a get never answers are cleared by a set of its answer.
  // The binding margin's set switches the margin on whatever its record's switch says, so a get
  // answered while the margin was off does not come back unchanged.
  const bool margin_switched_on = number == 18 && StatusRecordI32(first.data(), kStatusSwitchOffset) == 0;
  if (input_taken && number != 10 && number != 59 && number != 60 && !margin_switched_on)
    fuzzing::Check(Settings(handle) == set, "a set of what a get answered changes no setting");
  if (!taken || margin_switched_on) return 0;
  std::vector<std::uint8_t> again(static_cast<std::size_t>(record_size), 0);
  if (number == 1) std::memcpy(again.data() + 4, kStatusFile, sizeof kStatusFile);
  fuzzing::Check(ZEMADrvGetStatus(handle, number, again.data(), 0) == first_answer &&
                     std::equal(first.begin(), first.begin() + first_answer, again.begin()),
                 "a set of what a get answered reads back by a get unchanged");
  return 0;
}
