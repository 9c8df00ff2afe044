#include "profile/ini_document.h"

#include <algorithm>

#include "internal/codepage.h"
#include "internal/unicode.h"

namespace winsim::internal {
namespace {

// Blanks around names and values in the file: spaces, tabs and vertical tabs.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v'; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Line ends are found in the bytes before decoding: '\n' and '\r' never occur inside a
// double-byte character, so a trail byte cannot end a line.
std::vector<std::string_view> SplitAnsi(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    size_t end = bytes.find('\n');
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end);
  }
  return lines;
}

std::vector<std::string_view> SplitUtf16(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    if (bytes[i] == '\n' && bytes[i + 1] == '\0') {
      lines.push_back(bytes.substr(start, i + 2 - start));
      start = i + 2;
    }
  }
  // An odd last byte stays with the last line so that it is written back as it was.
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::u16string DecodeUtf16(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<BYTE>(bytes[i]) | (static_cast<BYTE>(bytes[i + 1]) << 8)));
  return text;
}

void StripLineEnd(std::u16string& text) {
  if (!text.empty() && text.back() == u'\n') text.pop_back();
  if (!text.empty() && text.back() == u'\r') text.pop_back();
}

}  // namespace

// A section or key name a caller passes loses only the spaces around it, as on Windows; a tab
// stays part of the name.
std::u16string_view IniDocument::TrimName(std::u16string_view name) {
  while (!name.empty() && name.front() == u' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
  return name;
}

IniDocument IniDocument::Parse(std::string_view bytes) {
  const bool utf16 = bytes.size() >= 2 && static_cast<BYTE>(bytes[0]) == 0xFF && static_cast<BYTE>(bytes[1]) == 0xFE;
  IniDocument doc = ParseLines(utf16 ? bytes.substr(2) : bytes, utf16);
  if (utf16) doc.bom_.assign(bytes.substr(0, 2));
  return doc;
}

std::u16string IniDocument::SectionName(std::string_view raw, bool utf16) {
  Line line;
  line.text = utf16 ? DecodeUtf16(raw) : AnsiToWide(raw, ResolveCodePage(CP_ACP));
  StripLineEnd(line.text);
  Classify(line);
  return line.kind == Kind::Section ? std::move(line.name) : std::u16string();
}

IniDocument IniDocument::ParseLines(std::string_view bytes, bool utf16) {
  IniDocument doc;
  doc.code_page_ = ResolveCodePage(CP_ACP);
  doc.utf16_ = utf16;
  const auto raws = doc.utf16_ ? SplitUtf16(bytes) : SplitAnsi(bytes);
  doc.lines_.reserve(raws.size());
  for (std::string_view raw : raws) {
    Line line;
    line.raw.assign(raw);
    if (!doc.ClassifyTooLong(raw, line)) {
      line.text = doc.utf16_ ? DecodeUtf16(raw) : AnsiToWide(raw, doc.code_page_);
      StripLineEnd(line.text);
      Classify(line);
    }
    doc.lines_.push_back(std::move(line));
  }
  return doc;
}

// Every character takes one or two bytes (one or two units in UTF-16: a unit is two bytes), and
// the bytes that matter here (NUL, '=', '\n', '\r', blanks) are never part of a double-byte
// character, so a value whose trimmed bytes are more than twice the limit is too long whatever
// they decode to; such a line is not decoded past its '='.
bool IniDocument::ClassifyTooLong(std::string_view raw, Line& line) const {
  const size_t unit = utf16_ ? 2 : 1;
  if (raw.size() / 2 <= kMaxValueChars) return false;
  const auto at = [&](size_t i) -> unsigned {
    return utf16_ ? static_cast<unsigned>(static_cast<BYTE>(raw[i]) | (static_cast<BYTE>(raw[i + 1]) << 8))
                  : static_cast<unsigned>(static_cast<BYTE>(raw[i]));
  };
  const auto blank = [](unsigned c) { return c == ' ' || c == '\t' || c == '\v'; };
  size_t end = raw.size() - raw.size() % unit;
  if (end >= unit && at(end - unit) == '\n') end -= unit;
  if (end >= unit && at(end - unit) == '\r') end -= unit;
  size_t equals = 0;
  while (equals < end && at(equals) != '=' && at(equals) != 0) equals += unit;
  if (equals >= end || at(equals) != '=') return false;
  size_t first = 0;
  while (first < equals && blank(at(first))) first += unit;
  if (first < equals && (at(first) == ';' || at(first) == '[')) return false;  // a comment or a header
  size_t begin = equals + unit, stop = begin;
  while (stop < end && at(stop) != 0) stop += unit;  // a NUL ends the line
  while (begin < stop && blank(at(begin))) begin += unit;
  while (stop > begin && blank(at(stop - unit))) stop -= unit;
  if ((stop - begin) / 2 <= kMaxValueChars) return false;
  const std::string_view head = raw.substr(0, equals + unit);
  line.text = utf16_ ? DecodeUtf16(head) : AnsiToWide(head, code_page_);
  Classify(line);
  if (line.kind != Kind::Entry) return false;
  line.too_long = true;
  return true;
}

std::string IniDocument::Serialize() const {
  std::string bytes = bom_;
  for (const Line& line : lines_) bytes += line.raw;
  return bytes;
}

void IniDocument::Classify(Line& line) {
  // A line ends at a NUL: every answer is a NUL-terminated string, and a list of them (a section's
  // entries) could not tell a NUL inside a line from the end of one.
  std::u16string_view text = line.text;
  text = text.substr(0, text.find(u'\0'));
  size_t begin = 0;
  while (begin < text.size() && IsBlank(text[begin])) ++begin;
  if (begin == text.size()) {
    line.kind = Kind::Blank;
    return;
  }
  if (text[begin] == u';') {
    line.kind = Kind::Comment;
    return;
  }
  if (text[begin] == u'[') {
    // Whatever follows the ']' is ignored; a header that never closes names the rest of its line.
    line.kind = Kind::Section;
    size_t close = text.find(u']', begin + 1);
    size_t count = close == std::u16string_view::npos ? std::u16string_view::npos : close - begin - 1;
    line.name = Trim(text.substr(begin + 1, count));
    return;
  }
  // A line without '=' names no key: Windows neither lists it with the keys nor finds it.
  line.equals = text.find(u'=', begin);
  if (line.equals == std::u16string_view::npos) {
    line.kind = Kind::Text;
    line.name = Trim(text.substr(begin));
  } else {
    line.kind = Kind::Entry;
    line.name = Trim(text.substr(begin, line.equals - begin));
    const std::u16string_view value = Trim(text.substr(line.equals + 1));
    line.too_long = value.size() > kMaxValueChars;
    if (line.too_long) {
      line.value.clear();
      line.text.resize(line.equals + 1);
      line.text.shrink_to_fit();
    } else {
      line.value = value;
    }
  }
}

std::string IniDocument::Encode(std::u16string_view text) const {
  if (!utf16_) return WideToAnsi(text, code_page_);
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

IniDocument::Line IniDocument::MakeLine(std::u16string text) const {
  Line line;
  line.raw = Encode(text) + Encode(u"\r\n");
  line.text = std::move(text);
  Classify(line);
  return line;
}

std::optional<IniDocument::Range> IniDocument::FindSection(std::u16string_view section) const {
  section = TrimName(section);
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != Kind::Section || !EqualNoCase(lines_[i].name, section)) continue;
    Range range{i, i + 1};
    for (size_t j = i + 1; j < lines_.size() && lines_[j].kind != Kind::Section; ++j)
      if (lines_[j].kind != Kind::Blank) range.end = j + 1;
    return range;
  }
  return std::nullopt;
}

