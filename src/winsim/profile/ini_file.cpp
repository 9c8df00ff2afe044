#include "profile/ini_file.h"

#include <cstring>

#include "internal/unicode.h"

namespace winsim::internal {
namespace {

bool IsBlankUnit(unsigned unit) { return unit == ' ' || unit == '\t' || unit == '\v'; }

// Where the line that starts at `at` ends, its terminator included. An ANSI line ends after
// '\n' ('\n' is never a trail byte); a UTF-16 line after a '\n' unit on a character boundary
// counted from `body`.
size_t LineEnd(std::string_view bytes, size_t at, bool utf16, size_t body) {
  for (size_t from = at;;) {
    const void* found = std::memchr(bytes.data() + from, '\n', bytes.size() - from);
    if (!found) return bytes.size();
    size_t lf = static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
    if (!utf16) return lf + 1;
    if ((lf - body) % 2 == 0 && lf + 1 < bytes.size() && bytes[lf + 1] == '\0') return lf + 2;
    from = lf + 1;
  }
}

}  // namespace

std::shared_ptr<const IniFile> IniFile::Scan(std::string bytes) {
  auto file = std::make_shared<IniFile>();
  file->bytes_ = std::move(bytes);
  const std::string_view all = file->bytes_;
  const bool utf16 = all.size() >= 2 && static_cast<BYTE>(all[0]) == 0xFF && static_cast<BYTE>(all[1]) == 0xFE;
  const size_t body = utf16 ? 2 : 0, unit = utf16 ? 2 : 1;
  file->utf16_ = utf16;
  file->body_ = body;
  const auto unit_at = [&](size_t at) {
    return utf16 ? static_cast<unsigned>(static_cast<BYTE>(all[at]) | (static_cast<BYTE>(all[at + 1]) << 8))
                 : static_cast<unsigned>(static_cast<BYTE>(all[at]));
  };
  // Only a '[' can head a section, so the scan jumps from one to the next and looks back to the
  // start of its line: a header's '[' has nothing but blanks before it. Everything else of a
  // large file is never looked at.
  for (size_t from = body; from < all.size();) {
    const void* found = std::memchr(all.data() + from, '[', all.size() - from);
    if (!found) break;
    const size_t bracket = static_cast<size_t>(static_cast<const char*>(found) - all.data());
    from = bracket + 1;
    if (utf16 && ((bracket - body) % 2 != 0 || bracket + 1 >= all.size() || all[bracket + 1] != '\0')) continue;
    size_t start = bracket;
    while (start > body && IsBlankUnit(unit_at(start - unit))) start -= unit;
    if (start > body && unit_at(start - unit) != '\n') continue;
    const size_t end = LineEnd(all, start, utf16, body);
    file->headers_.push_back({start, IniDocument::SectionName(all.substr(start, end - start), utf16)});
    from = end;
  }
  // The last line starts after the last line end that has a character after it.
  size_t last = body;
  for (size_t at = all.size(); at > body;) {
    const void* found = memrchr(all.data() + body, '\n', at - body);
    if (!found) break;
    const size_t lf = static_cast<size_t>(static_cast<const char*>(found) - all.data());
    at = lf;
    if (utf16 && ((lf - body) % 2 != 0 || lf + 1 >= all.size() || all[lf + 1] != '\0')) continue;
    const size_t next = lf + unit;
    if (next < all.size()) {
      last = next;
      break;
    }
  }
  file->last_line_ = last;
  return file;
}

IniFile::Part IniFile::Find(std::u16string_view section) const {
  section = IniDocument::TrimName(section);
  for (size_t i = 0; i < headers_.size(); ++i) {
    if (!EqualNoCase(headers_[i].name, section)) continue;
    return {headers_[i].begin, i + 1 < headers_.size() ? headers_[i + 1].begin : bytes_.size(), i};
  }
  return {last_line_, bytes_.size(), std::nullopt};
}

std::shared_ptr<const IniDocument> IniFile::SectionDocument(std::u16string_view section) const {
  const Part part = Find(section);
  if (!part.header) return nullptr;
  std::lock_guard guard(parsed_lock_);
  auto& parsed = parsed_[*part.header];
  if (!parsed) {
    parsed = std::make_shared<const IniDocument>(
        IniDocument::ParseLines(std::string_view(bytes_).substr(part.begin, part.end - part.begin), utf16_));
  }
  return parsed;
}

const std::u16string* IniFile::ValueOf(std::u16string_view section, std::u16string_view key, bool& too_long) const {
  too_long = false;
  // The section's document stays in `parsed_` as long as this file lives.
  const auto doc = SectionDocument(section);
  return doc ? doc->ValueOf(section, key, too_long) : nullptr;
}

std::vector<std::u16string> IniFile::SectionNames() const {
  std::vector<std::u16string> names;
  names.reserve(headers_.size());
  for (const Header& header : headers_) names.push_back(header.name);
  return names;
}

std::vector<std::u16string> IniFile::KeyNames(std::u16string_view section) const {
  const auto doc = SectionDocument(section);
  return doc ? doc->KeyNames(section) : std::vector<std::u16string>();
}

std::vector<std::u16string> IniFile::SectionEntries(std::u16string_view section) const {
  const auto doc = SectionDocument(section);
  return doc ? doc->SectionEntries(section) : std::vector<std::u16string>();
}

void IniFile::VisitSectionEntries(
    std::u16string_view section, const std::function<void(std::u16string_view, const std::u16string*)>& visit) const {
  if (const auto doc = SectionDocument(section)) doc->VisitSectionEntries(section, visit);
}

std::optional<std::string> IniFile::Edited(std::u16string_view section,
                                           const std::function<bool(IniDocument&)>& edit) const {
  const Part part = Find(section);
  IniDocument doc = IniDocument::ParseLines(std::string_view(bytes_).substr(part.begin, part.end - part.begin), utf16_);
  if (!edit(doc)) return std::nullopt;
  const std::string lines = doc.Serialize();
  std::string bytes;
  bytes.reserve(bytes_.size() - (part.end - part.begin) + lines.size());
  bytes.append(bytes_, 0, part.begin);
  bytes += lines;
  bytes.append(bytes_, part.end);
  return bytes;
}

}  // namespace winsim::internal
