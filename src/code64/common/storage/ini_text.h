// One INI file's text in memory, read and edited as the system's private-profile functions read
// and edit the file itself: names found without regard to case and the first of several taken,
// the spaces around a name a caller passes and the blanks around names and values in the file
// dropped, a new key after the last line of its section that is not blank, a new section at the
// end of the file, and every line no edit touched kept byte for byte. The file's encoding stays:
// UTF-16LE when it begins with its byte-order mark, else the machine's ANSI code page. A save
// edits its files here and puts each in place whole, once (IniWriteBatch), so the bytes must be
// those the system's own writes would have left.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zema {

class IniText {
 public:
  // The longest value a key may hold, in characters, as the system allows it: a longer value is
  // refused when it is written and reads as absent.
  static constexpr std::size_t kMaxValueChars = 32767;

  static IniText Parse(std::string bytes);
  std::string Serialize() const;

  // The value of the first matching key of the first matching section, or none; a value longer
  // than kMaxValueChars is none with `too_long` set.
  std::optional<std::u16string> Value(std::u16string_view section, std::u16string_view key, bool& too_long) const;
  std::vector<std::u16string> SectionNames() const;
  // Key names of the first matching section in file order.
  std::vector<std::u16string> KeyNames(std::u16string_view section) const;
  // "key=value" entries and the lines without '=' as they stand, of the first matching section.
  std::vector<std::u16string> SectionEntries(std::u16string_view section) const;

  // Edits; each answers whether the text changed.
  bool SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  bool DeleteKey(std::u16string_view section, std::u16string_view key);
  bool DeleteSection(std::u16string_view section);
  bool ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& entries);

 private:
  enum class Kind { Blank, Comment, Section, Entry, Text };
  // A line as read, with its terminator; what it says is worked out at the first look at it, so
  // a large file costs a pass over the lines of the sections an edit looks at, not a decoding of
  // every line.
  struct Line {
    std::string raw;
    mutable bool parsed = false;
    mutable Kind kind = Kind::Blank;
    mutable std::u16string text;  // decoded, without the terminator
    mutable std::u16string name;
    mutable std::u16string value;
    mutable std::size_t equals = std::u16string::npos;
    mutable bool too_long = false;
  };
  struct Range {
    std::size_t header;
    std::size_t end;  // one past the section's last line that is not blank
  };

  const Line& Parsed(std::size_t index) const;
  // Whether the line can head a section: its first unit that is not blank is '['.
  bool MayBeHeader(const std::string& raw) const;
  std::u16string Decode(std::string_view bytes) const;
  std::string Encode(std::u16string_view text) const;
  std::string LineEnd(std::string_view raw) const;
  Line MakeLine(std::u16string text) const;
  std::optional<Range> FindSection(std::u16string_view section) const;
  std::optional<std::size_t> FindKey(const Range& range, std::u16string_view key) const;
  void TerminateLastLine();
  void InsertLines(std::size_t at, std::vector<Line> lines);

  bool utf16_ = false;
  std::string bom_;
  std::vector<Line> lines_;
};

}  // namespace zema
