// Job and API capabilities: print methods, watermarks with their kinds and names, stored and
// held jobs, overlays, authentication, notifications, presets and load sharing, and the switches
// that depend only on the API level or the printer's API feature bits.
#include <vector>

#include "api/api_errors.h"
#include "api/api_handles.h"
#include "api/api_levels.h"
#include "api/api_printer.h"
#include "api/api_tables.h"
#include "api/quality_data.h"
#include "caps/caps_builders.h"
#include "caps/caps_handlers.h"
#include "caps/caps_query.h"
#include "context/context_open.h"
#include "context/model_record.h"
#include "devmode/caps_lists.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "resolve/working_copy.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "tables/model_tables.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace caps_job {

using Buffer = void*;

// The watermark page's control of the third watermark kind.
constexpr int kWatermarkPage = 1003, kThirdKindControl = 2407;
// These two kinds have conditions of their own in WatermarkKinds: kind 3 depends on a page
// control, kind 128 on the API level and a function bit.
constexpr std::uint32_t kThirdKind = 3, kApiKind = 128;
// Watermark kinds that carry a text, and those that carry a picture.
constexpr std::int32_t kTextKinds[] = {1, 128};
// No kind stands in both lists, so the order in which they are tested does not matter. A kind
// found in neither has no name to answer.
constexpr std::int32_t kImageKinds[] = {2, 3};
// Counts characters without the terminator; the buffer that uses it is one element larger.
constexpr int kWatermarkNameChars = 260;
// The secure authentication page and the stamp-plane controls.
constexpr int kSecureAuthPage = 4019;
// Each plane has its own page and control, and the pairs must stay together when StampPlanes asks
// for them.
constexpr int kPlanePage1 = 1022, kPlaneControl1 = 2878, kPlanePage2 = 1023, kPlaneControl2 = 2879;
// The full size of the name array, passed to the ini read as its capacity, unlike the watermark
// limit, which leaves one element spare.
constexpr int kPresetNameChars = 260;

// A constant answer: it depends on neither the context nor the buffer.
std::int32_t Present(DriverContext*, std::uint32_t, Buffer) { return 1; }

// Has a side effect: each call, even one that only counts, first renews two installed flags in the
// context and then lists the visible print methods.
std::int32_t PrintMethods(DriverContext* c, std::uint32_t, Buffer b) {
  // Both outcomes are written, so a flag left on by an earlier call is cleared once the companion
  // application is gone.
  if (SysIsCompanionAppInstalled(kCompanionJobBinding, c)) ContextSetQuilletInstalledOn(c);
  else ContextSetQuilletInstalledOff(c);
  if (SysIsCompanionAppInstalled(kCompanionPreview, c)) ContextSetPreviewInstalledOn(c);
  else ContextSetPreviewInstalledOff(c);
  // Must stay after the two flag updates, so that the list is made with the context already up to
  // date.
  return CapsVisibleList(c, CapsList(b), item::zdmPrnMethod, -1);
}

// Filters the fixed list of kinds into a vector first, so the counting call and the filling call
// run the same tests and agree on the number.
std::int32_t WatermarkKinds(DriverContext* c, std::uint32_t, Buffer b) {
  // A model without watermarks gives an empty list, not an error.
  if (!CapsOffered(c, item::zdmFuncSelectWaterMark)) return 0;
  std::vector<std::int32_t> kinds;
  for (std::uint32_t kind : kDrvCapsWatermarkKinds) {
    if (kind == kThirdKind && !DrvApiIsControlOffered(c, kWatermarkPage, kThirdKindControl, kOfferedVisible)) continue;
    // The level is tested first, so below level 3 the function bit is not asked for at all.
    if (kind == kApiKind && (DrvApiGetLevel() < 3 || !DrvApiHasFunction(c, kApiFuncWatermarkKind))) continue;
    kinds.push_back(static_cast<std::int32_t>(kind));
  }
  return CapsPutEntries(CapsList(b), 0, kinds);
}
// The same test opens the handlers for 30, 32 and 33, so when this flag is 0 those lists are empty
// as well.
std::int32_t Watermarks(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmFuncSelectWaterMark); }

