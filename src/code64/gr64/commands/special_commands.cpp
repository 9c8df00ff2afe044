// The special commands of the command templates: settings whose job text is not their value
// alone. Each writes through the same sink as the builder, so its size pass counts exactly the
// bytes its fill pass writes. Texts from names, paths and printer data are made fit for a job
// line as every other value is (one line, quotes that cannot be closed).
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/special_commands.h"
#include "commands/color_matching_files.h"
#include "commands/command_chapters.h"
#include "commands/command_sink.h"
#include "commands/command_values.h"
#include "commands/page_form_texts.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_tree.h"
#include "storage/paths.h"
#include "texts/strings.h"
#include "winsim/ddi.h"
#include "winsim/spooler.h"

namespace zema {
namespace {

constexpr DWORD kPathChars = 260;

void PjlSetLine(std::string_view name, std::string_view value, CmdTextSink& sink) {
  sink.Append("@PJL SET ");
  sink.Append(name);
  sink.Append(" = ");
  sink.Append(value);
  sink.Append(" \r\n");
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The wide text of at most kCmdTextBytes bytes of the machine's code page, fit for a job line.
std::string Ansi(const char16_t* text) { return text ? PjlSafeWideText(text, kPathChars, kCmdTextBytes) : ""; }

void DateAndTime(ImageRecord node, CmdTextSink& sink) {
  ENG_TIME_FIELDS now{};
  EngQueryLocalTime(&now);
  char date[32];
  std::snprintf(date, sizeof date, "\"%04u/%02u/%02u\"", now.usYear % 10000u, now.usMonth % 100u, now.usDay % 100u);
  PjlSetLine("DATE", date, sink);
  EngQueryLocalTime(&now);
  char time[32];
  std::snprintf(time, sizeof time, "\"%02u:%02u:%02u\"", now.usHour % 100u, now.usMinute % 100u, now.usSecond % 100u);
  CmdTextAppend(CmdWrapper(node), time, sink);
}

// A length in 1/1200 inch as device dots at the job's resolution: value × m × dpi ÷ (d × 1200),
// m and d the last two numbers of the node's NumericValue. Without them, nothing.
void ScaledNumber(DriverContext* context, ItemValue value, ImageRecord node, bool negate, CmdTextSink& sink) {
  ImageRecord record = node.Follow(image_node::kValues);
  if (!record) return;
  const std::uint64_t multiplier = record.U16(image_numeric::kLead + 8);
  const std::uint64_t divisor = record.U16(image_numeric::kLead + 10);
  if (divisor == 0) return;
  const auto dpi = static_cast<std::uint64_t>(static_cast<std::uint32_t>(ItemGetUiValue(context, item::zdmDstResolutionW, nullptr)));
  std::uint64_t dots = static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)) * multiplier * dpi / (divisor * 1200);
  if (negate) dots = 0 - dots;
  char text[16];
  std::snprintf(text, sizeof text, "%" PRId32, static_cast<std::int32_t>(static_cast<std::uint32_t>(dots)));
  CmdTextAppend(CmdWrapper(node), text, sink);
}

// The shift direction's value (1 right-bottom, 2 left-bottom, 3 right-top, 4 left-top); its UI
// value is the option id of the direction, which no direction number matches.
bool ShiftDirIn(DriverContext* context, ItemValue a, ItemValue b) {
  const ItemValue dir = ItemGetValue(context, item::zdmShiftDir, nullptr);
  return dir == a || dir == b;
}

void Names(DriverContext* context, ImageRecord node, CmdTextSink& sink) {
  ContextGetDriverName(context);
  const std::string driver = context->work ? Ansi(context->work->driver_name) : "";
  if (!driver.empty()) PjlSetLine("ZEMADRIVERNAME", Quoted(driver), sink);
  const std::string printer = Ansi(ContextGetPrinterName(context));
  if (!printer.empty()) CmdTextAppend(CmdWrapper(node), Quoted(printer), sink);
}

// The printer-data "LogFileName"; for the library, a name of more than three characters ends in
// "DLL" instead of its last three.
void LogFileName(DriverContext* context, ImageRecord node, bool library, CmdTextSink& sink) {
  char16_t name[kPathChars] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(context->printer, const_cast<LPWSTR>(u"LogFileName"), &type, reinterpret_cast<LPBYTE>(name),
                      (kPathChars - 1) * sizeof(char16_t), &needed) != ERROR_SUCCESS)
    name[0] = u'\0';
  std::string text = Ansi(name);
  if (library && text.size() > 3) text.replace(text.size() - 3, 3, "DLL");
  if (!text.empty()) CmdTextAppend(CmdWrapper(node), text, sink);
}

