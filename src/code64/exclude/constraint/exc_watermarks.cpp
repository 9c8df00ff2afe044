// The watermark entries as PJL text: each entry is loaded into the object's context in turn and
// written, and the context's settings are put back whole afterwards, so the list changes nothing.
#include "constraint/exc_exports.h"
#include "constraint/exc_hand_out.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "pjl/pjl_text_buffer.h"
#include "pjl/pjl_watermark.h"
#include "resolve/constraint_object.h"
#include "resolve/working_copy.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

constexpr ItemValue kTextWatermark = 1, kImageWatermark = 2;

}  // namespace
}  // namespace zema

std::int32_t ExcGetWaterMarkList(void* handle, std::int32_t kind, std::int32_t size, char* buffer,
                                 std::int32_t* needed) try {
  auto* object = static_cast<zema::ConstraintObject*>(handle);
  if (object == nullptr || object->context == nullptr) return -1;
  if (needed != nullptr) *needed = 0;
  zema::DriverContext* context = object->context;
  zema::PjlTextBuffer list;
  if (list.Start() != 0) return -1;
  const zema::ItemValue wanted = kind == 0 ? zema::kTextWatermark : zema::kImageWatermark;
  const int written = kind == 0 ? zema::kPjlTextWatermarks : zema::kPjlImageWatermarks;
  {
    // Loading entries changes the working settings, the watermark's own area included.
    zema::WorkingCopy settings(context);
    if (!settings.taken()) return -1;
    const int count = zema::UserListGetStampCount(context);
    for (int entry = 0; entry < count; ++entry) {
      zema::UserListLoadStamp(context, entry);
      if (zema::ItemGetValue(context, zema::item::zdmWmKind, nullptr) != wanted) continue;
      if (zema::PjlWriteWatermark(list, context, written) != 0) return -1;
    }
  }
  if (list.length > 0 && list.AppendByte('\0') != 0) return -1;
  return zema::ExcHandOut(list.View(), size, buffer, needed);
} catch (...) {
  return -1;
}