// Answers one fixed entry followed by one number per stored watermark: with 3 stored, the count is
// 4 and the stored ones fill places 1 to 3.
std::int32_t StoredWatermarks(DriverContext* c, std::uint32_t, Buffer b) {
  if (!CapsOffered(c, item::zdmFuncSelectWaterMark)) return 0;
  const int count = UserListGetStampCount(c);
  // A negative count is taken as none, so the fixed entry remains and the answer is 1.
  const int entries = (count > 0 ? count : 0) + 1;
  // The counting call ends here, before any settings are copied or loaded.
  if (!b) return entries;
  CapsList(b)[0] = kApiWatermarkEntry;
  // Loading a stamp changes the settings that ItemGetNumber reads from the context, so the working
  // copy has to be taken before the first load and stay alive through the loop.
  WorkingCopy settings(c);
  if (!settings.taken()) return -1;
  for (int i = 0; i < entries - 1; ++i) {
    UserListLoadStamp(c, i);
    // Must follow the load in the same pass, since the next load replaces the values. The place is
    // shifted by one for the fixed entry, and the number is one above the stored id: id 0 is
    // answered as 1.
    CapsList(b)[i + 1] = ItemGetNumber(c, item::zdmWmID) + 1;
  }
  return entries;
}

// The parameter is a reference to an array of exactly two, so a kind list that grows no longer
// compiles until this test is extended.
bool HasKind(const std::int32_t (&kinds)[2], std::int32_t kind) { return kinds[0] == kind || kinds[1] == kind; }

// Name i belongs to number i of StoredWatermarks, so both must count alike and keep the stored
// ones shifted by one place. Entry 0 stays blank.
std::int32_t StoredWatermarkNames(DriverContext* c, std::uint32_t, Buffer b) {
  if (!CapsOffered(c, item::zdmFuncSelectWaterMark)) return 0;
  const int count = UserListGetStampCount(c);
  const int entries = (count > 0 ? count : 0) + 1;
  if (!b) return entries;
  // Blanks every entry up front, so those skipped below read as empty strings instead of whatever
  // the caller's buffer held.
  for (int i = 0; i < entries; ++i) CapsAnsiEntry(CapsNames(b) + static_cast<std::size_t>(i) * kNameWidthPaper, kNameWidthPaper, u"", 0);
  WorkingCopy settings(c);
  if (!settings.taken()) return -1;
  for (int i = 0; i < entries - 1; ++i) {
    UserListLoadStamp(c, i);
    const std::int32_t kind = ItemGetNumber(c, item::zdmWmKind);
    // Kind 128 takes its name from the text setting and kind 2 from the image setting; any other
    // kind outside the two lists gives 0, which means no setting to look up.
    const int setting = HasKind(kTextKinds, kind) ? item::wdmWmCharName : HasKind(kImageKinds, kind) ? item::wdmWmImageName : 0;
    const ModelItem* text_item = setting ? ItemFind(c, setting) : nullptr;
    // Skips only the text: the entry stays blank and later names keep their places.
    if (!text_item) continue;
    // The extra zeroed element ensures a terminator even when all 260 characters are filled.
    char16_t text[kWatermarkNameChars + 1] = {};
    ItemDescGetString(c, text_item, text, kWatermarkNameChars);
    int chars = 0;
    while (chars < kWatermarkNameChars && text[chars] != 0) ++chars;
    // Stamp 0 goes to the second entry. A name that cannot be converted fails the whole answer,
    // though the entries before it are already written.
    if (!CapsAnsiEntry(CapsNames(b) + static_cast<std::size_t>(i + 1) * kNameWidthPaper, kNameWidthPaper, text, chars))
      return -1;
  }
  return entries;
}

