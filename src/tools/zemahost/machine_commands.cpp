#include <unistd.h>

#include <cstdio>

#include "commands.h"
#include "internal/unicode.h"
#include "winsim/machine.h"

namespace zemahost {

int MachineInit(const std::filesystem::path& root, const Args& args) {
  winsim::MachineProfile profile;
  for (const std::string& arg : args) {
    if (arg != "--themes") {
      std::fprintf(stderr, "usage: zemahost machine init [--themes]\n");
      return 2;
    }
    profile.themes = true;
  }
  if (!winsim::CreateMachine(root, profile)) {
    std::fprintf(stderr, "zemahost: cannot make a machine under %s\n", root.c_str());
    return 1;
  }
  winsim::SetMachineRoot(root);
  return 0;
}

int MachineShow() {
  std::fputs(winsim::FormatMachineProfile(winsim::CurrentProfile()).c_str(), stdout);
  return 0;
}

std::filesystem::path PackageFolder() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : self.parent_path();
}

std::u16string Wide(const std::string& text) { return winsim::internal::Utf8ToUtf16(text); }
std::string Narrow(const std::u16string& text) { return winsim::internal::Utf16ToUtf8(text); }

}  // namespace zemahost
