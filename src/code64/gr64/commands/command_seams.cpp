#include "commands/command_seams.h"

#include "commands/command_chapters.h"
#include "items/item_ids.h"

namespace zema {

int CmdSpecialDispatch(DriverContext* context, const ModelItem* item, ItemValue value, ImageRecord node,
                       CmdTextSink& sink) {
  // The chapter setting's text is its switch and the chapter lines of the entries.
  if (item && item->id == item::zdmFuncSelectChapter) return CmdSpecialChapters(context, value, node, sink);
  return 0;
}

}  // namespace zema