void Path(const char16_t* path, ImageRecord node, CmdTextSink& sink) {
  const std::string text = Ansi(path);
  if (!text.empty()) CmdTextAppend(CmdWrapper(node), text, sink);
}

// The setting's text without hyphens and brackets (a telephone number as the device dials it),
// at most one byte less than the setting holds.
void FilteredText(DriverContext* context, ItemValue value, ImageRecord node, CmdTextSink& sink) {
  const ModelItem* setting = node ? ItemFind(context, node.U16(image_node::kItemId)) : nullptr;
  if (value == 0 || !setting || ItemSize(*setting) == 0) return;
  std::string text;
  for (const char c : CmdItemText(*setting, value))
    if (c != '-' && c != '(' && c != ')') text += c;
  if (text.size() > ItemSize(*setting) - 1) text.resize(ItemSize(*setting) - 1);
  if (!text.empty()) CmdTextAppend(CmdWrapper(node), text, sink);
}

// The page-number form: the option's text, or for a form of the texts table its text in the
// display language, loaded into the table's row first (an empty text when the language library
// cannot be loaded, and the line still goes out).
void PageForm(DriverContext* context, ItemValue value, ImageRecord node, CmdTextSink& sink) {
  const auto key = static_cast<std::uint16_t>(value & 0xFFFF);
  ImageRecord option = node.Follow(image_node::kValues);
  while (option && option.U16(image_option::kOptionId) != key) option = option.Follow(image_option::kNext);
  const std::string_view command = option.Text(image_option::kText);
  if (!option || command.empty()) return;
  std::uint16_t string_id = 0;
  if (!gr::GrEscapeText(key, nullptr, 0, &string_id)) {
    CmdTextAppend(CmdWrapper(node), command, sink);
    return;
  }
  char16_t text[gr::kEscapeTextChars] = {};
  ResLoadString(context, string_id, text, gr::kEscapeTextChars, 0);
  gr::GrSetEscapeText(key, text);
  CmdTextAppend(CmdWrapper(node), Ansi(text), sink);
}

}  // namespace

int CmdSpecialDispatch(DriverContext* context, const ModelItem* item, ItemValue value, ImageRecord node,
                       CmdTextSink& sink) {
  if (!context || !item) return 0;
  switch (item->special_command) {
    case 1: DateAndTime(node, sink); return 1;
    case 2: ScaledNumber(context, value, node, false, sink); return 1;
    case 3: Names(context, node, sink); return 1;
    case 5: Path(PathGetSettingsIni(context), node, sink); return 1;
    case 6: LogFileName(context, node, false, sink); return 1;
    case 7: LogFileName(context, node, true, sink); return 1;
    case 8: FilteredText(context, value, node, sink); return 1;
    case 9: ScaledNumber(context, value, node, ShiftDirIn(context, 2, 4), sink); return 1;
    case 10: ScaledNumber(context, value, node, ShiftDirIn(context, 3, 4), sink); return 1;
    case 11: return CmdSpecialChapters(context, value, node, sink);
    case 12: Path(PathGetDriverDir(context), node, sink); return 1;
    case 13: PageForm(context, value, node, sink); return 1;
    case 101:
    case 102: CmdColorMatchingFile(context, static_cast<int>(item->special_command), node, sink); return 1;
    default: return 0;
  }
}

}  // namespace zema
