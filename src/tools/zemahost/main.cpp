// zemahost: the print subsystem in miniature. It makes a machine and acts on it as the
// spooler, GDI or an application would.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "winsim/machine.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zemahost [--root DIR] COMMAND\n"
               "  machine init    make a machine (drives, registry, spooler) under the root\n"
               "  machine show    print the machine's profile\n"
               "The root is --root, else WINSIM_ROOT.\n");
  return 2;
}

int MachineInit(const std::filesystem::path& root) {
  if (!winsim::CreateMachine(root, winsim::MachineProfile{})) {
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::filesystem::path root;
  if (args.size() >= 2 && args[0] == "--root") {
    root = std::filesystem::absolute(args[1]);
    args.erase(args.begin(), args.begin() + 2);
  } else if (const char* env = std::getenv("WINSIM_ROOT")) {
    root = env;
  }
  if (args.size() < 2 || root.empty()) return Usage();
  if (args[0] == "machine" && args[1] == "init") return MachineInit(root);
  winsim::SetMachineRoot(root);
  if (args[0] == "machine" && args[1] == "show") return MachineShow();
  return Usage();
}
