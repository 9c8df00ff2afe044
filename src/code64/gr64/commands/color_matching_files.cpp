// The colour-matching file chooser. The names are the driver package's: per family of models,
// "ZC" and the family code, then for the families whose files depend on the media a letter of
// the media (P plain paper, S special) and a digit of the colour class, or else a letter of the
// colour class (I image, T text, G graphics, H high chroma, D default); "ZCCOM" names the common
// files of other families. Family 181 carries one data file for every mode.
#include "commands/color_matching_files.h"

#include <algorithm>
#include <cstdio>

#include "context/model_record.h"
#include "features/colour/colour_profiles.h"
#include "items/item_ids.h"
#include "modules/module_registry.h"
#include "storage/paths.h"
#include "tables/model_tables.h"

namespace zema {
namespace {

constexpr int kTextChars = 522;

bool In(int value, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), value) != set.end(); }
bool In(ItemValue value, std::initializer_list<int> set) {
  return std::find(set.begin(), set.end(), static_cast<int>(value)) != set.end();
}

std::string FamilyPrefix(int family) { return "ZC" + std::to_string(family); }

// A file of the four by media and colour class.
std::string MediaFile(const std::string& prefix, bool plain_media, bool first_class) {
  return prefix + (plain_media ? "P" : "S") + (first_class ? "1" : "0") + ".ICM";
}

// The file of rule set 102 for a family and a normalised mode.
std::string ClassFile(int family, ItemValue m) {
  if (family == 181) return FamilyPrefix(family) + ".DAT";
  char letter = 'D';
  if (m == 2) letter = 'I';
  else if (m == 6) letter = 'T';
  if (In(family, {143, 147, 149, 152, 156, 164})) {
    if (m == 32) letter = 'G';
  } else if (In(family, {160, 162, 170, 172, 179})) {
    if (m == 32 || m == 36) letter = 'G';
    else if (m == 37) letter = 'H';
  } else {
    return std::string("ZCCOM") + letter + ".ICM";
  }
  return FamilyPrefix(family) + letter + ".ICM";
}

bool IsSharpClass(ItemValue m) { return In(m, {1, 128, 130}); }

// Mode m of the families of the second and third rows of rule set 101.
ItemValue Rule101Mode(const CmChoice& c) {
  if (c.per_object) return c.per_object_mode;
  if (c.object == CmObject::kImage && c.mode != 0 && c.mode != 1) return 2;
  return c.mode;
}

std::string Rule101(const CmChoice& c) {
  if (In(c.family, {130, 131})) return MediaFile(FamilyPrefix(c.family), c.plain_media, c.mode == 1);
  if (In(c.family, {137, 139, 141})) {
    const ItemValue m = Rule101Mode(c);
    if (m == 0 || m == 131) return {};
    return MediaFile(FamilyPrefix(c.family), c.plain_media, IsSharpClass(m));
  }
  if (In(c.family, {143, 147, 149, 152, 156, 160, 162, 164, 170, 172, 179})) {
    const ItemValue m = Rule101Mode(c);
    if (m == 0 || m == 131) return {};
    // The sharp classes take the family's first file; the others its file of the same class.
    return ClassFile(c.family, IsSharpClass(m) ? 2 : m);
  }
  const ItemValue m = c.per_object ? c.per_object_mode : c.mode;
  if (m == 0 || m == 131) return {};
  return MediaFile("ZCCOM", c.plain_media, IsSharpClass(m) && c.object != CmObject::kImage);
}

int Rule102Action(const CmChoice& c) {
  if (!c.per_object) return 114;
  return c.object == CmObject::kText ? 115 : c.object == CmObject::kLine ? 116 : 117;
}

// The user colour profile the colour module puts into the profile-path field for `action`.
std::string UserProfilePath(DriverContext* context, int action) {
  ModuleBroadcastAction(context, action);
  UiControl* field = ColorFindPathControl(context);
  if (!field || !field->item) return {};
  std::u16string path(kTextChars, u'\0');
  ItemDescGetString(context, field->item, path.data(), kTextChars);
  return PjlSafeWideText(path.c_str(), kTextChars, kCmdTextBytes);
}

}  // namespace

CmObject CmObjectOfKey(int second_key) {
  if (second_key <= 0) return CmObject::kText;
  return second_key <= 2 ? CmObject::kLine : CmObject::kImage;
}

ItemValue CmRule102Mode(const CmChoice& c) {
  if (c.per_object) return c.per_object_mode;
  const ItemValue m = c.mode;
  if (m < 128 || m > 131) return m;
  if (c.object == CmObject::kImage || m == 129) return 2;
  if (c.object == CmObject::kLine && (m == 128 || m == 130)) return 1;
  if (c.object == CmObject::kText && (m == 128 || m == 130)) return 6;
  return 0;
}

std::string CmFileName(int rule_set, const CmChoice& choice) {
  if (rule_set == 101) return Rule101(choice);
  const ItemValue m = CmRule102Mode(choice);
  if (m == 0 || (m >= 200 && m <= 215)) return {};
  return ClassFile(choice.family, m);
}

void CmdColorMatchingFile(DriverContext* context, int rule_set, ImageRecord node, CmdTextSink& sink) {
  if (ItemGetValue(context, item::zdmMachineTypeColor, nullptr) == 0) return;
  CmChoice choice{};
  choice.family = ModelGetContextRecord(context).model_code;
  choice.object = CmObjectOfKey(static_cast<std::int16_t>(node.U16(image_node::kVariant)));
  choice.per_object = ItemGetValue(context, item::zdmAdjustMode, nullptr) == 1;
  choice.mode = ItemGetValue(context, item::zdmColorMatchingMode, nullptr);
  const int per_object_item = choice.object == CmObject::kText   ? item::wdmColorMatchingText
                              : choice.object == CmObject::kLine ? item::wdmColorMatchingLine
                                                                 : item::wdmColorMatchingImage;
  choice.per_object_mode = ItemGetValue(context, per_object_item, nullptr);
  choice.plain_media = ItemGetValue(context, item::zdmMediaType, nullptr) == 2;
  if (rule_set == 102) {
    const ItemValue m = CmRule102Mode(choice);
    if (m >= 200 && m <= 215) {
      const std::string path = UserProfilePath(context, Rule102Action(choice));
      if (!path.empty()) CmdTextAppend(CmdWrapper(node), path, sink);
      return;
    }
  }
  const std::string name = CmFileName(rule_set, choice);
  if (name.empty()) return;
  const std::string folder = PjlSafeWideText(PathGetDriverDir(context), 260, kCmdTextBytes);
  CmdTextAppend(CmdWrapper(node), folder + name, sink);
}

}  // namespace zema
