#include "entry/install_progress.h"

#include <mutex>

#include "context/context_open.h"

namespace zema::ui {
namespace {

// The count and the core's flag change together under one lock, so the flag is 1 exactly while
// the count is above 0.
std::mutex stretch_lock;
int stretches = 0;

}  // namespace

void InstallInProgress::Begin() {
  if (running_) return;
  std::lock_guard<std::mutex> hold(stretch_lock);
  if (stretches++ == 0) SetInstallationFlag(1);
  running_ = true;
}

void InstallInProgress::End() {
  if (!running_) return;
  std::lock_guard<std::mutex> hold(stretch_lock);
  if (--stretches == 0) SetInstallationFlag(0);
  running_ = false;
}

int InstallInProgress::Running() {
  std::lock_guard<std::mutex> hold(stretch_lock);
  return stretches;
}

}  // namespace zema::ui
