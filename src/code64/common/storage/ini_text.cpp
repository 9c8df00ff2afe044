/*
 * Holds a settings file as a list of raw lines and edits it by replacing, inserting or erasing
 * whole lines, so joining the raw bytes again gives the new file. Parse splits the bytes, Parsed
 * decodes and classifies a line when it is first looked at, and Serialize joins the lines behind
 * the byte-order mark. Lookups and most edits go through FindSection, which gives a range of line
 * indexes, and FindKey, which searches inside it. Such indexes hold only until the next insertion
 * or erasure. Const reads fill the per-line cache, so they too write to the object.
 */
#include "storage/ini_text.h"

#include <algorithm>

#include "winsim/win32.h"

namespace zema {
namespace {

// Blanks around names and values in the file: spaces, tabs and vertical tabs.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v'; }

// The result is a view into the caller's text, so that text must outlive it; a text of blanks
// alone gives an empty view.
std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A name a caller passes loses only the spaces around it; a tab stays part of it.
std::u16string_view TrimName(std::u16string_view name) {
  while (!name.empty() && name.front() == u' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
  return name;
}

char16_t Upper(char16_t c) {
  // ASCII is folded here without a system call; other units go to the system one at a time.
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
  char16_t one[1] = {c};
  CharUpperBuffW(one, 1);
  return one[0];
}

// Unit by unit, as the system compares names.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  // With units compared one to one, names of different lengths can never match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Line ends are found in the bytes: '\n' is never part of a double-byte character, and in UTF-16
// a line ends after a "\n" unit on a character boundary. An odd last byte stays with the last line.
std::vector<std::string_view> SplitLines(std::string_view bytes, bool utf16) {
  std::vector<std::string_view> lines;
  if (!utf16) {
    while (!bytes.empty()) {
      std::size_t end = bytes.find('\n');
      end = end == std::string_view::npos ? bytes.size() : end + 1;
      lines.push_back(bytes.substr(0, end));
      bytes.remove_prefix(end);
    }
    return lines;
  }
  std::size_t start = 0;
  // Stepping by two keeps to character boundaries: in the bytes 41 0A 00 41 (U+0A41, U+4100) the
  // pair 0A 00 at offset 1 is no line end.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] == '\n' && bytes[i + 1] == '\0') {
      lines.push_back(bytes.substr(start, i + 2 - start));
      start = i + 2;
    }
  }
  // Only a rest without a line feed is added, so a file that ends in one gets no extra empty line.
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// Takes off at most one LF and then one CR, so "a\r\r\n" keeps its first CR, while a lone CR at
// the end of the file goes too.
void StripLineEnd(std::u16string& text) {
  if (!text.empty() && text.back() == u'\n') text.pop_back();
  if (!text.empty() && text.back() == u'\r') text.pop_back();
}

}  // namespace

IniText IniText::Parse(std::string bytes) {
  IniText text;
  std::string_view all = bytes;
  text.utf16_ =
      all.size() >= 2 && static_cast<unsigned char>(all[0]) == 0xFF && static_cast<unsigned char>(all[1]) == 0xFE;
  if (text.utf16_) {
    // The mark is kept apart from the lines, or a header on the first line would not begin with
    // '[' and its section would not be found.
    text.bom_.assign(all.substr(0, 2));
    all.remove_prefix(2);
  }
  const auto raws = SplitLines(all, text.utf16_);
  text.lines_.resize(raws.size());
  // The split lines are views into `bytes`, which ends with this call, so each is copied.
  for (std::size_t i = 0; i < raws.size(); ++i) text.lines_[i].raw.assign(raws[i]);
  return text;
}

// Without an edit this gives back exactly the bytes Parse took, since the mark and the raw lines
// together cover all of them.
std::string IniText::Serialize() const {
  std::size_t size = bom_.size();
  for (const Line& line : lines_) size += line.raw.size();
  std::string bytes;
  bytes.reserve(size);
  bytes += bom_;
  for (const Line& line : lines_) bytes += line.raw;
  return bytes;
}

std::u16string IniText::Decode(std::string_view bytes) const {
  std::u16string text;
  if (utf16_) {
    text.reserve(bytes.size() / 2);
    // An odd last byte has no partner and is left out of the decoded text, though it stays in the
    // raw line.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
  }
  if (bytes.empty()) return text;
  const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), 0x7FFFFFFF));
  // The explicit length, in place of -1, lets a NUL inside the line be converted too and adds no
  // terminator to the result.
  const int needed = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (needed <= 0) return text;
  text.resize(static_cast<std::size_t>(needed));
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, text.data(), needed);
  return text;
}

