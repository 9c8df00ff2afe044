// One INI file in memory: its lines as read (so an edit rewrites only the lines it touches and
// every other byte goes back unchanged), each also decoded to UTF-16 and classified. Exported for
// the fuzz target, which edits documents in memory.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winsim/types.h"

namespace winsim::internal {

class WINSIM_API IniDocument {
 public:
  // The longest value a key may hold, in characters. The largest buffer the system's callers pass
  // to a profile read is 32,767 characters (a whole section), so a longer value could only ever
  // come back cut; and a value of megabytes would be decoded and copied at every read of its
  // section and stall every other reader of the file meanwhile. A longer value is refused when it
  // is written and reads as absent (the default, ERROR_INVALID_DATA) from a file made elsewhere;
  // its line keeps only its bytes in memory, so that an edit still writes it back or deletes it.
  static constexpr size_t kMaxValueChars = 32767;

  // Reads file bytes: UTF-16LE when they begin with its byte-order mark, else the machine's ANSI
  // code page. Any bytes are accepted.
  static IniDocument Parse(std::string_view bytes);
  // Reads lines of a file whose encoding is known, without a byte-order mark: a part of a file
  // (one section) is edited this way and put back between the bytes around it.
  static IniDocument ParseLines(std::string_view bytes, bool utf16);
  // A section or key name as a caller passes it, as it is matched.
  static std::u16string_view TrimName(std::u16string_view name);
  // The name a section header line (its bytes, terminator included) gives its section.
  static std::u16string SectionName(std::string_view raw, bool utf16);

  // The file bytes: the lines as read, the edited and new ones encoded as the file is.
  std::string Serialize() const;

  // The value of the first matching key of the first matching section, blanks around it removed.
  std::optional<std::u16string> Value(std::u16string_view section, std::u16string_view key) const;
  // The same value in place, or null when there is no such key; a value longer than
  // kMaxValueChars is null with `too_long` set.
  const std::u16string* ValueOf(std::u16string_view section, std::u16string_view key, bool& too_long) const;
  // Section names in file order; a name that heads two sections is listed twice, as Windows does.
  std::vector<std::u16string> SectionNames() const;
  // Key names of the first matching section in file order, duplicates included; empty when there
  // is no such section.
  std::vector<std::u16string> KeyNames(std::u16string_view section) const;
  // "key=value" entries (and lines without '=' as they stand) of the first matching section,
  // comments left out, and so is a key whose value is too long to read (as a read of it finds none).
  std::vector<std::u16string> SectionEntries(std::u16string_view section) const;
  // The same entries without copies: each one's name and, for a key, its value (null for a line
  // without '=').
  void VisitSectionEntries(std::u16string_view section,
                           const std::function<void(std::u16string_view, const std::u16string*)>& visit) const;

  // Edits; each answers whether the text changed.
  bool SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  bool DeleteKey(std::u16string_view section, std::u16string_view key);
  bool DeleteSection(std::u16string_view section);
  bool ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& entries);

 private:
  // Text: a line in a section that is neither a comment nor a key (it has no '='); it is kept
  // and shown with the section's entries but is not a key.
  enum class Kind { Blank, Comment, Section, Entry, Text };
  struct Line {
    std::string raw;        // the bytes of the line with its terminator
    std::u16string text;    // decoded, without the terminator
    Kind kind = Kind::Blank;
    std::u16string name;    // section name or key name, blanks around it removed
    std::u16string value;   // an entry's value, blanks around it removed
    size_t equals = std::u16string::npos;  // where the entry's '=' is in `text`
    // An entry whose value is longer than kMaxValueChars: `value` is empty and `text` holds the
    // line only up to its '='.
    bool too_long = false;
  };
  struct Range {
    size_t header;  // index of the "[name]" line
    size_t end;     // one past the section's last non-blank line
  };

  // Classifies a line whose value is sure to be too long from its bytes alone, decoding only what
  // comes before its '='; false (nothing done) for any other line.
  bool ClassifyTooLong(std::string_view raw, Line& line) const;
  Line MakeLine(std::u16string text) const;
  static void Classify(Line& line);
  std::string Encode(std::u16string_view text) const;
  // The bytes that end a line as read: CR LF, LF, or none for an unterminated last line.
  std::string LineEnd(std::string_view raw) const;
  std::optional<Range> FindSection(std::u16string_view section) const;
  std::optional<size_t> FindKey(const Range& range, std::u16string_view key) const;
  // Gives an unterminated last line its terminator before lines follow it.
  void TerminateLastLine();
  void InsertLines(size_t at, std::vector<Line> lines);

  bool utf16_ = false;
  std::string bom_;  // the byte-order mark the file began with, kept in front of the lines
  UINT code_page_ = 0;
  std::vector<Line> lines_;
};

}  // namespace winsim::internal
