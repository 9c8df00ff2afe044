/*
 * Helpers around the driver context's work area: which authentication texts are filled in, the
 * driver id from the INI file, model flags, and a few counters and statuses kept between calls.
 * The work area is optional: without it the setters for these fields do nothing and the getters
 * answer 0.
 */
#include <string>

#include "context/driver_context.h"
#include "context/context_open.h"
#include "context/model_record.h"
#include "items/item_ids.h"
#include "system/services.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "modules/build_features.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "winsim/files.h"
#include "winsim/modules.h"

namespace zema {
namespace {

// Includes the terminator. TextPresent looks only at the first character, so the buffer has to
// start out zeroed in case nothing is written to it.
constexpr int kTextChars = 130;

bool TextPresent(DriverContext* context, int id) {
  char16_t text[kTextChars] = {};
  ItemDescGetString(context, ItemFind(context, id), text, kTextChars);
  return text[0] != u'\0';
}

bool On(DriverContext* context, int id) { return ItemGetValue(context, id, nullptr) != 0; }

}  // namespace

// The answer uses the same bits as which: 1 user name, 2 password, 4 network key. A bit is set
// only if it was asked for and its text is not empty.
int ItemGetAuthTextsPresent(DriverContext* context, int which) {
  const bool auth = On(context, item::zdmPrnFuncAuthenticationMode);
  int present = 0;
  if (auth) {
    if ((which & 1) && TextPresent(context, item::wdmAuthenticationUserName)) present |= 1;
    if ((which & 2) && TextPresent(context, item::wdmAuthenticationPassword)) present |= 2;
  }
  // The network key can count even with authentication off, if build feature 21 is on; secure mode
  // is required either way.
  if ((auth || SysIsBuildFeatureOn(21)) && (which & 4) && On(context, item::zdmPrnFuncAuthenticationSecureMode) &&
      TextPresent(context, item::wdmAuthenticationNetworkKey)) {
    present |= 4;
  }
  return present;
}

void ItemLoadDriverId(DriverContext* context) {
  const char16_t* ini = PathGetDriverIni(context);
  // Only a full path names the driver's own INI file; anything else would be looked up in the
  // Windows folder.
  if (!context || !context->work || !ini || ini[0] == u'\0' || ini[1] != u':') {
    ItemSetValue(context, item::zdmDriverID, 0);
    return;
  }
  // The driver name is fetched first because the next statement uses work->driver_name as the INI
  // section.
  ContextGetDriverName(context);
  ItemSetValue(context, item::zdmDriverID,
               static_cast<std::int32_t>(IniReadInt(context->work->driver_name, u"DriverID", 0, ini)));
}

bool SysIsExplorerProcess() {
  char16_t program[MAX_PATH + 1] = {};
  char16_t windows[MAX_PATH + 1] = {};
  if (GetModuleFileNameW(nullptr, program, MAX_PATH) == 0) return false;
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  // A result above MAX_PATH is the size the buffer would have needed, not a length written to it.
  if (length == 0 || length > MAX_PATH) return false;
  std::u16string explorer(windows, length);
  // The Windows folder comes without a closing backslash unless it is a drive root. Comparing full
  // paths means that an explorer.exe in some other folder does not match.
  if (explorer.back() != u'\\') explorer += u'\\';
  explorer += u"explorer.exe";
  if (explorer.size() > MAX_PATH) return false;
  return SysEqualNoCase(program, explorer);
}

bool ModelUsesHtmlHelp(DriverContext* context) { return (ModelGetContextRecord(context).flags & 1) != 0; }
// One of the given bits is enough; they need not all be set.
bool ModelHasFlag(DriverContext* context, std::uint32_t bits) { return (ModelGetContextRecord(context).flags & bits) != 0; }

void ContextResetPickedFileCount(DriverContext* context) { ContextSetPickedFileCount(context, 0); }
std::uint32_t ContextGetPickedFileCount(DriverContext* context) {
  return context && context->work ? context->work->picked_file_count : 0;
}
void ContextSetPickedFileCount(DriverContext* context, std::uint32_t count) {
  if (context && context->work) context->work->picked_file_count = count;
}
void SettingsFileSetLastStatus(DriverContext* context, std::uint32_t status) {
  if (context && context->work) context->work->settings_file_status = status;
}
std::uint32_t SettingsFileGetLastStatus(DriverContext* context) {
  return context && context->work ? context->work->settings_file_status : 0;
}

}  // namespace zema