std::string IniText::Encode(std::u16string_view text) const {
  std::string bytes;
  if (utf16_) {
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
  }
  if (text.empty()) return bytes;
  const int size = static_cast<int>(std::min<std::size_t>(text.size(), 0x7FFFFFFF));
  const int needed = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return bytes;
  bytes.resize(static_cast<std::size_t>(needed));
  WideCharToMultiByte(CP_ACP, 0, text.data(), size, bytes.data(), needed, nullptr, nullptr);
  return bytes;
}

// Works on the raw bytes so that a search for a section need not decode the lines it passes. In a
// double-byte code page '[' can be the second byte of a character, but the scan has already
// stopped at the first byte, which is neither blank nor '['.
bool IniText::MayBeHeader(const std::string& raw) const {
  const std::size_t unit = utf16_ ? 2 : 1;
  for (std::size_t i = 0; i + unit <= raw.size(); i += unit) {
    // A unit with a high byte is neither blank nor '['; by its low byte alone U+015B would pass
    // for '['.
    if (utf16_ && raw[i + 1] != '\0') return false;
    const char c = raw[i];
    if (c == '[') return true;
    if (c != ' ' && c != '\t' && c != '\v') return false;
  }
  return false;
}

const IniText::Line& IniText::Parsed(std::size_t index) const {
  const Line& line = lines_[index];
  if (line.parsed) return line;
  line.parsed = true;
  line.text = Decode(line.raw);
  StripLineEnd(line.text);
  // A line ends at a NUL: every answer is a NUL-terminated string.
  std::u16string_view text = line.text;
  // Only the view is cut; line.text keeps what follows the NUL. The view still starts at the
  // text's first unit, so the positions found in it are valid in line.text.
  text = text.substr(0, text.find(u'\0'));
  std::size_t begin = 0;
  while (begin < text.size() && IsBlank(text[begin])) ++begin;
  if (begin == text.size()) {
    line.kind = Kind::Blank;
  } else if (text[begin] == u';') {
    line.kind = Kind::Comment;
  } else if (text[begin] == u'[') {
    // Whatever follows the ']' is ignored; a header that never closes names the rest of its line.
    line.kind = Kind::Section;
    const std::size_t close = text.find(u']', begin + 1);
    // For "[Page]" begin is 0 and close is 5, so 4 characters are taken; without a ']' the count
    // is npos and substr takes the rest.
    const std::size_t count = close == std::u16string_view::npos ? std::u16string_view::npos : close - begin - 1;
    line.name = Trim(text.substr(begin + 1, count));
  } else {
    // The first '=' parts the line: "a=b=c" is the key "a" with the value "b=c". SetValue later
    // cuts line.text at this position.
    line.equals = text.find(u'=', begin);
    if (line.equals == std::u16string_view::npos) {
      line.kind = Kind::Text;
      line.name = Trim(text.substr(begin));
    } else {
      line.kind = Kind::Entry;
      line.name = Trim(text.substr(begin, line.equals - begin));
      const std::u16string_view value = Trim(text.substr(line.equals + 1));
      // 32767 characters are still kept and 32768 are not. The value is then left unset, so
      // readers must look at too_long before they use it.
      line.too_long = value.size() > kMaxValueChars;
      if (!line.too_long) line.value = value;
    }
  }
  return line;
}

std::string IniText::LineEnd(std::string_view raw) const {
  // CR LF must be tried first: a line ending in it also ends in LF, and the shorter match would
  // lose the CR.
  for (std::u16string_view end : {std::u16string_view(u"\r\n"), std::u16string_view(u"\n")}) {
    const std::string bytes = Encode(end);
    if (raw.size() >= bytes.size() && raw.substr(raw.size() - bytes.size()) == bytes) return bytes;
  }
  return {};
}

