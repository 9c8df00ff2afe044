// The read side of the compiled model image of a context: item nodes, their types, defaults
// and options, which of several definitions of an item is active, the hidden state of items and
// options, paper extents and printable areas, and the font tables. No query changes the image;
// a context without an image answers as for a missing node.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/model_image.h"
#include "items/item_ids.h"
#include "model/model_item_index.h"
#include "winsim/types.h"

namespace zema {

struct DriverContext;

// Item nodes.
ImageRecord ModelLookupItemNode(int item_id, DriverContext* context);
ImageRecord ModelGetItemNode(int item_id, DriverContext* context);
// The node of the item at `index` of the context's item table.
ImageRecord ModelGetItemNodeAt(DriverContext* context, int index);
// Flags: bit 0 tests the hidden condition, bit 1 the disabled condition.
ImageRecord ModelFindActiveItemNode(int item_id, DriverContext* context, int flags);
ImageRecord ModelFindNodeBySymbol(int symbol, DriverContext* context);
uint32_t ModelGetItemType(int item_id, DriverContext* context);
uint32_t ModelGetItemTypeWord(int item_id, DriverContext* context);
int32_t ModelGetItemDefault(int item_id, DriverContext* context);
int32_t ModelImageGetItemDefault(int item_id, const ModelImage* image);
// What ModelGetItemDefault answers, for a pass over many items of one context.
class ModelItemDefaults {
 public:
  explicit ModelItemDefaults(DriverContext* context);
  int32_t Of(int item_id) const {
    return item_id == item::zdmPaperFreeSizeWidth || item_id == item::zdmPaperFreeSizeLength
               ? DirectInputDefault(item_id)
               : image_.Of(item_id);
  }

 private:
  // The free-size width and length take the default of their direct-input definition.
  int32_t DirectInputDefault(int item_id) const;

  DriverContext* context_;
  ImageItemDefaults image_;
};
// The node's option data (list head or value record); stores the default index for list types.
ImageRecord ModelGetItemOptions(int item_id, DriverContext* context, int* default_index);
int ModelGetOptionCount(int item_id, DriverContext* context);
// The option value of an option record; `conditions` receives the node's per-option rule rows.
uint16_t ModelNodeGetOptionId(ImageRecord node, ImageRecord option, ImageRecord* conditions);
ImageRecord ModelNodeNextOption(ImageRecord node, ImageRecord option);
int ModelCountList(ImageRecord list);
std::u16string ModelGetUiResDllName(DriverContext* context);

// Hidden state.
bool ItemIsHidden(DriverContext* context, int symbol);
bool ModelNodeIsHidden(DriverContext* context, ImageRecord node, int option);
// True when an item record of the program names an item whose change state is 1.
bool RuleProgramUsesChangedItem(DriverContext* context, ImageRecord program);

// Paper extents in 0.1 mm.
struct PaperExtent {
  int32_t width = 0;
  int32_t length = 0;
};
bool ModelGetPaperExtentByItem(DriverContext* context, PaperExtent* out, int item_id);
bool ModelGetPaperGeometry(DriverContext* context, RECT* rectangle, PaperExtent* size, int option_id);
int32_t ModelFindPaperBySize(DriverContext* context, int32_t width, int32_t length, bool tolerant);

// Font tables handed to printer data.
struct DeviceFontEntry {
  uint32_t code;
  char16_t name[32];
};
struct FontSubstEntry {
  char16_t true_type[32];
  char16_t device[32];
};
std::unique_ptr<DeviceFontEntry[]> ModelGetDeviceFonts(DriverContext* context, int* count);
std::unique_ptr<DeviceFontEntry[]> ModelGetOptionFonts(DriverContext* context, int* count);
std::unique_ptr<FontSubstEntry[]> ModelGetFontSubstTable(DriverContext* context, int* count);

// Small switches and readers.
int32_t ItemGetPositionMm(DriverContext* context, int which);
int32_t ItemGetCustomFuncBit(DriverContext* context, int item_id);
bool ItemUseGenericTrayNote();
// Whether the sort type (item 119) offers a choice: selectable values other than a single 0.
bool ItemHasSortChoices(DriverContext* context);
// Whether the model prints colour: its colour item offers the colour choice (DMCOLOR_COLOR),
// whether or not a rule hides that choice for the current settings.
bool ModelIsColourModel(DriverContext* context);
bool InstallIsSwitchOn(int index);
bool SysIsTrayRemapSwitchOn();

}  // namespace zema
