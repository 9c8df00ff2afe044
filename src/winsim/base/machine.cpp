#include "winsim/machine.h"

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <type_traits>
#include <vector>

#include "internal/modules.h"
#include "internal/unicode.h"

namespace winsim {
namespace {

struct MachineState {
  std::mutex lock;
  std::filesystem::path root;
  bool loaded = false;
  const MachineProfile* profile = nullptr;
  std::deque<MachineProfile> profiles;  // earlier profiles stay alive: callers may hold references
  // The profile once loaded, read without the lock: nearly every file and path call asks for it.
  std::atomic<const MachineProfile*> current{nullptr};
};

MachineState& Machine() {
  static auto* state = new MachineState;
  return *state;
}

void LoadLocked(MachineState& state) {
  if (state.loaded) return;
  const char* env = std::getenv("WINSIM_ROOT");
  state.root = env && *env ? std::filesystem::path(env) : std::filesystem::path();
  state.profiles.push_back(state.root.empty() ? MachineProfile{} : ReadMachineProfile(state.root / "machine.ini"));
  state.profile = &state.profiles.back();
  state.loaded = true;
  state.current.store(state.profile, std::memory_order_release);
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Numbers in machine.ini are decimal or 0x-prefixed hexadecimal.
bool ParseNumber(const std::string& text, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 0);
  return errno == 0 && end && *end == '\0';
}

// One number of machine.ini: its key, the values Windows can have there, and where it goes.
struct NumberKey {
  const char* key;
  long long min, max;
  void (*store)(MachineProfile&, long long);
  std::initializer_list<long long> only = {};  // when not empty, the only values allowed
};

template <auto Field>
void Store(MachineProfile& p, long long v) {
  using T = std::remove_reference_t<decltype(p.*Field)>;
  p.*Field = static_cast<T>(v);
}

constexpr long long kDwordMax = 0xFFFFFFFFLL;

const NumberKey kNumberKeys[] = {
    {"major", 0, kDwordMax, Store<&MachineProfile::major_version>},
    {"minor", 0, kDwordMax, Store<&MachineProfile::minor_version>},
    {"build", 0, kDwordMax, Store<&MachineProfile::build_number>},
    {"platform", VER_PLATFORM_WIN32s, VER_PLATFORM_WIN32_NT, Store<&MachineProfile::platform_id>},
    {"service_pack_major", 0, 0xFFFF, Store<&MachineProfile::service_pack_major>},
    {"service_pack_minor", 0, 0xFFFF, Store<&MachineProfile::service_pack_minor>},
    {"suite_mask", 0, 0xFFFF, Store<&MachineProfile::suite_mask>},
    {"product_type", VER_NT_WORKSTATION, VER_NT_SERVER, Store<&MachineProfile::product_type>},
    // The machine's ANSI page is one of the two the system carries tables for.
    {"ansi_code_page", 932, 1252, Store<&MachineProfile::ansi_code_page>, {932, 1252}},
    {"administrator", 0, 1, [](MachineProfile& p, long long v) { p.administrator = v != 0; }},
    {"terminal_server", 0, 1, [](MachineProfile& p, long long v) { p.terminal_server = v != 0; }},
    {"themes", 0, 1, [](MachineProfile& p, long long v) { p.themes = v != 0; }},
    {"locale", 0, 0xFFFFF, Store<&MachineProfile::locale>},  // sort id and language id
    {"ui_language", 0, 0xFFFF, Store<&MachineProfile::ui_language>},
    {"country", 1, 9999, Store<&MachineProfile::country>},
    // Time zones run from UTC-12:00 to UTC+14:00; the bias is UTC minus local time.
    {"utc_bias_minutes", -14 * 60, 12 * 60, Store<&MachineProfile::utc_bias_minutes>},
};

// Why the value of a number key cannot be taken; empty when it can.
std::string NumberProblem(const NumberKey& key, const std::string& text) {
  long long v = 0;
  if (!ParseNumber(text, v)) return std::string(key.key) + "=" + text + " is not a number";
  bool allowed = v >= key.min && v <= key.max;
  if (allowed && key.only.size()) {
    allowed = false;
    for (long long one : key.only) allowed = allowed || v == one;
  }
  if (allowed) return {};
  std::string range;
  if (key.only.size()) {
    for (long long one : key.only) range += (range.empty() ? "" : " or ") + std::to_string(one);
  } else {
    range = std::to_string(key.min) + " to " + std::to_string(key.max);
  }
  return std::string(key.key) + "=" + text + " is out of range (" + range + ")";
}

// The keys and values of the file; section names only group the keys for the reader, keys are
// unique across sections.
std::map<std::string, std::string> ReadValues(const std::filesystem::path& machine_ini) {
  std::map<std::string, std::string> values;
  std::ifstream in(machine_ini);
  std::string line;
  while (in && std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    values[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
  }
  return values;
}

// Every problem of the values, one sentence each.
std::vector<std::string> Problems(const std::map<std::string, std::string>& values) {
  std::vector<std::string> problems;
  for (const NumberKey& key : kNumberKeys) {
    auto it = values.find(key.key);
    if (it == values.end()) continue;
    if (std::string problem = NumberProblem(key, it->second); !problem.empty()) problems.push_back(problem);
  }
  if (auto it = values.find("user"); it != values.end() && !it->second.empty() && !ValidUserName(it->second))
    problems.push_back("user=" + it->second + " is not a user name Windows accepts (at most 20 characters, none of \\ / : * ? \" < > | and no \"..\")");
  return problems;
}

}  // namespace

std::filesystem::path MachineRoot() {
  auto& state = Machine();
  std::lock_guard guard(state.lock);
  LoadLocked(state);
  return state.root;
}

const MachineProfile& CurrentProfile() {
  auto& state = Machine();
  if (const MachineProfile* loaded = state.current.load(std::memory_order_acquire)) return *loaded;
  std::lock_guard guard(state.lock);
  LoadLocked(state);
  return *state.profile;
}

void SetMachineRoot(const std::filesystem::path& root) {
  // Told of their detach while their machine is still the current one.
  internal::LetGoKeptLibraries();
  auto& state = Machine();
  std::lock_guard guard(state.lock);
  if (root.empty())
    unsetenv("WINSIM_ROOT");
  else
    setenv("WINSIM_ROOT", root.c_str(), 1);
  state.loaded = false;
  state.current.store(nullptr, std::memory_order_release);
  LoadLocked(state);
}

bool ValidUserName(std::string_view name) {
  std::u16string wide = internal::Utf8ToUtf16(name);
  if (wide.empty() || wide.size() > 20 || internal::Utf16ToUtf8(wide) != name) return false;
  if (wide.find(u"..") != std::u16string::npos) return false;
  for (char16_t c : wide)
    if (c < 0x20 || c == 0x7F || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return false;
  // Blanks or dots at either end vanish from a folder name, so the user's folder would be another's.
  return wide.front() != u' ' && wide.back() != u' ' && wide.front() != u'.' && wide.back() != u'.';
}

MachineProfile ReadMachineProfile(const std::filesystem::path& machine_ini) {
  MachineProfile p;
  const auto values = ReadValues(machine_ini);
  // A value that cannot be taken keeps the default; MachineProfileProblems says which.
  for (const NumberKey& key : kNumberKeys) {
    auto it = values.find(key.key);
    long long v = 0;
    if (it != values.end() && NumberProblem(key, it->second).empty() && ParseNumber(it->second, v)) key.store(p, v);
  }
  if (auto it = values.find("csd"); it != values.end()) p.csd_version = internal::Utf8ToUtf16(it->second);
  if (auto it = values.find("user"); it != values.end() && ValidUserName(it->second)) p.user_name = it->second;
  if (auto it = values.find("computer"); it != values.end() && !it->second.empty()) p.computer_name = it->second;
  if (auto it = values.find("fonts"); it != values.end()) p.fonts = it->second;
  return p;
}

std::vector<std::string> MachineProfileProblems(const std::filesystem::path& machine_ini) {
  return Problems(ReadValues(machine_ini));
}

std::string FormatMachineProfile(const MachineProfile& p) {
  std::ostringstream out;
  out << "[os]\n"
      << "major=" << p.major_version << "\nminor=" << p.minor_version << "\nbuild=" << p.build_number
      << "\nplatform=" << p.platform_id << "\ncsd=" << internal::Utf16ToUtf8(p.csd_version)
      << "\nservice_pack_major=" << p.service_pack_major << "\nservice_pack_minor=" << p.service_pack_minor
      << "\nsuite_mask=" << p.suite_mask << "\nproduct_type=" << static_cast<int>(p.product_type) << "\n"
      << "[machine]\n"
      << "computer=" << p.computer_name << "\nansi_code_page=" << p.ansi_code_page
      << "\nterminal_server=" << (p.terminal_server ? 1 : 0) << "\nthemes=" << (p.themes ? 1 : 0) << "\n"
      << "[user]\n"
      << "user=" << p.user_name << "\nadministrator=" << (p.administrator ? 1 : 0) << "\n"
      << "[locale]\n"
      << std::hex << std::showbase << "locale=" << p.locale << "\nui_language=" << p.ui_language << std::dec
      << std::noshowbase << "\ncountry=" << p.country << "\nutc_bias_minutes=" << p.utc_bias_minutes << "\n"
      << "[fonts]\n"
      << "fonts=" << p.fonts << "\n";
  return out.str();
}

bool WriteMachineProfile(const std::filesystem::path& machine_ini, const MachineProfile& profile) {
  std::ofstream out(machine_ini, std::ios::trunc);
  out << FormatMachineProfile(profile);
  return static_cast<bool>(out);
}

namespace {

// The system components that winsim itself carries, placed in System32 under their Windows
// names as links to this library: loading one by its full path gives the calls of winsim. The
// theme library is there only on a machine with visual styles.
constexpr const char* kSystemComponents[] = {"compstui.dll", "comctl32.dll"};
constexpr const char* kThemeLibrary = "UxTheme.DLL";

bool PlaceSystemComponents(const std::filesystem::path& system32, bool themes) {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&CreateMachine), &info) || !info.dli_fname) return false;
  std::error_code ec;
  const auto self = std::filesystem::canonical(info.dli_fname, ec);
  if (ec) return false;
  for (const char* name : kSystemComponents) {
    std::filesystem::remove(system32 / name, ec);
    std::filesystem::create_symlink(self, system32 / name, ec);
    if (ec) return false;
  }
  std::filesystem::remove(system32 / kThemeLibrary, ec);
  if (themes) std::filesystem::create_symlink(self, system32 / kThemeLibrary, ec);
  return !ec;
}

}  // namespace

bool CreateMachine(const std::filesystem::path& root, const MachineProfile& profile) {
  // The user's folders and hive are named after the user: a name Windows refuses could name a
  // place outside them.
  if (!ValidUserName(profile.user_name)) return false;
  std::error_code ec;
  const std::string user = profile.user_name;
  for (const char* sub : {"drive/c/Windows/System32/spool/drivers/x64/3", "drive/c/Windows/Temp", "drive/c/ProgramData",
                          "registry", "spooler", "objects"}) {
    std::filesystem::create_directories(root / sub, ec);
    if (ec) return false;
  }
  std::filesystem::create_directories(root / "drive/c/Users" / user / "AppData/Local/Temp", ec);
  if (ec) return false;
  std::filesystem::create_directories(root / "drive/c/Users" / user / "AppData/Roaming", ec);
  if (ec) return false;
  if (!PlaceSystemComponents(root / "drive/c/Windows/System32", profile.themes)) return false;
  return WriteMachineProfile(root / "machine.ini", profile);
}

}  // namespace winsim
