// The cipher table of the job-code library (interface version 642): contexts of one mode that
// re-encode stored passwords. Its calls go into the library's call log, by mode and length only.
#pragma once

#include <string>

#include "clients/job_code_interface.h"

namespace orvjc {

zema::jobcode::CipherInterface* MakeCipherTable();
// One line in the library's call log (orvjc64.cpp).
void NoteCall(const std::string& line);

}  // namespace orvjc
