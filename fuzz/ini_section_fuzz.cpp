// Arbitrary bytes as a settings INI, on a machine of each code page (1252 and the double-byte
// 932): a read by key answered from one read of the whole section (IniSectionReads, as the load
// of a context's stored settings reads the printer's section) answers every key exactly as the
// system's read of that key does, whatever the letter case, blanks, quotes, comments, duplicates,
// lines without '=' and the caller's default and buffer: the same count, the same buffer and the
// same last error.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "code_page_machine.h"
#include "storage/ini_access.h"
#include "storage/ini_view.h"
#include "winsim/machine.h"
#include "winsim/win32.h"

namespace {

constexpr char16_t kFile[] = u"C:\\Windows\\section.ini";

// The sections and keys the file names as the system lists them, each key also in the other
// letter case, and the text before each line's '=' as it stands (blanks and all), widened byte by
// byte; the caller's buffer size comes from the input too. A few of each keep an input quick.
constexpr std::size_t kMostSections = 5, kMostListedKeys = 20, kMostKeys = 30;
struct Names {
  std::vector<std::u16string> sections{u"S", u"Printer"};
  std::vector<std::u16string> keys{u"a", u"key", u""};
};

std::vector<std::u16string> List(const std::vector<char16_t>& list, DWORD length) {
  std::vector<std::u16string> items;
  for (DWORD at = 0; at < length && list[at];) {
    items.emplace_back(list.data() + at);
    at += static_cast<DWORD>(items.back().size()) + 1;
  }
  return items;
}

std::u16string OtherCase(std::u16string text) {
  for (char16_t& c : text) {
    char16_t lower = c;
    CharLowerBuffW(&lower, 1);
    if (lower != c) {
      c = lower;
    } else {
      CharUpperBuffW(&c, 1);
    }
  }
  return text;
}

Names NamesOf(const std::string& bytes) {
  Names names;
  std::vector<char16_t> list(1 << 16);
  const DWORD length = GetPrivateProfileSectionNamesW(list.data(), static_cast<DWORD>(list.size()), kFile);
  for (const std::u16string& section : List(list, length)) {
    if (names.sections.size() == kMostSections) break;
    names.sections.push_back(section);
    const DWORD keys = GetPrivateProfileStringW(section.c_str(), nullptr, u"", list.data(),
                                                static_cast<DWORD>(list.size()), kFile);
    for (const std::u16string& key : List(list, keys)) {
      if (names.keys.size() >= kMostListedKeys) break;
      names.keys.push_back(key);
      names.keys.push_back(OtherCase(key));
    }
  }
  std::size_t start = 0;
  while (start < bytes.size() && names.keys.size() < kMostKeys) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::size_t equals = bytes.find('=', start);
    if (equals < end) {
      std::u16string raw;
      for (std::size_t i = start; i < equals && raw.size() < 40; ++i)
        if (bytes[i]) raw.push_back(static_cast<unsigned char>(bytes[i]));
      names.keys.push_back(raw);
    }
    start = end + 1;
  }
  return names;
}

// One read's whole answer: the count, what the buffer holds up to its NUL, whether the rest of the
// buffer was left as it was, and the last error.
struct Answer {
  DWORD count;
  std::u16string text;
  bool rest_untouched;
  DWORD error;
  bool operator==(const Answer&) const = default;
};

Answer Read(const std::u16string& section, const std::u16string& key, const char16_t* fallback, DWORD size) {
  static std::vector<char16_t> buffer;
  buffer.assign(size + 1, u'\x5A5A');
  SetLastError(0xBEEF);
  Answer answer{0, {}, true, 0};
  answer.count = zema::IniReadString(section.c_str(), key.c_str(), fallback, buffer.data(), size, kFile);
  answer.error = GetLastError();
  const std::size_t written = std::min<std::size_t>(answer.count + 1, size + 1);
  answer.text.assign(buffer.data(), written);
  for (std::size_t at = written; at <= size; ++at) answer.rest_untouched &= buffer[at] == u'\x5A5A';
  return answer;
}

void CompareOn(const std::string& bytes, DWORD small) {
  const std::u16string sentinel(40, u'*');
  const char16_t* fallbacks[] = {u"", u"dflt  ", sentinel.c_str()};
  const DWORD sizes[] = {1, small, 1100};
  const Names names = NamesOf(bytes);
  // Each key is read with one of the defaults in turn (every default still meets keys present and
  // missing in every section), at each buffer size: the default only matters to a key's absence,
  // and all of them for every key made an input three times as slow.
  auto fallback_of = [&](std::size_t section, std::size_t key) {
    return fallbacks[(section + key) % std::size(fallbacks)];
  };
  for (std::size_t s = 0; s < names.sections.size(); ++s) {
    const std::u16string& section = names.sections[s];
    std::vector<Answer> by_key;
    for (std::size_t k = 0; k < names.keys.size(); ++k)
      for (DWORD size : sizes) by_key.push_back(Read(section, names.keys[k], fallback_of(s, k), size));
    zema::IniFilesView view;
    zema::IniSectionReads whole(kFile, section.c_str());
    std::size_t at = 0;
    for (std::size_t k = 0; k < names.keys.size(); ++k)
      for (DWORD size : sizes)
        if (!(Read(section, names.keys[k], fallback_of(s, k), size) == by_key[at++])) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const DWORD small = size ? 1 + data[size - 1] % 24 : 1;
  zema::fuzzing::OnEachCodePage([&] {
    const std::filesystem::path host = winsim::MachineRoot() / "drive/c/Windows/section.ini";
    std::ofstream(host, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file settled a while ago: the system keeps what it read of it, so the reads by key that
    // are compared are many and quick.
    std::filesystem::last_write_time(host, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(10));
    CompareOn(bytes, small);
  });
  return 0;
}
