/*
 * Turns the stored chapter entries into printer-job-language lines. CmdSpecialChapters first reads
 * the entries once, keeping them in order and collecting their distinct trays. It then writes the
 * tray lines, numbered from 1 by position in that list, and after them the entry lines, which
 * refer to a tray by that number. All output goes through the sink, so the same path serves both
 * counting and writing.
 */
#include "commands/command_chapters.h"

#include <string>
#include <vector>

#include "features/chapters/chapter_entries.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "model/model_tree.h"

namespace zema {
namespace {

constexpr std::size_t kTrayTextBytes = 260;

struct Tray {
  std::int16_t value;
  std::uint8_t print;
};

// The command text of the chapter-tray setting for one stored tray value: the text of the option
// that value stands for, or the true or false text of a Boolean node.
std::string TrayText(DriverContext* context, std::int16_t tray) {
  ImageRecord node = ModelGetItemNode(item::wdmChapterTray, context);
  if (!node) return {};
  // The kUiIdentity bits are masked off so that they cannot disturb the comparison with
  // kUiBoolean.
  const std::uint16_t type = node.U16(image_node::kUiType) & ~kUiIdentity;
  std::string_view text;
  if (type == kUiBoolean) {
    text = node.Follow(image_node::kValues).Text(tray != 0 ? image_boolean::kTrueText : image_boolean::kFalseText);
  } else {
    // The options are searched by their UI id, so the stored tray value is converted first.
    // Without a matching option the text stays empty, and the caller leaves out the line naming
    // the tray.
    const auto option = static_cast<std::uint16_t>(ItemValueToUi(context, ItemFind(context, item::wdmChapterTray), tray));
    for (ImageRecord o = node.Follow(image_node::kValues); o; o = o.Follow(image_option::kNext)) {
      if (o.U16(image_option::kOptionId) != option) continue;
      text = o.Text(image_option::kText);
      break;
    }
  }
  return PjlSafeText(text, kTrayTextBytes);
}

// Indexed("CHAPTERPAGE", 3) gives "CHAPTERPAGE3".
std::string Indexed(const char* name, int index) { return std::string(name) + std::to_string(index); }

// The first and last page of a designated entry's text, split at its "-".
void RangeNumbers(const ChapterEntry& entry, int* first, int* last) {
  *first = *last = entry.page;
  // Parsed into locals, so a range text that cannot be read leaves both ends at the entry's own
  // page.
  int a = 0, b = 0;
  if (ChapterRangeOfText(entry.range, &a, &b)) {
    *first = a;
    *last = b;
  }
}

}  // namespace

// The value is written as it comes; text from outside has to be cleaned beforehand, as TrayText
// does.
void CmdTextPjlSetLine(const char* name, const char* value, CmdTextSink& sink) {
  if (!name || !value) return;
  sink.Append(std::string("@PJL SET ") + name + " = " + value + " \r\n");
}

int CmdSpecialChapters(DriverContext* context, ItemValue value, ImageRecord node, CmdTextSink& sink) {
  std::string_view text = node.Follow(image_node::kValues).Text(value != 0 ? image_boolean::kTrueText
                                                                          : image_boolean::kFalseText);
  // Skipped when empty, since CmdTextAppend would still write the wrapper's prefix and suffix.
  if (!text.empty()) CmdTextAppend(CmdWrapper(node), text, sink);
  const int count = ChapterGetCount(context);
  const int most = static_cast<int>(ItemGetValue(context, item::wdmChapterTrayMax, nullptr));
  if (value == 0 || count <= 0 || most <= 0) return 1;

  // The distinct trays of the entries with a tray, at most wdmChapterTrayMax of them; a tray's
  // print flag is the last non-zero flag of its entries.
  std::vector<Tray> trays;
  std::vector<ChapterEntry> entries;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* record = ChapterGetEntry(context, i);
    // Stops at the first missing entry, so the numbers of the entry lines have no gaps.
    if (!record) break;
    const ChapterEntry entry = ChapterEntryRead(record);
    // Kept before the tray test, because entries without a tray still get lines of their own.
    entries.push_back(entry);
    if (entry.kind != 0 && entry.kind != kChapterKindDesignated) continue;
    bool found = false;
    for (Tray& tray : trays) {
      if (tray.value != entry.tray) continue;
      if (entry.print != 0) tray.print = entry.print;
      found = true;
      break;
    }
    if (!found && static_cast<int>(trays.size()) < most) trays.push_back({entry.tray, entry.print});
  }
  const bool duplex = ItemGetValue(context, item::zdmFuncSelectDuplex, nullptr) != 0;
  for (std::size_t k = 0; k < trays.size(); ++k) {
    const std::string tray_text = TrayText(context, trays[k].value);
    if (!tray_text.empty())
      CmdTextPjlSetLine(Indexed("CHAPTERPRINTTRAY", static_cast<int>(k + 1)).c_str(), tray_text.c_str(), sink);
    // Written even when the tray text was empty. Only print flag 1 together with the duplex
    // setting gives ON; flag 2 gives OFF here, although it still means COPY in an entry line.
    CmdTextPjlSetLine(Indexed("CHAPTERPRINTDUPLEX", static_cast<int>(k + 1)).c_str(),
                      duplex && trays[k].print == 1 ? "ON" : "OFF", sink);
  }
  // Returns the number used in the tray lines. A tray left out because the list was full gets the
  // number after the last.
  auto tray_place = [&](std::int16_t value) {
    for (std::size_t k = 0; k < trays.size(); ++k)
      if (trays[k].value == value) return static_cast<int>(k + 1);
    return static_cast<int>(trays.size() + 1);
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ChapterEntry& entry = entries[i];
    const int n = static_cast<int>(i + 1);
    // A designated first entry whose range reads as 3 and 7 gives CHAPTERPAGESTART1 = 3 and
    // CHAPTERPAGEEND1 = 7.
    if (entry.kind == kChapterKindDesignated) {
      int first = 0, last = 0;
      RangeNumbers(entry, &first, &last);
      CmdTextPjlSetLine(Indexed("CHAPTERPAGESTART", n).c_str(), std::to_string(first).c_str(), sink);
      CmdTextPjlSetLine(Indexed("CHAPTERPAGEEND", n).c_str(), std::to_string(last).c_str(), sink);
    } else {
      CmdTextPjlSetLine(Indexed("CHAPTERPAGENUMBER", n).c_str(), std::to_string(entry.page).c_str(), sink);
    }
    if (entry.kind == 0) {
      CmdTextPjlSetLine(Indexed("CHAPTERPAGE", n).c_str(), entry.print == 1 || entry.print == 2 ? "COPY" : "BLANK",
                        sink);
    } else if (entry.kind != kChapterKindDesignated) {
      CmdTextPjlSetLine(Indexed("CHAPTERPAGE", n).c_str(), "BREAK", sink);
    }
    if (entry.kind == 0 || entry.kind == kChapterKindDesignated) {
      // The value is the name of a tray line, not the tray's text, so both must use the same
      // numbering.
      const std::string place = Indexed("CHAPTERPRINTTRAY", tray_place(entry.tray));
      CmdTextPjlSetLine(Indexed("CHAPTERPAGETRAY", n).c_str(), place.c_str(), sink);
    }
  }
  return 1;
}

}  // namespace zema
