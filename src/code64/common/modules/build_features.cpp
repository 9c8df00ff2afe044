/*
 * Answers small fixed questions from constants, two zero-terminated tables and the context.
 * Feature switches are bits of one 64-bit constant, and the server sync runs only after its own
 * switch has been tested. Picture and text queries share one row search. Button captions are the
 * only state written here: a selection clears the work record's caption before it stores a new
 * one.
 */
#include "modules/build_features.h"

#include "clients/outside_clients.h"
#include "context/driver_context.h"
#include "tables/model_tables.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema {
namespace {

struct OptionPictureRow {
  std::int16_t control;
  std::int16_t key;
  std::int16_t picture;
  std::int16_t disabled_picture;
  std::int16_t text;
};

// The search stops at the first key of 0, so a real row needs a non-zero key and must stand before
// the last row.
const OptionPictureRow kOptionPictures[] = {
    {2937, 13137, 7447, 7451, 0}, {2937, 13138, 7446, 7450, 0}, {2937, 13139, 7445, 7449, 0},
    {2937, 13140, 7448, 7452, 0}, {0, 0, 0, 0, 0},
};

// Differs from 0, so a control listed without a caption can be told from one that has no row.
constexpr std::uint16_t kNoCaption = 65535;

struct ButtonCaptionRow {
  std::uint16_t control;
  std::uint16_t caption;
};

const ButtonCaptionRow kButtonCaptions[] = {
    {2003, 13187}, {2140, 13191}, {2143, 13189}, {2144, 13190}, {2502, 13192}, {2503, 13193},
    {2792, 13194}, {2802, 13195}, {2803, 13196}, {2037, kNoCaption}, {2038, kNoCaption}, {2079, kNoCaption},
    {2080, kNoCaption}, {2096, kNoCaption}, {2097, kNoCaption}, {2114, kNoCaption}, {2115, kNoCaption},
    {2714, kNoCaption}, {2715, kNoCaption}, {2002, kNoCaption}, {2922, kNoCaption}, {2923, kNoCaption},
    {3114, kNoCaption}, {3115, kNoCaption}, {3363, kNoCaption}, {3364, kNoCaption}, {0, 0},
};

// Either of the two disabled bits of a control's state.
constexpr std::uint16_t kControlDisabledMask = 0x000C;

const OptionPictureRow* FindOption(const UiControl* control, int key) {
  if (!control) return nullptr;
  for (const OptionPictureRow* row = kOptionPictures; row->key != 0; ++row)
    if (row->control == control->control_id && row->key == key) return row;
  return nullptr;
}

}  // namespace

int SysIsBuildFeatureOn(int bit) {
  if (bit < 0 || bit >= 64) return 0;
  // Bit 35 picks the upper word, 0xB, and then its bit 3, which gives 1.
  const auto word = static_cast<std::uint32_t>(kBuildFeatures >> (32 * (bit / 32)));
  return (word >> (bit % 32)) & 1;
}

bool IsFeatureLevel(int level) { return level >= 0 && level <= 5; }

int ServerSyncRun(int variant, DriverContext* context) {
  if (variant != 0 && variant != 7) return 0;
  // Bit 0 of the constant is clear and bit 7 is set, so variant 0 ends here and variant 7 goes on.
  if (!SysIsBuildFeatureOn(variant)) return 0;
  return variant == 0 ? ServerSyncRunVariant0(context) : ServerSyncRunVariant7(context);
}

int ModelHasOption(const DriverContext* context, std::uint32_t bits) {
  return context && context->work && (context->work->model_option_bits & bits) ? 1 : 0;
}

int ItemIsPrnInfoFuncSupported(DriverContext* context, int index) {
  return ItemGetValue(context, item::wdmPrnInfoFuncSupport0 + index, nullptr) != 0 ? 1 : 0;
}

int ControlGetOptionPicture(const UiControl* control, int key) {
  const OptionPictureRow* row = FindOption(control, key);
  if (!row) return 0;
  // A disabled picture of 0 falls back to the normal one. For control 2937, key 13137 gives 7451
  // when disabled and 7447 otherwise.
  if ((control->state & kControlDisabledMask) && row->disabled_picture) return row->disabled_picture;
  return row->picture;
}

int ControlGetOptionText(const UiControl* control, int key) {
  const OptionPictureRow* row = FindOption(control, key);
  return row ? row->text : 0;
}

int ControlSelectButtonCaption(DriverContext* context, int control_id) {
  // Clearing first keeps an earlier button's caption from staying behind when this control has no
  // row.
  ControlClearButtonCaption(context);
  for (const ButtonCaptionRow* row = kButtonCaptions; row->control != 0; ++row) {
    if (row->control != control_id) continue;
    // Without a work record nothing is stored, but the caption is still returned.
    if (context && context->work) context->work->button_caption = row->caption;
    return row->caption;
  }
  return 0;
}

void ControlClearButtonCaption(DriverContext* context) {
  if (context && context->work) context->work->button_caption = 0;
}

}  // namespace zema
