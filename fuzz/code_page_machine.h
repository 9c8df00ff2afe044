// The simulated machines the model fuzz targets run in: one with the Western (1252) and one with
// the Japanese double-byte (932) ANSI code page. The model reader cuts statements by the lead
// bytes of the machine's page, and the lookups convert the model's texts through it.
#pragma once

#include "machine_cleanup.h"
#include "winsim/machine.h"
#include "winsim/testing.h"

namespace zema::fuzzing {

// Makes the machine of that code page the process's machine. Each machine is made once; a
// switch only reads its profile again.
inline void UseCodePage(UINT code_page) {
  static UINT current = 0;
  auto make = [](UINT page) {
    winsim::MachineProfile profile;
    profile.ansi_code_page = page;
    auto* made = new winsim::testing::TestMachine(profile);
    RemoveAtExit(made->root());
    return made;
  };
  static winsim::testing::TestMachine* western = make(1252);
  static winsim::testing::TestMachine* japanese = make(932);
  if (current == code_page) return;
  current = code_page;
  winsim::SetMachineRoot((code_page == 932 ? japanese : western)->root());
}

// Runs `run` once on each machine.
template <class Run>
void OnEachCodePage(Run run) {
  for (UINT code_page : {1252u, 932u}) {
    UseCodePage(code_page);
    run();
  }
}

}  // namespace zema::fuzzing
