// The process-wide printer-initialisation flag (the core's installation flag): 1 while a
// conversion or a printer event initialises a printer, so that every context opened meanwhile
// keeps its settings in the settings folder. Several threads may initialise at once; each
// stretch is counted, and the flag reads 1 until the last of them has ended, so that one thread
// ending its stretch never clears the flag under another that is still in its own.
#pragma once

namespace zema::ui {

class InstallInProgress {
 public:
  InstallInProgress() = default;
  ~InstallInProgress() { End(); }
  InstallInProgress(const InstallInProgress&) = delete;
  InstallInProgress& operator=(const InstallInProgress&) = delete;

  // Starts this stretch (nothing when it is already running).
  void Begin();
  // Ends this stretch (nothing when it is not running).
  void End();

  // Stretches running in the process now.
  static int Running();

 private:
  bool running_ = false;
};

}  // namespace zema::ui