// Unlike the watermark lists, the excluded sub-model is reported as a failure: the context error
// is set and -1 returned, so the caller can tell it from an empty list.
std::int32_t Emulations(DriverContext* c, std::uint32_t, Buffer b) {
  if (ModelGetContextRecord(c).sub_model == kCapsNoEmulationSubModel) {
    DrvApiSetContextError(c, kApiErrorCapability);
    return -1;
  }
  return CapsVisibleList(c, CapsList(b), item::zdmEmulation, -1);
}
std::int32_t UserId(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmUserID); }
// Asks the same question as PrintMethods but leaves the context's installed flag alone.
std::int32_t JobBinding(DriverContext* c, std::uint32_t, Buffer) {
  return SysIsCompanionAppInstalled(kCompanionJobBinding, c) ? 1 : 0;
}
// Serves both 50 and 51, which therefore always agree. Any option value other than 0 becomes 1.
std::int32_t HardDisk(DriverContext* c, std::uint32_t, Buffer) {
  return ItemGetNumber(c, item::zdmOutputOptionTypeHDD) != 0 ? 1 : 0;
}
// Needs the setting to be enabled as well as offered, while Overlays below is content with
// offered.
std::int32_t StoredJobs(DriverContext* c, std::uint32_t, Buffer) { return CapsOfferedEnabled(c, item::zdmActionStored); }
std::int32_t Overlays(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmActionOverlay); }
std::int32_t Resolutions(DriverContext* c, std::uint32_t, Buffer b) { return DevmodeCapsResolutions(c, CapsList(b)); }
std::int32_t Feature57(DriverContext* c, std::uint32_t, Buffer) { return DrvApiHasFunction(c, kApiFuncCapability57); }
std::int32_t HeaderFooterDate(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmHFFuncSelectDate); }
std::int32_t EmfSpool(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmExtOutputEMFSpool); }
std::int32_t ImagePrint(DriverContext* c, std::uint32_t, Buffer) { return CapsDefined(c, item::zdmImagePrint); }
std::int32_t LevelAbove9(DriverContext*, std::uint32_t, Buffer) { return CapsLevelAbove(9); }
// The entries are plane numbers, not positions: if only the second control is offered, the answer
// is a count of 1 with the entry 2.
std::int32_t StampPlanes(DriverContext* c, std::uint32_t, Buffer b) {
  std::vector<std::int32_t> planes;
  // Asks for visible and enabled together, a stricter test than the one for the third watermark
  // kind, which asks only for visible.
  if (DrvApiIsControlOffered(c, kPlanePage1, kPlaneControl1, kOfferedVisible | kOfferedEnabled)) planes.push_back(1);
  if (DrvApiIsControlOffered(c, kPlanePage2, kPlaneControl2, kOfferedVisible | kOfferedEnabled)) planes.push_back(2);
  return CapsPutEntries(CapsList(b), 0, planes);
}
std::int32_t WatermarkOrder(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::wdmWMFuncSelectOrder); }
std::int32_t HeaderFooterOrder(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmHFFuncSelectOrder); }
std::int32_t JobComplete(DriverContext* c, std::uint32_t, Buffer) { return CapsOfferedEnabled(c, item::zdmFunc2SelectJobComplete); }
std::int32_t JobError(DriverContext* c, std::uint32_t, Buffer) { return CapsOfferedEnabled(c, item::zdmFunc2SelectJobErr); }

