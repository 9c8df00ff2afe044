// One INI file as its bytes and an index of its section headers. Finding the headers is one pass
// over the bytes that looks only at the start of each line; a read or an edit of a key then
// decodes and parses only the lines of the section it names, so a key costs about the size of
// its section however large the rest of the file has grown. Exported for the fuzz target and the
// benchmarks.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/ini_document.h"
#include "winsim/types.h"

namespace winsim::internal {

class WINSIM_API IniFile {
 public:
  // Any bytes are accepted: UTF-16LE when they begin with its byte-order mark, else the
  // machine's ANSI code page.
  static std::shared_ptr<const IniFile> Scan(std::string bytes);

  const std::string& Bytes() const { return bytes_; }

  // The answers of IniDocument for the whole file, each taken from the section it names; a value
  // answered in place stays valid while this file lives.
  const std::u16string* ValueOf(std::u16string_view section, std::u16string_view key, bool& too_long) const;
  std::vector<std::u16string> SectionNames() const;
  std::vector<std::u16string> KeyNames(std::u16string_view section) const;
  std::vector<std::u16string> SectionEntries(std::u16string_view section) const;
  void VisitSectionEntries(std::u16string_view section,
                           const std::function<void(std::u16string_view, const std::u16string*)>& visit) const;

  // The bytes after `edit` has changed the section: it gets a document of the lines of the first
  // section named `section` (up to the next header), or, when there is none, of the file's last
  // line, after which a new section goes. None when `edit` changed nothing.
  std::optional<std::string> Edited(std::u16string_view section,
                                    const std::function<bool(IniDocument&)>& edit) const;

 private:
  struct Header {
    size_t begin;  // where the header line starts in `bytes_`
    std::u16string name;
  };
  struct Part {
    size_t begin, end;
    std::optional<size_t> header;  // index in `headers_`; none for the last line
  };

  Part Find(std::u16string_view section) const;
  std::shared_ptr<const IniDocument> SectionDocument(std::u16string_view section) const;

  std::string bytes_;
  bool utf16_ = false;
  size_t body_ = 0;       // where the lines start: after the byte-order mark
  size_t last_line_ = 0;  // where the last line starts
  std::vector<Header> headers_;
  // The sections parsed for reads so far, by header; the file itself never changes.
  mutable std::mutex parsed_lock_;
  mutable std::map<size_t, std::shared_ptr<const IniDocument>> parsed_;
};

}  // namespace winsim::internal
