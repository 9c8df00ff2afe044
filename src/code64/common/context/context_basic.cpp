#include "context/context_basic.h"

#include <algorithm>
#include <new>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "devmode/byte_fields.h"

namespace zema {
namespace {

constexpr std::uint32_t kWorkingDevmodeBytes = 10644;

std::uint8_t* NewImage() {
  auto* image = new (std::nothrow) std::uint8_t[kWorkingDevmodeBytes]();
  if (image) DevmodeStampAreaBases(image);
  return image;
}

}  // namespace

void DevmodeStampAreaBases(unsigned char* image) {
  WriteU16(image, kDevmodeAreaBaseOffset[1], 0);
  WriteU16(image, kDevmodeAreaBaseOffset[2], static_cast<std::uint16_t>(DevmodeGetSize()));
  WriteU16(image, kDevmodeAreaBaseOffset[3], static_cast<std::uint16_t>(DevmodeGetSize() + DevmodeGetArea2Size()));
}

DriverContext* ContextCreateFromTemplate() {
  const DriverContext& t = *ModelGetTemplate();
  auto* context = new (std::nothrow) DriverContext(t);
  if (!context) return nullptr;

  const int count = t.items->count;
  context->items = new ItemTable{t.items->count, new ModelItem[count]};
  for (int i = 0; i < count; ++i) {
    ModelItem row = t.items->rows[i];
    row.state &= kItemStateFieldsMask & ~kItemStateChangedMask;
    row.side = new ItemSide(*t.items->rows[i].side);
    row.runtime_flags = 0;
    context->items->rows[i] = row;
  }
  context->pages = new PageTable{t.pages->count, new UiPage[t.pages->count]};
  std::copy_n(t.pages->rows, t.pages->count, context->pages->rows);
  context->record = new ModelRecord(*t.record);
  context->working_devmode = NewImage();
  context->work = new UiWork{};
  context->work->saved_devmode = NewImage();
  context->work->lock_default_devmode = NewImage();
  return context;
}

void ContextDestroyFromTemplate(DriverContext* context) {
  if (!context) return;
  for (int i = 0; i < context->items->count; ++i) delete context->items->rows[i].side;
  delete[] context->items->rows;
  delete context->items;
  delete[] context->pages->rows;
  delete context->pages;
  delete context->record;
  delete[] context->working_devmode;
  delete[] context->work->saved_devmode;
  delete[] context->work->lock_default_devmode;
  delete context->work;
  delete context;
}

}  // namespace zema