IniText::Line IniText::MakeLine(std::u16string text) const {
  Line line;
  line.raw = Encode(text) + Encode(u"\r\n");
  return line;
}

std::optional<IniText::Range> IniText::FindSection(std::u16string_view section) const {
  section = TrimName(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (!MayBeHeader(lines_[i].raw)) continue;
    const Line& header = Parsed(i);
    if (header.kind != Kind::Section || !EqualNoCase(header.name, section)) continue;
    // The end starts just past the header, so a section without lines takes its first key right
    // below it. With the header at 3, keys at 4 and 5, a blank line at 6 and the next header at 7,
    // the range is {3, 6}.
    Range range{i, i + 1};
    for (std::size_t j = i + 1; j < lines_.size(); ++j) {
      if (MayBeHeader(lines_[j].raw) && Parsed(j).kind == Kind::Section) break;
      // Blank lines do not stop the search, since keys may follow them; a comment moves the end as
      // a key does.
      if (Parsed(j).kind != Kind::Blank) range.end = j + 1;
    }
    return range;
  }
  return std::nullopt;
}

std::optional<std::size_t> IniText::FindKey(const Range& range, std::u16string_view key) const {
  key = TrimName(key);
  for (std::size_t i = range.header + 1; i < range.end; ++i)
    if (Parsed(i).kind == Kind::Entry && EqualNoCase(lines_[i].name, key)) return i;
  return std::nullopt;
}

std::optional<std::u16string> IniText::Value(std::u16string_view section, std::u16string_view key,
                                             bool& too_long) const {
  too_long = false;
  const auto range = FindSection(section);
  if (!range) return std::nullopt;
  const auto index = FindKey(*range, key);
  if (!index) return std::nullopt;
  // FindKey has parsed this line, so its cached fields can be read directly.
  too_long = lines_[*index].too_long;
  if (too_long) return std::nullopt;
  return lines_[*index].value;
}

// A name that heads several sections is listed once for each, though lookups by name reach only
// the first.
std::vector<std::u16string> IniText::SectionNames() const {
  std::vector<std::u16string> names;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (MayBeHeader(lines_[i].raw) && Parsed(i).kind == Kind::Section) names.push_back(lines_[i].name);
  return names;
}

// Repeated keys and keys whose value is too long are listed as well, even where Value answers none
// for them.
std::vector<std::u16string> IniText::KeyNames(std::u16string_view section) const {
  std::vector<std::u16string> names;
  if (const auto range = FindSection(section))
    for (std::size_t i = range->header + 1; i < range->end; ++i)
      if (Parsed(i).kind == Kind::Entry) names.push_back(lines_[i].name);
  return names;
}

std::vector<std::u16string> IniText::SectionEntries(std::u16string_view section) const {
  std::vector<std::u16string> entries;
  if (const auto range = FindSection(section)) {
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
      const Line& line = Parsed(i);
      if (line.kind == Kind::Text) entries.push_back(line.name);
      // The entry is put together from the trimmed parts, so "a = 1" is given as "a=1"; one with
      // too long a value is left out.
      if (line.kind == Kind::Entry && !line.too_long) entries.push_back(line.name + u"=" + line.value);
    }
  }
  return entries;
}

// Without this, a line added after an unterminated "a=1" would run on from it, as in "a=1b=2". The
// cached text needs no new parse, because it never holds the terminator or an odd byte.
void IniText::TerminateLastLine() {
  if (lines_.empty()) return;
  std::string& raw = lines_.back().raw;
  // It must go before anything is appended, or all the UTF-16 units after it would be shifted by
  // one byte.
  if (utf16_ && raw.size() % 2) raw.pop_back();  // an odd last byte never was a character
  if (!LineEnd(raw).empty()) return;
  // A last line that ends in a lone CR read as if the LF were there; it gets the LF now.
  const std::string cr = Encode(u"\r");
  const bool ends_in_cr = raw.size() >= cr.size() && std::string_view(raw).substr(raw.size() - cr.size()) == cr;
  raw += Encode(ends_in_cr ? u"\n" : u"\r\n");
}

