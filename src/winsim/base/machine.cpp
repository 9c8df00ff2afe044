#include "winsim/machine.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "internal/unicode.h"

namespace winsim {
namespace {

struct MachineState {
  std::mutex lock;
  std::filesystem::path root;
  bool loaded = false;
  const MachineProfile* profile = nullptr;
  std::deque<MachineProfile> profiles;  // earlier profiles stay alive: callers may hold references
};

MachineState& State() {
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
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Numbers in machine.ini are decimal or 0x-prefixed hexadecimal.
template <class T>
void ReadNumber(const std::map<std::string, std::string>& values, const char* key, T& out) {
  auto it = values.find(key);
  if (it == values.end()) return;
  char* end = nullptr;
  long long v = std::strtoll(it->second.c_str(), &end, 0);
  if (end && *end == '\0' && end != it->second.c_str()) out = static_cast<T>(v);
}

void ReadBool(const std::map<std::string, std::string>& values, const char* key, bool& out) {
  int v = out ? 1 : 0;
  ReadNumber(values, key, v);
  out = v != 0;
}

}  // namespace

std::filesystem::path MachineRoot() {
  auto& state = State();
  std::lock_guard guard(state.lock);
  LoadLocked(state);
  return state.root;
}

const MachineProfile& CurrentProfile() {
  auto& state = State();
  std::lock_guard guard(state.lock);
  LoadLocked(state);
  return *state.profile;
}

void SetMachineRoot(const std::filesystem::path& root) {
  auto& state = State();
  std::lock_guard guard(state.lock);
  if (root.empty())
    unsetenv("WINSIM_ROOT");
  else
    setenv("WINSIM_ROOT", root.c_str(), 1);
  state.loaded = false;
  LoadLocked(state);
}

MachineProfile ReadMachineProfile(const std::filesystem::path& machine_ini) {
  MachineProfile p;
  std::ifstream in(machine_ini);
  if (!in) return p;
  // Section names only group the keys for the reader; keys are unique across sections.
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    values[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
  }
  ReadNumber(values, "major", p.major_version);
  ReadNumber(values, "minor", p.minor_version);
  ReadNumber(values, "build", p.build_number);
  ReadNumber(values, "platform", p.platform_id);
  if (auto it = values.find("csd"); it != values.end()) p.csd_version = internal::Utf8ToUtf16(it->second);
  ReadNumber(values, "service_pack_major", p.service_pack_major);
  ReadNumber(values, "service_pack_minor", p.service_pack_minor);
  ReadNumber(values, "suite_mask", p.suite_mask);
  ReadNumber(values, "product_type", p.product_type);
  ReadNumber(values, "ansi_code_page", p.ansi_code_page);
  if (auto it = values.find("user"); it != values.end() && !it->second.empty()) p.user_name = it->second;
  ReadBool(values, "administrator", p.administrator);
  ReadBool(values, "terminal_server", p.terminal_server);
  ReadNumber(values, "locale", p.locale);
  ReadNumber(values, "ui_language", p.ui_language);
  ReadNumber(values, "country", p.country);
  ReadNumber(values, "utc_bias_minutes", p.utc_bias_minutes);
  if (auto it = values.find("computer"); it != values.end() && !it->second.empty()) p.computer_name = it->second;
  if (auto it = values.find("fonts"); it != values.end()) p.fonts = it->second;
  return p;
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
      << "\nterminal_server=" << (p.terminal_server ? 1 : 0) << "\n"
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

bool CreateMachine(const std::filesystem::path& root, const MachineProfile& profile) {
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
  return WriteMachineProfile(root / "machine.ini", profile);
}

}  // namespace winsim
