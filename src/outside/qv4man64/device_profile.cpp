// Reading and writing the device profiles of the simulated printers.
#include "device_profile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "winsim/machine.h"

namespace device {
namespace {

// Turns a printer's text file into a map of strings and the map back into a file, then reads typed
// values out of that map on demand. Load and Save share ProfilePath, so both reach the same file
// for a name however its letters are cased. Load keeps values as trimmed text and judges none of
// them; numbers are parsed when Number, Trays, CustomPapers or Raw is called, and text that does
// not parse becomes a fallback, a zero or a skipped entry instead of an error.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Base 0 lets strtoull take decimal, 0x hexadecimal and leading-zero octal, so "0x4" gives 4 and
// "010" gives 8. The whole word must be used up and fit 32 bits. A leading minus is refused
// because strtoull would wrap it to a large value. On failure value stays untouched, which callers
// use to keep their defaults.
bool ParseNumber(const std::string& word, std::uint32_t& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  const unsigned long long number = std::strtoull(word.c_str(), &end, 0);
  if (*end != '\0' || number > 0xFFFFFFFFull || word[0] == '-') return false;
  value = static_cast<std::uint32_t>(number);
  return true;
}

// The size test demands at least one character after the prefix, so "tray." alone does not match,
// and "tray.x" fails in ParseNumber.
bool HasNumberSuffix(const std::string& key, const std::string& prefix) {
  std::uint32_t ignored = 0;
  return key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0 &&
         ParseNumber(key.substr(prefix.size()), ignored);
}

}  // namespace

std::filesystem::path ProfilePath(const std::string& printer) {
  std::string file;
  for (unsigned char c : printer) {
    const unsigned char folded = static_cast<unsigned char>(std::tolower(c));
    if (std::isalnum(folded) || folded == ' ' || folded == '-' || folded == '_') {
      file += static_cast<char>(folded);
    } else {
      // Four bytes hold the percent sign, two digits and the terminator. A percent sign in the
      // name is itself escaped, as %25, so an escape cannot be confused with the same characters
      // typed in a name.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", folded);
      file += hex;
    }
  }
  return winsim::MachineRoot() / "devices" / (file + ".txt");
}

std::optional<Profile> Load(const std::string& printer) {
  std::ifstream in(ProfilePath(printer));
  if (!in) return std::nullopt;
  Profile profile;
  for (std::string line; std::getline(in, line);) {
    // The first equals sign splits the line, so a value may contain further ones.
    const auto equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, equals));
    // A key given twice keeps its last value. Trim also drops the carriage return of a file with
    // Windows line ends.
    if (!key.empty()) profile[key] = Trim(line.substr(equals + 1));
  }
  return profile;
}

bool Save(const std::string& printer, const Profile& profile) {
  const auto path = ProfilePath(printer);
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  // Written aside and renamed, so a reader sees the old profile or the new one.
  const auto temporary = path.string() + ".new";
  {
    // The inner block closes the stream before the rename, since Windows does not rename a file
    // that is still open this way. A failed open or flush returns early and leaves the old profile
    // in place.
    std::ofstream out(temporary, std::ios::trunc);
    if (!out) return false;
    for (const auto& [key, value] : profile) out << key << " = " << value << "\n";
    if (!out.flush()) return false;
  }
  std::filesystem::rename(temporary, path, error);
  return !error;
}

bool IsKnownKey(const std::string& key) {
  static const char* const kPlain[] = {"state",        "model",       "options",     "memory",
                                       "memory-type",  "system-version", "emulation-version", "other",
                                       "two-colour",   "marking",     "address",     "notify",
                                       "notify-value", "refuse-start", "no-extended"};
  for (const char* plain : kPlain)
    if (key == plain) return true;
  // "answer.x" needs its own test: for "answer.x5" the prefix "answer." leaves "x5", which is no
  // number.
  return HasNumberSuffix(key, "tray.") || HasNumberSuffix(key, "custom.") || HasNumberSuffix(key, "answer.") ||
         HasNumberSuffix(key, "answer.x");
}

std::string Text(const Profile& profile, const std::string& key, const std::string& fallback) {
  // A key that is present with an empty value returns the empty text, not the fallback.
  const auto found = profile.find(key);
  return found == profile.end() ? fallback : found->second;
}