// Secure authentication: its page is there, the page's own setting is not hidden and the
// secure mode is offered.
bool SecureAuthentication(DriverContext* c) {
  // The page may be missing, so it is tested before its symbol is read.
  UiPage* page = PageFind(c, kSecureAuthPage);
  return page && !ItemIsHidden(c, page->symbol) && CapsOffered(c, item::zdmPrnFuncAuthenticationSecureMode);
}
// 0 means no authentication, 1 the plain kind and 2 the secure one. It goes with
// AuthenticationModes, which lists nothing, then 0 and 1, then 0, 1 and 2.
std::int32_t AuthenticationKind(DriverContext* c, std::uint32_t, Buffer) {
  if (!CapsOffered(c, item::zdmPrnFuncAuthenticationMode)) return 0;
  return SecureAuthentication(c) ? 2 : 1;
}
// The longest text of a String setting, 0 without its node.
std::int32_t StringLimit(DriverContext* c, int setting) {
  ImageRecord node = DrvApiGetOptionNode(setting, c);
  // The values are laid out according to the type, so the type has to be confirmed before they are
  // read as a string record.
  if (!node || ModelMaskedType(node.U16(image_node::kUiType)) != kUiString) return 0;
  ImageRecord record = node.Follow(image_node::kValues);
  // A record that cannot be followed also gives 0, so 0 does not tell which step failed.
  return record ? record.U16(image_string::kMaxLength) : 0;
}
std::int32_t JobPasswordLength(DriverContext* c, std::uint32_t, Buffer) { return StringLimit(c, item::zdmJOBPassword); }
std::int32_t CopyProtect(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmFuncSelectCopyProtect); }

// The entries are positions counted from 1: three presets give 1, 2, 3.
std::int32_t Presets(DriverContext* c, std::uint32_t, Buffer b) {
  const int count = PresetGetCount(c);
  if (count <= 0) return 0;
  if (b)
    for (int i = 0; i < count; ++i) CapsList(b)[i] = i + 1;
  return count;
}
std::int32_t PresetNames(DriverContext* c, std::uint32_t, Buffer b) {
  DrvApiState* state = DrvApiGetState(c);
  // With an API state, the count comes from the query for 85, so the names match the list a caller
  // gets through the same handle; otherwise the handler is called directly. The null buffer makes
  // both count only.
  const std::int32_t count = state ? DrvQueryCaps(state->handle, 85, nullptr) : Presets(c, 85, nullptr);
  // Passes a negative count on unchanged, so a failed query stays a failure here.
  if (count <= 0 || !b) return count;
  for (int i = 0; i < count; ++i) {
    char16_t key[64] = {};
    // The index passed on starts at 0, while Presets answers the same preset as i + 1.
    PresetFormatKey(key, i, 1);
    char16_t name[kPresetNameChars] = {};
    // The returned length goes straight into the conversion, so the text needs no scan for its
    // end.
    const DWORD chars = IniReadString(ContextGetPrinterSection(c), key, u"", name, kPresetNameChars, PathGetSettingsIni(c));
    if (!CapsAnsiEntry(CapsNames(b) + static_cast<std::size_t>(i) * kNameWidthPaper, kNameWidthPaper, name,
                       static_cast<int>(chars)))
      return -1;
  }
  return count;
}
std::int32_t Preview(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmPreviewPrint); }
// Mode 0 is also a valid entry of AuthenticationModes, so a 0 here does not show whether
// authentication is offered; capability 82 does.
std::int32_t AuthenticationMode(DriverContext* c, std::uint32_t, Buffer) {
  return CapsOffered(c, item::zdmPrnFuncAuthenticationMode) ? ItemGetNumber(c, item::zdmPrnFuncAuthenticationMode) : 0;
}
std::int32_t UserNameLength(DriverContext* c, std::uint32_t, Buffer) { return StringLimit(c, item::wdmAuthenticationUserName); }
std::int32_t PasswordLength(DriverContext* c, std::uint32_t, Buffer) { return StringLimit(c, item::wdmAuthenticationPassword); }
std::int32_t AuthenticationModes(DriverContext* c, std::uint32_t, Buffer b) {
  if (!CapsOffered(c, item::zdmPrnFuncAuthenticationMode)) return 0;
  // The two plain modes are present whenever authentication is offered; only the secure one
  // depends on the page.
  std::vector<std::int32_t> modes{0, 1};
  if (SecureAuthentication(c)) modes.push_back(2);
  return CapsPutEntries(CapsList(b), 0, modes);
}
// Uses the load-share table alone and no context. Rows that are not available are left out, so a
// place in the answer is not a row number.
std::int32_t LoadSharing(DriverContext*, std::uint32_t, Buffer b) {
  std::vector<std::int32_t> values;
  for (int row = 0; row < kLoadShareRows; ++row)
    if (DrvLoadShareRow(row).available) values.push_back(static_cast<std::int32_t>(DrvLoadShareRow(row).value));
  return CapsPutEntries(CapsList(b), 0, values);
}
std::int32_t IndexRotation(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmExtOutputIndexRotation); }
std::int32_t LevelAbove12(DriverContext*, std::uint32_t, Buffer) { return CapsLevelAbove(12); }
std::int32_t Feature118(DriverContext* c, std::uint32_t, Buffer) {
  // Level 15 itself is enough here, and the function bit is asked only from there on.
  return DrvApiGetLevel() >= 15 && DrvApiHasFunction(c, kApiFuncCapability118) ? 1 : 0;
}
std::int32_t ReduceFont(DriverContext* c, std::uint32_t, Buffer) { return CapsOffered(c, item::zdmPrnFuncReduceFont); }
std::int32_t Pause(DriverContext* c, std::uint32_t, Buffer) { return CapsOfferedEnabled(c, item::zdmActionPause); }
std::int32_t Save(DriverContext* c, std::uint32_t, Buffer) { return CapsOfferedEnabled(c, item::zdmActionSave); }
std::int32_t PrintAndSave(DriverContext* c, std::uint32_t, Buffer) { return CapsOfferedEnabled(c, item::zdmActionPrintAndSave); }
std::int32_t PrinterStamp(DriverContext* c, std::uint32_t, Buffer) { return CapsOfferedEnabled(c, item::zdmFuncSelectPrinterStamp); }
std::int32_t Feature40000(DriverContext* c, std::uint32_t, Buffer) {
  // The level test is strict, so 16 still gives 0 and 17 is the first level that can give 1.
  return CapsLevelAbove(16) && DrvApiHasFunction(c, kApiFuncCapability40000) ? 1 : 0;
}

