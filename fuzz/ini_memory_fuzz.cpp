// Settings files over arbitrary bytes through the in-memory INI reader on a double-byte machine:
// a settings file is outside input, so every section and key lookup stays inside the loaded
// block and the caller's buffers, whatever order the keys are read in, and appended lines never
// pass the block they are built in.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "storage/ini_memory.h"
#include "machine_cleanup.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

winsim::testing::TestMachine& Machine() {
  static auto* machine = [] {
    winsim::MachineProfile profile;
    profile.ansi_code_page = 932;
    auto* made = new winsim::testing::TestMachine(profile);
    zema::fuzzing::RemoveAtExit(made->root());
    return made;
  }();
  return *machine;
}

// A name taken from the input: its first bytes up to a line break, widened byte by byte.
std::u16string NameFrom(const std::string& bytes) {
  std::u16string name;
  for (char c : bytes) {
    if (c == '\r' || c == '\n' || name.size() == 24) break;
    name.push_back(static_cast<unsigned char>(c));
  }
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Machine();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(Machine().root() / "drive/c/fuzz.zst", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::uint8_t* block = zema::IniMemLoad(u"C:\\fuzz.zst");
  if (!block) std::abort();
  const std::u16string derived = NameFrom(bytes);
  const int out_size = size ? 1 + data[size - 1] % 40 : 1;
  std::vector<char16_t> out(static_cast<std::size_t>(out_size) + 1, u'\x5A5A');
  for (const char16_t* section : {u"S", u"a", derived.c_str()}) {
    const std::uint8_t* body = zema::IniMemFindSection(section, block);
    std::uint32_t position = 0;
    // Forward, backward and repeated reads, each from the position the last one left.
    for (const char16_t* key : {u"a", u"key", derived.c_str(), u"b", u"a", u"", derived.c_str()}) {
      const std::uint32_t length = zema::IniMemReadString(key, u"default", out.data(), out_size, body, &position);
      if (out[static_cast<std::size_t>(out_size)] != u'\x5A5A' || length > static_cast<std::uint32_t>(out_size)) std::abort();
      zema::IniMemReadInt(key, 7, body, &position);
    }
  }
  zema::IniMemFree(block);

  std::uint8_t built[64 + 1];
  std::memset(built, 0xA5, sizeof built);
  std::uint32_t end = 0;
  const char16_t* key = derived.c_str()[0] ? derived.c_str() : u"k";
  for (std::uint32_t before = end; zema::IniMemAppendKey(&end, key, derived.c_str(), built, 64); before = end) {
    if (end <= before || end >= 64) std::abort();  // each accepted line advances inside the block
  }
  if (built[64] != 0xA5 || end >= 64) std::abort();
  return 0;
}