std::uint32_t Number(const Profile& profile, const std::string& key, std::uint32_t fallback) {
  std::uint32_t value = 0;
  return ParseNumber(Text(profile, key), value) ? value : fallback;
}

std::vector<std::uint32_t> Numbers(const std::string& text) {
  std::string spaced = text;
  for (char& c : spaced)
    if (c == ',') c = ' ';
  std::istringstream words(spaced);
  std::vector<std::uint32_t> numbers;
  std::uint32_t value = 0;
  // "9 1 0x4" gives 9, 1, 4.
  for (std::string word; words >> word;)
    if (ParseNumber(word, value)) numbers.push_back(value);
  return numbers;
}

std::vector<Tray> Trays(const Profile& profile) {
  std::vector<Tray> trays;
  for (const auto& [key, value] : profile) {
    Tray tray;
    if (!HasNumberSuffix(key, "tray.") || !ParseNumber(key.substr(5), tray.number)) continue;
    const auto fields = Numbers(value);
    if (fields.size() > 0) tray.paper = fields[0];
    if (fields.size() > 1) tray.media = fields[1];
    if (fields.size() > 2) tray.attributes = fields[2];
    trays.push_back(tray);
  }
  // The map orders keys as text, which puts "tray.10" before "tray.5", so the trays are sorted
  // again by number.
  std::sort(trays.begin(), trays.end(), [](const Tray& a, const Tray& b) { return a.number < b.number; });
  return trays;
}

std::vector<CustomPaper> CustomPapers(const Profile& profile) {
  std::vector<std::pair<std::uint32_t, CustomPaper>> numbered;
  for (const auto& [key, value] : profile) {
    std::uint32_t index = 0;
    if (!HasNumberSuffix(key, "custom.") || !ParseNumber(key.substr(7), index)) continue;
    std::istringstream words(value);
    std::string media, charset;
    CustomPaper paper;
    words >> media >> charset;
    ParseNumber(media, paper.media);
    ParseNumber(charset, paper.charset);
    // The name is the rest of the line after the blanks, so it may hold blanks itself. It stays
    // empty when the value ends after the charset.
    std::getline(words >> std::ws, paper.name);
    numbered.emplace_back(index, paper);
  }
  std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CustomPaper> papers;
  for (auto& entry : numbered) papers.push_back(entry.second);
  return papers;
}

std::optional<RawAnswer> Raw(const Profile& profile, const std::string& id) {
  const auto found = profile.find("answer." + id);
  if (found == profile.end()) return std::nullopt;
  std::istringstream words(found->second);
  std::string result, needed, hex;
  words >> result >> needed >> hex;
  RawAnswer answer;
  ParseNumber(result, answer.result);
  ParseNumber(needed, answer.needed);
  // Two digits make one byte: "1 4 0A0B" gives result 1, needed 4 and the bytes 0A and 0B. A lone
  // last digit is dropped, and the first pair that is not hexadecimal ends the list. The needed
  // size is not checked against the bytes.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    std::uint32_t byte = 0;
    if (!ParseNumber("0x" + hex.substr(i, 2), byte)) break;
    answer.bytes.push_back(static_cast<std::uint8_t>(byte));
  }
  return answer;
}

Profile SampleDevice(const std::string& model_name) {
  Profile profile{
      {"state", "on"},
      {"model", model_name},
      {"tray.51", "9 1 0"},
      {"tray.60", "9 1 0x4"},
      {"options", "35 116"},
      {"memory", "262144"},
      {"memory-type", "1"},
      {"system-version", "01.20"},
      {"emulation-version", "E2.05"},
      {"other", "A203010007D03660"},
      {"two-colour", "0"},
      {"marking", "0"},
      {"address", "192.168.10.20"},
      {"notify", "3"},
      {"notify-value", "1"},
  };
  // The colour model comes with its large-capacity tray 3 (A4, plain paper) and the finisher.
  if (model_name == "pelora TK H4810") {
    profile["tray.5"] = "9 1 0";
    // Appends to the list set above, giving "35 116 39"; the leading blank keeps 116 and 39 apart.
    profile["options"] += " 39";
  }
  return profile;
}

}  // namespace device