std::optional<size_t> IniDocument::FindKey(const Range& range, std::u16string_view key) const {
  key = TrimName(key);
  for (size_t i = range.header + 1; i < range.end; ++i)
    if (lines_[i].kind == Kind::Entry && EqualNoCase(lines_[i].name, key)) return i;
  return std::nullopt;
}

std::optional<std::u16string> IniDocument::Value(std::u16string_view section, std::u16string_view key) const {
  bool too_long = false;
  const std::u16string* value = ValueOf(section, key, too_long);
  if (!value) return std::nullopt;
  return *value;
}

const std::u16string* IniDocument::ValueOf(std::u16string_view section, std::u16string_view key,
                                           bool& too_long) const {
  too_long = false;
  auto range = FindSection(section);
  if (!range) return nullptr;
  auto index = FindKey(*range, key);
  if (!index) return nullptr;
  too_long = lines_[*index].too_long;
  return too_long ? nullptr : &lines_[*index].value;
}

std::vector<std::u16string> IniDocument::SectionNames() const {
  std::vector<std::u16string> names;
  for (const Line& line : lines_)
    if (line.kind == Kind::Section) names.push_back(line.name);
  return names;
}

std::vector<std::u16string> IniDocument::KeyNames(std::u16string_view section) const {
  std::vector<std::u16string> names;
  if (auto range = FindSection(section)) {
    for (size_t i = range->header + 1; i < range->end; ++i)
      if (lines_[i].kind == Kind::Entry) names.push_back(lines_[i].name);
  }
  return names;
}

