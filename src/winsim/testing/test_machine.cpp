/*
 * Gives a test a machine of its own: the constructor builds a root in a new temporary folder and
 * makes it current, and the destructor resets the process-wide state and deletes the folder.
 */
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "winsim/testing.h"
#include "winsim/user_script.h"

namespace winsim::testing {

TestMachine::TestMachine(const MachineProfile& profile) {
  if (const char* previous = std::getenv("WINSIM_ROOT")) {
    previous_root_ = previous;
    had_previous_root_ = true;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "winsim-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary machine root");
  root_ = pattern;
  if (!CreateMachine(root_, profile)) throw std::runtime_error("cannot create the test machine");
  SetMachineRoot(root_);
}

TestMachine::~TestMachine() {
  // What one test changed of the process must not leak into the next one.
  ThawClock();
  ClearFaults();
  ResetUserScript();
  SetMachineRoot(had_previous_root_ ? std::filesystem::path(previous_root_) : std::filesystem::path());
  std::error_code ec;
  // The error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(root_, ec);
}

void TestMachine::SetProfile(const MachineProfile& profile) {
  WriteMachineProfile(root_ / "machine.ini", profile);
  SetMachineRoot(root_);
}

}  // namespace winsim::testing