void IniText::InsertLines(std::size_t at, std::vector<Line> lines) {
  // Only the file's last line can lack a line end, so an insertion further up needs no such step.
  // It is done even when `lines` is empty.
  if (at == lines_.size()) TerminateLastLine();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(lines.begin()),
                std::make_move_iterator(lines.end()));
}

bool IniText::SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  section = TrimName(section);
  key = TrimName(key);
  const auto range = FindSection(section);
  if (!range) {
    std::vector<Line> added;
    added.push_back(MakeLine(u"[" + std::u16string(section) + u"]"));
    added.push_back(MakeLine(std::u16string(key) + u"=" + std::u16string(value)));
    InsertLines(lines_.size(), std::move(added));
    return true;
  }
  const auto index = FindKey(*range, key);
  if (!index) {
    std::vector<Line> added;
    added.push_back(MakeLine(std::u16string(key) + u"=" + std::u16string(value)));
    // The range ends after the last line that is not blank, so the new key goes above the blank
    // lines before the next section.
    InsertLines(range->end, std::move(added));
    return true;
  }
  // The key keeps its spelling and its line end; only the text after '=' changes. A value too
  // long to keep always differs.
  Line& line = lines_[*index];
  // For "Key = 1" equals is 4, so "Key =" is kept and the value 2 gives "Key =2". Setting 1 gives
  // "Key =1", which differs from the old text and counts as a change.
  std::u16string text = line.text.substr(0, line.equals + 1);
  text += value;
  if (!line.too_long && text == line.text) return false;
  // The line end is taken from the old raw bytes before they are replaced; a last line without one
  // stays without.
  line.raw = Encode(text) + LineEnd(line.raw);
  // Drops the cached reading, or later lookups would still answer the old value.
  line.parsed = false;
  return true;
}

bool IniText::DeleteKey(std::u16string_view section, std::u16string_view key) {
  const auto range = FindSection(section);
  if (!range) return false;
  const auto index = FindKey(*range, key);
  if (!index) return false;
  // Only the first match goes; a later line with the same key in the section is then the one
  // lookups find.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*index));
  return true;
}

// Comments inside the section stay; its header, keys and other lines go.
bool IniText::DeleteSection(std::u16string_view section) {
  const auto range = FindSection(section);
  if (!range) return false;
  // The removal below reads the cached kind, which is Blank until a line is parsed, so an unparsed
  // comment would be removed.
  for (std::size_t i = range->header; i < range->end; ++i) Parsed(i);
  const auto first = lines_.begin() + static_cast<std::ptrdiff_t>(range->header);
  const auto last = lines_.begin() + static_cast<std::ptrdiff_t>(range->end);
  lines_.erase(std::remove_if(first, last, [](const Line& line) { return line.kind != Kind::Comment; }), last);
  return true;
}

// Entries are written as passed, and the answer is true even when they equal the old lines.
bool IniText::ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& entries) {
  std::vector<Line> added;
  const auto range = FindSection(section);
  if (!range) added.push_back(MakeLine(u"[" + std::u16string(section) + u"]"));
  for (const auto& entry : entries) added.push_back(MakeLine(entry));
  if (!range) {
    InsertLines(lines_.size(), std::move(added));
    return true;
  }
  // The old lines go, comments included; blank lines that part it from the next section stay.
  // The new lines take the old ones' places first, so that the lines after the section move
  // only by the difference of the two counts (a file's sections are each rewritten in turn).
  const std::size_t first = range->header + 1, old_count = range->end - first;
  // With the header at 3 and the end at 7, three old lines start at 4. Two new entries overwrite 4
  // and 5, and 6 is erased; five overwrite 4 to 6, and the other two are inserted at 7.
  const std::size_t kept = std::min(old_count, added.size());
  std::move(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(kept),
            lines_.begin() + static_cast<std::ptrdiff_t>(first));
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first + kept),
               lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
  added.erase(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(kept));
  // The erasure has made range->end stale, so the position is counted from `first`.
  InsertLines(first + kept, std::move(added));
  return true;
}

}  // namespace zema
