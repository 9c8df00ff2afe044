#include "commands/command_seams.h"

namespace zema {

int CmdSpecialDispatch(DriverContext*, const ModelItem*, ItemValue, ImageRecord, CmdTextSink&) { return 0; }

}  // namespace zema
