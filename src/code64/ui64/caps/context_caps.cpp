// Capability answers from a context's items: fonts, collate, staple, and the papers the trays
// hold as the printer reported them.
#include "caps/context_caps.h"

#include <algorithm>

#include "caps/printer_caps.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/selectable_values.h"
#include "model/model_lookup.h"
#include "texts/strings.h"
#include "storage/user_lists.h"

namespace zema::ui {
namespace {

// Turns item values of an open context into the numbers and names an application asks for. The
// first three answers each rest on one item test. The tray answer first gathers the distinct
// papers and only then writes names, so a call without a buffer returns the same count as one with
// it, as long as the items stay unchanged.
constexpr std::int32_t kTrueTypeBitmap = 1;  // DCTT_BITMAP
constexpr std::int32_t kTrueTypeSubdev = 4;  // DCTT_SUBDEV

std::uint32_t Low16(ItemValue value) { return static_cast<std::uint32_t>(value) & 0xFFFF; }

struct LoadedPaper {
  std::uint32_t code;
  std::int32_t option;  // the paper item's option id: the id of its name
};

}  // namespace

std::int32_t CapsTrueType(DriverContext* context) {
  return (ItemGetValue(context, item::zdmFrontFunc, nullptr) & 1) ? kTrueTypeBitmap | kTrueTypeSubdev : kTrueTypeBitmap;
}

std::int32_t CapsCollate(DriverContext* context) { return ItemHasSortChoices(context) ? 1 : 0; }

std::int32_t CapsStaple(DriverContext* context) {
  return ItemHasSelectableValues(context, item::zdmStapleType) ? 1 : 0;
}

// When given, `out` needs room for 64 characters per counted paper, since no size is passed to
// check against.
std::int32_t CapsMediaReady(DriverContext* context, char16_t* out) {
  LoadedPaper papers[kMediaReadyTrays] = {};
  int count = 0;
  for (int tray = 0; tray < kMediaReadyTrays; ++tray) {
    if (Low16(ItemGetValue(context, item::zdmTrayField0 + tray, nullptr)) == 0) continue;
    const int paper_item = item::zdmTray1Paper + tray;
    const std::uint32_t code = Low16(ItemGetValue(context, paper_item, nullptr));
    if (code == 0) continue;
    // Papers are compared by code and the first tray's option supplies the name: codes 9, 11, 9
    // give two entries. One entry at most per tray keeps the array within bounds.
    const bool listed = std::any_of(papers, papers + count, [&](const LoadedPaper& p) { return p.code == code; });
    if (!listed) papers[count++] = {code, ItemGetUiValue(context, paper_item, nullptr)};
  }
  if (!out) return count;
  bool sizes_loaded = false;
  for (int i = 0; i < count; ++i) {
    char16_t* slot = out + static_cast<std::size_t>(i) * kPaperNameChars;
    std::fill(slot, slot + kPaperNameChars, u'\0');
    const auto code = static_cast<std::int32_t>(papers[i].code);
    if (UserListIsFreeSizePaper(code)) {
      // The free sizes are loaded at the first such paper and at most once a call.
      if (!sizes_loaded) UserListLoadFreeSizes(context);
      sizes_loaded = true;
      UserListGetFreeSizeDisplayName(context, UserListFreeSizeSlotOf(context, code), slot, kPaperNameChars);
    } else {
      ResLoadString(context, static_cast<unsigned>(papers[i].option), slot, kPaperNameChars);
    }
    // Ends the name even if it filled the slot, which leaves at most 63 characters of text.
    slot[kPaperNameChars - 1] = u'\0';
  }
  return count;
}

}  // namespace zema::ui