std::vector<std::u16string> IniDocument::SectionEntries(std::u16string_view section) const {
  std::vector<std::u16string> entries;
  VisitSectionEntries(section, [&](std::u16string_view name, const std::u16string* value) {
    entries.push_back(value ? std::u16string(name) + u"=" + *value : std::u16string(name));
  });
  return entries;
}

void IniDocument::VisitSectionEntries(
    std::u16string_view section, const std::function<void(std::u16string_view, const std::u16string*)>& visit) const {
  auto range = FindSection(section);
  if (!range) return;
  for (size_t i = range->header + 1; i < range->end; ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::Text) visit(line.name, nullptr);
    if (line.kind == Kind::Entry && !line.too_long) visit(line.name, &line.value);
  }
}

std::string IniDocument::LineEnd(std::string_view raw) const {
  for (std::u16string_view end : {u"\r\n", u"\n"}) {
    std::string bytes = Encode(end);
    if (raw.size() >= bytes.size() && raw.substr(raw.size() - bytes.size()) == bytes) return bytes;
  }
  return {};
}

void IniDocument::TerminateLastLine() {
  if (lines_.empty()) return;
  std::string& raw = lines_.back().raw;
  if (utf16_ && raw.size() % 2) raw.pop_back();  // an odd last byte never was a character
  if (!LineEnd(raw).empty()) return;
  // A last line that ends in a lone CR read as if the LF were there; it gets the LF now.
  std::string cr = Encode(u"\r");
  bool ends_in_cr = raw.size() >= cr.size() && std::string_view(raw).substr(raw.size() - cr.size()) == cr;
  raw += Encode(ends_in_cr ? u"\n" : u"\r\n");
}

void IniDocument::InsertLines(size_t at, std::vector<Line> lines) {
  if (at == lines_.size()) TerminateLastLine();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(lines.begin()),
                std::make_move_iterator(lines.end()));
}

bool IniDocument::SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  section = TrimName(section);
  key = TrimName(key);
  auto range = FindSection(section);
  if (!range) {
    std::vector<Line> added;
    added.push_back(MakeLine(u"[" + std::u16string(section) + u"]"));
    added.push_back(MakeLine(std::u16string(key) + u"=" + std::u16string(value)));
    InsertLines(lines_.size(), std::move(added));
    return true;
  }
  auto index = FindKey(*range, key);
  if (!index) {
    std::vector<Line> added;
    added.push_back(MakeLine(std::u16string(key) + u"=" + std::u16string(value)));
    InsertLines(range->end, std::move(added));
    return true;
  }
  // The key keeps its spelling and its line end; only the text after '=' changes.
  Line& line = lines_[*index];
  std::u16string text = line.text.substr(0, line.equals + 1);
  text += value;
  if (!line.too_long && text == line.text) return false;  // a value too long to keep always differs
  line.raw = Encode(text) + LineEnd(line.raw);
  line.text = std::move(text);
  Classify(line);
  return true;
}

bool IniDocument::DeleteKey(std::u16string_view section, std::u16string_view key) {
  auto range = FindSection(section);
  if (!range) return false;
  auto index = FindKey(*range, key);
  if (!index) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*index));
  return true;
}

// Comments inside the section stay, as they do on Windows; its header, keys and other lines go.
bool IniDocument::DeleteSection(std::u16string_view section) {
  auto range = FindSection(section);
  if (!range) return false;
  auto first = lines_.begin() + static_cast<std::ptrdiff_t>(range->header);
  auto last = lines_.begin() + static_cast<std::ptrdiff_t>(range->end);
  lines_.erase(std::remove_if(first, last, [](const Line& line) { return line.kind != Kind::Comment; }), last);
  return true;
}

bool IniDocument::ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& entries) {
  std::vector<Line> added;
  auto range = FindSection(section);
  if (!range) added.push_back(MakeLine(u"[" + std::u16string(section) + u"]"));
  for (const auto& entry : entries) added.push_back(MakeLine(entry));
  if (!range) {
    InsertLines(lines_.size(), std::move(added));
    return true;
  }
  // The old lines go, comments included; blank lines that part it from the next section stay.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header + 1),
               lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
  InsertLines(range->header + 1, std::move(added));
  return true;
}

}  // namespace winsim::internal
