// Arbitrary bytes as the spooler's store: parsing must refuse or accept without a crash, and what
// it accepts must serialise back to a store that parses to the same text. A store read whole
// (without records after it) is also held against its own lines, split here into their fields by
// a reader of the target's own: the lines written of what was read are the lines read, each of
// a kind in the order it came (printers with their keys and values, drivers with their files,
// forms, jobs, and the last line of next ids), field for field; a number may lose leading zeros,
// a line end in a text is escaped, and a text that is not plain ASCII may be written in another
// form. So a field the store's
// reader drops or takes from another place shows against the input, not only against itself.
//
// Every end line of a mutated store would fail its checksum, which would stop the reader before
// any field of the state or of a record is read. So the input is also read with its end lines
// stamped again: each line that starts with the end tag gets the checksum of what it closes (the
// first, every byte before it; each later one, the end line before it and the record between), as
// a store the spooler wrote would have it. The input as it is still reaches the checks themselves.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "split_text.h"
#include "spooler/store.h"

namespace {

std::string Checksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;  // the store's own sum (FNV-1a, 64 bits)
  for (char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 1099511628211ULL;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The input with every end line carrying the checksum a writer would have given it.
std::string Restamped(std::string_view text) {
  std::string out;
  std::string last_end;  // empty until the whole state is closed
  std::size_t closed = 0;  // where the part the next end line vouches for starts
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (!line.starts_with("E\t")) {
      out += line;
      continue;
    }
    const std::string vouched = last_end + out.substr(closed);
    std::string stamped = "E\t" + Checksum(last_end.empty() ? std::string_view(out) : std::string_view(vouched)) + "\n";
    out += stamped;
    closed = out.size();
    last_end = std::move(stamped);
  }
  return out;
}

using zema::fuzzing::Split;

// The lines of a whole state's part before its end line, by kind, without the first (the form's
// name) and without empty lines: the next ids last, only the last such line.
std::map<int, std::vector<std::string_view>> LinesByKind(std::string_view whole) {
  std::map<int, std::vector<std::string_view>> kinds;
  const std::vector<std::string_view> lines = Split(whole, '\n');
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty()) continue;
    const char tag = line[0];
    const int kind = tag == 'P' || tag == 'K' || tag == 'V' ? 0
                     : tag == 'D' || tag == 'F'             ? 1
                     : tag == 'M'                           ? 2
                     : tag == 'J'                           ? 3
                                                            : 4;
    if (kind == 4) kinds[4].clear();
    kinds[kind].push_back(line);
  }
  return kinds;
}

// A number field as its value: the digits without leading zeros, signed unless zero.
std::optional<std::string> NumberValue(std::string_view field) {
  const bool negative = field.starts_with('-');
  std::string_view digits = negative ? field.substr(1) : field;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
  return (negative && digits != "0" ? "-" : "") + std::string(digits);
}

bool SameField(std::string_view read, std::string_view written) {
  if (read == written) return true;
  // A line end inside a text is taken as it stands and written escaped.
  std::string escaped;
  for (char c : read) c == '\r' ? escaped += "\\r" : escaped += c;
  if (escaped == written) return true;
  const auto number = NumberValue(read);
  if (number && number == NumberValue(written)) return true;
  // UTF-8 the reader mends is written in its mended form.
  return std::any_of(read.begin(), read.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The whole state of a store: what lies before its first end line.
std::string_view WholeState(std::string_view store) {
  return store.substr(0, store.starts_with("E\t") ? 0 : store.find("\nE\t") + 1);
}

void CheckAgainstInput(std::string_view text, std::string_view written) {
  auto read = LinesByKind(WholeState(text));
  auto again = LinesByKind(WholeState(written));
  if (read[4].empty()) again[4].clear();  // a store without the line starts from ids of the writer's own
  for (int kind = 0; kind <= 4; ++kind) {
    zema::fuzzing::Check(read[kind].size() == again[kind].size(), "a store's lines are written again as many");
    for (std::size_t i = 0; i < read[kind].size(); ++i) {
      const auto fields = Split(read[kind][i], '\t');
      const auto written_fields = Split(again[kind][i], '\t');
      bool same = fields.size() == written_fields.size();
      for (std::size_t f = 0; same && f < fields.size(); ++f) same = SameField(fields[f], written_fields[f]);
      if (same) continue;
      std::fprintf(stderr, "read:    %.*s\nwritten: %.*s\n", static_cast<int>(read[kind][i].size()),
                   read[kind][i].data(), static_cast<int>(again[kind][i].size()), again[kind][i].data());
      zema::fuzzing::Check(false, "a store's line is written again otherwise than it was read");
    }
  }
}

void Check(std::string_view text) {
  winsim::spooler::State state;
  winsim::spooler::StoreLayout layout;
  if (!winsim::spooler::ParseState(text, state, &layout)) return;
  std::string again = winsim::spooler::SerializeState(state);
  winsim::spooler::State reread;
  if (!winsim::spooler::ParseState(again, reread) || winsim::spooler::SerializeState(reread) != again) std::abort();
  if (layout.whole == layout.size) CheckAgainstInput(text, again);
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Check(text);
  const std::string stamped = Restamped(text);
  if (stamped != text) Check(stamped);
  return 0;
}
