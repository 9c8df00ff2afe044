// The escapes an application or the user-interface library reaches the device instance by
// through ExtEscape: the standard ones (support query, copy count, raw pass-through, technology,
// device units) and the private block that hands job-code values, the page-number texts and
// small queries to the instance's context, and the settings INI the instance works with. Every
// buffer is read and written only within the size its caller gives: a text is taken up to the
// input's end or its terminator, an input or output too short for what the escape carries is
// refused.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "context/driver_context.h"
#include "entry/gr_entries.h"
#include "entry/gr_globals.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/build_features.h"
#include "output/channel.h"
#include "text/name_ansi.h"
#include "pdev/pdev.h"
#include "storage/paths.h"

namespace zema::gr {
namespace {

constexpr ULONG kFailed = 0xFFFFFFFF;
constexpr std::int32_t kLargestCopies = 999;
constexpr int kJobPasswordFeature = 14;
constexpr char kTechnology[] = "ZEMA";
constexpr char kVersionText[] = "ZEMA rendering core 4.00";

enum : ULONG {
  kSetCopyCount = 17,
  kGetTechnology = 20,
  kGetDeviceUnits = 42,
  kJobPassword = 113,
  kTelLine = 117,
  kDefaultSource = 119,
  kPrintMethod = 120,
  kSettingsIni = 121,
  kTexts = 122,
  kApiUseFlag = 126,
  kVersion = 140,
  kSplLibrary = 141,
};

// The escapes whose input is a text for one text item of the context.
struct TextEscape {
  ULONG escape;
  int item;
};
constexpr TextEscape kTextEscapes[] = {
    {111, item::zdmUserCode},     {112, item::zdmOwnerName},
    {114, item::zdmUserID},       {115, item::zdmDocumentName},
    {116, item::zdmTelNo},        {118, item::zdmStoredPassword},
    {123, item::wdmAuthenticationUserName}, {124, item::wdmAuthenticationNetworkKey},
    {125, item::wdmAuthenticationPassword},
};

// The escapes that answer one 16-bit setting.
struct QueryEscape {
  ULONG escape;
  int item;
};
constexpr QueryEscape kQueryEscapes[] = {
    {kDefaultSource, item::dmDefaultSource}, {kPrintMethod, item::zdmPrnMethod}, {kApiUseFlag, item::zdmAPIUseFlag}};

ULONG Supported(const Pdev* pdev, ULONG escape) {
  if (escape == PASSTHROUGH) return pdev->quillet_mode ? 1 : 0;
  if (escape == QUERYESCSUPPORT || escape == kSetCopyCount || escape == kGetTechnology || escape == kGetDeviceUnits ||
      escape == kVersion || escape == kSplLibrary)
    return 1;
  return escape >= 111 && escape <= 126 ? 1 : 0;
}

// A text of the input into a zeroed buffer of the item's size: never more than the input holds
// nor past its terminator, and always terminated within the item.
ULONG SetText(Pdev* pdev, int id, ULONG in_size, const void* in) {
  ModelItem* item = ItemFind(pdev->context, id);
  if (!item || !in || in_size == 0) return 0;
  const std::uint32_t room = ItemSize(*item);
  if (room == 0) return 0;
  char* text = static_cast<char*>(std::calloc(room, 1));
  if (!text) return 0;
  const auto* bytes = static_cast<const char*>(in);
  const std::uint32_t limit = std::min<std::uint32_t>(in_size, room - 1);
  std::uint32_t n = 0;
  for (; n < limit && bytes[n]; ++n) text[n] = bytes[n];
  ItemDescSetValue(pdev->context, item, reinterpret_cast<ItemValue>(text));
  std::free(text);
  return 1;
}

// The settings INI an application names for this instance: a UTF-16 path terminated within the
// input. Only a plain full local file path in an existing folder is taken (no "." or "..", no
// device or stream name), so the escape cannot send the settings to a device, a stream or a
// folder the caller did not name outright; anything else answers 0 and changes nothing.
ULONG NameSettingsIni(Pdev* pdev, ULONG in_size, const void* in) {
  if (!in || in_size < sizeof(char16_t)) return 0;
  char16_t path[MAX_PATH] = {};
  const std::uint32_t chars = std::min<std::uint32_t>(in_size / sizeof(char16_t), MAX_PATH);
  std::memcpy(path, in, chars * sizeof(char16_t));
  std::uint32_t n = 0;
  while (n < chars && path[n]) ++n;
  if (n == chars) return 0;  // not terminated within the input, or too long for a path
  return PathNameSettingsIni(pdev->context, path) ? 1 : 0;
}

// An ANSI answer cut to the caller's buffer, terminated within it.
ULONG PutText(const char* text, ULONG out_size, void* out) {
  if (!out || out_size == 0) return 0;
  const std::size_t n = std::min<std::size_t>(std::strlen(text), out_size - 1);
  std::memcpy(out, text, n);
  static_cast<char*>(out)[n] = '\0';
  return 1;
}

ULONG SetCopyCount(Pdev* pdev, ULONG in_size, const void* in, ULONG out_size, void* out) {
  if (!in || in_size < sizeof(std::int32_t)) return kFailed;
  std::int32_t count;
  std::memcpy(&count, in, sizeof count);
  count = std::clamp(count, 1, kLargestCopies);
  pdev->copies = static_cast<std::int16_t>(count);
  ItemSetValue(pdev->context, item::dmCopies, count);
  if (out && out_size >= sizeof count) std::memcpy(out, &count, sizeof count);
  return 1;
}

// The raw bytes of a job-binder job: a 16-bit count, then the bytes, of which no more are taken
// than the input holds.
ULONG PassThrough(Pdev* pdev, ULONG in_size, const void* in) {
  if (!in || in_size < 2) return 0;
  std::uint16_t count;
  std::memcpy(&count, in, sizeof count);
  const std::uint32_t n = std::min<std::uint32_t>(count, in_size - 2);
  if (!ChannelWriteRaw(&pdev->channel, static_cast<const std::uint8_t*>(in) + 2, n)) {
    pdev->flags |= kPdevWriteError;
    return kFailed;
  }
  return n;
}

ULONG DeviceUnits(const Pdev* pdev, ULONG out_size, void* out) {
  if (!out || out_size < 4 * sizeof(std::int32_t)) return 0;
  const bool open = (pdev->flags & kPdevPageOpen) != 0;
  const std::int32_t units[4] = {pdev->printable_size[0], pdev->printable_size[1], open ? pdev->offset[0] : 0,
                                 open ? pdev->offset[1] : 0};
  std::memcpy(out, units, sizeof units);
  return 1;
}

ULONG SplLibraryName(const Pdev* pdev, ULONG out_size, void* out) {
  if (!out || out_size == 0) return 0;
  char name[MAX_PATH] = {};
  if (pdev->spl_library_name) TextNameToAnsi(name, MAX_PATH, pdev->spl_library_name, MAX_PATH, MAX_PATH - 1);
  return PutText(name, out_size, out);
}

ULONG TelLine(Pdev* pdev, ULONG in_size, const void* in) {
  if (!in || in_size == 0) return 0;
  char digits[16] = {};
  const auto* bytes = static_cast<const char*>(in);
  for (std::uint32_t n = 0; n < std::min<std::uint32_t>(in_size, sizeof digits - 1) && bytes[n]; ++n)
    digits[n] = bytes[n];
  // The number the text begins with; one too large for an int is the largest (atoi's overflow is
  // undefined).
  const long number = std::strtol(digits, nullptr, 10);
  ItemSetValue(pdev->context, item::zdmTelLine, static_cast<std::int32_t>(std::clamp<long>(number, INT32_MIN, INT32_MAX)));
  return 1;
}

}  // namespace

ULONG APIENTRY DrvEscape(SURFOBJ* so, ULONG escape, ULONG in_size, PVOID in, ULONG out_size, PVOID out) {
  Pdev* pdev = PdevFromSurface(so);
  if (!PdevCheck(pdev)) return 0;
  if (!Supported(pdev, escape)) return 0;
  switch (escape) {
    case QUERYESCSUPPORT: {
      if (!in || in_size < sizeof(std::uint16_t)) return 0;
      std::uint16_t asked;
      std::memcpy(&asked, in, sizeof asked);
      return asked == kSetCopyCount ? kLargestCopies : Supported(pdev, asked);
    }
    case kSetCopyCount: return SetCopyCount(pdev, in_size, in, out_size, out);
    case PASSTHROUGH: return PassThrough(pdev, in_size, in);
    case kGetTechnology: return PutText(kTechnology, out_size, out);
    case kGetDeviceUnits: return DeviceUnits(pdev, out_size, out);
    case kJobPassword:
      return SetText(pdev, SysIsBuildFeatureOn(kJobPasswordFeature) ? item::wdmJOBPassword : item::zdmJOBPassword,
                     in_size, in);
    case kTelLine: return TelLine(pdev, in_size, in);
    case kSettingsIni: return NameSettingsIni(pdev, in_size, in);
    case kTexts:
      GrStoreEscapeTexts(static_cast<const std::uint8_t*>(in), in ? in_size : 0);
      return 1;
    case kVersion: return PutText(kVersionText, out_size, out);
    case kSplLibrary: return SplLibraryName(pdev, out_size, out);
    default: break;
  }
  for (const TextEscape& text : kTextEscapes)
    if (text.escape == escape) return SetText(pdev, text.item, in_size, in);
  for (const QueryEscape& query : kQueryEscapes) {
    if (query.escape != escape) continue;
    if (out && out_size >= sizeof(std::uint16_t)) {
      const auto value = static_cast<std::uint16_t>(ItemGetValue(pdev->context, query.item, nullptr));
      std::memcpy(out, &value, sizeof value);
    }
    return 1;
  }
  return 0;
}

}  // namespace zema::gr