// Pairs each number with its handler; a number belongs here once, and its handler must answer in
// the form that kCapsForms gives for it.
constexpr CapsHandlerRow kHandlers[] = {
    {1, Present},            {18, PrintMethods},      {30, WatermarkKinds},   {31, Watermarks},
    {32, StoredWatermarks},  {33, StoredWatermarkNames}, {45, Emulations},    {46, UserId},
    {49, JobBinding},        {50, HardDisk},          {51, HardDisk},         {52, StoredJobs},
    {53, Overlays},          {54, Resolutions},       {57, Feature57},        {71, HeaderFooterDate},
    {72, EmfSpool},          {73, ImagePrint},        {74, LevelAbove9},      {77, StampPlanes},
    {78, WatermarkOrder},    {79, HeaderFooterOrder}, {80, JobComplete},      {81, JobError},
    {82, AuthenticationKind}, {83, JobPasswordLength}, {84, CopyProtect},     {85, Presets},
    {86, PresetNames},       {87, Preview},           {89, AuthenticationMode}, {90, UserNameLength},
    {91, PasswordLength},    {92, AuthenticationModes}, {93, LoadSharing},    {94, IndexRotation},
    {95, LevelAbove12},      {118, Feature118},       {120, ReduceFont},      {121, Pause},
    {122, Save},             {123, PrintAndSave},     {145, PrinterStamp},    {0x40000, Feature40000},
};
// Catches a row added or lost by accident, but not a wrong number or a wrong handler, so a
// deliberate change has to update the 44.
static_assert(sizeof kHandlers / sizeof kHandlers[0] == 44);

}  // namespace caps_job

// The span refers to a constant array with static lifetime, so it stays valid for as long as the
// program runs.
std::span<const CapsHandlerRow> DrvCapsJobHandlers() { return caps_job::kHandlers; }

}  // namespace zema
